// A long read on a worker with its own attachment: the result or the error
// comes back on the caller's thread after start() has returned, one read
// runs at a time, and nothing is left open when the reader goes, also while
// a read is still running.

#include "DbTest.h"

#include "db/BackgroundRead.h"
#include "db/SqlQuery.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <optional>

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
    return count(db, QStringLiteral("MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION "
                                    "AND MON$SYSTEM_FLAG = 0"));
}

} // namespace

class TestBackgroundRead : public QObject {
    Q_OBJECT

private slots:
    void resultComesBackOnTheCallersThread()
    {
        ProgramDataDir dir;
        FbConnection db;
        attachFile(db, dir.databaseFile());
        run(db, QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, IST) VALUES ('1', '011', 6, 2.5)"));

        BackgroundRead reader;
        std::optional<double> result;
        QThread *readThread = nullptr;
        QThread *doneThread = nullptr;
        QVERIFY(reader.start<double>(
            db.params(),
            [&readThread](FbConnection &c) {
                readThread = QThread::currentThread();
                return scalar(c, QStringLiteral("SELECT SUM(IST) FROM DISPENSINGDATA")).toDouble();
            },
            [&](double sum) {
                doneThread = QThread::currentThread();
                result = sum;
            },
            [](const QString &why) { QFAIL(qPrintable(why)); }));
        // Handed back through the event loop, never inside start().
        QVERIFY(!result);
        QVERIFY(reader.busy());
        QVERIFY(!reader.start<double>(
            db.params(), [](FbConnection &) { return 0.0; }, [](double) {}, [](const QString &) {}));
        QTRY_VERIFY(result.has_value());
        QCOMPARE(*result, 2.5);
        QVERIFY(!reader.busy());
        QVERIFY(readThread != QThread::currentThread());
        QCOMPARE(doneThread, QThread::currentThread());
        QTRY_COMPARE(attachments(db), 0);
    }

    void anErrorComesBackAsText()
    {
        ProgramDataDir dir;
        FbConnection db;
        attachFile(db, dir.databaseFile());
        BackgroundRead reader;
        QString error;
        bool done = false;
        reader.start<int>(
            db.params(), [](FbConnection &c) { return scalar(c, QStringLiteral("SELECT X FROM NO_SUCH_TABLE")).toInt(); },
            [](int) { QFAIL("no result expected"); },
            [&](const QString &why) {
                error = why;
                done = true;
            });
        QTRY_VERIFY(done);
        QVERIFY2(error.contains(QStringLiteral("NO_SUCH_TABLE")), qPrintable(error));

        // A database that cannot be opened is an error of the same kind.
        FbConnectionParams missing = db.params();
        missing.database = dir.path() + QStringLiteral("database/none.fdb");
        done = false;
        reader.start<int>(missing, [](FbConnection &) { return 1; }, [](int) { QFAIL("no result expected"); },
            [&](const QString &why) {
                error = why;
                done = true;
            });
        QTRY_VERIFY(done);
        QVERIFY(!error.isEmpty());
        QVERIFY(!reader.busy());
    }

    void goingAwayWhileReadingWaitsAndDropsTheResult()
    {
        ProgramDataDir dir;
        FbConnection db;
        attachFile(db, dir.databaseFile());
        bool delivered = false;
        {
            BackgroundRead reader;
            QVERIFY(reader.start<qint64>(
                db.params(), [](FbConnection &c) { return scalar(c, SlowCount).toLongLong(); },
                [&delivered](qint64) { delivered = true; }, [&delivered](const QString &) { delivered = true; }));
        }
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QCOMPARE(attachments(db), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackgroundRead)
#include "tst_backgroundread.moc"
