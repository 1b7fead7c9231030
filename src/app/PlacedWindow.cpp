/*
 * Restores and saves a window's geometry through WindowPlacement in settings.ini. restorePlacement
 * takes the stored normal rectangle, or a design-size one centred on the primary screen, and fits
 * it to the current screens with keepOnScreen. storePlacement records the rectangle and the
 * maximised flag and swallows write failures.
 */
#include "app/PlacedWindow.h"

#include "app/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace qv::app {

void restorePlacement(QWidget &window, const QString &iniFile, const QSize &designSize)
{
    // The primary screen goes first in the list, which is why a first start centres on it.
    QList<QRect> available;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        available << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            available << screen->availableGeometry();
    const WindowPlacement stored = WindowPlacement::read(iniFile);
    QRect wanted(QPoint(0, 0), designSize);
    if (stored.isStored())
        wanted = stored.normal;
    else if (!available.isEmpty())
        wanted.moveCenter(available.first().center());
    window.setGeometry(keepOnScreen(wanted, available, window.minimumSize()));
    // Shown maximised whenever it is shown, also from the tray.
    if (stored.maximised)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void storePlacement(const QWidget &window, const QString &iniFile)
{
    WindowPlacement placement;
    placement.maximised = window.isMaximized();
    // A maximised window's own geometry covers the screen; the normal geometry is what it returns
    // to, and what the next start restores.
    placement.normal = placement.maximised ? window.normalGeometry() : window.geometry();
    // An invalid normal rectangle falls back to the current geometry.
    if (!placement.normal.isValid())
        placement.normal = window.geometry();
    try {
        placement.write(iniFile);
    } catch (const std::exception &) {
        // An unwritable settings folder is on the status bar already.
    }
}

} // namespace qv::app
