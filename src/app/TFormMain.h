#pragma once

#include "app/DialogInteraction.h"
#include "app/StartUpSequence.h"
#include "core/Directories.h"
#include "db/DispensingTable.h"
#include "db/TUsername.h"
#include "language/SpeechLanguages.h"
#include "language/SpeechTable.h"
#include "masterdata/WorkstationOptions.h"
#include "orders/BarcodePrinter.h"
#include "pages/PageContext.h"

#include <QColor>
#include <QMainWindow>

#include <functional>
#include <memory>

class QTabWidget;

namespace qv::db {
class FbConnection;
class TDatenmodul;
} // namespace qv::db
namespace qv::device {
class DeviceLink;
}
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
class UpdateCheck;
} // namespace qv::maintenance

namespace qv::app {

class FixedWidthTabWidget;
class MainStatusBar;
class MainTrayIcon;
class DatabaseRestore;
class PageAdministration;
class PageLog;
class PageQuorvane;

// The main window: nine tab pages, at least its design size, remembered
// where and how large the user left it, the status
// bar and the tray icon. It creates the pages and the device link, wires
// them together once, and offers the operations the other parts of the
// program call; the pages do the work. It also owns the settings record and
// the texts every page reads.
class TFormMain : public QMainWindow, public qv::pages::ProgramShell, private StartUpWindow {
    Q_OBJECT
public:
    // The design size: the size at the first start and the least size.
    static constexpr int WindowWidth = 910;
    static constexpr int WindowHeight = 610;
    static inline const QString Caption = QStringLiteral("Quorvane 6.0.3");
    // "No user manual is installed."
    static constexpr int NoManualTag = 10900;
    // "New version available"
    static constexpr int NewVersionTag = 9010;

    // Creation touches no database. programFile locates the program folder.
    // The window owns the device link (on its own thread) and ends it first,
    // while the window and the data module are still there. linkTimeScale
    // shortens the link's intervals for tests (1 in the program).
    TFormMain(const QString &programFile, qv::db::TDatenmodul &datenmodul, double linkTimeScale = 1.0,
        QWidget *parent = nullptr);
    ~TFormMain() override;

    qv::device::DeviceLink &link() const { return *m_link; }
    qv::orders::BarcodePrinter &LabelPrinter() { return m_labelPrinter; }
    // The orders table's owner on the window's connection.
    qv::db::DispensingTable &dispensings() { return m_dispensings; }
    qv::maintenance::UpdateCheck &updateCheck() const { return *m_updateCheck; }
    // Whether the window stays hidden in the tray when the program starts.
    bool startsHidden() const { return m_startMinimised; }

    // --- Operations the other parts of the program call
    void SetAdminState(bool loggedIn);
    bool IsLoggedIn() const { return m_loggedIn; }
    void StatusAnzeige(int position, const QString &value) override;
    void StatusAnzeigeWithReason(int position, const QString &value, const QString &reason) override;
    QString StatusText(int position) const;
    void DebugAnzeigeLog(const QString &value, bool clock) override;
    void StatusDebugAnzeige(const QString &value);
    void StatusMonitorLine(const QString &line) override;
    QString GetSpeechText(int tag) override;
    void SetDisplayedSpeech() override;
    void SwitchToNextLanguage();
    void ToggleDebugMonitor();
    // The user manual in the display language (else the English one) in the
    // desktop's PDF viewer; without one, the user is told.
    void OpenHelp();
    void WriteErrorLog(const QString &line) override;
    void HandleException(QObject *sender, const std::exception *error, const char *kind);

    // --- State the pages and the link read
    qv::db::TUsername &Username() { return m_username; }
    const qv::language::SpeechTexts &Texts() const { return m_texts; }
    // The language columns of the text table ("DE_", "EN_", ...).
    QStringList Sprachliste() const { return m_languages.columns(); }
    // True from the window's creation until the start-up has run to its end.
    bool Programmstart() const { return m_programmstart; }
    QString SettingsIniFile() const override;
    bool DebugMonitorActive() const override { return m_debugMonitorActive; }
    bool debugMonitorActive() const { return m_debugMonitorActive; }
    bool communicationLogSwitch() const { return m_communicationLog; }
    bool isNoDatabaseState() const { return m_noDatabase; }
    const qv::core::Directories &directories() const { return m_dirs; }
    QTabWidget *pageControl() const;
    int tabWidth() const { return m_tabWidth; }
    qv::orders::PageOrders *ordersPage() const { return TabSheetOrders; }
    MainStatusBar *statusBarMain() const { return StatusBarMain; }
    MainTrayIcon *trayIcon() const { return TrayIcon; }

    void SetDevicePortStatus(bool Connect);
    void ShowPortError(const QString &message, const QString &brief);
    // Hands the link a copy of what it reads of the settings; called on
    // every change of them.
    void handOptionsToLink();

    QColor COLOUR_ACCENT_GREEN{188, 207, 19};

signals:
    // The user confirmed the end of the program.
    void programEnding();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createPages();
    void connectPages();
    void connectLink();
    void connectBackups();
    void lockPagesForRestore(bool locked);
    void connectUpdateCheck();
    void showNewerVersion(const QString &answer);
    void noticeUnwritableSettingsFolder();
    void restorePlacement();
    void storePlacement();
    void placeSettingsFolderNotice(const QString &text, const QString &toolTip);
    void setPageVisible(QWidget *page, bool visible);
    void AdjustTabWidth();
    // StartUpWindow
    void enterNoDatabaseState() override;
    void leaveNoDatabaseState() override;
    void ApplyStartView() override;
    void startUpFinished() override;
    void reportStartUpError(const std::exception &error) override;

    void switchCommunicationLog(bool on);
    void showTankWarnings(const QStringList &crossed, const QStringList &low);
    void toggleDebugMonitorRunning();
    bool FormKeyDown(int key, Qt::KeyboardModifiers modifiers);
    QList<qv::pages::Page *> pages() const;

    qv::core::Directories m_dirs;
    qv::db::TDatenmodul &m_db;
    qv::db::DispensingTable m_dispensings;
    qv::db::TUsername m_username;
    qv::masterdata::WorkstationOptions m_options{
        m_db, m_username, m_dirs.UserDataDirectory + QStringLiteral("settings.ini")};
    qv::language::SpeechTexts m_texts;
    // The text table's languages; the speech and the database tab change them.
    qv::language::SpeechLanguages m_languages;
    DialogInteraction m_user;
    qv::pages::PageContext m_context;
    qv::orders::BarcodePrinter m_labelPrinter;
    std::unique_ptr<qv::device::DeviceLink> m_link;
    // Before the pages (the administration page runs it), gone before the
    // settings record it reads.
    std::unique_ptr<qv::maintenance::UpdateCheck> m_updateCheck;
    std::unique_ptr<StartUpSequence> m_startUp;
    DatabaseRestore *m_restore = nullptr;
    bool m_programmstart = true;
    bool m_debugMonitorActive = false;
    bool m_noDatabase = false;
    // The notice on the status bar while the settings folder cannot be
    // written (empty when it can); a tank warning may take its place.
    QString m_settingsFolderNotice;
    bool m_startMinimised = true;
    bool m_communicationLog = false;
    bool m_loggedIn = false;
    bool m_placementStored = false;
    int m_tabWidth = 95;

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
