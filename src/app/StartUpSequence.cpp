#include "app/StartUpSequence.h"

#include "app/DatabaseLocation.h"
#include "app/PageAdministration.h"
#include "app/PageLog.h"
#include "app/TFormMain.h"
#include "core/Clock.h"
#include "core/Platform.h"
#include "db/FbError.h"
#include "db/SchemaUpgrade.h"
#include "db/TDatenmodul.h"
#include "device/DeviceLink.h"
#include "language/PageSpeech.h"
#include "maintenance/PageDataBase.h"
#include "orders/PageOrders.h"
#include "results/PageData.h"
#include "tanks/PageOverview.h"

#include <QCoreApplication>
#include <QDebug>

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
        w.HandleException(&w, &e, nullptr);
        w.m_link->detachDatabase();
        w.m_db.Disconnect();
        w.enterNoDatabaseState();
    } catch (const std::exception &e) {
        w.HandleException(&w, &e, nullptr);
    }
}

// The local file through the embedded engine, or a server named in
// settings.ini. Without a database only the title page stays, without a
// login, with the notice.
bool StartUpSequence::connectDatabase()
{
    const qv::db::FbConnectionParams where
        = DatabaseLocation(w.SettingsIniFile(), w.m_dirs.DatabaseDirectory + QStringLiteral("oil.fdb"));
    if (!w.m_db.ConnectToDatabase(where)) {
        w.WriteErrorLog(
            QStringLiteral("# Database: ") + where.database + QStringLiteral(" - ") + w.m_db.lastConnectError());
        qWarning().noquote() << "cannot open the database" << where.database << ":" << w.m_db.lastConnectError();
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
    w.TabSheetDataBase->setDatabaseInformation(w.m_db.databaseInformation());
    qv::db::SchemaUpgrade(w.m_db.connection(), [this](const QString &line) {
        w.WriteErrorLog(line);
    }).checkSchemaVersion();
    // The link records on an attachment of its own to the checked database.
    w.m_link->attachDatabase(w.m_db.connection().params());
}

// The operating system's name, and the communication log switch as stored.
// The divisor is the controllers' own until the gateway option is read.
void StartUpSequence::showSystemAndLogSwitch()
{
    w.TabSheetAdministration->setSystemVersion(qv::core::GetWindowsVersion());
    w.TabSheetLog->setCommunicationLog(w.m_options.communicationLog());
    w.m_link->SetPelvorDivisor(1000);
}

void StartUpSequence::loadLanguageList()
{
    w.m_sprachliste = qv::language::SpeechTable(w.m_db.connection()).languageColumns();
    w.TabSheetSpeech->fillLanguages(w.m_sprachliste);
}

// The workstation's row (created when it is new) and the administrator's
// settings; the pages show the options without writing them back; the start
// view follows the password.
void StartUpSequence::loadSettings()
{
    qv::db::TUsername &u = w.m_username;
    u.WorkstationKey = qv::core::GetWorkstationKey(QCoreApplication::applicationFilePath());
    qv::db::WorkstationSettings loader(w.m_db.connection());
    const qv::db::WorkstationRow row = loader.LoadWorkstationSettings(
        u, w.m_sprachliste, {qv::core::GetWindowsUserName(), qv::core::GetSystemLanguage(), qv::core::Clock::today()});
    w.m_workstationRow = row;
    w.TabSheetOrders->ApplyOrderOptions({row.orderNumberZero != 0, row.orderPosition != 0, row.orderPreselection != 0,
        row.orderText != 0, row.orderQuality != 0});
    w.TabSheetOrders->ApplyLabelModel(row.barcode == 1);
    w.TabSheetAdministration->applyStoredOptions(row);
    w.TabSheetData->applyStoredOptions(row);
    loader.LoadAdministrationSettings(u, qv::core::Clock::today());
    w.TabSheetData->loadPrinting();
    w.ApplyStartView();
}

// The divisor and the preset limit follow the stored gateway option.
void StartUpSequence::applyGatewayOption()
{
    w.TabSheetAdministration->applyGatewayOption();
}

void StartUpSequence::showTexts()
{
    w.SetDisplayedSpeech();
}

// The serial ports last, once every setting is in place.
void StartUpSequence::restorePorts()
{
    w.TabSheetAdministration->restorePortConnections();
}

// Tanks at or below their warning level are told once, on the status bar and
// in the tray.
void StartUpSequence::announceLowTanks()
{
    // The program works without the warnings; a database that cannot tell
    // them is no reason to stop the start.
    try {
        w.TabSheetOverview->watchTankLevels();
    } catch (const std::exception &e) {
        w.WriteErrorLog(QStringLiteral("Tank: ") + QString::fromUtf8(e.what()));
    }
}

void StartUpSequence::finish()
{
    w.m_programmstart = false;
    qInfo().noquote() << FinishedLine;
}

} // namespace qv::app
