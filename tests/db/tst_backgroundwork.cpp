// A long job on a worker: the result or the error comes back on the owner's
// thread after start() has returned, one job runs at a time, the attachment
// is made only when the job asks for it and ended with the job, progress
// reaches the owner at most ten times a second and once at the end, and
// nothing is left running or open when the worker goes, also while a job is
// still at work.

#include "DbTest.h"

#include "db/BackgroundWork.h"
#include "db/SqlQuery.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <utility>

using namespace qv::db;
using namespace qv::test;

namespace {

// A read that keeps the worker busy for a while: a count over a generated
// series, read through its own attachment.
const QString SlowCount = QStringLiteral(
    "WITH RECURSIVE N AS (SELECT 1 AS I FROM RDB$DATABASE UNION ALL SELECT I + 1 FROM N WHERE I < 200000) "
    "SELECT COUNT(*) FROM N A CROSS JOIN (SELECT 1 FROM RDB$DATABASE) B");

int attachments(FbConnection &db)
{
    return count(db,
        QStringLiteral("MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                       "AND MON$SYSTEM_FLAG = 0"));
}

// The jobs, as a service writes them: named functions with their input by value.

using ReadOnThread = std::pair<QVariant, QThread *>;

ReadOnThread readValue(WorkContext &work, QString sql)
{
    return {scalar(work.attachment(), sql), QThread::currentThread()};
}

// An empty statement: the job fails of itself, before any attachment.
QVariant readOrGiveUp(WorkContext &work, QString sql)
{
    if (sql.isEmpty())
        throw std::runtime_error("the job gave up");
    return scalar(work.attachment(), sql);
}

int twice(WorkContext &, int value)
{
    return 2 * value;
}

void nothing(WorkContext &, int)
{ }

struct Pace {
    int lines = 0;
    int pauseMs = 0;
};

int writeLines(WorkContext &work, Pace pace)
{
    for (int line = 1; line <= pace.lines; ++line) {
        work.progress(line, QStringLiteral("T%1").arg(line));
        work.report(line);
        QThread::msleep(pace.pauseMs);
    }
    return pace.lines;
}

struct Watch {
    std::atomic<bool> *running = nullptr;
    std::atomic<bool> *sawStop = nullptr;
};

// Holds an attachment and works until it is told to stop (a minute at most,
// so a worker that never tells fails the test instead of hanging it).
int workUntilStopped(WorkContext &work, Watch watch)
{
    scalar(work.attachment(), QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    watch.running->store(true);
    const QDeadlineTimer limit(60000);
    while (!work.stopRequested() && !limit.hasExpired())
        QThread::msleep(5);
    watch.sawStop->store(work.stopRequested());
    throw std::runtime_error("stopped");
}

} // namespace

class TestBackgroundWork : public QObject {
    Q_OBJECT

private slots:
    void resultComesBackOnTheOwnersThread()
    {
        ProgramDataDir dir;
        FbConnection db;
        attachFile(db, dir.databaseFile());
        run(db,
            QStringLiteral(
                "INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, IST) VALUES ('1', '011', 6, 2.5)"));

        BackgroundWork worker;
        std::optional<double> result;
        QThread *jobThread = nullptr;
        QThread *doneThread = nullptr;
        std::optional<int> next;
        QVERIFY(worker.start(
            db.params(), readValue, QStringLiteral("SELECT SUM(IST) FROM DISPENSINGDATA"),
            [&](ReadOnThread read) {
                doneThread = QThread::currentThread();
                jobThread = read.second;
                result = read.first.toDouble();
                // The worker is free again when the result arrives: the
                // next job can start from here.
                QVERIFY(!worker.busy());
                QVERIFY(worker.start(
                    db.params(), twice, 21, [&next](int value) { next = value; },
                    [](const QString &why) { QFAIL(qPrintable(why)); }));
            },
            [](const QString &why) { QFAIL(qPrintable(why)); }));
        // Handed back through the event loop, never inside start().
        QVERIFY(!result);
        QVERIFY(worker.busy());
        // One job at a time: a second one is refused while the first runs.
        QVERIFY(!worker.start(
            db.params(), twice, 1, [](int) { QFAIL("a refused job never ends"); }, [](const QString &) {}));
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, 2.5);
        QVERIFY(jobThread != QThread::currentThread());
        QCOMPARE(doneThread, QThread::currentThread());
        QTRY_COMPARE(next, std::optional<int>(42));
        QVERIFY(!worker.busy());
        // The job's attachment ended with it.
        QCOMPARE(attachments(db), 0);
    }

    void anErrorComesBackAsText_data()
    {
        QTest::addColumn<bool>("missingDatabase");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("said");
        QTest::newRow("statement") << false << QStringLiteral("SELECT X FROM NO_SUCH_TABLE")
                                   << QStringLiteral("NO_SUCH_TABLE");
        QTest::newRow("no database") << true << QStringLiteral("SELECT 1 FROM RDB$DATABASE")
                                     << QStringLiteral("none.fdb");
        QTest::newRow("the job's own") << false << QString() << QStringLiteral("the job gave up");
    }

    void anErrorComesBackAsText()
    {
        QFETCH(bool, missingDatabase);
        QFETCH(QString, statement);
        QFETCH(QString, said);
        ProgramDataDir dir;
        FbConnection db;
        attachFile(db, dir.databaseFile());
        FbConnectionParams params = db.params();
        if (missingDatabase)
            params.database = dir.path() + QStringLiteral("database/none.fdb");

        BackgroundWork worker;
        std::optional<QString> error;
        QVERIFY(worker.start(
            params, readOrGiveUp, statement, [](QVariant) { QFAIL("no result expected"); },
            [&](const QString &why) { error = why; }));
        QTRY_VERIFY(error.has_value());
        QVERIFY2(error->contains(said), qPrintable(*error));
        QVERIFY(!worker.busy());
        QCOMPARE(attachments(db), 0);
    }

    // A job that never asks for the attachment (a backup runs through the
    // engine's services) makes none: it works where none could be made.
    void noAttachmentUnlessTheJobAsks()
    {
        ProgramDataDir dir;
        FbConnectionParams nowhere;
        nowhere.database = dir.path() + QStringLiteral("database/none.fdb");
        BackgroundWork worker;
        std::optional<int> result;
        QVERIFY(worker.start(
            nowhere, twice, 21, [&result](int value) { result = value; },
            [](const QString &why) { QFAIL(qPrintable(why)); }));
        QTRY_COMPARE(result, std::optional<int>(42));

        bool done = false;
        QVERIFY(worker.start(
            nowhere, nothing, 0, [&done] { done = true; }, [](const QString &why) { QFAIL(qPrintable(why)); }));
        QTRY_VERIFY(done);
    }

    // Thirty lines over more than half a second: the owner hears of them at
    // most once in every tenth of a second, always the latest, and the last
    // one before the result. Reports come each as sent, in order.
    void progressIsThrottledAndTheLastOneComes()
    {
        BackgroundWork worker;
        QStringList heard;
        bool otherThread = false;
        connect(&worker, &BackgroundWork::progress, this, [&](int lines, const QString &table) {
            otherThread |= QThread::currentThread() != thread();
            heard << QStringLiteral("%1 %2").arg(lines).arg(table);
        });
        QList<int> reported;
        connect(&worker, &BackgroundWork::reported, this, [&](const QVariant &value) { reported << value.toInt(); });
        std::optional<int> result;
        int heardBeforeResult = -1;
        int reportedBeforeResult = -1;

        QElapsedTimer took;
        took.start();
        QVERIFY(worker.start(
            FbConnectionParams{}, writeLines, Pace{30, 20},
            [&](int lines) {
                result = lines;
                heardBeforeResult = int(heard.size());
                reportedBeforeResult = int(reported.size());
            },
            [](const QString &why) { QFAIL(qPrintable(why)); }));
        QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 20000);
        const qint64 elapsed = took.elapsed();

        QVERIFY(!otherThread);
        QCOMPARE(heardBeforeResult, heard.size());
        QCOMPARE(heard.last(), QStringLiteral("30 T30"));
        QVERIFY2(heard.size() >= 2, qPrintable(heard.join(QStringLiteral(", "))));
        QVERIFY2(heard.size() <= elapsed / 100 + 1,
            qPrintable(
                QStringLiteral("%1 in %2 ms: ").arg(heard.size()).arg(elapsed) + heard.join(QStringLiteral(", "))));
        QCOMPARE(reportedBeforeResult, 30);
        QList<int> each;
        for (int line = 1; line <= 30; ++line)
            each << line;
        QCOMPARE(reported, each);
    }

    void goingAwayWhileWorkingWaitsAndDropsTheResult()
    {
        ProgramDataDir dir;
        FbConnection db;
        attachFile(db, dir.databaseFile());
        bool delivered = false;
        {
            BackgroundWork worker;
            QVERIFY(worker.start(
                db.params(), readValue, SlowCount, [&delivered](ReadOnThread) { delivered = true; },
                [&delivered](const QString &) { delivered = true; }));
        }
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QCOMPARE(attachments(db), 0);
    }

    // A job that looks at stopRequested() ends as soon as the worker goes.
    void goingAwayTellsTheJobToStop()
    {
        ProgramDataDir dir;
        FbConnection db;
        attachFile(db, dir.databaseFile());
        std::atomic<bool> running = false;
        std::atomic<bool> sawStop = false;
        bool delivered = false;
        {
            BackgroundWork worker;
            QVERIFY(worker.start(
                db.params(), workUntilStopped, Watch{&running, &sawStop}, [&delivered](int) { delivered = true; },
                [&delivered](const QString &) { delivered = true; }));
            QTRY_VERIFY(running.load());
            QCOMPARE(attachments(db), 1);
        }
        QVERIFY(sawStop.load());
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QCOMPARE(attachments(db), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundWork)
#include "tst_backgroundwork.moc"
