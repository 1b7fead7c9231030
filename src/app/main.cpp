// Quorvane 6: the desktop program of the oil dispensing system.

#include "app/QuorvaneApplication.h"
#include "app/TFormMain.h"
#include "app/TerminationSignals.h"
#include "core/Directories.h"
#include "core/GroupShared.h"
#include "db/FbConnection.h"
#include "db/TDatenmodul.h"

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

    // The data module (its creation touches no database), then the window,
    // which starts the device link on its own thread. The link reads its
    // online list from the user data folder; the window ends it first, so it
    // stores that list and ends its attachment while the window and the
    // database are still there.
    qv::db::TDatenmodul datenmodul;
    qv::app::TFormMain window(QCoreApplication::applicationFilePath(), datenmodul);
    // The window has asked already; quit() would send it a second close.
    QObject::connect(
        &window, &qv::app::TFormMain::programEnding, &app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);

    if (!window.startsHidden())
        window.show();
    return app.exec();
}
