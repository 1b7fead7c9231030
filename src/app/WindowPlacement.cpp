/*
 * Keeps the main window's rectangle and maximised flag in the WINDOW section of an ini file, and
 * fits a stored rectangle onto the screens there are now. keepOnScreen picks the screen that shows
 * most of the rectangle, caps the size at that screen and shifts the rectangle inside it.
 */
#include "app/WindowPlacement.h"

#include "core/IniFile.h"

#include <algorithm>

namespace qv::app {

namespace {

const QString Section = QStringLiteral("WINDOW");

// Clears ok but never sets it, so a single unreadable key spoils the whole rectangle; a failed
// toInt still returns 0.
int readInt(const QString &file, const QString &key, bool &ok)
{
    bool read = false;
    const int value = qv::core::IniReadString(file, Section, key, QString()).trimmed().toInt(&read);
    ok = ok && read;
    return value;
}

} // namespace

WindowPlacement WindowPlacement::read(const QString &iniFile)
{
    WindowPlacement placement;
    bool ok = true;
    const int left = readInt(iniFile, QStringLiteral("Left"), ok);
    const int top = readInt(iniFile, QStringLiteral("Top"), ok);
    const int width = readInt(iniFile, QStringLiteral("Width"), ok);
    const int height = readInt(iniFile, QStringLiteral("Height"), ok);
    if (ok && width > 0 && height > 0)
        placement.normal = QRect(left, top, width, height);
    placement.maximised = qv::core::IniReadBool(iniFile, Section, QStringLiteral("Maximized"), false);
    return placement;
}

void WindowPlacement::write(const QString &iniFile) const
{
    using qv::core::IniWriteString;
    IniWriteString(iniFile, Section, QStringLiteral("Left"), QString::number(normal.x()));
    IniWriteString(iniFile, Section, QStringLiteral("Top"), QString::number(normal.y()));
    IniWriteString(iniFile, Section, QStringLiteral("Width"), QString::number(normal.width()));
    IniWriteString(iniFile, Section, QStringLiteral("Height"), QString::number(normal.height()));
    qv::core::IniWriteBool(iniFile, Section, QStringLiteral("Maximized"), maximised);
}

QRect keepOnScreen(const QRect &wanted, const QList<QRect> &available, const QSize &minimum)
{
    if (available.isEmpty())
        return wanted;
    QRect screen = available.first();
    // With shown starting at 0, a screen is taken only if it shows part of wanted; if none does,
    // the first one stays.
    qint64 shown = 0;
    for (const QRect &candidate : available) {
        const QRect common = candidate.intersected(wanted);
        // Computed in 64 bits so that width times height cannot overflow int; an empty
        // intersection counts as 0.
        const qint64 area = common.isValid() ? qint64(common.width()) * common.height() : 0;
        if (area > shown) {
            shown = area;
            screen = candidate;
        }
    }
    QRect placed = wanted;
    // Capped at the screen, then raised to minimum, so minimum wins on a screen smaller than it.
    placed.setWidth(std::max(std::min(wanted.width(), screen.width()), minimum.width()));
    placed.setHeight(std::max(std::min(wanted.height(), screen.height()), minimum.height()));
    // Right and bottom edges first, so that a window larger than its screen
    // keeps its title bar and left edge on it.
    placed.moveRight(std::min(placed.right(), screen.right()));
    // For example, on a 1920x1080 screen at 0,0, a window with left 1800 and width 400 has right
    // 2199, which becomes 1919, so left becomes 1520.
    placed.moveBottom(std::min(placed.bottom(), screen.bottom()));
    placed.moveLeft(std::max(placed.left(), screen.left()));
    placed.moveTop(std::max(placed.top(), screen.top()));
    return placed;
}

} // namespace qv::app
