// Quorvane 6: the desktop program of the oil dispensing system.

#include "app/QuorvaneApplication.h"
#include "app/TFormMain.h"
#include "app/TerminationSignals.h"
#include "app/Workstation.h"
#include "core/Directories.h"
#include "core/GroupShared.h"
#include "db/FbConnection.h"

#include <QIcon>
#include <QSystemTrayIcon>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    // Answered before anything else: no window, no database, no display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("Quorvane 6 %s\n", QV_VERSION);
            return 0;
        }
    }
    // In a program-data folder shared by a group, what the program writes
    // stays writable for the group's other users, and the database engine's
    // lock files are the group's too.
    const QString programData = qv::core::Directories::resolve(QString()).ProgramDataDirectory;
    qv::core::KeepGroupWritable(programData);
    qv::core::UseGroupLockFolder(programData);
    qv::app::blockTerminationSignals(); // before any thread starts
    qv::app::QuorvaneApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvane 6"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvane 6"));
    // The desktop finds the menu entry and the icon by this name (the
    // window's application id on Wayland); an installed icon is the window's.
    QGuiApplication::setDesktopFileName(QStringLiteral(QV_APP_ID));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral(QV_APP_ID)));
    // The tray icon keeps the program alive while the window is hidden.
    QApplication::setQuitOnLastWindowClosed(false);
    qv::db::initialiseClientLibrary();
    qv::app::quitOnTerminationSignals(app);

    // The workstation (its creation touches no database; it starts the
    // device link on its own thread), then the window that shows it. The
    // window goes first; the workstation ends its link before its database,
    // so the link stores its online list and ends its attachment.
    qv::app::Workstation workstation(QCoreApplication::applicationFilePath());
    app.setExceptionHandler([&workstation](QObject *receiver, const std::exception *error, const char *kind) {
        workstation.HandleException(receiver, error, kind);
    });
    qv::app::TFormMain window(workstation);
    // The window has asked already; quit() would send it a second close.
    QObject::connect(
        &window, &qv::app::TFormMain::programEnding, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

    if (!window.startsHidden())
        window.show();
    const int code = app.exec();
    app.setExceptionHandler(nullptr);
    return code;
}
