/*
 * Puts the main window in the system tray. It draws the icon's picture, brings the window back on
 * a single or double click, and hides the window into the tray with a balloon naming it. It also
 * shows warning balloons and reports each one through warningShown.
 */
#include "app/MainTrayIcon.h"

#include <QPainter>
#include <QWidget>

namespace qv::app {

namespace {

// The icon is painted at run time on a transparent 32×32 pixmap: a filled circle with short bold
// text centred on it.
QIcon trayIconPicture()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(188, 207, 19));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(13);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, QStringLiteral("Q6"));
    return QIcon(pm);
}

} // namespace

MainTrayIcon::MainTrayIcon(QWidget *window, const QString &caption)
    : QSystemTrayIcon(trayIconPicture(), window), m_window(window)
{
    setObjectName(QStringLiteral("TrayIcon"));
    setToolTip(caption);
    connect(this, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Other activation reasons, such as a context-menu request or a middle click, do not
        // restore the window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            TrayIconClick();
    });
}

void MainTrayIcon::takeMinimisedWindow()
{
    m_window->hide();
    // An empty title with the window's title as the message.
    showMessage(QString(), m_window->windowTitle());
}

void MainTrayIcon::TrayIconClick()
{
    // Only the minimised bit is cleared, so a window that was maximised before comes back
    // maximised.
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void MainTrayIcon::showWarning(const QString &title, const QString &text)
{
    showMessage(title, text, QSystemTrayIcon::Warning);
    // Sent after the balloon is requested, with the warning's text only.
    emit warningShown(text);
}

} // namespace qv::app
