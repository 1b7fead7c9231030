#pragma once

#include <QString>

namespace qv::core {

// The texts of a serial port that could not be opened, in the display
// language; English until the window hands over the text table's.
struct PortTexts {
    // %1 the port, %2 the user
    QString noRights = QStringLiteral(
        "%1: permission denied. Your user %2 may not use this port: the administrator adds it to the group "
        "dialout (sudo adduser %2 dialout); then log in again.");
    QString otherGroup = QStringLiteral("The port belongs to the group %1."); // %1 the group; said after noRights
    QString inUse = QStringLiteral("%1: the port is in use by another program; only one program can serve a line.");
    QString briefNoRights = QStringLiteral("No rights to the port: group dialout");
    QString briefInUse = QStringLiteral("Port in use by another program");
    QString briefOther = QStringLiteral("Port not opened");

    template <typename Lookup> static PortTexts from(Lookup &&text)
    {
        PortTexts t;
        t.noRights = text(11000);
        t.otherGroup = text(11010);
        t.inUse = text(11020);
        t.briefNoRights = text(11030);
        t.briefInUse = text(11040);
        t.briefOther = text(11050);
        return t;
    }
};

// Why a serial port did not open, as the system tells it.
struct PortRefusal {
    enum class Kind { Other, NoRights, InUse };
    Kind kind = Kind::Other;
    QString group; // the group the device file belongs to (NoRights)

    // What the user reads: the long message (box, tool tips) and a brief one
    // (status bar, the port's box). systemText is the port's own reason,
    // used for the other kinds.
    QString message(const PortTexts &texts, const QString &port, const QString &systemText) const;
    QString brief(const PortTexts &texts) const;
};

// The device file of a port name as the serial port takes it: "ttyS0"
// is /dev/ttyS0, a path stays as it is.
QString PortDeviceFile(const QString &portName);

// Looks at the device after the port refused to open. permissionError:
// the port said it lacks permission, which it also says for a device that
// another program holds (its lock file, or an exclusive open). When this
// user may not read and write the device file it lacks the rights;
// otherwise, with permissionError, the port is in use.
PortRefusal WhyPortRefused(const QString &portName, bool permissionError);

} // namespace qv::core
