#pragma once

#include "db/FbConnection.h"
#include "maintenance/BackupFiles.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>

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

// Runs one backup or restore at a time on a thread of its own and reports
// on the thread this object lives in: the progress at most ten times a
// second (and once at the end), then the end. The object waits for its
// thread when it goes.
class ServiceWorker : public QObject {
    Q_OBJECT
public:
    explicit ServiceWorker(QObject *parent = nullptr);
    ~ServiceWorker() override;

    bool busy() const { return m_busy; }

    // work runs on the thread with a progress sink; its text result (empty
    // for success) arrives with finished. False while busy.
    bool start(std::function<QString(const ProgressSink &)> work);
    // Waits until the work in progress has ended (tests, and the program's end).
    void waitForEnd();

signals:
    void progress(int lines, const QString &table);
    void finished(const QString &error);

private:
    std::unique_ptr<QThread> m_thread;
    bool m_busy = false;
};

} // namespace qv::maintenance
