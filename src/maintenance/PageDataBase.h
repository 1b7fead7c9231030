#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageDataBase;
}

namespace qv::db {
class BackgroundWork;
}
namespace qv::language {
class SpeechLanguages;
}

namespace qv::maintenance {

class DatabaseBackups;
struct BackupOutcome;
enum class Gen5Kind;
struct Gen5Progress;
struct Gen5ImportResult;

// The database tab: backup, restore, import, the database figures and the
// import of a language's text file.
class PageDataBase : public qv::pages::Page {
    Q_OBJECT
public:
    // Texts of the backup and restore that the delivered table lacked.
    static constexpr int BackupProgressTag = 10700;
    static constexpr int RestoreProgressTag = 10710;
    static constexpr int RestoredTag = 10720;
    static constexpr int RestoreFailedTag = 10730;
    static constexpr int BusyTag = 10750;
    static constexpr int ImportUnusableTag = 10760;
    static constexpr int ImportStoppedTag = 10770;
    static constexpr int ImportDoneTag = 10790;
    static constexpr int ServerBackupCaptionTag = 11060;
    static constexpr int ServerBackupWhereTag = 11070;
    static constexpr int ServerBackupPathsTag = 11080;
    // The question before a restore: the backup file, its date, the safety copy.
    static constexpr int RestoreQuestionTag = 11300;
    // The status bar while a restore runs, and after it.
    static constexpr int RestoreLockedTag = 11310;
    static constexpr int RestoredStatusTag = 11320;
    static constexpr int RestoreFailedStatusTag = 11330;
    // A restore asked for while an import writes into the database.
    static constexpr int RestoreWhileImportTag = 11340;

    // backups: the workstation's backups, which the tab shows and runs;
    // programDataDirectory: where the previous generation's folder is looked
    // for beside ours; languages: the text table's languages, which a text
    // file's import changes.
    PageDataBase(const qv::pages::PageContext &context, DatabaseBackups &backups, const QString &programDataDirectory,
        qv::language::SpeechLanguages &languages, QWidget *parent = nullptr);
    ~PageDataBase() override;

    // What the engine says about the open database, shown on demand.
    void setDatabaseInformation(const QString &information);
    // A database on a server: its backups lie in the server's folders, and
    // the tab says so (server empty: the local database, nothing said).
    void setServerLocation(const QString &server, const QString &serverFile);
    // The tab is shown: the four database figures are counted anew on a
    // worker, each shown as it comes; figuresShown() follows the last (or
    // a read that failed, which error.dat notes).
    void TabSheetDataBaseShow();
    void tabShown() override { TabSheetDataBaseShow(); }
    void placeTexts() override;

    // The stored backup options into the controls and the daily backup's
    // timer (at start-up and after a restore); nothing is written back.
    void loadBackupSettings();

    // Handlers of the backup controls.
    void ButtonSaveBackupClick();
    void CheckBoxAutoBackupClick();
    void EditBackupDirectoryChange();
    void ButtonSelectBackupDirClick();
    void ButtonRestoreBackupClick();

    // Handlers of the import of the previous generation's database.
    void ButtonSelectImportDirClick();
    void EditImportDirectoryChange();
    void ButtonImportQuorvane5DataClick();
    void ResetImportControls();
    void OpenImportDatabase(const QString &path);
    bool importing() const;

    // Handlers of the text file import.
    void ButtonSelectSpeechFilenameClick();
    void EditImportSpeechFilenameChange();
    void ButtonImportSpeechFileClick();

    // A restore in progress and its end, as the window's restore tells them.
    // Meanwhile every control of the tab that writes or starts work is
    // locked; only the progress line lives.
    void showRestoreProgress(int lines, const QString &table);
    // detail: what went wrong, or the safety copy's name on success.
    void restoreEnded(bool ok, const QString &detail);

signals:
    void figuresShown();
    // A backup has ended: its text for the tray's balloon or the status bar.
    void backupReported(const QString &text, bool ok);
    // The user chose a backup file to restore the database from.
    void restoreRequested(const QString &backupFile);
    // The import has ended and its result is shown.
    void importFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeServerLocation();
    void readFigure(int index);
    void connectTextFileImport();
    void showBackupProgress(int lines, const QString &table);
    void backupFinished(const BackupOutcome &outcome, bool automatic);
    void enableBackupButtons();
    bool folderUsable(const QString &folder) const;
    void dailyBackupFolderChosen();
    void lockForRestore(bool locked);
    void connectImport();
    QString kindCaption(Gen5Kind kind) const;
    void showImportProgress(const Gen5Progress &progress);
    void importEnded(const Gen5ImportResult &result, bool dispensingData);

    std::unique_ptr<Ui::PageDataBase> ui;
    qv::db::BackgroundWork *m_reader = nullptr;
    DatabaseBackups *m_backups = nullptr;
    bool m_restoring = false;
    QString m_restoreFile;
    QString m_programDataDirectory;
    QString m_server;
    QString m_serverFile;
    qv::db::BackgroundWork *m_importer = nullptr;
    qv::language::SpeechLanguages &m_languages;
};

} // namespace qv::maintenance
