#pragma once

#include "db/BackgroundWork.h"
#include "maintenance/DatabaseBackup.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

namespace qv::maintenance {

// The backups of the database: one on demand into a file the user chose,
// and the daily one. While the daily backup is on, a timer looks every 15
// minutes (the first time 15 seconds after the start) whether today's
// backup is done, and starts it into the folder's file of the weekday when
// not. Switched on by the user, it backs up at once, done today or not. Only a backup that succeeded
// counts as the day's: its time is stored through the store function; a
// failed one is tried again at the next look. One backup or restore runs at
// a time, on the worker, so the window and the line never wait for it.
class DatabaseBackups : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstLookMs = 15000;
    static constexpr int LookIntervalMs = 900000;

    explicit DatabaseBackups(QObject *parent = nullptr);

    // Where the backups run, and a restore (the window's DatabaseRestore).
    qv::db::BackgroundWork &worker() { return m_worker; }

    // The database backed up, and where the day's backup time is stored.
    void setDatabase(const qv::db::FbConnectionParams &database) { m_database = database; }
    void setStoreLastBackup(std::function<void(const QDateTime &)> store) { m_store = std::move(store); }

    // What is stored, at start-up and after a restore: the timer runs
    // exactly while the daily backup is on, its first look 15 seconds on.
    void load(bool active, const QString &folder, const QDateTime &lastBackup);
    // Switched on by the user (or given another folder while on): one
    // backup into folder at once, then the looks every 15 minutes.
    void switchOn(const QString &folder);
    void switchOff();

    bool active() const { return m_active; }
    QString folder() const { return m_folder; }
    QDateTime lastBackup() const { return m_lastBackup; }
    const QTimer &timer() const { return TimerBackup; }

    // A backup on demand into file; it does not count as the day's. False
    // (nothing started) while another backup or a restore runs.
    bool backUpNow(const QString &file);

    // One look of the timer: starts today's backup unless it is done or
    // something runs on the worker (then the next look tries again).
    void TimerBackupTimer();

signals:
    void backupStarted(const QString &file, bool automatic);
    void backupFinished(const qv::maintenance::BackupOutcome &outcome, bool automatic);

private:
    bool start(const QString &file, bool automatic);
    void ended(const BackupOutcome &outcome, bool automatic);

    qv::db::BackgroundWork m_worker;
    qv::db::FbConnectionParams m_database;
    std::function<void(const QDateTime &)> m_store;
    bool m_active = false;
    QString m_folder;
    QDateTime m_lastBackup;
    QTimer TimerBackup;
};

} // namespace qv::maintenance
