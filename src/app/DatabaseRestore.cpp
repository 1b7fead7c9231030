#include "app/DatabaseRestore.h"

#include "app/StartUpSequence.h"
#include "core/Directories.h"
#include "db/BackgroundWork.h"
#include "db/FbError.h"
#include "db/TDatenmodul.h"
#include "device/DeviceLink.h"
#include "maintenance/BackupFiles.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/ServerRestore.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>

namespace qv::app {

DatabaseRestore::DatabaseRestore(
    const StartUpParts &parts, StartUpSequence &startUp, qv::db::BackgroundWork &worker, QObject *parent)
    : QObject(parent), p(parts), m_startUp(startUp), m_worker(worker)
{ }

// The worker belongs to the database tab, which may outlive this object:
// its end reaches this object only while it is there.
std::function<void(const QString &)> DatabaseRestore::whenDone()
{
    return [self = QPointer<DatabaseRestore>(this)](const QString &error) {
        if (self && self->m_busy)
            self->workDone(error);
    };
}

QString DatabaseRestore::databaseFile() const
{
    return p.dirs.DatabaseDirectory + QStringLiteral("oil.fdb");
}

bool DatabaseRestore::run(const QString &backupFile)
{
    if (m_busy)
        return false;
    if (!p.db.connection().params().server.isEmpty())
        return runOnServer(backupFile);
    m_busy = true; // before the worker starts: its end may come at once
    const auto done = whenDone();
    const bool working = m_worker.start(
        p.db.connection().params(), qv::maintenance::RestoreIntoWorkFile,
        qv::maintenance::RestoreRequest{backupFile, databaseFile()}, [done] { done(QString()); }, done);
    if (!working) {
        m_busy = false;
        emit finished(false, QStringLiteral("a backup is running; try again when it has ended"));
        return false;
    }
    m_backupFile = backupFile;
    // Nothing the controllers ask is decided or stored while the database
    // is replaced; they wait, and are polled again afterwards.
    m_pollingWasActive = p.link.pausePolling().pollingWasActive;
    emit started();
    return true;
}

// On a server the database is replaced under its alias by the server's own
// restore, which needs everyone detached: other workstations are refused
// first, and this program lets go before the work starts.
bool DatabaseRestore::runOnServer(const QString &backupFile)
{
    const qv::db::FbConnectionParams where = p.db.connection().params();
    QString serverFile;
    try {
        const int others = qv::maintenance::OtherProgramsAttached(p.db.connection());
        if (others > 0) {
            emit finished(false,
                QStringLiteral("%1 other program(s) are connected to the database on %2; close Quorvane 6 on the "
                               "other workstations first")
                    .arg(others)
                    .arg(where.server));
            return false;
        }
        serverFile = qv::maintenance::ServerDatabaseFile(p.db.connection());
    } catch (const std::exception &e) {
        emit finished(false, qv::db::ErrorText(e));
        return false;
    }
    if (m_worker.busy()) {
        emit finished(false, QStringLiteral("a backup is running; try again when it has ended"));
        return false;
    }
    m_busy = true;
    m_serverFile = serverFile;
    m_serverWhere = where;
    m_backupFile = backupFile;
    m_pollingWasActive = p.link.pausePolling().pollingWasActive;
    emit started();
    p.link.detachDatabase();
    p.db.Disconnect();
    m_worker.start(where, qv::maintenance::RestoreServerDatabase,
        qv::maintenance::ServerRestoreRequest{serverFile, backupFile}, whenDone(), whenDone());
    return true;
}

void DatabaseRestore::serverWorkDone(const QString &error)
{
    const qv::device::TFormConnection::Pause pause{m_pollingWasActive};
    const auto resume = qScopeGuard([this, pause] { p.link.resumePolling(pause); });
    const bool reloaded = m_startUp.reloadAfterRestore();
    m_busy = false;
    if (!error.isEmpty()) {
        emit finished(false, error);
        return;
    }
    if (!reloaded) {
        p.link.detachDatabase();
        p.db.Disconnect();
        const QString undoError = qv::maintenance::UndoServerRestore(m_serverWhere, m_serverFile);
        m_startUp.reloadAfterRestore();
        emit finished(false,
            QStringLiteral("the restored database is not one of this program; the previous database is back")
                + (undoError.isEmpty() ? QString() : QStringLiteral(": ") + undoError));
        return;
    }
    emit finished(true,
        qv::maintenance::ServerSafetyCopy(m_serverFile) + QStringLiteral(" (") + p.db.connection().params().server
            + QLatin1Char(')'));
}

void DatabaseRestore::workDone(const QString &error)
{
    if (!m_serverFile.isEmpty()) {
        serverWorkDone(error);
        m_serverFile.clear();
        return;
    }
    const qv::device::TFormConnection::Pause pause{m_pollingWasActive};
    if (!error.isEmpty()) {
        // The restore made no usable database (and removed its work file):
        // the open one stays.
        m_busy = false;
        p.link.resumePolling(pause);
        emit finished(false, error);
        return;
    }
    // Everyone lets go of the database before its file is replaced.
    p.link.detachDatabase();
    p.db.Disconnect();
    const QString swapError = qv::maintenance::SwapRestoredDatabase(databaseFile());
    // Connected again either way: to the restored database, or to the
    // previous one when the swap failed.
    const bool reloaded = m_startUp.reloadAfterRestore();
    m_busy = false;
    // The link is told to poll again only once the database is back in
    // place, whichever it is.
    const auto resume = qScopeGuard([this, pause] { p.link.resumePolling(pause); });
    if (!swapError.isEmpty()) {
        emit finished(false, swapError);
        return;
    }
    if (!reloaded) {
        // A backup of some other database restores well but is not ours:
        // the previous database goes back in its place.
        p.link.detachDatabase();
        p.db.Disconnect();
        const QString undoError = qv::maintenance::UndoRestoredSwap(databaseFile());
        m_startUp.reloadAfterRestore();
        emit finished(false,
            QStringLiteral("the restored database is not one of this program; the previous database is back")
                + (undoError.isEmpty() ? QString() : QStringLiteral(": ") + undoError));
        return;
    }
    emit finished(true, QDir::toNativeSeparators(qv::maintenance::SafetyCopyFile(databaseFile())));
}

} // namespace qv::app
