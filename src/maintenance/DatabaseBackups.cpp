#include "maintenance/DatabaseBackups.h"

#include "core/Clock.h"

#include <QDir>
#include <QLocale>

#include <memory>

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
    TimerBackup.start(LookIntervalMs);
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
    auto outcome = std::make_shared<BackupOutcome>();
    const qv::db::FbConnectionParams database = m_database;
    // Connected for this run only; the worker reports on this thread.
    auto connection = std::make_shared<QMetaObject::Connection>();
    const bool started = m_worker.start([database, file, outcome](const ProgressSink &progress) {
        *outcome = MakeBackup(database, file, progress);
        return outcome->ok ? QString() : outcome->error;
    });
    if (!started)
        return false;
    *connection = connect(&m_worker, &ServiceWorker::finished, this, [this, outcome, automatic, connection] {
        disconnect(*connection);
        if (automatic && outcome->ok) {
            m_lastBackup = qv::core::Clock::now();
            if (m_store)
                m_store(m_lastBackup);
        }
        emit backupFinished(*outcome, automatic);
    });
    emit backupStarted(file, automatic);
    return true;
}

} // namespace qv::maintenance
