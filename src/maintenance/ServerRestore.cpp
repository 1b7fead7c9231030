/*
 * Replaces a Firebird server database from a backup file on the server, running each step as a
 * server service on files named from the server's view. RestoreServerDatabase first backs up the
 * current database into the safety backup beside it and restores that as the safety copy. It then
 * restores the chosen backup over the database, and on failure calls UndoServerRestore to restore
 * the safety backup over it again. The progress lines of all these steps feed one ServiceProgress
 * counter.
 */
#include "maintenance/ServerRestore.h"

#include "db/BackgroundWork.h"
#include "db/FbError.h"
#include "db/FbService.h"
#include "db/SqlQuery.h"

#include <QCoreApplication>

#include <algorithm>

namespace qv::maintenance {

namespace {

QString besideOnServer(const QString &serverFile, const QString &name)
{
    return ServerFolderOf(serverFile) + name;
}

QString baseName(const QString &serverFile)
{
    QString name = serverFile.mid(ServerFolderOf(serverFile).size());
    // Only a dot past the first character cuts the extension, so a name such as ".fdb" stays
    // whole; "C:\data\oil.fdb" gives folder "C:\data\", name "oil.fdb", dot 3, result "oil".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

qv::db::ServiceLine counting(ServiceProgress &counted, const ProgressSink &progress)
{
    // The returned line holds counted by reference, so counted must outlive every call of it; the
    // progress sink is held by value.
    return [&counted, progress](const QString &text) {
        counted.take(text);
        if (progress)
            progress(counted);
    };
}

QString failureText(const std::exception &e)
{
    return qv::db::ErrorText(e);
}

} // namespace

QString ServerFolderOf(const QString &serverFile)
{
    // Both searches give -1 when there is no separator, so cut + 1 is 0 and the folder is empty;
    // "/srv/db/oil.fdb" gives cut 7 and "/srv/db/".
    const qsizetype cut = std::max(serverFile.lastIndexOf(QLatin1Char('/')), serverFile.lastIndexOf(QLatin1Char('\\')));
    return serverFile.left(cut + 1);
}

QString ServerDatabaseFile(qv::db::FbConnection &connection)
{
    qv::db::SqlQuery q(connection, QStringLiteral("SELECT MON$DATABASE_NAME FROM MON$DATABASE"));
    q.exec();
    // No row yields an empty name.
    return q.next() ? q.value(0).toString().trimmed() : QString();
}

int OtherProgramsAttached(qv::db::FbConnection &connection)
{
    // The link and the workers of this program attach from this process.
    qv::db::SqlQuery q(connection,
        QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0 "
                       "AND MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                       "AND MON$REMOTE_PID IS DISTINCT FROM :PID"));
    // Binding this process's id leaves out its own link and workers, while an attachment with no
    // remote id is still counted.
    q.bind(QStringLiteral("PID"), int(QCoreApplication::applicationPid()));
    q.exec();
    return q.next() ? q.value(0).toInt() : 0;
}

QString ServerSafetyBackup(const QString &serverFile)
{
    return besideOnServer(serverFile, QStringLiteral("save_") + baseName(serverFile) + QStringLiteral(".fbk"));
}

QString ServerSafetyCopy(const QString &serverFile)
{
    return besideOnServer(serverFile, QStringLiteral("save_") + baseName(serverFile) + QStringLiteral(".fdb"));
}

QString RestoreServerDatabase(const qv::db::FbConnectionParams &database, const QString &serverFile,
    const QString &backup, const ProgressSink &progress)
{
    using qv::db::RestoreMode;
    QString error;
    ServiceProgress counted;
    const qv::db::ServiceLine line = counting(counted, progress);
    const QString safetyBackup = ServerSafetyBackup(serverFile);
    qv::db::FbConnectionParams safetyCopy = database;
    safetyCopy.database = ServerSafetyCopy(serverFile);
    try {
        qv::db::BackupDatabase(database, safetyBackup, line);
        qv::db::RestoreDatabase(safetyBackup, safetyCopy, line, RestoreMode::Replace);
    } catch (const std::exception &e) {
        // Nothing has touched the database yet, so the message can promise it is unchanged.
        return QStringLiteral("no safety copy could be made; the database is unchanged: ") + failureText(e);
    }
    try {
        qv::db::RestoreDatabase(backup, database, line, RestoreMode::Replace);
        return {};
    } catch (const std::exception &e) {
        error = failureText(e);
    }
    // The undo restores from the safety backup file, not from the safety copy.
    const QString undone = UndoServerRestore(database, serverFile);
    error += undone.isEmpty() ? QStringLiteral("; the previous database is back")
                              : QStringLiteral("; the previous database could not be put back (it is kept as "
                                               "%1 and %2 on the server): %3")
                                    .arg(safetyBackup, safetyCopy.database, undone);
    return error;
}

QString UndoServerRestore(const qv::db::FbConnectionParams &database, const QString &serverFile)
{
    try {
        // No progress line is passed, so the undo reports no progress.
        qv::db::RestoreDatabase(ServerSafetyBackup(serverFile), database, {}, qv::db::RestoreMode::Replace);
        return {};
    } catch (const std::exception &e) {
        return failureText(e);
    }
}

QString RestoreServerDatabase(qv::db::WorkContext &work, ServerRestoreRequest request)
{
    return RestoreServerDatabase(work.params(), request.serverFile, request.backup, ProgressTo(work));
}

} // namespace qv::maintenance
