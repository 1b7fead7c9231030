/*
 * Runs the engine's backup and restore services with progress, and gives worker forms of both.
 * MakeBackup catches every error into its BackupOutcome, while RestoreIntoWorkFile throws. Both
 * pass every service line through a ServiceProgress and hand it to the optional sink. A local
 * backup is written to a ".part" file first and renamed over the target only when it is a
 * non-empty file; a failed restore removes its half-made work file. The WorkContext overloads take
 * the connection from the worker and send progress through ProgressTo.
 */
#include "maintenance/DatabaseBackup.h"

#include "core/Clock.h"
#include "db/BackgroundWork.h"
#include "db/FbError.h"
#include "db/FbService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace qv::maintenance {

BackupOutcome MakeBackup(const qv::db::FbConnectionParams &database, const QString &file, const ProgressSink &progress)
{
    BackupOutcome out;
    out.file = file;
    out.started = qv::core::Clock::now();
    ServiceProgress counted;
    // The lambda captures by reference and is only used during the service call below.
    const auto line = [&counted, &progress](const QString &text) {
        counted.take(text);
        if (progress)
            progress(counted);
    };
    // A server writes the file on its own disk, where this program cannot
    // look; a local file is checked once written.
    const bool local = database.server.isEmpty();
    // For example "BackupFile_Mo.fbk" is written as "BackupFile_Mo.fbk.part" first.
    const QString work = local ? file + QStringLiteral(".part") : file;
    try {
        if (local) {
            const QFileInfo folder(QFileInfo(file).path());
            if (!folder.isDir())
                throw std::runtime_error(QStringLiteral("the folder %1 does not exist")
                                             .arg(QDir::toNativeSeparators(folder.filePath()))
                                             .toStdString());
            // A work file left by an earlier failed run is removed, so the check after the service
            // sees only this run's output.
            QFile::remove(work);
        }
        qv::db::BackupDatabase(database, work, line);
        if (local) {
            const QFileInfo written(work);
            // A missing or empty file fails the backup even when the service reported no error.
            if (!written.isFile() || written.size() == 0)
                throw std::runtime_error("the backup service wrote no file");
            const QString renamed = RenameReplacing(work, file);
            if (!renamed.isEmpty())
                throw std::runtime_error(renamed.toStdString());
            // For a backup on a server size stays 0.
            out.size = QFileInfo(file).size();
        }
        out.ok = true;
    } catch (const std::exception &e) {
        // A failed rename lands here too; the file already under the target name has not been
        // touched.
        out.error = qv::db::ErrorText(e);
        if (local)
            QFile::remove(work);
    }
    // lines and finished are filled whether the backup succeeded or not.
    out.lines = counted.lines();
    out.finished = qv::core::Clock::now();
    return out;
}

void RestoreIntoWorkFile(const QString &backup, const QString &databaseFile, const ProgressSink &progress)
{
    const QFileInfo source(backup);
    if (!source.isFile())
        throw std::runtime_error(
            QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(backup)).toStdString());
    if (!source.isReadable())
        throw std::runtime_error(
            QStringLiteral("%1 cannot be read").arg(QDir::toNativeSeparators(backup)).toStdString());
    const QString work = RestoreWorkFile(databaseFile);
    // An old work file that cannot be removed stops the restore before the service starts.
    if (QFileInfo::exists(work) && !QFile::remove(work))
        throw std::runtime_error(
            QStringLiteral("cannot remove the old %1").arg(QDir::toNativeSeparators(work)).toStdString());
    ServiceProgress counted;
    qv::db::FbConnectionParams target;
    // Only the database path is set on the target; the other connection fields keep their
    // defaults.
    target.database = work;
    try {
        qv::db::RestoreDatabase(backup, target, [&counted, &progress](const QString &text) {
            counted.take(text);
            if (progress)
                progress(counted);
        });
        if (!QFileInfo(work).isFile())
            throw std::runtime_error("the restore service made no database file");
    } catch (...) {
        QFile::remove(work);
        throw;
    }
}

ProgressSink ProgressTo(qv::db::WorkContext &work)
{
    // The sink keeps a reference to work, so it must not be called once work is gone.
    return [&work](const ServiceProgress &progress) { work.progress(progress.lines(), progress.table()); };
}

BackupOutcome MakeBackup(qv::db::WorkContext &work, QString file)
{
    return MakeBackup(work.params(), file, ProgressTo(work));
}

void RestoreIntoWorkFile(qv::db::WorkContext &work, RestoreRequest request)
{
    RestoreIntoWorkFile(request.backup, request.databaseFile, ProgressTo(work));
}

} // namespace qv::maintenance
