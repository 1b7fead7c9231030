#include "maintenance/PageDataBase.h"

#include "ui_PageDataBase.h"

#include "core/UserInteraction.h"
#include "db/BackgroundWork.h"
#include "db/DisplayFormats.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "maintenance/BackupFiles.h"
#include "maintenance/DatabaseBackups.h"
#include "maintenance/ServerRestore.h"
#include "tanks/DatabaseFigures.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace qv::maintenance {

PageDataBase::PageDataBase(const qv::pages::PageContext &context, DatabaseBackups &backups,
    const QString &programDataDirectory, qv::language::SpeechLanguages &languages, QWidget *parent)
    : Page(context, parent),
      ui(std::make_unique<Ui::PageDataBase>()),
      m_backups(&backups),
      m_programDataDirectory(programDataDirectory),
      m_languages(languages)
{
    ui->setupUi(this);
    m_reader = new qv::db::BackgroundWork(this);
    connect(m_backups, &DatabaseBackups::backupStarted, this, [this] {
        showBackupProgress(0, {});
        enableBackupButtons();
    });
    connect(&m_backups->worker(), &qv::db::BackgroundWork::progress, this, [this](int lines, const QString &table) {
        if (m_restoring)
            showRestoreProgress(lines, table);
        else
            showBackupProgress(lines, table);
    });
    connect(m_backups, &DatabaseBackups::backupFinished, this, &PageDataBase::backupFinished);

    connect(ui->ButtonSaveBackup, &QPushButton::clicked, this, &PageDataBase::ButtonSaveBackupClick);
    connect(ui->CheckBoxAutoBackup, &QCheckBox::clicked, this, &PageDataBase::CheckBoxAutoBackupClick);
    connect(ui->CheckBoxAutoBackup, &QCheckBox::toggled, this, &PageDataBase::enableBackupButtons);
    connect(ui->EditBackupDirectory, &QLineEdit::textChanged, this, &PageDataBase::EditBackupDirectoryChange);
    connect(ui->EditBackupDirectory, &QLineEdit::editingFinished, this, &PageDataBase::dailyBackupFolderChosen);
    connect(ui->ButtonSelectBackupDir, &QPushButton::clicked, this, &PageDataBase::ButtonSelectBackupDirClick);
    connect(ui->ButtonRestoreBackup, &QPushButton::clicked, this, &PageDataBase::ButtonRestoreBackupClick);
    connectImport();
    connectTextFileImport();
}

PageDataBase::~PageDataBase() = default;

void PageDataBase::TabSheetDataBaseShow()
{
    // Most counts read the whole orders table, seconds on a large one: they
    // are read on a worker, one after another, and each is shown as it
    // comes while the window and the line go on. The figures shown before
    // stay until their new ones are there.
    if (m_reader->busy())
        return;
    ui->ProgressFiguresBusy->setVisible(true);
    readFigure(0);
}

void PageDataBase::readFigure(int index)
{
    using qv::tanks::DatabaseFigure;
    if (index >= qv::tanks::DatabaseFigureCount) {
        ui->ProgressFiguresBusy->setVisible(false);
        emit figuresShown();
        return;
    }
    const auto figure = DatabaseFigure(index);
    const qv::db::TUmrechnungsEinheit unit = context().username.Einheit;
    m_reader->start(
        context().database.params(), qv::tanks::ReadDatabaseFigure,
        qv::tanks::DatabaseFigureRequest{figure, unit},
        [this, figure, unit, index](double value) {
            switch (figure) {
            case DatabaseFigure::OpenOrders:
                ui->LabelCountOpenOrders->setText(QString::number(qint64(value)));
                break;
            case DatabaseFigure::Released:
                ui->LabelCountAbgaben->setText(QString::number(qint64(value)));
                break;
            case DatabaseFigure::InFuture:
                ui->LabelCountOrderInFuture->setText(QString::number(qint64(value)));
                break;
            case DatabaseFigure::TotalQuantity:
                ui->LabelTotalQuantity->setText(qv::tanks::TotalQuantityText(value, unit));
                break;
            }
            readFigure(index + 1);
        },
        [this](const QString &why) {
            ui->ProgressFiguresBusy->setVisible(false);
            context().shell.WriteErrorLog(QStringLiteral("Database figures: ") + why);
            emit figuresShown();
        });
}

void PageDataBase::placeTexts()
{
    // The captions stand in a column with their figures beside them.
    for (QLabel *caption : {ui->Label12, ui->Label17, ui->Label27, ui->Label16})
        caption->setText(caption->text() + QLatin1Char(':'));
    placeServerLocation();
}

void PageDataBase::setServerLocation(const QString &server, const QString &serverFile)
{
    m_server = server;
    m_serverFile = serverFile;
    placeServerLocation();
    enableBackupButtons();
}

// On a server the backup's caption names it, and every control of the
// backup says that its paths are the server's.
void PageDataBase::placeServerLocation()
{
    // The local database's caption is the tagged one.
    if (m_server.isEmpty())
        return;
    ui->LabelBackup->setText(context().texts.text(ServerBackupCaptionTag).arg(m_server));
    const QString where = context()
                              .texts.text(ServerBackupWhereTag)
                              .arg(m_server, ServerFolderOf(m_serverFile), ServerSafetyCopy(m_serverFile));
    ui->LabelBackupWhere->setText(
        context().texts.text(ServerBackupPathsTag).arg(m_server, ServerFolderOf(m_serverFile)));
    ui->LabelBackupWhere->setVisible(true);
    for (QWidget *w : std::initializer_list<QWidget *>{ui->LabelBackup, ui->LabelBackupWhere, ui->EditBackupDirectory,
             ui->ButtonSaveBackup, ui->ButtonRestoreBackup, ui->CheckBoxAutoBackup})
        w->setToolTip(where);
}

// --- Backup and restore ---------------------------------------------------

namespace {

const QString BackupFilter = QStringLiteral("database (*.fbk)");

} // namespace

void PageDataBase::loadBackupSettings()
{
    const qv::db::TUserBackup &stored = context().username.Backup;
    m_backups->setDatabase(context().database.params());
    ui->EditBackupDirectory->setText(stored.BackupDirectory);
    ui->CheckBoxAutoBackup->setChecked(stored.ActiveBackup);
    m_backups->load(stored.ActiveBackup, stored.BackupDirectory, stored.LastBackup);
    enableBackupButtons();
}

void PageDataBase::EditBackupDirectoryChange()
{
    enableBackupButtons();
}

bool PageDataBase::folderUsable(const QString &folder) const
{
    // A server's folders are the server's to check; a local one must be there.
    return m_server.isEmpty() ? QFileInfo(folder).isDir() : !folder.isEmpty();
}

// The daily backup's controls stay usable whatever became of its folder (a
// removed stick): it can always be switched off or given another folder;
// it is switched on only into a folder there is.
void PageDataBase::enableBackupButtons()
{
    const bool folderThere = folderUsable(ui->EditBackupDirectory->text().trimmed());
    const bool working = m_backups->worker().busy();
    const bool daily = ui->CheckBoxAutoBackup->isChecked();
    ui->ButtonSaveBackup->setEnabled(folderThere && !working && !m_restoring);
    ui->CheckBoxAutoBackup->setEnabled((folderThere || daily) && !m_restoring);
    ui->EditBackupDirectory->setEnabled(!m_restoring);
    ui->ButtonSelectBackupDir->setEnabled(!m_restoring);
    ui->ButtonRestoreBackup->setEnabled(!working && !m_restoring);
}

void PageDataBase::ButtonSelectBackupDirClick()
{
    const QString folder
        = context().user.existingDirectory(context().texts.text(3160), context().username.Backup.BackupDirectory);
    if (folder.isEmpty())
        return;
    ui->EditBackupDirectory->setText(FolderWithSeparator(QDir::fromNativeSeparators(folder)));
    dailyBackupFolderChosen();
}

// Another folder given while the daily backup is on becomes its folder at
// once and takes a backup; one that is not there changes nothing stored.
void PageDataBase::dailyBackupFolderChosen()
{
    if (!ui->CheckBoxAutoBackup->isChecked() || m_restoring)
        return;
    const QString folder = FolderWithSeparator(ui->EditBackupDirectory->text().trimmed());
    if (!folderUsable(folder) || folder == context().username.Backup.BackupDirectory)
        return;
    ui->EditBackupDirectory->setText(folder);
    context().options.storeDailyBackup(true, folder);
    m_backups->setDatabase(context().database.params());
    m_backups->switchOn(folder);
}

void PageDataBase::CheckBoxAutoBackupClick()
{
    const bool on = ui->CheckBoxAutoBackup->isChecked();
    const QString folder = FolderWithSeparator(ui->EditBackupDirectory->text().trimmed());
    if (on)
        ui->EditBackupDirectory->setText(folder);
    context().options.storeDailyBackup(on, folder);
    m_backups->setDatabase(context().database.params());
    if (on)
        m_backups->switchOn(folder);
    else
        m_backups->switchOff();
}

void PageDataBase::ButtonSaveBackupClick()
{
    const QString caption = context().texts.text(3160);
    // One question before a file is replaced: this one, which also covers
    // the name completed with ".fbk" that the dialog never saw.
    QString file
        = context().user.saveFileName(caption, context().username.Backup.BackupDirectory + QStringLiteral("backup.fbk"),
            BackupFilter, qv::core::UserInteraction::OverwriteQuestion::ByCaller);
    if (file.isEmpty())
        return;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".fbk");
    if (QFileInfo::exists(file)
        && !context().user.question(
            caption, QDir::toNativeSeparators(file) + QStringLiteral("\n\n") + context().texts.text(9020)))
        return;
    m_backups->setDatabase(context().database.params());
    if (!m_backups->backUpNow(file))
        context().shell.StatusAnzeige(3, context().texts.text(BusyTag));
}

void PageDataBase::showBackupProgress(int lines, const QString &table)
{
    ui->LabelBackupStatus->setText(
        context().texts.text(BackupProgressTag).arg(lines).arg(table.isEmpty() ? QStringLiteral("-") : table));
}

void PageDataBase::backupFinished(const BackupOutcome &outcome, bool automatic)
{
    ui->LabelBackupStatus->clear();
    enableBackupButtons();
    const QString file = QDir::toNativeSeparators(outcome.file);
    QString text;
    if (outcome.ok) {
        text = context().texts.text(9030) + QLatin1Char('\n') + file;
    } else {
        text = context().texts.text(9040) + QLatin1Char('\n') + file + QLatin1Char('\n') + outcome.error;
        context().shell.WriteErrorLog(
            QStringLiteral("Backup into ") + file + QStringLiteral(" failed: ") + outcome.error);
    }
    context().shell.DebugAnzeigeLog(QStringLiteral("%1 backup into %2: %3 (%4 lines)")
                                        .arg(automatic ? QStringLiteral("daily") : QStringLiteral("manual"), file,
                                            outcome.ok ? QStringLiteral("done") : outcome.error)
                                        .arg(outcome.lines),
        true);
    emit backupReported(text, outcome.ok);
}

void PageDataBase::ButtonRestoreBackupClick()
{
    // An import writes into the database the restore would replace.
    if (importing()) {
        context().shell.StatusAnzeige(3, context().texts.text(RestoreWhileImportTag));
        return;
    }
    const QString caption = context().texts.text(5210);
    const QString file = context().user.openFileName(
        caption, context().username.Backup.BackupDirectory + QStringLiteral("backup.fbk"), BackupFilter);
    if (file.isEmpty())
        return;
    // The dialog offers the last backup, and Enter takes it: the data are
    // replaced only after the user has read which backup, of when, replaces
    // them and where the present data stay. No is the default.
    const QFileInfo backup(file);
    const QString when = backup.exists() ? qv::db::dateTimeText(QLocale(), backup.lastModified()) : QStringLiteral("?");
    const QString safetyCopy = m_server.isEmpty()
        ? QDir::toNativeSeparators(SafetyCopyFile(context().database.params().database))
        : ServerSafetyCopy(m_serverFile) + QStringLiteral(" (") + m_server + QLatin1Char(')');
    if (!context().user.question(caption,
            context().texts.text(RestoreQuestionTag).arg(QDir::toNativeSeparators(file), when, safetyCopy),
            qv::core::UserInteraction::DefaultAnswer::No))
        return;
    m_restoreFile = file;
    emit restoreRequested(file);
}

void PageDataBase::showRestoreProgress(int lines, const QString &table)
{
    if (!m_restoring)
        lockForRestore(true);
    // The texts are in memory: the progress line is written while the
    // database is let go (a server restoring it).
    ui->LabelBackupStatus->setText(context().texts.text(RestoreProgressTag).arg(lines).arg(table.isEmpty() ? QStringLiteral("-") : table));
}

void PageDataBase::lockForRestore(bool locked)
{
    m_restoring = locked;
    ui->GroupBoxImport->setEnabled(!locked);
    ui->GroupBoxSpeechFile->setEnabled(!locked);
    enableBackupButtons();
}

void PageDataBase::restoreEnded(bool ok, const QString &detail)
{
    lockForRestore(false);
    ui->LabelBackupStatus->clear();
    const QString file = QDir::toNativeSeparators(m_restoreFile);
    const QString caption = context().texts.text(5210);
    if (ok) {
        context().shell.DebugAnzeigeLog(QStringLiteral("database restored from ") + file, true);
        context().user.information(caption, context().texts.text(RestoredTag).arg(file, detail));
        TabSheetDataBaseShow();
    } else {
        context().shell.WriteErrorLog(QStringLiteral("Restore from ") + file + QStringLiteral(" failed: ") + detail);
        context().user.warning(caption, context().texts.text(RestoreFailedTag).arg(file, detail));
    }
}

void PageDataBase::setDatabaseInformation(const QString &information)
{
    ui->LabelInformation->setToolTip(information);
}

} // namespace qv::maintenance
