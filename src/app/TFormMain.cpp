#include "app/TFormMain.h"

#include "app/FixedWidthTabWidget.h"
#include "app/MainStatusBar.h"
#include "app/MainTrayIcon.h"
#include "app/PageAdministration.h"
#include "app/PageLog.h"
#include "app/PageQuorvane.h"
#include "app/QuorvaneApplication.h"
#include "app/StartUpSequence.h"
#include "app/WindowPlacement.h"
#include "core/HandlerErrors.h"
#include "db/DisplayFormats.h"
#include "db/TDatenmodul.h"
#include "device/DeviceLink.h"
#include "language/PageSpeech.h"
#include "maintenance/DatabaseBackups.h"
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
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace qv::app {

TFormMain::TFormMain(const QString &programFile, qv::db::TDatenmodul &datenmodul, double linkTimeScale, QWidget *parent)
    : QMainWindow(parent),
      m_dirs(qv::core::Directories::resolve(programFile)),
      m_db(datenmodul),
      m_dispensings(datenmodul.connection()),
      m_languages(datenmodul.connection()),
      m_user(this),
      m_context{datenmodul, m_dispensings, m_username, m_options, m_texts, m_user, *this}
{
    setObjectName(QStringLiteral("FormMain"));
    // The design size is the least the pages need; the window may grow and
    // the pages' grids and lists take the room.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
        | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setMinimumSize(WindowWidth, WindowHeight);
    resize(WindowWidth, WindowHeight);
    setWindowTitle(Caption);
    m_username.Backup.BackupDirectory = m_dirs.BackupDirectory;

    // The link first: the administration page runs its port.
    m_link = std::make_unique<qv::device::DeviceLink>(m_dirs.UserDataDirectory, linkTimeScale);
    m_updateCheck = std::make_unique<qv::maintenance::UpdateCheck>(
        SettingsIniFile(), [this] { return m_username.LastUpdateCheck; },
        [this](const QDateTime &when) {
            try {
                m_options.storeLastUpdateCheck(when);
            } catch (const std::exception &e) {
                // Not stored: this run does not ask again before the interval.
                m_username.LastUpdateCheck = when;
                WriteErrorLog(QStringLiteral("Update check: ") + QString::fromUtf8(e.what()));
            }
        });
    StatusBarMain = new MainStatusBar(COLOUR_ACCENT_GREEN, this);
    setStatusBar(StatusBarMain);
    createPages();
    // The design texts, until the texts of the display language come.
    qv::pages::fitCaptionsToText(this);
    connectPages();
    connectLink();
    connectUpdateCheck();
    for (int i = 1; i <= 3; ++i)
        StatusAnzeige(i, QString());
    noticeUnwritableSettingsFolder();

    // Start hidden in the tray? Without a settings file: yes. A desktop
    // without a tray could never bring the window back.
    m_startMinimised = m_options.startMinimised();
    TabSheetAdministration->setStartMinimised(m_startMinimised);
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        m_startMinimised = false;
    TrayIcon = new MainTrayIcon(this, Caption);
    TrayIcon->show();
    if (m_startMinimised)
        TrayIcon->showMessage(QString(), Caption);

    m_startUp = std::make_unique<StartUpSequence>(
        StartUpParts{m_db, *m_link, m_username, m_options, m_dirs, m_languages, *TabSheetAdministration, *TabSheetLog,
            *TabSheetOrders, *TabSheetData, *TabSheetOverview, *TabSheetDataBase},
        static_cast<StartUpWindow &>(*this));
    connectBackups();

    // Keys reach the window before its controls.
    qApp->installEventFilter(this);
    // Errors that escape a handler go to error.dat; the program goes on.
    qv::core::HandlerErrors::setSink([this](QObject *sender, const std::exception *error, const char *kind) {
        HandleException(sender, error, kind);
    });
    if (auto *app = qobject_cast<QuorvaneApplication *>(qApp)) {
        app->setExceptionHandler([this](QObject *receiver, const std::exception *error, const char *kind) {
            HandleException(receiver, error, kind);
        });
    }
    restorePlacement();
    // Ended by the session (logout, shutdown) rather than closed: the
    // window is remembered all the same.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!m_placementStored)
            storePlacement();
    });
}

TFormMain::~TFormMain()
{
    // The link ends first: it stores its online list and ends its
    // attachment while the window and the database are still there.
    m_link.reset();
    // Hidden while the window is still whole: hiding moves the focus, and
    // the pages' focus-out handlers use the window's texts and settings.
    hide();
    qApp->removeEventFilter(this);
    if (auto *app = qobject_cast<QuorvaneApplication *>(qApp))
        app->setExceptionHandler(nullptr);
    qv::core::HandlerErrors::setSink({});
}

// Where and how large the window was when the program last ended here, on
// the screens there are now; the first time centred at its design size.
void TFormMain::restorePlacement()
{
    QList<QRect> available;
    if (const QScreen *primary = QGuiApplication::primaryScreen())
        available << primary->availableGeometry();
    for (const QScreen *screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen())
            available << screen->availableGeometry();
    const WindowPlacement stored = WindowPlacement::read(SettingsIniFile());
    QRect wanted(0, 0, WindowWidth, WindowHeight);
    if (stored.isStored())
        wanted = stored.normal;
    else if (!available.isEmpty())
        wanted.moveCenter(available.first().center());
    setGeometry(keepOnScreen(wanted, available, minimumSize()));
    // Shown maximised whenever it is shown, also from the tray.
    if (stored.maximised)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TFormMain::storePlacement()
{
    m_placementStored = true;
    WindowPlacement placement;
    placement.maximised = isMaximized();
    placement.normal = placement.maximised ? normalGeometry() : geometry();
    if (!placement.normal.isValid())
        placement.normal = geometry();
    try {
        placement.write(SettingsIniFile());
    } catch (const std::exception &) {
        // An unwritable settings folder is on the status bar already; the
        // next start opens centred.
    }
}

void TFormMain::createPages()
{
    PageControlMain = new FixedWidthTabWidget(this);
    PageControlMain->setObjectName(QStringLiteral("PageControlMain"));
    setCentralWidget(PageControlMain);

    TabSheetQuorvane = new PageQuorvane(m_context);
    TabSheetOrders = new qv::orders::PageOrders(m_context, m_labelPrinter);
    TabSheetData = new qv::results::PageData(m_context);
    TabSheetOverview = new qv::tanks::PageOverview(m_context);
    TabSheetSettings = new qv::masterdata::PageSettings(m_context);
    TabSheetAdministration = new PageAdministration(m_context, *m_link, m_labelPrinter, *m_updateCheck, m_dirs);
    TabSheetSpeech = new qv::language::PageSpeech(m_context, m_languages);
    TabSheetDataBase = new qv::maintenance::PageDataBase(m_context, m_dirs.ProgramDataDirectory, m_languages);
    TabSheetLog = new PageLog(m_context);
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
    PageControlMain->setTabWidth(m_tabWidth);
    TabSheetQuorvane->setCaption(Caption, COLOUR_ACCENT_GREEN);
    // The debug monitor's page appears only when it is switched on.
    setPageVisible(TabSheetLog, false);
    PageControlMain->setCurrentWidget(TabSheetQuorvane);
    // Dates are typed and shown with the year in four digits, as they are
    // printed and exported.
    const QString dateFormat = qv::db::shortDateFormat(QLocale());
    for (QDateEdit *field : PageControlMain->findChildren<QDateEdit *>())
        field->setDisplayFormat(dateFormat);
}

void TFormMain::connectPages()
{
    using qv::orders::PageOrders;
    connect(PageControlMain, &QTabWidget::currentChanged, this, qv::core::guarded(PageControlMain, [this] {
        if (!m_db.isConnected() || m_noDatabase)
            return;
        if (PageControlMain->currentWidget() == TabSheetOrders)
            TabSheetOrders->TabSheetOrdersShow();
        else if (PageControlMain->currentWidget() == TabSheetData)
            TabSheetData->TabSheetDataShow();
        else if (PageControlMain->currentWidget() == TabSheetOverview)
            TabSheetOverview->TabSheetOverviewShow();
        else if (PageControlMain->currentWidget() == TabSheetSettings)
            TabSheetSettings->TabSheetSettingsShow();
        else if (PageControlMain->currentWidget() == TabSheetDataBase)
            TabSheetDataBase->TabSheetDataBaseShow();
    }));

    connect(TabSheetQuorvane, &PageQuorvane::adminStateRequested, this, &TFormMain::SetAdminState);
    connect(TabSheetQuorvane, &PageQuorvane::debugMonitorToggleRequested, this, &TFormMain::ToggleDebugMonitor);
    connect(TabSheetQuorvane, &PageQuorvane::helpRequested, this, &TFormMain::OpenHelp);

    // New and deleted orders reach every online controller.
    connect(TabSheetOrders, &PageOrders::orderCreated, m_link.get(), &qv::device::DeviceLink::NewOrderData);
    connect(TabSheetOrders, &PageOrders::orderDeleted, m_link.get(), &qv::device::DeviceLink::NewOrderData);

    connect(TabSheetAdministration, &PageAdministration::displayUnitChanged, this, [this] {
        // A view that cannot be rebuilt keeps what it shows until it is
        // next rebuilt.
        if (!m_db.isConnected())
            return;
        try {
            TabSheetOrders->ShowOpenOrders();
        } catch (const std::exception &) { }
        try {
            TabSheetData->ShowResultData();
        } catch (const std::exception &) { }
        TabSheetOverview->displayUnitChanged();
    });
    // The link decides and shows with a copy of the options.
    connect(&m_options, &qv::masterdata::WorkstationOptions::changed, this, &TFormMain::handOptionsToLink);
    connect(
        TabSheetAdministration, &PageAdministration::presetLimitsChanged, TabSheetOrders, &PageOrders::setPresetLimits);
    connect(TabSheetAdministration, &PageAdministration::gatewayChanged, TabSheetOrders, &PageOrders::setGateway);
    connect(
        TabSheetAdministration, &PageAdministration::labelPortChanged, TabSheetOrders, &PageOrders::setLabelPortOpen);

    // A renamed product shows at once in both grids and in the order entry.
    connect(TabSheetSettings, &qv::masterdata::PageSettings::productNameSaved, this, [this] {
        TabSheetOrders->RefreshGrid();
        TabSheetData->refreshResults();
        TabSheetOrders->qualityNamesChanged();
    });
    // The views built on the context (the consumption overview) follow it there.
    connect(TabSheetSettings, &qv::masterdata::PageSettings::productNameSaved, &m_db,
        &qv::db::TDatenmodul::productNamesChanged);

    connect(TabSheetOverview, &qv::tanks::PageOverview::tanksLow, this, &TFormMain::showTankWarnings);

    connect(TabSheetSpeech, &qv::language::PageSpeech::displayLanguageChosen, this, &TFormMain::SetDisplayedSpeech);
    connect(TabSheetSpeech, &qv::language::PageSpeech::textsRefreshRequested, this, &TFormMain::SetDisplayedSpeech);

    connect(TabSheetLog, &PageLog::monitorStopToggled, this, &TFormMain::toggleDebugMonitorRunning);
    connect(TabSheetLog, &PageLog::communicationLogSwitched, this, &TFormMain::switchCommunicationLog);
    connect(TabSheetLog, &PageLog::closeRequested, this, [this] {
        ToggleDebugMonitor();
        PageControlMain->setCurrentWidget(TabSheetQuorvane);
    });
}

void TFormMain::noticeUnwritableSettingsFolder()
{
    // settings.ini and error.dat live in the settings folder; the program
    // does not create it, but says so where it cannot write there.
    const QFileInfo settingsFolder(m_dirs.UserDataDirectory);
    if (!settingsFolder.isDir() || !settingsFolder.isWritable()) {
        qWarning().noquote() << QStringLiteral("Cannot write the settings folder ") + m_dirs.UserDataDirectory;
        // In English until the texts are read; SetDisplayedSpeech places it anew.
        placeSettingsFolderNotice(
            QStringLiteral("settings folder not writable"), QStringLiteral("Cannot write the settings folder"));
    }
}

void TFormMain::placeSettingsFolderNotice(const QString &text, const QString &toolTip)
{
    m_settingsFolderNotice = text;
    StatusBarMain->setNotice(text, toolTip + QLatin1Char(' ') + m_dirs.UserDataDirectory);
}

QString TFormMain::SettingsIniFile() const
{
    return m_dirs.UserDataDirectory + QStringLiteral("settings.ini");
}

QTabWidget *TFormMain::pageControl() const
{
    return PageControlMain;
}

QList<qv::pages::Page *> TFormMain::pages() const
{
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
    m_loggedIn = loggedIn;
    for (QWidget *page : {static_cast<QWidget *>(TabSheetSettings), static_cast<QWidget *>(TabSheetAdministration),
             static_cast<QWidget *>(TabSheetSpeech), static_cast<QWidget *>(TabSheetDataBase)})
        setPageVisible(page, loggedIn);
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
    if (visible < 6)
        m_tabWidth = 150;
    else if (visible <= 8)
        m_tabWidth = 110;
    else if (visible == 9)
        m_tabWidth = 98;
    else if (visible == 10)
        m_tabWidth = 88;
    PageControlMain->setTabWidth(m_tabWidth);
}

void TFormMain::enterNoDatabaseState()
{
    m_noDatabase = true;
    for (int i = 1; i < PageControlMain->count(); ++i)
        PageControlMain->setTabVisible(i, false);
    PageControlMain->setCurrentWidget(TabSheetQuorvane);
    TabSheetQuorvane->setNoDatabase(true);
}

void TFormMain::leaveNoDatabaseState()
{
    m_noDatabase = false;
    TabSheetQuorvane->setNoDatabase(false);
}

void TFormMain::startUpFinished()
{
    m_programmstart = false;
}

void TFormMain::reportStartUpError(const std::exception &error)
{
    HandleException(this, &error, nullptr);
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

// What the link tells arrives here on the window's thread, queued.
void TFormMain::connectLink()
{
    using qv::device::DeviceLink;
    // A text file's import keeps the line quiet while the texts change.
    m_languages.setLinkPause([link = m_link.get()] {
        const qv::device::TFormConnection::Pause pause = link->pausePolling();
        return std::function<void()>([link, pause] { link->resumePolling(pause); });
    });
    connect(m_link.get(), &DeviceLink::statusText, this, &TFormMain::StatusAnzeige);
    connect(m_link.get(), &DeviceLink::debugLine, this, [this](const QString &line) {
        if (m_debugMonitorActive)
            DebugAnzeigeLog(line, false);
    });
    connect(m_link.get(), &DeviceLink::statusMonitorLine, this, [this](const QString &line) {
        if (m_debugMonitorActive)
            StatusMonitorLine(line);
    });
    // What the link wrote reaches the pages as the orders table's signals.
    connect(m_link.get(), &DeviceLink::tableDataChanged, &m_dispensings, &qv::db::DispensingTable::announceLinkChange);
    connect(m_link.get(), &DeviceLink::openOrdersChanged, &m_dispensings, &qv::db::DispensingTable::ordersChanged);
    connect(m_link.get(), &DeviceLink::portStatusChanged, this, &TFormMain::SetDevicePortStatus);
    connect(m_link.get(), &DeviceLink::portError, this, &TFormMain::ShowPortError);
    connect(m_link.get(), &DeviceLink::errorOccurred, this, [this](const QString &line) {
        qWarning().noquote() << line;
        WriteErrorLog(line);
    });
}

void TFormMain::handOptionsToLink()
{
    qv::device::OrderStatusTexts orderTexts;
    // Before the first texts are read (no database yet) the link keeps its English ones.
    if (!m_texts.TEXT_LINK_CHECK.isEmpty())
        orderTexts = {m_texts.TEXT_LINK_CHECK, m_texts.TEXT_LINK_ENABLE, m_texts.TEXT_LINK_REFUSE,
            m_texts.TEXT_LINK_ACTIVE, m_texts.TEXT_LINK_DISPENSE, m_texts.TEXT_LINK_FINISHED};
    qv::core::PortTexts portTexts;
    if (!m_texts.TEXT_LINK_CHECK.isEmpty())
        portTexts = qv::core::PortTexts::from([this](int tag) { return GetSpeechText(tag); });
    m_link->setOptions(
        {m_username, m_texts.TEXT_STATUS_CONNECT, m_texts.TEXT_STATUS_NOT_CONNECT, orderTexts, portTexts});
}

// --- The views ---------------------------------------------------------------------

void TFormMain::showTankWarnings(const QStringList &crossed, const QStringList &low)
{
    if (!crossed.isEmpty())
        TrayIcon->showWarning(Caption, crossed.join(QLatin1Char('\n')));
    StatusBarMain->setTankWarning(
        low.isEmpty() ? QString() : (crossed.isEmpty() ? low.first() : crossed.last()), low.join(QLatin1Char('\n')));
}

void TFormMain::SetDevicePortStatus(bool Connect)
{
    TabSheetAdministration->SetDevicePortStatus(Connect);
    TabSheetOrders->setDevicePortOpen(Connect);
}

void TFormMain::ShowPortError(const QString &message, const QString &brief)
{
    StatusBarMain->setText(3, brief, message);
    TabSheetAdministration->showDevicePortError(brief, message);
    m_user.warning(windowTitle(), message);
}

// --- Window events ------------------------------------------------------------

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_programmstart)
        m_startUp->run();
}

bool TFormMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const bool alt = modifiers & Qt::AltModifier;
    switch (key) {
    case Qt::Key_F1:
        if (alt)
            return false;
        OpenHelp();
        return true;
    case Qt::Key_Escape:
        if (alt)
            return false;
        close();
        return true;
    case Qt::Key_F5:
        if (!alt)
            return false;
        ToggleDebugMonitor();
        // The technician who switched it on wants to see it.
        if (m_debugMonitorActive)
            PageControlMain->setCurrentWidget(TabSheetLog);
        return true;
    case Qt::Key_F12:
        if (!alt)
            return false;
        SwitchToNextLanguage();
        return true;
    default:
        return false;
    }
}

bool TFormMain::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Only keys meant for this window, and only once (the event also
        // passes the parents of the focused control).
        if (w && w->window() == this && (w == QApplication::focusWidget() || w == this)) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (FormKeyDown(key->key(), key->modifiers()))
                return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, TrayIcon, &MainTrayIcon::takeMinimisedWindow);
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (m_db.isConnected() && !m_noDatabase) {
        QString question;
        try {
            question = GetSpeechText(9060);
        } catch (const std::exception &) {
            question = QStringLiteral("Quit Quorvane 6?");
        }
        if (!m_user.question(QStringLiteral("Quorvane"), question)) {
            event->ignore();
            return;
        }
    }
    storePlacement();
    m_updateCheck->stop();
    StatusBarMain->stopBlinking();
    m_db.Disconnect();
    event->accept();
    TrayIcon->hide();
    emit programEnding();
}

} // namespace qv::app
