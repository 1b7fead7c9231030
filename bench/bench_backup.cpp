// Backup and restore of a large orders table through the engine's services
// in this process, as the Database tab runs them: time, file size, and the
// same work by the engine's own gbak tool on a copy of the file, as the
// ratio ours / gbak (target <= 1.1). Meanwhile a 10 ms timer ticks on the
// main thread, as the window's would; the longest gap between two ticks is
// printed (target under 100 ms). BENCH_ROWS sets the rows (1,000,000).

#include "BenchDatabase.h"
#include "BenchSupport.h"

#include "db/BackgroundWork.h"
#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "maintenance/DatabaseBackup.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

using namespace qv;

namespace {

const QString InsertRow = QStringLiteral(
    "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, USERNUMBER, "
    "USERNAME, STATUS, SOLL, IST, DISPENSINGDATETIME, CREATEDATETIME) VALUES (:ORDERNUMBER, :ORDERPOSITION, "
    ":QUALITY, :QUALITYNAME, :VRK, :POINT, :USERNUMBER, :USERNAME, :STATUS, :SOLL, :IST, :DISPENSINGDATETIME, "
    ":CREATEDATETIME)");

void fill(db::FbConnection &c, int rows)
{
    const QDateTime from = QDateTime(QDate::currentDate().addDays(-730), QTime(6, 0));
    bench::fillRows(c, InsertRow, rows, 10000, [&](db::FbStatement &st, int i) {
        const QString quality = QStringLiteral("01") + QString::number(i % 5 + 1);
        const QDateTime when = from.addSecs(qint64(i) * 60);
        const double soll = 1.0 + (i % 39) * 0.5;
        st.bind(QStringLiteral("ORDERNUMBER"), QString::number(10000000 + i));
        st.bind(QStringLiteral("ORDERPOSITION"), QStringLiteral("0001"));
        st.bind(QStringLiteral("QUALITY"), quality);
        st.bind(QStringLiteral("QUALITYNAME"), quality);
        st.bind(QStringLiteral("VRK"), i % 4);
        st.bind(QStringLiteral("POINT"), i % 4 + 1);
        st.bind(QStringLiteral("USERNUMBER"), i % 25 + 1);
        st.bind(QStringLiteral("USERNAME"), QString::number(i % 25 + 1));
        st.bind(QStringLiteral("STATUS"), i % 10 == 0 ? 3 : 6);
        st.bind(QStringLiteral("SOLL"), soll);
        st.bind(QStringLiteral("IST"), soll - 0.01 * (i % 3));
        st.bind(QStringLiteral("DISPENSINGDATETIME"), when);
        st.bind(QStringLiteral("CREATEDATETIME"), when.addSecs(-600));
    });
}

struct Run {
    double seconds = 0;
    double longestGapMs = 0;
    QString error;
};

using Finish = std::function<void(const QString &error)>;

// Starts the work on a worker while a 10 ms timer ticks here, until the
// work's end calls finish.
Run onWorker(const std::function<void(db::BackgroundWork &, const Finish &)> &start)
{
    db::BackgroundWork worker;
    QEventLoop loop;
    Run run;
    QElapsedTimer sinceTick;
    QTimer ticks;
    ticks.setInterval(10);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        run.longestGapMs = std::max(run.longestGapMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    const Finish finish = [&](const QString &error) {
        run.error = error;
        loop.quit();
    };
    QElapsedTimer took;
    took.start();
    sinceTick.start();
    ticks.start();
    start(worker, finish);
    loop.exec();
    run.seconds = double(took.nsecsElapsed()) / 1e9;
    return run;
}

double gbak(const QStringList &args)
{
    QProcess tool;
    tool.setStandardInputFile(QProcess::nullDevice());
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer took;
    took.start();
    tool.start(QStringLiteral("gbak"), args);
    tool.waitForFinished(-1);
    const double seconds = double(took.nsecsElapsed()) / 1e9;
    if (tool.exitCode() != 0) {
        std::fprintf(stderr, "gbak %s: %s\n", qPrintable(args.join(' ')), tool.readAll().constData());
        return -1;
    }
    return seconds;
}

void printLine(const char *what, const Run &ours, double theirs, qint64 bytes)
{
    const double ratio = theirs > 0 ? ours.seconds / theirs : 0;
    std::printf("%-8s ours %7.2f s  gbak %7.2f s  ratio %.2f (%s)  file %8.1f MB  longest tick gap %6.1f ms (%s)\n",
        what, ours.seconds, theirs, ratio, ratio <= 1.1 ? "yes, <= 1.1" : "NO, > 1.1", double(bytes) / 1e6,
        ours.longestGapMs, ours.longestGapMs < 100 ? "yes, < 100" : "NO, >= 100");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    bench::printMachine("bench_backup");
    const int rows = qEnvironmentVariableIsSet("BENCH_ROWS") ? qEnvironmentVariableIntValue("BENCH_ROWS") : 1000000;
    bench::DeliveredCopy copy("bench_backup");
    if (!copy.isValid())
        return 1;
    const QString database = copy.databaseFile();
    const QString folder = QFileInfo(database).path() + QLatin1Char('/');
    {
        db::FbConnection c;
        db::FbConnectionParams p;
        p.database = database;
        c.attach(p);
        QElapsedTimer took;
        took.start();
        fill(c, rows);
        std::printf("filled %d rows in %.1f s; database %.1f MB\n", rows, double(took.elapsed()) / 1000.0,
            double(QFileInfo(database).size()) / 1e6);
    }

    // gbak cannot open a database the program holds, so it works on a copy;
    // ours backs up the database while an attachment holds it, as in the
    // program.
    const QString gbakCopy = folder + QStringLiteral("gbak_copy.fdb");
    bench::copyDatabase(database, gbakCopy);
    const double gbakBackup = gbak({QStringLiteral("-b"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), gbakCopy,
        folder + QStringLiteral("gbak.fbk")});

    db::FbConnection held;
    db::FbConnectionParams params;
    params.database = database;
    held.attach(params);
    const QString ours = folder + QStringLiteral("ours.fbk");
    const Run backup = onWorker([params, ours](db::BackgroundWork &worker, const Finish &finish) {
        worker.start(
            params, maintenance::MakeBackup, ours,
            [finish](const maintenance::BackupOutcome &out) { finish(out.ok ? QString() : out.error); }, finish);
    });
    if (!backup.error.isEmpty()) {
        std::fprintf(stderr, "backup failed: %s\n", qPrintable(backup.error));
        return 1;
    }
    printLine("backup", backup, gbakBackup, QFileInfo(ours).size());

    const double gbakRestore = gbak({QStringLiteral("-c"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
        folder + QStringLiteral("gbak.fbk"), folder + QStringLiteral("gbak_restored.fdb")});
    const Run restore = onWorker([params, ours, database](db::BackgroundWork &worker, const Finish &finish) {
        worker.start(
            params, maintenance::RestoreIntoWorkFile, maintenance::RestoreRequest{ours, database},
            [finish] { finish(QString()); }, finish);
    });
    if (!restore.error.isEmpty()) {
        std::fprintf(stderr, "restore failed: %s\n", qPrintable(restore.error));
        return 1;
    }
    printLine("restore", restore, gbakRestore, QFileInfo(maintenance::RestoreWorkFile(database)).size());
    held.detach();
    // The services leave engine threads behind for a moment; see quorvane-db.
    std::fflush(nullptr);
    std::_Exit(0);
}
