#include "app/StartUpSequence.h"

#include "app/DatabaseLocation.h"
#include "app/PageAdministration.h"
#include "app/PageLog.h"
#include "core/Clock.h"
#include "core/Directories.h"
#include "core/Platform.h"
#include "db/FbError.h"
#include "db/SchemaUpgrade.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "db/WorkstationSettings.h"
#include "device/DeviceLink.h"
#include "language/SpeechLanguages.h"
#include "maintenance/PageDataBase.h"
#include "maintenance/ServerRestore.h"
#include "orders/PageOrders.h"
#include "results/PageData.h"
#include "tanks/PageOverview.h"

#include <QCoreApplication>
#include <QDebug>

#include <utility>

namespace qv::app {

void StartUpSequence::run()
{
    try {
        if (!connectDatabase())
            return;
        checkDatabase();
        showSystemAndLogSwitch();
        loadLanguageList();
        loadSettings();
        applyGatewayOption();
        showTexts();
        restorePorts();
        announceLowTanks();
        finish();
    } catch (const qv::db::FbError &e) {
        // A database that opens but does not answer as ours does (wrong
        // shape, damaged) is treated like a missing one, so nothing works on
        // half-loaded settings.
        w.reportStartUpError(e);
        p.link.detachDatabase();
        p.db.Disconnect();
        w.enterNoDatabaseState();
    } catch (const std::exception &e) {
        w.reportStartUpError(e);
    }
}

bool StartUpSequence::reloadAfterRestore()
{
    try {
        if (!connectDatabase()) {
            m_databaseLost = true;
            return false;
        }
        checkDatabase();
        loadLanguageList();
        // Back from the no-database state, the tabs come back too.
        loadSettings(std::exchange(m_databaseLost, false));
        applyGatewayOption();
        showTexts();
        // The grids show the restored rows; a grid that cannot is no reason
        // to give the database up.
        try {
            p.orders.ShowOpenOrders();
            p.data.ShowResultData();
        } catch (const std::exception &e) {
            w.WriteErrorLog(QStringLiteral("Restore: ") + QString::fromUtf8(e.what()));
        }
        announceLowTanks();
        return true;
    } catch (const std::exception &e) {
        w.reportStartUpError(e);
        p.link.detachDatabase();
        p.db.Disconnect();
        w.enterNoDatabaseState();
        m_databaseLost = true;
        return false;
    }
}

// The local file through the embedded engine, or a server named in
// settings.ini. Without a database only the title page stays, without a
// login, with the notice.
bool StartUpSequence::connectDatabase()
{
    const qv::db::FbConnectionParams where
        = DatabaseLocation(settingsIniFile(), p.dirs.DatabaseDirectory + QStringLiteral("oil.fdb"));
    if (!p.db.ConnectToDatabase(where)) {
        w.WriteErrorLog(
            QStringLiteral("# Database: ") + where.database + QStringLiteral(" - ") + p.db.lastConnectError());
        qWarning().noquote() << "cannot open the database" << where.database << ":" << p.db.lastConnectError();
        w.enterNoDatabaseState();
        qInfo().noquote() << FinishedLine << "without a database";
        return false;
    }
    w.leaveNoDatabaseState();
    return true;
}

// What the engine says about the database, and the schema brought up to date.
void StartUpSequence::checkDatabase()
{
    p.database.setDatabaseInformation(p.db.databaseInformation());
    // Where a server keeps the database, so that the tab can say where its
    // backups lie.
    const QString server = p.db.connection().params().server;
    QString serverFile;
    if (!server.isEmpty()) {
        try {
            serverFile = qv::maintenance::ServerDatabaseFile(p.db.connection());
        } catch (const std::exception &e) {
            w.WriteErrorLog(QStringLiteral("Database: ") + QString::fromUtf8(e.what()));
        }
    }
    p.database.setServerLocation(server, serverFile);
    qv::db::SchemaUpgrade(p.db.connection(), [this](const QString &line) {
        w.WriteErrorLog(line);
    }).checkSchemaVersion();
    // The link records on an attachment of its own to the checked database.
    p.link.attachDatabase(p.db.connection().params());
}

// The operating system's name, and the communication log switch as stored.
// The divisor is the controllers' own until the gateway option is read.
void StartUpSequence::showSystemAndLogSwitch()
{
    p.administration.setSystemVersion(qv::core::GetWindowsVersion());
    p.log.setCommunicationLog(p.options.communicationLog());
    p.link.SetPelvorDivisor(1000);
}

void StartUpSequence::loadLanguageList()
{
    // The window's list and the speech tab's box follow the languages.
    p.languages.load();
}

// The workstation's row (created when it is new) and the administrator's
// settings; the pages show the options without writing them back; the start
// view follows the password.
void StartUpSequence::loadSettings(bool applyStartView)
{
    qv::db::TUsername &u = p.username;
    u.WorkstationKey = qv::core::GetWorkstationKey(QCoreApplication::applicationFilePath());
    qv::db::WorkstationSettings loader(p.db.connection());
    const qv::db::WorkstationRow row = loader.LoadWorkstationSettings(u, p.languages.columns(),
        {qv::core::GetWindowsUserName(), qv::core::GetSystemLanguage(), qv::core::Clock::today()});
    p.orders.ApplyOrderOptions({row.orderNumberZero != 0, row.orderPosition != 0, row.orderPreselection != 0,
        row.orderText != 0, row.orderQuality != 0});
    p.orders.ApplyLabelModel(row.barcode == 1);
    p.administration.applyStoredOptions(row);
    p.data.applyStoredOptions(row);
    loader.LoadAdministrationSettings(u, qv::core::Clock::today());
    p.data.loadPrinting();
    p.database.loadBackupSettings();
    if (applyStartView)
        w.ApplyStartView();
}

// The divisor and the preset limit follow the stored gateway option.
void StartUpSequence::applyGatewayOption()
{
    p.administration.applyGatewayOption();
    p.orders.applyGatewayOption();
}

void StartUpSequence::showTexts()
{
    w.SetDisplayedSpeech();
}

// The serial ports last, once every setting is in place.
void StartUpSequence::restorePorts()
{
    p.administration.restorePortConnections();
}

// Tanks at or below their warning level are told once, on the status bar and
// in the tray.
void StartUpSequence::announceLowTanks()
{
    // The program works without the warnings; a database that cannot tell
    // them is no reason to stop the start.
    try {
        p.overview.watchTankLevels();
    } catch (const std::exception &e) {
        w.WriteErrorLog(QStringLiteral("Tank: ") + QString::fromUtf8(e.what()));
    }
}

void StartUpSequence::finish()
{
    w.startUpFinished();
    qInfo().noquote() << FinishedLine;
}

QString StartUpSequence::settingsIniFile() const
{
    return p.dirs.UserDataDirectory + QStringLiteral("settings.ini");
}

} // namespace qv::app
