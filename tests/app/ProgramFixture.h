#pragma once

// One started program for widget tests: its own program-data folder, the
// workstation (data module, services, device link) and the main window,
// created and destroyed in the program's order.

#include "DbTest.h"

#include "app/MainStatusBar.h"
#include "app/TFormMain.h"
#include "app/Workstation.h"
#include "core/Platform.h"
#include "core/UserInteraction.h"
#include "db/TDatenmodul.h"
#include "device/DeviceLink.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeySequence>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace qv::test {

// One started program: its own program-data folder, workstation and window.
struct Program {
    explicit Program(ProgramDataDir::Database db = ProgramDataDir::Database::Current) : dir(db)
    {
        qputenv("QUORVANE_PROGRAMDATA", dir.path().toUtf8());
    }
    ~Program()
    {
        // Reverse order of creation, as the program ends (the workstation
        // ends its link first).
        window.reset();
        ws.reset();
    }

    void create()
    {
        ws = std::make_unique<app::Workstation>(QCoreApplication::applicationFilePath(), timeScale);
        window = std::make_unique<app::TFormMain>(*ws);
        link = &ws->link();
    }
    void start()
    {
        if (!window)
            create();
        window->show();
        // Its keys reach the active window, as on a desktop.
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window.get(), 2000);
    }

    template <typename T>
    T *find(const char *name) const
    {
        T *w = window->findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }
    QTabWidget *tabs() const { return find<QTabWidget>("PageControlMain"); }
    // The text of a status bar panel.
    QString statusText(int panel) const { return find<app::MainStatusBar>("StatusBarMain")->text(panel); }
    // The window's shortcut for keys, as if pressed.
    void press(QKeyCombination keys) const
    {
        for (QShortcut *shortcut : window->findChildren<QShortcut *>()) {
            if (shortcut->key() == QKeySequence(keys)) {
                emit shortcut->activated();
                return;
            }
        }
        qFatal("no shortcut");
    }
    // The debug monitor switched as the title page does it: a double click
    // on the company's picture.
    void toggleDebugMonitor() const { QTest::mouseDClick(find<QWidget>("ImageCompany"), Qt::LeftButton); }
    // The administrator logs in on the title page.
    void logIn(const QString &password) const
    {
        auto *edit = find<QLineEdit>("EditAdminPasswort");
        edit->setText(password);
        QTest::mouseClick(find<QPushButton>("ButtonAdminLogin"), Qt::LeftButton);
    }
    // Whether the start-up found no database (only the title page shows).
    bool noDatabase() const { return !ws->datenmodul().isConnected(); }
    QStringList visibleTabs() const
    {
        QStringList names;
        QTabWidget *tabs = this->tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->isTabVisible(i))
                names << tabs->widget(i)->objectName();
        return names;
    }
    // What the program stored, read on its own connection.
    QVariant scalar(const QString &sql) { return test::scalar(ws->datenmodul().connection(), sql); }
    void exec(const QString &sql) { test::run(ws->datenmodul().connection(), sql); }
    QString key() const { return core::GetWorkstationKey(QCoreApplication::applicationFilePath()); }
    QString errorLog() const
    {
        QFile f(dir.errorDat());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    ProgramDataDir dir;
    std::unique_ptr<app::Workstation> ws;
    std::unique_ptr<app::TFormMain> window;
    device::DeviceLink *link = nullptr; // the workstation's link, on its own thread
    double timeScale = 1.0; // the device link's timers
};


// Runs statements on the program's database before the program opens it.
inline void prepare(const Program &p, const QStringList &statements)
{
    db::FbConnection db;
    attachFile(db, p.dir.databaseFile());
    for (const QString &sql : statements)
        run(db, sql);
    db.detach();
}

// What every window test starts from: the C locale, and no answer queued or
// message recorded by the test before.
inline void resetWindowTest()
{
    QLocale::setDefault(QLocale::c());
    core::UserInteraction::clearQueued();
    core::UserInteraction::takeShownMessages();
}

} // namespace qv::test
