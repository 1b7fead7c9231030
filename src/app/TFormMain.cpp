/*
 * Builds the nine tab pages on one shared PageContext, wires their signals to itself, and serves
 * as the StartUpWindow for a StartUpSequence. That sequence runs on every show until
 * startUpFinished clears m_programmstart. Tab visibility follows two states. The admin state shows
 * or hides the four administration tabs and sets the other pages' admin mode. The no-database
 * state hides every tab but the title page. The geometry is restored at construction and stored on
 * close, or at quit when the window was never closed. Closing asks for confirmation only while a
 * database is connected.
 */
#include "app/TFormMain.h"

#include "app/FixedWidthTabWidget.h"
#include "app/MainStatusBar.h"
#include "app/MainTrayIcon.h"
#include "app/PageAdministration.h"
#include "app/PageLog.h"
#include "app/PageQuorvane.h"
#include "app/PlacedWindow.h"
#include "app/Workstation.h"
#include "core/HandlerErrors.h"
#include "db/DisplayFormats.h"
#include "device/DeviceLink.h"
#include "language/PageSpeech.h"
#include "maintenance/PageDataBase.h"
#include "maintenance/UpdateCheck.h"
#include "masterdata/PageSettings.h"
#include "orders/PageOrders.h"
#include "results/PageData.h"
#include "tanks/PageOverview.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDebug>
#include <QFileInfo>
#include <QShortcut>
#include <QTimer>

namespace qv::app {

TFormMain::TFormMain(Workstation &workstation, QWidget *parent)
    : QMainWindow(parent),
      m_ws(workstation),
      m_user(this),
      m_context{workstation.datenmodul(), workstation.dispensings(), workstation.username(), workstation.options(),
          workstation.texts().catalogue(), m_user, *this}
{
    setObjectName(QStringLiteral("FormMain"));
    // The design size is the least the pages need; the window may grow and
    // the pages' grids and lists take the room.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(WindowWidth, WindowHeight);
    resize(WindowWidth, WindowHeight);
    setWindowTitle(Caption);

    StatusBarMain = new MainStatusBar(m_accentGreen, this);
    setStatusBar(StatusBarMain);
    createPages();
    // The design texts, until the texts of the display language come.
    qv::pages::fitCaptionsToText(this);
    connectPages();
    connectLink();
    connectUpdateCheck();
    createShortcuts();
    for (int i = 1; i <= 3; ++i)
        StatusAnzeige(i, QString());
    noticeUnwritableSettingsFolder();

    // Start hidden in the tray? Without a settings file: yes. A desktop
    // without a tray could never bring the window back.
    m_startMinimised = m_ws.options().startMinimised();
    TabSheetAdministration->setStartMinimised(m_startMinimised);
    // The administration page still shows the stored choice, but without a tray the window is
    // never started hidden.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        m_startMinimised = false;
    TrayIcon = new MainTrayIcon(this, Caption);
    TrayIcon->show();
    if (m_startMinimised)
        TrayIcon->showMessage(QString(), Caption);

    // The sequence holds references to the pages, so it must be created after createPages; the
    // cast hands over this window's StartUpWindow side.
    m_startUp = std::make_unique<StartUpSequence>(
        StartUpParts{m_ws.datenmodul(), m_ws.link(), m_ws.username(), m_ws.options(), m_ws.directories(),
            m_ws.languages(), *TabSheetAdministration, *TabSheetLog, *TabSheetOrders, *TabSheetData, *TabSheetOverview,
            *TabSheetDataBase},
        static_cast<StartUpWindow &>(*this));
    connectBackups();

    // Uses the minimum size set above when fitting the stored rectangle to the screens.
    restorePlacement(*this, SettingsIniFile(), QSize(WindowWidth, WindowHeight));
    // Ended by the session (logout, shutdown) rather than closed: the
    // window is remembered all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        // closeEvent sets this flag, so a window that was closed is not stored a second time.
        if (!m_placementStored)
            storePlacement(*this, SettingsIniFile());
    });
}

TFormMain::~TFormMain()
{
    // Hidden while the window is still whole: hiding moves the focus, and
    // the pages' focus-out handlers use the window's texts and settings.
    hide();
}

void TFormMain::createPages()
{
    PageControlMain = new FixedWidthTabWidget(this);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    setCentralWidget(PageControlMain);

    const qv::core::Directories &dirs = m_ws.directories();
    TabSheetQuorvane = new PageQuorvane(m_context, m_ws.adminPasswords());
    TabSheetOrders = new qv::orders::PageOrders(m_context, m_ws.masterData(), m_ws.labelPrinter(), m_ws.link());
    TabSheetData = new qv::results::PageData(m_context, m_ws.masterData(), m_ws.printingSchedule());
    TabSheetOverview = new qv::tanks::PageOverview(m_context, m_ws.tanks(), m_ws.masterData());
    TabSheetSettings = new qv::masterdata::PageSettings(m_context, m_ws.masterData());
    TabSheetAdministration = new PageAdministration(
        m_context, m_ws.adminPasswords(), m_ws.link(), m_ws.labelPrinter(), m_ws.updateCheck(), dirs);
    TabSheetSpeech = new qv::language::PageSpeech(m_context, m_ws.languages(), m_ws.texts());
    TabSheetDataBase
        = new qv::maintenance::PageDataBase(m_context, m_ws.backups(), dirs.ProgramDataDirectory, m_ws.languages());
    TabSheetLog = new PageLog(m_context, m_ws.link());
    const std::pair<QWidget *, const char *> pages[] = {
        {TabSheetQuorvane, "Quorvane"},
        {TabSheetOrders, "Orders"},
        {TabSheetData, "Data"},
        {TabSheetOverview, "Overview"},
        {TabSheetSettings, "Settings"},
        {TabSheetAdministration, "Administration"},
        {TabSheetSpeech, "Speech"},
        {TabSheetDataBase, "Database"},
        {TabSheetLog, "Log"},
    };
    for (const auto &[page, caption] : pages)
        PageControlMain->addTab(page, QString::fromLatin1(caption));
    // This is a starting width; AdjustTabWidth sets it again once the admin state is applied.
    PageControlMain->setTabWidth(95);
    TabSheetQuorvane->setCaption(Caption, m_accentGreen);
    // The debug monitor's page appears only when it is switched on.
    setPageVisible(TabSheetLog, false);
    PageControlMain->setCurrentWidget(TabSheetQuorvane);
    // Dates are typed and shown with the year in four digits, as they are
    // printed and exported.
    const QString dateFormat = qv::db::shortDateFormat(QLocale());
    // Only the date fields that exist at this point get the format.
    for (QDateEdit *field : PageControlMain->findChildren<QDateEdit *>())
        field->setDisplayFormat(dateFormat);
}

// What the pages ask of the window itself; what they show of the services
// they follow themselves.
void TFormMain::connectPages()
{
    connect(PageControlMain, &QTabWidget::currentChanged, this, qv::core::guarded(PageControlMain, [this] {
        auto *page = qobject_cast<qv::pages::Page *>(PageControlMain->currentWidget());
        // A page learns it is shown only while a database is connected and the no-database state
        // is off, so nothing loads without one.
        if (page && m_ws.datenmodul().isConnected() && !m_noDatabase)
            page->tabShown();
    }));

    connect(TabSheetQuorvane, &PageQuorvane::adminStateRequested, this, &TFormMain::SetAdminState);
    connect(TabSheetQuorvane, &PageQuorvane::debugMonitorToggleRequested, this, &TFormMain::ToggleDebugMonitor);
    connect(TabSheetQuorvane, &PageQuorvane::helpRequested, this, &TFormMain::OpenHelp);

    connect(TabSheetOverview, &qv::tanks::PageOverview::tanksLow, this, &TFormMain::showTankWarnings);
    connect(&m_ws.texts(), &qv::language::DisplayTexts::changed, this, &TFormMain::showTexts);

    connect(TabSheetLog, &PageLog::monitorStopToggled, this, &TFormMain::toggleDebugMonitorRunning);
    connect(TabSheetLog, &PageLog::closeRequested, this, [this] {
        // Closing from the monitor's own page toggles the monitor and returns to the title page.
        ToggleDebugMonitor();
        PageControlMain->setCurrentWidget(TabSheetQuorvane);
    });
}

// The window's keys: help, close, the debug monitor and the next language.
void TFormMain::createShortcuts()
{
    const auto shortcut = [this](QKeyCombination keys, auto slot) {
        // Each shortcut belongs to the window, so it fires from any page.
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, slot);
    };
    shortcut(Qt::Key_F1, [this] { OpenHelp(); });
    shortcut(Qt::Key_Escape, [this] { close(); });
    shortcut(Qt::ALT | Qt::Key_F5, [this] {
        ToggleDebugMonitor();
        // The technician who switched it on wants to see it.
        if (m_debugMonitorActive)
            PageControlMain->setCurrentWidget(TabSheetLog);
    });
    shortcut(Qt::ALT | Qt::Key_F12, [this] { SwitchToNextLanguage(); });
}

QString TFormMain::SettingsIniFile() const
{
    return m_ws.settingsIniFile();
}

QList<qv::pages::Page *> TFormMain::pages() const
{
    // The order matches the tab order built in createPages.
    return {TabSheetQuorvane, TabSheetOrders, TabSheetData, TabSheetOverview, TabSheetSettings, TabSheetAdministration,
        TabSheetSpeech, TabSheetDataBase, TabSheetLog};
}

// --- Tab pages and the administrator --------------------------------------------

void TFormMain::setPageVisible(QWidget *page, bool visible)
{
    qv::pages::setTabPageVisible(PageControlMain, page, visible);
}

void TFormMain::SetAdminState(bool loggedIn)
{
    for (QWidget *page : {static_cast<QWidget *>(TabSheetSettings), static_cast<QWidget *>(TabSheetAdministration),
             static_cast<QWidget *>(TabSheetSpeech), static_cast<QWidget *>(TabSheetDataBase)})
        setPageVisible(page, loggedIn);
    // Orders, data and overview stay visible and only change mode; the title page switches its
    // button text.
    TabSheetOrders->setAdminMode(loggedIn);
    TabSheetData->setAdminMode(loggedIn);
    TabSheetOverview->setAdminMode(loggedIn);
    TabSheetQuorvane->setAdminMode(loggedIn);
    AdjustTabWidth();
}

void TFormMain::AdjustTabWidth()
{
    int visible = 0;
    for (int i = 0; i < PageControlMain->count(); ++i)
        visible += PageControlMain->isTabVisible(i) ? 1 : 0;
    // Logged out, four tabs show and get width 150; logged in, eight get 110, or nine with the
    // debug monitor get 98; anything above nine gets 88.
    PageControlMain->setTabWidth(visible < 6 ? 150 : visible <= 8 ? 110 : visible == 9 ? 98 : 88);
}

void TFormMain::enterNoDatabaseState()
{
    m_noDatabase = true;
    // The loop starts at 1 because index 0 is the title page, added first in createPages.
    for (int i = 1; i < PageControlMain->count(); ++i)
        PageControlMain->setTabVisible(i, false);
    PageControlMain->setCurrentWidget(TabSheetQuorvane);
    TabSheetQuorvane->setNoDatabase(true);
}

void TFormMain::leaveNoDatabaseState()
{
    m_noDatabase = false;
    // Only the login comes back here; ApplyStartView shows the tabs again once the settings are
    // loaded.
    TabSheetQuorvane->setNoDatabase(false);
}

void TFormMain::startUpFinished()
{
    // Later shows no longer run the start-up.
    m_programmstart = false;
    m_ws.setStartedUp();
}

void TFormMain::reportStartUpError(const std::exception &error)
{
    m_ws.HandleException(this, &error, nullptr);
}

void TFormMain::ApplyStartView()
{
    for (QWidget *page : {static_cast<QWidget *>(TabSheetOrders), static_cast<QWidget *>(TabSheetData),
             static_cast<QWidget *>(TabSheetOverview)})
        setPageVisible(page, true);
    // An empty stored administrator password logs the user in at once; any other password starts
    // logged out.
    SetAdminState(m_ws.username().Passwort.isEmpty());
    setWindowTitle(Caption);
    PageControlMain->setCurrentWidget(TabSheetQuorvane);
}

// --- Window events ------------------------------------------------------------

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs on each show until a start-up reaches its end, so a start without a database is tried
    // again the next time the window is shown.
    if (m_programmstart)
        m_startUp->run();
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Deferred to the event loop, so the minimise has finished before the tray takes the window.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, TrayIcon, &MainTrayIcon::takeMinimisedWindow);
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (m_ws.datenmodul().isConnected() && !m_noDatabase) {
        // Declining the question ignores the close; without a database the window closes without
        // asking.
        if (!m_user.question(QStringLiteral("Quorvane"), m_ws.text(9060))) {
            event->ignore();
            return;
        }
    }
    // The flag is set before storing, so the aboutToQuit handler does not store again.
    m_placementStored = true;
    storePlacement(*this, SettingsIniFile());
    m_ws.updateCheck().stop();
    StatusBarMain->stopBlinking();
    m_ws.datenmodul().Disconnect();
    event->accept();
    TrayIcon->hide();
    // Emitted last, after the database is disconnected and the tray icon is hidden.
    emit programEnding();
}

} // namespace qv::app
