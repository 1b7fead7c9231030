#pragma once

#include <QString>
#include <QStringList>

#include <exception>

namespace qv::core {
struct Directories;
}
namespace qv::db {
class WorkstationOptions;
class TDatenmodul;
struct TUsername;
} // namespace qv::db
namespace qv::device {
class DeviceLink;
}
namespace qv::language {
class SpeechLanguages;
}
namespace qv::maintenance {
class PageDataBase;
}
namespace qv::orders {
class PageOrders;
}
namespace qv::results {
class PageData;
}
namespace qv::tanks {
class PageOverview;
}

namespace qv::app {

class PageAdministration;
class PageLog;

// What the start-up works on: the connection, the link, the settings, and
// the pages whose loads it calls. The window hands them over.
struct StartUpParts {
    qv::db::TDatenmodul &db;
    qv::device::DeviceLink &link;
    qv::db::TUsername &username;
    qv::db::WorkstationOptions &options;
    const qv::core::Directories &dirs;
    // The text table's languages, read here.
    qv::language::SpeechLanguages &languages;
    PageAdministration &administration;
    PageLog &log;
    qv::orders::PageOrders &orders;
    qv::results::PageData &data;
    qv::tanks::PageOverview &overview;
    qv::maintenance::PageDataBase &database;
};

// What the window itself does for the start-up.
class StartUpWindow {
public:
    virtual ~StartUpWindow() = default;

    // Only the title page, without a login, with the notice; and back.
    virtual void enterNoDatabaseState() = 0;
    virtual void leaveNoDatabaseState() = 0;
    // The tabs and the title as the password says.
    virtual void ApplyStartView() = 0;
    // Every caption in the display language.
    virtual void SetDisplayedSpeech() = 0;
    // The start-up has run to its end.
    virtual void startUpFinished() = 0;
    virtual void reportStartUpError(const std::exception &error) = 0;
    virtual void WriteErrorLog(const QString &line) = 0;
};

// What the program does when its window is first shown: it connects the
// database and checks it, loads the workstation's settings and the texts,
// and reconnects the serial ports; without a database only the title page
// stays, and the sequence runs again the next time the window is shown.
class StartUpSequence {
public:
    StartUpSequence(const StartUpParts &parts, StartUpWindow &window) : p(parts), w(window) { }

    // Runs the steps in order; a database that opens but does not answer as
    // ours does ends in the no-database state, like a missing one.
    void run();

    // After a restore has put another database file in place: connects
    // again, checks the schema, and loads the settings, texts and grids as
    // the start does (the ports stay as they are, the page shown too).
    // False, in the no-database state, when the database does not open or
    // does not answer as ours does.
    bool reloadAfterRestore();
    const StartUpParts &parts() const { return p; }

    // The line the program prints once the start-up has run to its end.
    static inline const QString FinishedLine = QStringLiteral("start-up finished");

private:
    bool connectDatabase();
    void checkDatabase();
    void showSystemAndLogSwitch();
    void loadLanguageList();
    void loadSettings(bool applyStartView = true);
    void applyGatewayOption();
    void showTexts();
    void restorePorts();
    void announceLowTanks();
    void finish();
    QString settingsIniFile() const;

    StartUpParts p;
    StartUpWindow &w;
    // A reload after a restore ended in the no-database state.
    bool m_databaseLost = false;
};

} // namespace qv::app
