#pragma once

#include <QObject>
#include "db/FbConnection.h"

#include <QString>

#include <functional>

namespace qv::db {
class BackgroundWork;
}

namespace qv::app {

struct StartUpParts;
class StartUpSequence;

// The restore of the database from a backup file. The link is paused for the
// whole time and resumed as it was. The backup is restored on the worker
// into a work file beside the database while the window goes on; only when
// that succeeded does everyone let go of the database, the work file takes
// its place (the previous one kept as the safety copy), and the program
// connects again, checks the restored database's schema and reloads the
// settings, the texts and the grids as at the start. A backup that is no
// backup or is damaged leaves the database and the connection as they were.
class DatabaseRestore : public QObject {
    Q_OBJECT
public:
    // worker: where the backups run, so that a restore never runs beside one.
    DatabaseRestore(
        const StartUpParts &parts, StartUpSequence &startUp, qv::db::BackgroundWork &worker, QObject *parent = nullptr);

    // Starts the restore; false (and a finished with the reason) when it
    // cannot start now.
    bool run(const QString &backupFile);
    bool busy() const { return m_busy; }

signals:
    void started();
    // ok: the restored database is in place and open. detail says what
    // went wrong, or names the safety copy on success.
    void finished(bool ok, const QString &detail);

private:
    bool runOnServer(const QString &backupFile);
    std::function<void(const QString &)> whenDone();
    void workDone(const QString &error);
    void serverWorkDone(const QString &error);
    QString databaseFile() const;

    const StartUpParts &p;
    StartUpSequence &m_startUp;
    qv::db::BackgroundWork &m_worker;
    QString m_backupFile;
    bool m_busy = false;
    bool m_pollingWasActive = false; // the link's, before the pause
    QString m_serverFile; // the database's file on the server, while a server restore runs
    qv::db::FbConnectionParams m_serverWhere;
};

} // namespace qv::app
