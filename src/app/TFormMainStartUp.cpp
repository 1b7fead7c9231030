// The main window's start-up: when the window is first shown, the database
// is connected and checked and the settings, texts and ports are loaded;
// without a database only the title page stays.

#include "app/TFormMain.h"

#include "app/Clock.h"
#include "app/DatabaseLocation.h"
#include "app/IniFile.h"
#include "app/PageAdministration.h"
#include "app/PageLog.h"
#include "app/PageQuorvane.h"
#include "app/Platform.h"
#include "db/FbError.h"
#include "db/SchemaUpgrade.h"
#include "db/TDatenmodul.h"
#include "device/TFormConnection.h"
#include "language/PageSpeech.h"
#include "maintenance/PageDataBase.h"
#include "orders/PageOrders.h"
#include "results/PageData.h"
#include "tanks/PageOverview.h"

#include <QShowEvent>
#include <QTabWidget>

namespace qv::app {

// --- Start-up -------------------------------------------------------------

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_programmstart)
        FormShow();
}

void TFormMain::FormShow()
{
    try {
        runStartUpSequence();
    } catch (const qv::db::FbError &e) {
        // A database that opens but does not answer as ours does (wrong
        // shape, damaged) is treated like a missing one, so nothing works on
        // half-loaded settings.
        HandleException(this, &e, nullptr);
        // Without a data module (a window built on its own) there is
        // nothing to disconnect, but still no database to work on.
        if (m_db)
            m_db->Disconnect();
        enterNoDatabaseState();
    } catch (const std::exception &e) {
        HandleException(this, &e, nullptr);
    }
}

void TFormMain::enterNoDatabaseState()
{
    m_noDatabase = true;
    for (int i = 1; i < PageControlMain->count(); ++i)
        PageControlMain->setTabVisible(i, false);
    PageControlMain->setCurrentWidget(TabSheetQuorvane);
    TabSheetQuorvane->ui.EditAdminPasswort->setEnabled(false);
    TabSheetQuorvane->ui.ButtonAdminLogin->setEnabled(false);
    TabSheetQuorvane->ui.LabelNoDatabase->setVisible(true);
}

void TFormMain::leaveNoDatabaseState()
{
    m_noDatabase = false;
    TabSheetQuorvane->ui.EditAdminPasswort->setEnabled(true);
    TabSheetQuorvane->ui.ButtonAdminLogin->setEnabled(true);
    TabSheetQuorvane->ui.LabelNoDatabase->setVisible(false);
}

void TFormMain::runStartUpSequence()
{
    if (!m_db)
        throw qv::db::FbError(QStringLiteral("no data module"));

    // 1. Connect: the local file through the embedded engine, or a server
    // named in settings.ini.
    const QString ini = SettingsIniFile();
    const qv::db::FbConnectionParams where
        = DatabaseLocation(ini, m_dirs.DatabaseDirectory + QStringLiteral("oil.fdb"));
    const QString &database = where.database;
    if (!m_db->ConnectToDatabase(where)) {
        // 2. No database: only the title page, no login, the notice. The
        // sequence runs again the next time the window is shown.
        WriteErrorLog(QStringLiteral("# Database: ") + database + QStringLiteral(" - ") + m_db->lastConnectError());
        qWarning().noquote() << "cannot open the database" << database << ":" << m_db->lastConnectError();
        enterNoDatabaseState();
        return;
    }
    leaveNoDatabaseState();

    // 3.-4.
    ShowDatabaseInformation();
    qv::db::SchemaUpgrade(m_db->connection(), [this](const QString &line) {
        WriteErrorLog(line);
    }).checkSchemaVersion();

    // 5.-6.
    TabSheetAdministration->ui.LabelVersion->setText(GetWindowsVersion() + QLatin1Char(' '));
    TabSheetLog->ui.CheckBoxSaveLOG->setChecked(IniReadBool(ini, QStringLiteral("FILE"), QStringLiteral("Log"), false));
    CheckBoxSaveLOGClick(TabSheetLog->ui.CheckBoxSaveLOG->isChecked());
    // 7.
    if (m_connection)
        m_connection->SetPelvorDivisor(1000);

    // 8.-10.
    LoadLanguageList();
    ReloadSettings();
    // 11. The divisor and the preset limit follow the stored gateway option.
    CheckBoxPelvorClick();

    // 12.-13.
    SetDisplayedSpeech();
    TabSheetQuorvane->ui.ButtonAdminLogin->setText(
        m_username.Passwort.isEmpty() ? m_texts.TEXT_LOGOUT : m_texts.TEXT_LOGIN);
    // 14.-15. The serial ports last, once every setting is in place.
    FillPortLists();
    RestorePortConnections();
    // 16.
    m_programmstart = false;
}

void TFormMain::ShowDatabaseInformation()
{
    TabSheetDataBase->ui.LabelInformation->setToolTip(m_db->databaseInformation());
}

QString TFormMain::GetWorkstationKey()
{
    return qv::app::GetWorkstationKey(QCoreApplication::applicationFilePath());
}

void TFormMain::ReloadSettings()
{
    m_username.WorkstationKey = GetWorkstationKey();
    LoadWorkstationSettings();
    LoadAdministrationSettings();
    ApplyStartView();
}

void TFormMain::LoadWorkstationSettings()
{
    qv::db::WorkstationSettings loader(m_db->connection());
    m_workstationRow = loader.LoadWorkstationSettings(
        m_username, m_sprachliste, {GetWindowsUserName(), GetSystemLanguage(), Clock::today()});
    applyStoredOptions();
}

void TFormMain::LoadAdministrationSettings()
{
    qv::db::WorkstationSettings loader(m_db->connection());
    loader.LoadAdministrationSettings(m_username, Clock::today());
}

void TFormMain::ApplyStartView()
{
    for (QWidget *page : {static_cast<QWidget *>(TabSheetOrders), static_cast<QWidget *>(TabSheetData),
             static_cast<QWidget *>(TabSheetOverview)})
        setPageVisible(page, true);
    SetAdminState(m_username.Passwort.isEmpty());
    setWindowTitle(Caption);
    PageControlMain->setCurrentWidget(TabSheetQuorvane);
}

} // namespace qv::app
