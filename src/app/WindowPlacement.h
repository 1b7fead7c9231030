#pragma once

#include <QList>
#include <QRect>
#include <QString>

namespace qv::app {

// Where the main window stood when the program last ended on this
// workstation: its normal rectangle (the one it returns to when it is no
// longer maximised) and whether it was maximised. settings.ini, section
// [WINDOW].
struct WindowPlacement {
    QRect normal;
    bool maximised = false;

    // Nothing stored (or nothing usable): the window opens at its design
    // size, centred.
    bool isStored() const { return normal.isValid(); }

    static WindowPlacement read(const QString &iniFile);
    void write(const QString &iniFile) const;
};

// The rectangle the window gets for wanted on the screens there are now
// (their available geometries, primary first): on the screen that shows
// most of it, or on the primary screen when no screen shows any of it (a
// monitor that has gone); no larger than that screen, but never below
// minimum; moved so that it lies wholly on that screen.
QRect keepOnScreen(const QRect &wanted, const QList<QRect> &available, const QSize &minimum);

} // namespace qv::app
