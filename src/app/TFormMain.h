#pragma once

#include "app/DialogInteraction.h"
#include "app/StartUpSequence.h"
#include "pages/PageContext.h"

#include <QColor>
#include <QMainWindow>

#include <memory>

namespace qv::language {
class PageSpeech;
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
namespace qv::masterdata {
class PageSettings;
}
namespace qv::maintenance {
class PageDataBase;
} // namespace qv::maintenance

namespace qv::app {

class FixedWidthTabWidget;
class MainStatusBar;
class MainTrayIcon;
class DatabaseRestore;
class PageAdministration;
class PageLog;
class PageQuorvane;
class Workstation;

// The main window of a workstation: nine tab pages, at least its design
// size, remembered where and how large the user left it, the status bar and
// the tray icon. It creates the pages with the workstation's services; the
// pages do the work and follow the services themselves. The window keeps
// what is its own: the tabs, the login state, its shortcuts, the tray, the
// status bar and debug monitor, and the close.
class TFormMain : public QMainWindow, public qv::pages::ProgramShell, private StartUpWindow {
    Q_OBJECT
public:
    // The design size: the size at the first start and the least size.
    static constexpr int WindowWidth = 910;
    static constexpr int WindowHeight = 610;
    static inline const QString Caption = QStringLiteral("Quorvane 6.0.3");

    // Creation touches no database; the start-up runs when the window is
    // first shown.
    explicit TFormMain(Workstation &workstation, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Whether the window stays hidden in the tray when the program starts.
    bool startsHidden() const { return m_startMinimised; }

    // --- ProgramShell: the status bar, the debug monitor, the error log
    void StatusAnzeige(int position, const QString &value) override;
    void StatusAnzeigeWithReason(int position, const QString &value, const QString &reason) override;
    void DebugAnzeigeLog(const QString &value, bool clock) override;
    void StatusMonitorLine(const QString &line) override;
    // A line on the debug monitor's status log, with the time in front.
    void StatusDebugAnzeige(const QString &value);
    bool DebugMonitorActive() const override { return m_debugMonitorActive; }
    void WriteErrorLog(const QString &line) override;
    QString SettingsIniFile() const override;

signals:
    // The user confirmed the end of the program.
    void programEnding();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // "No user manual is installed."
    static constexpr int NoManualTag = 10900;
    // "New version available"
    static constexpr int NewVersionTag = 9010;
    // "No program to show PDF files is installed. ..." (%1 the manual)
    static constexpr int NoPdfViewerTag = 11600;

    void createPages();
    void connectPages();
    void connectLink();
    void connectBackups();
    void connectUpdateCheck();
    void createShortcuts();
    void lockPagesForRestore(bool locked);
    void showNewerVersion(const QString &answer);
    void noticeUnwritableSettingsFolder();
    void placeSettingsFolderNotice(const QString &text, const QString &toolTip);
    void setPageVisible(QWidget *page, bool visible);
    void AdjustTabWidth();
    void SetAdminState(bool loggedIn);
    void ToggleDebugMonitor();
    void toggleDebugMonitorRunning();
    void SwitchToNextLanguage();
    void OpenHelp();
    // Every tagged caption, the pages' own texts and the link's copy in the
    // texts just read.
    void showTexts();
    void showTankWarnings(const QStringList &crossed, const QStringList &low);
    QList<qv::pages::Page *> pages() const;
    // StartUpWindow
    void enterNoDatabaseState() override;
    void leaveNoDatabaseState() override;
    void ApplyStartView() override;
    void SetDisplayedSpeech() override;
    void startUpFinished() override;
    void reportStartUpError(const std::exception &error) override;

    Workstation &m_ws;
    DialogInteraction m_user;
    qv::pages::PageContext m_context;
    std::unique_ptr<StartUpSequence> m_startUp;
    DatabaseRestore *m_restore = nullptr;
    bool m_programmstart = true;
    bool m_debugMonitorActive = false;
    bool m_noDatabase = false;
    // The notice on the status bar while the settings folder cannot be
    // written (empty when it can); a tank warning may take its place.
    QString m_settingsFolderNotice;
    bool m_startMinimised = true;
    bool m_placementStored = false;
    QColor m_accentGreen{188, 207, 19};

    FixedWidthTabWidget *PageControlMain = nullptr;
    PageQuorvane *TabSheetQuorvane = nullptr;
    qv::orders::PageOrders *TabSheetOrders = nullptr;
    qv::results::PageData *TabSheetData = nullptr;
    qv::tanks::PageOverview *TabSheetOverview = nullptr;
    qv::masterdata::PageSettings *TabSheetSettings = nullptr;
    PageAdministration *TabSheetAdministration = nullptr;
    qv::language::PageSpeech *TabSheetSpeech = nullptr;
    qv::maintenance::PageDataBase *TabSheetDataBase = nullptr;
    PageLog *TabSheetLog = nullptr;
    MainStatusBar *StatusBarMain = nullptr;
    MainTrayIcon *TrayIcon = nullptr;
};

} // namespace qv::app
