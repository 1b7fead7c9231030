#pragma once

#include "db/FbConnection.h"
#include "maintenance/BackupFiles.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace qv::db {
class WorkContext;
}

namespace qv::maintenance {

using ProgressSink = std::function<void(const ServiceProgress &)>;

// What a backup came to. ok only when the service finished without an
// error and this run wrote the file.
struct BackupOutcome {
    bool ok = false;
    QString file;
    QString error;
    qint64 size = 0;
    QDateTime started;
    QDateTime finished;
    int lines = 0;
};

// Backs the database up into file. A local file is written beside it under
// a work name first and takes its name only once the backup is complete,
// so a failed backup never destroys the good one of last week.
BackupOutcome MakeBackup(
    const qv::db::FbConnectionParams &database, const QString &file, const ProgressSink &progress = {});

// Restores backup into the restore's work file beside databaseFile (an
// old work file is removed first). Throws std::runtime_error (FbError for
// the engine's reasons) when the file is no backup or is damaged; the
// half-made work file is removed then. The database itself is not touched.
void RestoreIntoWorkFile(const QString &backup, const QString &databaseFile, const ProgressSink &progress = {});

// The same three on a worker (qv::db::BackgroundWork), each saying its
// progress to the worker's owner. None makes an attachment of its own: the
// engine's services do the work.

// Passes a service's progress on to the worker's owner.
ProgressSink ProgressTo(qv::db::WorkContext &work);
// The database the worker was started for, backed up into file.
BackupOutcome MakeBackup(qv::db::WorkContext &work, QString file);
struct RestoreRequest {
    QString backup;
    QString databaseFile;
};
void RestoreIntoWorkFile(qv::db::WorkContext &work, RestoreRequest request);

} // namespace qv::maintenance
