/*
 * Schedules the daily backup with a single QTimer and starts backups on its BackgroundWork. load
 * and switchOn set the state, each timer look decides whether today's backup is due, and start
 * hands MakeBackup to the worker. Both the worker's result and its error end in ended, which
 * records the time of a successful automatic backup, passes it to the store function and emits
 * backupFinished.
 */
#include "maintenance/DatabaseBackups.h"

#include "core/Clock.h"

#include <QDir>
#include <QLocale>

namespace qv::maintenance {

DatabaseBackups::DatabaseBackups(QObject *parent) : QObject(parent)
{
    TimerBackup.setObjectName(QStringLiteral("TimerBackup"));
    connect(&TimerBackup, &QTimer::timeout, this, &DatabaseBackups::TimerBackupTimer);
}

void DatabaseBackups::load(bool active, const QString &folder, const QDateTime &lastBackup)
{
    m_active = active;
    m_folder = FolderWithSeparator(folder);
    m_lastBackup = lastBackup;
    // Stopping first means a second load does not leave an earlier schedule running.
    TimerBackup.stop();
    if (m_active)
        TimerBackup.start(FirstLookMs);
}

void DatabaseBackups::switchOn(const QString &folder)
{
    m_active = true;
    m_folder = FolderWithSeparator(folder);
    // The user sees at once that the folder takes a backup, also when
    // today's is done already. Only when something else runs on the worker
    // does the first look come a little later.
    TimerBackup.start(LookIntervalMs);
    // When the worker is busy, the next look comes after 15 seconds instead of 15 minutes.
    if (!start(WeekdayBackupFileName(m_folder, qv::core::Clock::today(), QLocale()), true))
        TimerBackup.start(FirstLookMs);
}

void DatabaseBackups::switchOff()
{
    m_active = false;
    TimerBackup.stop();
}

void DatabaseBackups::TimerBackupTimer()
{
    if (!m_active)
        return;
    // Restarting sets the interval to 15 minutes, so after the first 15-second look the timer
    // keeps that pace, whether or not a backup starts now.
    TimerBackup.start(LookIntervalMs);
    // Only the date counts: any successful automatic backup today, at any time, is the day's.
    if (m_lastBackup.isValid() && m_lastBackup.date() == qv::core::Clock::today())
        return;
    start(WeekdayBackupFileName(m_folder, qv::core::Clock::today(), QLocale()), true);
}

bool DatabaseBackups::backUpNow(const QString &file)
{
    return start(file, false);
}

bool DatabaseBackups::start(const QString &file, bool automatic)
{
    const bool started = m_worker.start(
        m_database, MakeBackup, file, [this, automatic](const BackupOutcome &outcome) { ended(outcome, automatic); },
        [this, file, automatic](const QString &error) {
            BackupOutcome outcome;
            outcome.file = file;
            outcome.error = error;
            ended(outcome, automatic);
        });
    // The worker starts nothing while another job runs; then no signal is emitted.
    if (!started)
        return false;
    emit backupStarted(file, automatic);
    return true;
}

void DatabaseBackups::ended(const BackupOutcome &outcome, bool automatic)
{
    // Backups on demand never change the last backup time.
    if (automatic && outcome.ok) {
        m_lastBackup = qv::core::Clock::now();
        if (m_store)
            m_store(m_lastBackup);
    }
    emit backupFinished(outcome, automatic);
}

} // namespace qv::maintenance
