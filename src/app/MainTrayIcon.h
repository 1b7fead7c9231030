#pragma once

#include <QSystemTrayIcon>

class QWidget;

namespace qv::app {

// The tray icon: it brings the window back with a click, and the window
// goes there when it is minimised (on desktops that have a tray).
class MainTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    MainTrayIcon(QWidget *window, const QString &caption);

    // Minimised windows live in the tray: hides the window and says so.
    void takeMinimisedWindow();
    void TrayIconClick();
    // A balloon that warns, such as a tank at its warning level.
    void showWarning(const QString &title, const QString &text);

signals:
    void warningShown(const QString &text);

private:
    QWidget *m_window;
};

} // namespace qv::app
