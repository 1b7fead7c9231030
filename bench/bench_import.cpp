// bench_import: taking over the previous generation's SQLite database.
//
//   bench_import [--rows 100000] [--runs 1] [--order-zero 0] [--no-triggers] [--no-speed-indexes]
//
// Makes an old SQLite file with N dispensing rows as a workshop leaves it:
// about a third never dispensed (blank controller, no date), the rest ended
// with controller, point, operator and quantity; order numbers mostly of
// one or two rows; the dates as ISO text for one half and as day numbers
// for the other, with a few operators, product names, points and tanks.
// --order-zero P makes P percent of the dispensed rows what a workshop's
// dispensings without a stored order are: order "0", position "0000", all
// of them candidates of each other's check for a stored row.
// Then, on a copy of the delivered database:
//
// - the import of every kind, timed: rows per second of the dispensing
//   data (target: at least 20,000 a second);
// - the same file again, where every row is found stored already;
// - on a fresh copy, the import on a worker thread while the main thread
//   runs a 10 ms timer, as the database tab does: the longest gap between
//   two of its ticks (target: under 100 ms).
//
// It prints the plan of the check for a stored row, and asserts nothing.
//
// Where the time goes: --no-triggers sets the orders table's tank-movement
// and running-sum triggers inactive on the copies, --no-speed-indexes its
// three speed indexes (the key descending, product and time, the unfinished
// statuses); the program needs both, so these only show their share.

#include "BenchSupport.h"

#include "db/DispensingSums.h"
#include "db/FbConnection.h"
#include "db/StatementPlan.h"
#include "maintenance/Gen5Import.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <atomic>
#include <cstdio>
#include <random>
#include <thread>

using namespace qv;
using qv::maintenance::Gen5Kind;

namespace {

void exec(sqlite3 *db, const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error);
        sqlite3_free(error);
        throw std::runtime_error(message.toStdString());
    }
}

void makeOldFile(const QString &path, int rows, int orderZeroPercent)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot create the SQLite file");
    exec(db,
        "CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY, Ordernumber VARCHAR(20), Position VARCHAR(4), "
        "Quality VARCHAR(3), Status INTEGER, SOLL DOUBLE, IST DOUBLE, DispensingDate, DispensingTime, VRK VARCHAR(2), "
        "POINT VARCHAR(2), Usernumber VARCHAR(3), Username VARCHAR(40), Additional VARCHAR(40));"
        "CREATE TABLE T_USER (Usernumber INTEGER, Username VARCHAR(40));"
        "CREATE TABLE T_QUALITYNAME (Quality VARCHAR(3), Qualityname VARCHAR(40));"
        "CREATE TABLE T_QUALITY (ID INTEGER, Quality VARCHAR(3));"
        "CREATE TABLE T_TANK (Quality VARCHAR(3), Tankinhalt DOUBLE, ActualValue DOUBLE, ActualDate, Fuelling DOUBLE, "
        "FuellingDate);"
        "BEGIN");
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO T_DISPENSING_DATA VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    std::mt19937 random(5);
    const QDateTime first(QDate(2012, 1, 2), QTime(7, 0));
    const QDate dayZero(1899, 12, 30);
    int order = 100000;
    for (int i = 1; i <= rows; ++i) {
        if (random() % 3 != 0)
            ++order; // two of three orders have one row, the rest two or more
        const bool dispensed = random() % 3 != 0;
        const QDateTime when = first.addSecs(qint64(i) * 900 + random() % 600);
        sqlite3_bind_int(st, 1, i);
        const bool orderZero = orderZeroPercent > 0 && dispensed && int(random() % 100) < orderZeroPercent;
        const QByteArray number = orderZero ? QByteArray("0") : QByteArray::number(order);
        sqlite3_bind_text(st, 2, number.constData(), -1, SQLITE_TRANSIENT);
        const QByteArray position = QByteArray::number(orderZero ? 0 : i % 4).rightJustified(4, '0');
        sqlite3_bind_text(st, 3, position.constData(), -1, SQLITE_TRANSIENT);
        const QByteArray quality = "01" + QByteArray::number(1 + random() % 5);
        sqlite3_bind_text(st, 4, quality.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 5, dispensed ? 6 : 0);
        sqlite3_bind_double(st, 6, double(random() % 80) / 4);
        sqlite3_bind_double(st, 7, dispensed ? double(random() % 2000) / 100 : 0.0);
        if (dispensed) {
            if (i % 2 == 0) {
                const QByteArray date = when.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
                const QByteArray time = when.toString(QStringLiteral("HH:mm:ss")).toUtf8();
                sqlite3_bind_text(st, 8, date.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(st, 9, time.constData(), -1, SQLITE_TRANSIENT);
            } else {
                const double day = double(dayZero.daysTo(when.date()));
                const double fraction = when.time().msecsSinceStartOfDay() / 86400000.0;
                sqlite3_bind_double(st, 8, day);
                sqlite3_bind_double(st, 9, day + fraction);
            }
            const QByteArray vrk = QByteArray::number(random() % 8);
            const QByteArray point = QByteArray::number(1 + random() % 10);
            const QByteArray user = QByteArray::number(1 + random() % 25);
            sqlite3_bind_text(st, 10, vrk.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 11, point.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 12, user.constData(), -1, SQLITE_TRANSIENT);
            const QByteArray name = "Mechanic " + user;
            sqlite3_bind_text(st, 13, name.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 14, "bay 2", -1, SQLITE_STATIC);
        } else {
            sqlite3_bind_null(st, 8);
            sqlite3_bind_null(st, 9);
            sqlite3_bind_text(st, 10, " ", -1, SQLITE_STATIC);
            for (int c = 11; c <= 14; ++c)
                sqlite3_bind_null(st, c);
        }
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    for (int u = 1; u <= 25; ++u)
        exec(db, QStringLiteral("INSERT INTO T_USER VALUES (%1, 'Mechanic %1')").arg(u).toUtf8().constData());
    for (int q = 1; q <= 5; ++q)
        exec(db,
            QStringLiteral("INSERT INTO T_QUALITYNAME VALUES ('01%1', 'Oil %1');"
                           "INSERT INTO T_TANK VALUES ('01%1', 5000, 2500, '2014-01-01 08:00:00', 1000, 41640.5)")
                .arg(q)
                .toUtf8()
                .constData());
    for (int id = 1; id <= 410; ++id)
        exec(db,
            QStringLiteral("INSERT INTO T_QUALITY VALUES (%1, '01%2')").arg(id).arg(1 + id % 5).toUtf8().constData());
    exec(db, "COMMIT");
    sqlite3_close(db);
}

struct Timed {
    maintenance::Gen5ImportResult result;
    double seconds = 0;
    int reports = 0;
};

// What --no-triggers and --no-speed-indexes leave out of a copy.
QStringList g_leaveOut;

Timed importInto(const QString &oldFile, const QString &database)
{
    db::FbConnection c;
    db::FbConnectionParams p;
    p.database = database;
    c.attach(p);
    for (const QString &sql : g_leaveOut)
        c.executeImmediate(sql);
    Timed t;
    QElapsedTimer clock;
    clock.start();
    t.result = maintenance::ImportGen5(
        oldFile, c, {Gen5Kind::DispensingData}, {}, [&t](const maintenance::Gen5Progress &) { ++t.reports; });
    t.seconds = double(clock.nsecsElapsed()) / 1e9;
    return t;
}

void printRun(const char *label, const Timed &t)
{
    const maintenance::Gen5Counters c = t.result.done.value(0).second;
    std::printf("%-40s %8.2f s %10.0f rows/s  (imported %lld, skipped %lld, unreadable %lld, of %lld; %d reports)%s\n",
        label, t.seconds, double(c.total) / t.seconds, static_cast<long long>(c.imported),
        static_cast<long long>(c.skipped), static_cast<long long>(t.result.unreadable), static_cast<long long>(c.total),
        t.reports, t.result.complete ? "" : " INCOMPLETE");
    if (!t.result.complete)
        std::printf("  error: %s\n", qPrintable(t.result.error));
}

int run(const QStringList &args)
{
    const int rows = bench::intArgument(args, QStringLiteral("--rows"), 100000);
    const int runs = bench::intArgument(args, QStringLiteral("--runs"), 1);
    const int orderZero = bench::intArgument(args, QStringLiteral("--order-zero"), 0);
    if (args.contains(QStringLiteral("--no-triggers"))) {
        g_leaveOut << QStringLiteral("ALTER TRIGGER DISPENSINGDATA_TANKMOVEMENT INACTIVE")
                   << QStringLiteral("ALTER TRIGGER DISPENSINGDATA_SUMS INACTIVE");
    }
    if (args.contains(QStringLiteral("--no-speed-indexes"))) {
        for (const char *index : {"IDX_DISPENSING_DESC", "IDX_DISPENSING_QUALITY_TIME", "IDX_DISPENSING_UNFINISHED"})
            g_leaveOut << QStringLiteral("ALTER INDEX %1 INACTIVE").arg(QLatin1String(index));
    }
    for (const QString &sql : g_leaveOut)
        std::printf("on every copy: %s\n", qPrintable(sql));
    bench::printMachine("bench_import");
    const bench::DeliveredCopy copy("bench_import");
    if (!copy.isValid())
        return 1;
    QTemporaryDir dir;
    const QString oldFile = dir.filePath(QStringLiteral("old.db"));
    QElapsedTimer made;
    made.start();
    makeOldFile(oldFile, rows, orderZero);
    std::printf("old SQLite file with %d dispensing rows (%d %% of the dispensed ones of order 0) made in %.1f s\n",
        rows, orderZero, made.elapsed() / 1000.0);

    {
        db::FbConnection c;
        db::FbConnectionParams p;
        p.database = copy.databaseFile();
        c.attach(p);
        const QString compared = QStringLiteral(
            " AND ORDERPOSITION IS NOT DISTINCT FROM :B AND QUALITY || '' IS NOT DISTINCT FROM :C AND STATUS IS NOT "
            "DISTINCT FROM :D AND IST IS NOT DISTINCT FROM :E AND VRK IS NOT DISTINCT FROM :G AND POINT IS NOT "
            "DISTINCT FROM :H");
        std::printf("plan of the check for a stored dispensed row: %s\n",
            qPrintable(db::StatementPlan(c,
                QStringLiteral("SELECT FIRST 1 DISPENSING FROM DISPENSINGDATA WHERE DISPENSINGDATETIME = :F AND "
                               "ORDERNUMBER || '' IS NOT DISTINCT FROM :A")
                    + compared)));
        std::printf("plan of the check for a stored open order: %s\n",
            qPrintable(db::StatementPlan(c,
                QStringLiteral("SELECT FIRST 1 DISPENSING FROM DISPENSINGDATA WHERE DISPENSINGDATETIME + 0 IS NULL "
                               "AND ORDERNUMBER IS NOT DISTINCT FROM :A")
                    + compared)));
    }

    std::printf("\ntarget: at least 20000 dispensing rows a second\n");
    for (int r = 0; r < runs; ++r) {
        const bench::ProgramDataFolder folder(copy.delivered().path());
        printRun("first import into the delivered database", importInto(oldFile, folder.databaseFile()));
        {
            // The imported rows left their change rows for the running sums;
            // the next overview or figures read folds them first.
            db::FbConnection c;
            db::FbConnectionParams p;
            p.database = folder.databaseFile();
            c.attach(p);
            QElapsedTimer clock;
            clock.start();
            db::DispensingSums::fold(c);
            std::printf("%-40s %8.2f s\n", "fold of the running sums' changes", double(clock.nsecsElapsed()) / 1e9);
        }
        printRun("the same file again (all stored)", importInto(oldFile, folder.databaseFile()));
    }

    // The import on a worker, the main thread's timer beside it.
    std::printf("\ntarget: the main thread's 10 ms timer never waits 100 ms or more\n");
    for (int r = 0; r < runs; ++r) {
        const bench::ProgramDataFolder folder(copy.delivered().path());
        std::atomic<bool> finished = false;
        Timed worked;
        QElapsedTimer gap;
        bench::Series gaps(4096);
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (gap.isValid())
                gaps.addNs(gap.nsecsElapsed(), 1e6);
            gap.start();
            if (finished)
                QCoreApplication::quit();
        });
        timer.start();
        std::thread worker([&] {
            worked = importInto(oldFile, folder.databaseFile());
            finished = true;
        });
        QCoreApplication::exec();
        worker.join();
        printRun("import on a worker thread", worked);
        const bench::Summary g = gaps.summary();
        std::printf("%-40s median %.1f ms, p99 %.1f ms, longest %.1f ms (%zu gaps)\n", "gaps between two timer ticks",
            g.median, g.p99, g.max, g.n);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (const int exit = bench::CheckArguments(application.arguments(),
            {QStringLiteral(
                 "  bench_import [--rows N] [--runs N] [--order-zero P] [--no-triggers] [--no-speed-indexes]"),
                {QStringLiteral("--rows"), QStringLiteral("--runs"), QStringLiteral("--order-zero")},
                {QStringLiteral("--no-triggers"), QStringLiteral("--no-speed-indexes")}});
        exit >= 0)
        return exit;
    try {
        return run(application.arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_import: %s\n", e.what());
        return 1;
    }
}
