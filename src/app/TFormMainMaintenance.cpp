// The main window's maintenance wiring: the backups' results, the restore
// (and the pages it locks while it runs) and the update check's notice.

#include "app/TFormMain.h"

#include "app/DatabaseRestore.h"
#include "app/MainStatusBar.h"
#include "app/MainTrayIcon.h"
#include "app/PageAdministration.h"
#include "app/StartUpSequence.h"
#include "app/Workstation.h"
#include "language/PageSpeech.h"
#include "maintenance/DatabaseBackups.h"
#include "maintenance/PageDataBase.h"
#include "maintenance/UpdateCheck.h"
#include "masterdata/PageSettings.h"
#include "orders/PageOrders.h"
#include "results/PageData.h"
#include "tanks/PageOverview.h"

#include <QDesktopServices>
#include <QUrl>

namespace qv::app {

// The backup's result goes to the tray's balloon and the status bar; a
// restore pauses the link and reconnects through the start-up's steps.
void TFormMain::connectBackups()
{
    using qv::maintenance::PageDataBase;
    m_restore = new DatabaseRestore(m_startUp->parts(), *m_startUp, m_ws.backups().worker(), this);
    connect(TabSheetDataBase, &PageDataBase::restoreRequested, m_restore, &DatabaseRestore::run);
    // Unlocked before the database tab shows how it ended, so its message
    // finds the pages usable again.
    connect(m_restore, &DatabaseRestore::started, this, [this] { lockPagesForRestore(true); });
    connect(m_restore, &DatabaseRestore::finished, this, [this](bool ok) {
        lockPagesForRestore(false);
        StatusAnzeige(3, m_ws.text(ok ? PageDataBase::RestoredStatusTag : PageDataBase::RestoreFailedStatusTag));
    });
    connect(m_restore, &DatabaseRestore::started, TabSheetDataBase,
        [this] { TabSheetDataBase->showRestoreProgress(0, QString()); });
    connect(m_restore, &DatabaseRestore::finished, TabSheetDataBase, &PageDataBase::restoreEnded);
    connect(TabSheetDataBase, &PageDataBase::backupReported, this, [this](const QString &text, bool ok) {
        if (QSystemTrayIcon::isSystemTrayAvailable())
            TrayIcon->showMessage(Caption, text, ok ? QSystemTrayIcon::Information : QSystemTrayIcon::Warning);
        StatusAnzeige(3, QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    });
}

// Nothing typed while a restore runs may land in the database it replaces
// (it would live on only in the safety copy): the pages that write are
// disabled until the restored database is in place. The tabs still switch
// and the window repaints; the database tab locks its own controls and
// shows the progress, the first tab keeps the login and the help.
void TFormMain::lockPagesForRestore(bool locked)
{
    for (QWidget *page : std::initializer_list<QWidget *>{
             TabSheetOrders, TabSheetData, TabSheetOverview, TabSheetSettings, TabSheetAdministration, TabSheetSpeech})
        page->setEnabled(!locked);
    if (locked)
        StatusAnzeige(3, m_ws.text(qv::maintenance::PageDataBase::RestoreLockedTag));
}

// A newer version blinks on the status bar until the user clicks it, which
// opens the update page; a failed check goes to the debug monitor and
// error.dat.
void TFormMain::connectUpdateCheck()
{
    using qv::maintenance::UpdateCheck;
    UpdateCheck &check = m_ws.updateCheck();
    connect(&check, &UpdateCheck::newerVersion, this, &TFormMain::showNewerVersion);
    connect(&check, &UpdateCheck::checkFailed, this, [this](const QString &error) {
        if (m_debugMonitorActive)
            StatusDebugAnzeige(error);
        WriteErrorLog(error);
    });
    connect(StatusBarMain, &MainStatusBar::blinkingClicked, this, [this] {
        if (m_ws.updateCheck().newerVersionSeen())
            QDesktopServices::openUrl(QUrl(m_ws.updateCheck().supportAddress()));
    });
}

void TFormMain::showNewerVersion(const QString &answer)
{
    QString text = m_ws.text(NewVersionTag);
    if (!text.endsWith(QLatin1Char(':')))
        text += QLatin1Char(':');
    StatusBarMain->StartBlinking(text + QLatin1Char(' ') + answer);
}

} // namespace qv::app
