/*
 * Explains a serial port that would not open. WhyPortRefused turns the port name into its device
 * file, checks whether the effective user may read and write it, and sorts the refusal into a
 * kind. message and brief then turn that kind into the user's text from a PortTexts table. The
 * group name is looked up when the refusal is classified, the account name only when the long
 * NoRights message is built.
 */
#include "core/SerialPortAccess.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace qv::core {

namespace {

const QString DialoutGroup = QStringLiteral("dialout");

// The account whose rights the system checked (not what $USER says).
QString accountName()
{
    // If the entry does not fit this buffer, getpwuid_r fails and the numeric uid below is used.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
        return QString::fromLocal8Bit(found->pw_name);
    // With no password entry the user is named by the effective uid, e.g. "1000".
    return QString::number(::geteuid());
}

QString groupName(gid_t gid)
{
    if (const group *g = ::getgrgid(gid))
        return QString::fromLocal8Bit(g->gr_name);
    return QString::number(gid);
}

} // namespace

QString PortDeviceFile(const QString &portName)
{
    const QString name = portName.trimmed();
    // Example: " ttyUSB0 " is trimmed to "ttyUSB0" and becomes "/dev/ttyUSB0";
    // "/dev/serial/by-id/x" stays as it is.
    return name.startsWith(QLatin1Char('/')) ? name : QStringLiteral("/dev/") + name;
}

PortRefusal WhyPortRefused(const QString &portName, bool permissionError)
{
    PortRefusal r;
    const QByteArray file = QFile::encodeName(PortDeviceFile(portName));
    // The effective user's rights, as open() checks them.
    if (::faccessat(AT_FDCWD, file.constData(), R_OK | W_OK, AT_EACCESS) != 0) {
        // Only EACCES counts as missing rights; a missing device or any other errno leaves the
        // kind Other, so message falls back to the port's own reason.
        if (errno == EACCES) {
            r.kind = PortRefusal::Kind::NoRights;
            struct stat st { };
            // If stat fails the group stays empty and message adds no group sentence.
            if (::stat(file.constData(), &st) == 0)
                r.group = groupName(st.st_gid);
        }
        return r;
    }
    // The user has the rights, so a permission error from the port can only mean another holder;
    // without one the kind stays Other.
    if (permissionError)
        r.kind = PortRefusal::Kind::InUse;
    return r;
}

QString PortRefusal::message(const PortTexts &texts, const QString &port, const QString &systemText) const
{
    switch (kind) {
    case Kind::NoRights: {
        QString text = texts.noRights.arg(port, accountName());
        // The group sentence is added only for a group other than dialout, which the noRights text
        // already names.
        if (!group.isEmpty() && group != DialoutGroup)
            text += QLatin1Char(' ') + texts.otherGroup.arg(group);
        return text;
    }
    case Kind::InUse:
        return texts.inUse.arg(port);
    case Kind::Other:
        break;
    }
    return port + QStringLiteral(": ") + systemText;
}

QString PortRefusal::brief(const PortTexts &texts) const
{
    switch (kind) {
    case Kind::NoRights:
        return texts.briefNoRights;
    case Kind::InUse:
        return texts.briefInUse;
    case Kind::Other:
        break;
    }
    return texts.briefOther;
}

} // namespace qv::core
