#pragma once

#include "db/FbConnection.h"
#include "maintenance/DatabaseBackup.h"

#include <QString>

namespace qv::maintenance {

// A database on a Firebird server lies in the server's folders, out of this
// program's reach: its backup, its safety copy and its restore all run as
// the server's own services, on files the server names. These are the
// server's side of what the embedded database does with files.

// The database's file as the server names it.
QString ServerDatabaseFile(qv::db::FbConnection &connection);
// Attachments to the database from other programs (other workstations);
// the asking program's own and the server's own are not counted.
int OtherProgramsAttached(qv::db::FbConnection &connection);

// The folder of a file as the server names it, with its separator (the
// server may be a Windows machine: both separators count).
QString ServerFolderOf(const QString &serverFile);
// Beside the server's database file: the safety backup "save_oil.fbk" and
// the safety copy "save_oil.fdb" (either separator, as the server writes).
QString ServerSafetyBackup(const QString &serverFile);
QString ServerSafetyCopy(const QString &serverFile);

// Replaces the server database (its alias in database) with backup, a file
// on the server. First the database is backed up into the safety backup
// and that restored as the safety copy, as the embedded restore keeps the
// previous database; a failure there leaves the database untouched. Then
// the backup is restored over the database; should that fail, the safety
// backup is restored over it again. Nobody may be attached meanwhile.
// Returns an empty text when the backup is the database now, else what went
// wrong (and whether the previous database is back).
QString RestoreServerDatabase(const qv::db::FbConnectionParams &database, const QString &serverFile,
    const QString &backup, const ProgressSink &progress = {});
// The same on a worker started for the server database (its params are the
// worker's), its progress said to the worker's owner.
struct ServerRestoreRequest {
    QString serverFile;
    QString backup;
};
QString RestoreServerDatabase(qv::db::WorkContext &work, ServerRestoreRequest request);

// Puts the previous database back from the safety backup (after a restored
// database turned out not to be one of this program). Returns an empty text
// on success, else what went wrong.
QString UndoServerRestore(const qv::db::FbConnectionParams &database, const QString &serverFile);

} // namespace qv::maintenance
