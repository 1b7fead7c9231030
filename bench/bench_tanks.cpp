// bench_tanks: the overview tab and the database tab on a copy of the
// delivered database after two years of use: the tank display of one
// product, the consumption overview of a month and of a year (statements
// alone, and with the output text), and the four database figures; what
// the running sums of the orders table cost and bring.
//
//   bench_tanks [--rows 1000000] [--runs 15] [--warmup 2] [--stores 400]
//               [--index-quality] [--drop-quality-time] [--index-user]
//
// The copy gets N ended dispensings (default 1,000,000; status 6, 3 or 4,
// with controller and operator) spread over the last two years up to an hour
// ago: products 011..015, 25 operators, 1 to 20 litres. Then 1,000 open
// orders (no controller, no operator) in the last hour, and a tank row for
// 011 whose level was set 30 days ago. The fill runs on a database without
// the running sums (their trigger and tables dropped first), as an older
// database has them; the sums are then made and filled once as the start-up
// does (timed), and the program's start-up schema check runs, which counts
// the indexes' selectivity anew. Each operation runs --runs times after the
// warm-up, interleaved with the same statements run bare through the
// Firebird layer: a read-only read-committed transaction per statement,
// FbStatement prepared each time, bind, open, every row fetched with every
// column read, commit. The ratio is median ours / median bare.
//
// Before and after: the overview and the figures as the program reads them
// now (from the sums), against the statements over the rows that read
// them before, interleaved in the same loop.
//
// What the trigger costs a store: --stores inserts of an ended dispensing
// and as many updates as the end report makes, each with its commit, in
// blocks with the trigger active and inactive in turn; then the fold of the
// changes they left.
//
// --index-quality adds CREATE INDEX ON DISPENSINGDATA (QUALITY) and
// --index-user one on (USERNUMBER) to the copy after the fill (as an upgrade
// of a database in use would); --drop-quality-time drops the delivered index
// on (QUALITY, DISPENSINGDATETIME), to see what it brings. With any of them
// the program prints the median of an insert with its commit on the filled
// table before and after the change.

#include "BenchDatabase.h"
#include "BenchSupport.h"

#include "db/DispensingSums.h"
#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "db/SqlQuery.h"
#include "db/StatementPlan.h"
#include "db/TUsername.h"
#include "tanks/ConsumptionOverview.h"
#include "tanks/DatabaseFigures.h"
#include "tanks/TankStock.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <functional>
#include <memory>

using namespace qv;

namespace {

constexpr int LabelWidth = 40;
constexpr double Ms = 1e6;
constexpr int OpenOrders = 1000;
constexpr int FillBatch = 10000;

using bench::Parameters;

struct Statement {
    QString sql;
    Parameters parameters;
};

const QString InsertRow = QStringLiteral(
    "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, USERNUMBER, "
    "USERNAME, STATUS, SOLL, IST, DISPENSINGDATETIME, CREATEDATETIME) VALUES (:ORDERNUMBER, :ORDERPOSITION, "
    ":QUALITY, :QUALITYNAME, :VRK, :POINT, :USERNUMBER, :USERNAME, :STATUS, :SOLL, :IST, :DISPENSINGDATETIME, "
    ":CREATEDATETIME)");

struct TimeLine {
    QDateTime now = QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0));
    QDateTime from = now.addDays(-730);
    QDateTime upTo = now.addSecs(-3600);

    QDateTime dispensing(int i, int rows) const { return from.addMSecs(from.msecsTo(upTo) / rows * i); }
};

void bindRow(db::FbStatement &st, int i, int rows, const TimeLine &time)
{
    const bool open = i >= rows;
    const QString quality = QStringLiteral("01") + QString::number(i % 5 + 1);
    const QDateTime when = open ? time.upTo.addSecs(3 * (i - rows)) : time.dispensing(i, rows);
    const double soll = 1.0 + (i % 39) * 0.5;
    st.bind(QStringLiteral("ORDERNUMBER"), QString::number(10000000 + i));
    st.bind(QStringLiteral("ORDERPOSITION"), QStringLiteral("0001"));
    st.bind(QStringLiteral("QUALITY"), quality);
    st.bind(QStringLiteral("QUALITYNAME"), open ? QVariant() : QVariant(quality));
    st.bind(QStringLiteral("VRK"), open ? QVariant() : QVariant(i % 4));
    st.bind(QStringLiteral("POINT"), open ? QVariant() : QVariant(i % 4 + 1));
    st.bind(QStringLiteral("USERNUMBER"), open ? QVariant() : QVariant(i % 25 + 1));
    st.bind(QStringLiteral("USERNAME"), open ? QVariant() : QVariant(QString::number(i % 25 + 1)));
    st.bind(QStringLiteral("STATUS"), open ? 0 : i % 10 == 0 ? 3 : i % 10 == 1 ? 4 : 6);
    st.bind(QStringLiteral("SOLL"), soll);
    st.bind(QStringLiteral("IST"), open ? 0.0 : soll - 0.01 * (i % 3));
    st.bind(QStringLiteral("DISPENSINGDATETIME"), when);
    st.bind(QStringLiteral("CREATEDATETIME"), when.addSecs(-600));
}

void fill(db::FbConnection &c, int rows, const TimeLine &time)
{
    bench::fillRows(
        c, InsertRow, rows + OpenOrders, FillBatch, [&](db::FbStatement &st, int i) { bindRow(st, i, rows, time); });
}

long long checksum = 0;

// One statement bare: all rows, every column read.
void bareSelect(db::FbConnection &c, const Statement &s)
{
    db::FbTransaction tra(c, db::FbTransaction::Kind::ReadOnlyCommitted);
    db::FbStatement st(c, tra, s.sql);
    for (const auto &[name, value] : s.parameters)
        st.bind(name, value);
    st.open(tra);
    while (st.next())
        for (int col = 0; col < st.columnCount(); ++col)
            checksum += st.value(col).isNull() ? 0 : 1;
    st.close();
    tra.commit();
}

struct Case {
    QString label;
    QVector<Statement> bare;
    std::function<void()> ours;
    double targetMs = 0; // 0: no target but the ratio
    // Whether ours and bare do the same work; reading the sums, ours also
    // folds their changes (or finds none), which bare does not.
    bool ratioTarget = true;
};

void measure(db::FbConnection &c, const Case &k, int runs, int warmup)
{
    bench::Series ours, bare;
    for (int i = 0; i < warmup + runs; ++i) {
        double oursMs = 0;
        auto runOurs = [&] {
            const std::int64_t t0 = bench::nowNs();
            k.ours();
            oursMs = double(bench::nowNs() - t0) / Ms;
        };
        // Alternate which goes first, so neither always finds the caches the
        // other has just filled.
        if (i % 2 == 0)
            runOurs();
        const std::int64_t t0 = bench::nowNs();
        for (const Statement &s : k.bare)
            bareSelect(c, s);
        const double bareMs = double(bench::nowNs() - t0) / Ms;
        if (i % 2 != 0)
            runOurs();
        if (i < warmup)
            continue;
        ours.add(oursMs);
        bare.add(bareMs);
    }
    const bench::Summary o = ours.summary(), b = bare.summary();
    QString target = k.ratioTarget ? bench::ratioVerdict(o, b) : QString();
    if (k.targetMs > 0)
        target = bench::verdict(o.median, k.targetMs, QStringLiteral("< %1 ms").arg(k.targetMs))
            + (target.isEmpty() ? QString() : QStringLiteral(", ") + target);
    bench::printPair(LabelWidth, k.label, o, b, target);
}

// The program's read now (after) against the statements it ran before,
// interleaved; the ratio is after / before.
void measureBeforeAfter(const QString &label, const std::function<void()> &before, const std::function<void()> &after,
    double targetMs, int runs, int warmup)
{
    bench::Series b, a;
    for (int i = 0; i < warmup + runs; ++i) {
        const auto timed = [](const std::function<void()> &f) {
            const std::int64_t t0 = bench::nowNs();
            f();
            return double(bench::nowNs() - t0) / Ms;
        };
        double beforeMs = 0, afterMs = 0;
        if (i % 2 == 0) {
            afterMs = timed(after);
            beforeMs = timed(before);
        } else {
            beforeMs = timed(before);
            afterMs = timed(after);
        }
        if (i < warmup)
            continue;
        b.add(beforeMs);
        a.add(afterMs);
    }
    const bench::Summary bs = b.summary(), as = a.summary();
    std::printf("%-*s %8.3f %7.3f %7.2f | %8.1f %7.1f %7.1f | %6.4f %5zu  %s\n", LabelWidth, qPrintable(label),
        as.median, as.p90, as.max, bs.median, bs.p90, bs.max, bs.median > 0 ? as.median / bs.median : 0, as.n,
        qPrintable(bench::verdict(as.median, targetMs, QStringLiteral("< %1 ms").arg(targetMs))));
    std::fflush(stdout);
}

void runAll(db::FbConnection &c, const QVector<Statement> &statements)
{
    for (const Statement &s : statements)
        bareSelect(c, s);
}

Parameters period(const QDate &from, const QDate &upTo)
{
    return {{QStringLiteral("DATE1"), tanks::PeriodStart(from)}, {QStringLiteral("DATE2"), tanks::PeriodEnd(upTo)}};
}

// One insert with its commit, as an order is stored, median of n.
double insertCost(db::FbConnection &c, int n, int rows, const TimeLine &time)
{
    bench::Series s;
    for (int i = 0; i < n; ++i) {
        const std::int64_t t0 = bench::nowNs();
        db::FbTransaction tra(c, db::FbTransaction::Kind::Write);
        db::FbStatement st(c, tra, InsertRow);
        bindRow(st, rows + i % OpenOrders, rows, time); // one more open order
        st.execute(tra);
        tra.commit();
        s.addNs(bench::nowNs() - t0, Ms);
    }
    return s.summary().median;
}

// What the sums' trigger adds to a store: an insert of an ended dispensing
// and the update an end report makes of an order, each with its commit,
// in blocks of 25 with the trigger active and inactive in turn (so that
// the disk's moods fall on both alike). The rows stored while it was
// inactive are deleted again with it inactive, so the sums stay right.
void storeCost(db::FbConnection &c, int stores, int rows, const TimeLine &time)
{
    const QString trigger = db::DispensingSums::Trigger;
    const QString endUpdate = QStringLiteral(
        "UPDATE DISPENSINGDATA SET STATUS = 6, USERNUMBER = :U, IST = :IST, DISPENSINGDATETIME = :T, VRK = 1 "
        "WHERE DISPENSING = :D");
    bench::Series insertOn, insertOff, updateOn, updateOff;
    QVector<qint64> storedOff;
    constexpr int Block = 25;
    for (int i = 0; i < stores; ++i) {
        const bool active = (i / Block) % 2 == 0;
        if (i % Block == 0)
            c.executeImmediate(QStringLiteral("ALTER TRIGGER %1 %2").arg(trigger, active ? "ACTIVE" : "INACTIVE"));
        qint64 key = 0;
        {
            const std::int64_t t0 = bench::nowNs();
            db::FbTransaction tra(c, db::FbTransaction::Kind::Write);
            db::FbStatement st(c, tra, InsertRow + QStringLiteral(" RETURNING DISPENSING"));
            // Today's, as the stores of a working day are: they all fall
            // into today's few sums.
            bindRow(st, i % rows, rows, time);
            st.bind(QStringLiteral("DISPENSINGDATETIME"), time.upTo.addSecs(-i));
            st.execute(tra);
            key = st.value(0).toLongLong();
            tra.commit();
            (active ? insertOn : insertOff).addNs(bench::nowNs() - t0, Ms);
        }
        {
            const std::int64_t t0 = bench::nowNs();
            db::FbTransaction tra(c, db::FbTransaction::Kind::Write);
            db::FbStatement st(c, tra, endUpdate);
            st.bind(QStringLiteral("U"), i % 25 + 1);
            st.bind(QStringLiteral("IST"), 2.5 + i % 7);
            st.bind(QStringLiteral("T"), time.upTo.addSecs(-i));
            st.bind(QStringLiteral("D"), key);
            st.execute(tra);
            tra.commit();
            (active ? updateOn : updateOff).addNs(bench::nowNs() - t0, Ms);
        }
        if (!active)
            storedOff << key;
    }
    c.executeImmediate(QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(trigger));
    for (qint64 key : storedOff)
        c.executeImmediate(QStringLiteral("DELETE FROM DISPENSINGDATA WHERE DISPENSING = %1").arg(key));
    c.executeImmediate(QStringLiteral("ALTER TRIGGER %1 ACTIVE").arg(trigger));

    const auto line = [](const char *label, const bench::Series &on, const bench::Series &off) {
        const bench::Summary a = on.summary(), b = off.summary();
        std::printf("%-*s %8.3f %7.3f %7.2f | %8.3f %7.3f %7.2f | %6.3f %5zu\n", LabelWidth, label, a.median, a.p90,
            a.max, b.median, b.p90, b.max, b.median > 0 ? a.median / b.median : 0, a.n);
    };
    std::printf("\nwhat the sums' trigger adds to a store (with it | without it; ratio with / without):\n");
    line("insert of an ended dispensing + commit", insertOn, insertOff);
    line("end report's update + commit", updateOn, updateOff);

    db::SqlQuery count(c, QStringLiteral("SELECT COUNT(*) FROM DISPENSINGSUMCHANGE"));
    count.exec();
    const int changes = count.next() ? count.value(0).toInt() : 0;
    const std::int64_t t0 = bench::nowNs();
    const db::DispensingSums::Folding folding = db::DispensingSums::fold(c);
    std::printf("fold of the %d change rows the %d stores left: %.1f ms (%s)\n", changes,
        stores - int(storedOff.size()), double(bench::nowNs() - t0) / Ms,
        folding == db::DispensingSums::Folding::Folded ? "folded" : "not folded");
}

int run(const QStringList &args)
{
    const int rows = bench::intArgument(args, QStringLiteral("--rows"), 1000000);
    const int runs = bench::intArgument(args, QStringLiteral("--runs"), 15);
    const int warmup = bench::intArgument(args, QStringLiteral("--warmup"), 2);
    const int stores = bench::intArgument(args, QStringLiteral("--stores"), 400);
    QStringList extraIndexes;
    if (args.contains(QStringLiteral("--index-quality")))
        extraIndexes << QStringLiteral("CREATE INDEX IDX_BENCH_QUALITY ON DISPENSINGDATA (QUALITY)");
    if (args.contains(QStringLiteral("--drop-quality-time")))
        extraIndexes << QStringLiteral("DROP INDEX IDX_DISPENSING_QUALITY_TIME");
    if (args.contains(QStringLiteral("--index-user")))
        extraIndexes << QStringLiteral("CREATE INDEX IDX_BENCH_USERNUMBER ON DISPENSINGDATA (USERNUMBER)");

    bench::printMachine("bench_tanks");
    const bench::DeliveredCopy copy("bench_tanks");
    if (!copy.isValid())
        return 1;
    db::FbConnection c;
    db::FbConnectionParams params;
    params.database = copy.databaseFile();
    c.attach(params);
    const TimeLine time;
    // An older database: without the running sums, which the start-up then
    // makes and fills once from the rows.
    c.executeImmediate(QStringLiteral("DROP TRIGGER ") + db::DispensingSums::Trigger);
    for (const QString &table :
        {db::DispensingSums::FilledTable, db::DispensingSums::ChangeTable, db::DispensingSums::Table})
        c.executeImmediate(QStringLiteral("DROP TABLE ") + table);
    {
        const std::int64_t t0 = bench::nowNs();
        fill(c, rows, time);
        std::printf("filled DISPENSINGDATA with %d dispensings (%s .. %s) and %d open orders in %.1f s; file %.0f MB\n",
            rows, qPrintable(time.from.date().toString(Qt::ISODate)),
            qPrintable(time.upTo.date().toString(Qt::ISODate)), OpenOrders, double(bench::nowNs() - t0) / 1e9,
            double(QFileInfo(copy.databaseFile()).size()) / 1048576.0);
    }
    {
        const std::int64_t t0 = bench::nowNs();
        db::DispensingSums::ensure(c, [](const QString &line) { std::printf("sums: %s\n", qPrintable(line)); });
        std::printf("the running sums made and filled once from the %d rows (as the start-up does): %.2f s\n",
            rows + OpenOrders, double(bench::nowNs() - t0) / 1e9);
        db::SqlQuery q(c, QStringLiteral("SELECT COUNT(*) FROM DISPENSINGSUM"));
        q.exec();
        std::printf("sum rows: %d\n", q.next() ? q.value(0).toInt() : 0);
    }
    bench::runStartUpSchemaCheck(c);
    if (!extraIndexes.isEmpty()) {
        const double before = insertCost(c, 500, rows, time);
        for (const QString &sql : extraIndexes) {
            c.executeImmediate(sql);
            std::printf("index change: %s\n", qPrintable(sql));
        }
        const double after = insertCost(c, 500, rows, time);
        std::printf("insert + commit, median of 500: %.3f ms before the index change, %.3f ms after\n", before, after);
    }
    const QDateTime levelDate = time.now.addDays(-30);
    {
        db::SqlQuery q(c,
            QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE, FUELLING, FUELLINGDATE) "
                           "VALUES ('011', 50000, 40000, :T, 10000, :T)"));
        q.bind(QStringLiteral("T"), levelDate);
        q.exec();
    }

    db::TUmrechnungsEinheit litres; // "0.00"
    const QDate today = time.now.date();
    const QDate monthFrom = today.addMonths(-1).addDays(1);
    const QDate yearFrom = today.addYears(-1).addDays(1);
    const tanks::ConsumptionStatements overview = tanks::ConsumptionOverviewStatements(litres);
    const tanks::ConsumptionStatements sums = tanks::ConsumptionSumStatements(litres);
    const tanks::ConsumptionHeadings headings{QStringLiteral("Produkt"), QStringLiteral("Abgabemenge"),
        QStringLiteral("Bediener-Nr."), QStringLiteral("Bedienername"), QStringLiteral("Anzahl Abgaben"),
        QStringLiteral("Gesamtmenge")};

    // The statements as ShowTankData runs them.
    const QString tankSql = QStringLiteral(
        "SELECT TANK.QUALITY,\n  ROUND(TANK.CAPACITY * 1, 0) AS CAPACITY,\n  ROUND(TANK.ACTUALVALUE * 1, 2) AS "
        "ACTUALVALUE,\n  TANK.ACTUALDATE,\n  ROUND(TANK.FUELLING * 1, 2) AS FUELLING,\n  TANK.FUELLINGDATE\nFROM "
        "TANK\nWHERE TANK.QUALITY = :QUALITY");
    // What each stored run took out of the tank, a movement each (written
    // by the orders table's trigger during the fill, as history by its time;
    // the link's stores that no level has taken in yet beside them).
    const QString dispensedSql = QStringLiteral(
        "SELECT ROUND(-Sum(TANKMOVEMENT.QUANTITY) * 1, 2) AS LITER\nFROM TANKMOVEMENT\nWHERE TANKMOVEMENT.QUALITY = "
        ":QUALITY\nAND (TANKMOVEMENT.KIND = :HISTORY AND TANKMOVEMENT.MOVEDATETIME >= :DATE\n  OR TANKMOVEMENT.KIND "
        "= :STORED AND TANKMOVEMENT.LEVELDATETIME IS NULL)");
    const QVector<Statement> tankBare{{tankSql, {{QStringLiteral("QUALITY"), QStringLiteral("011")}}},
        {dispensedSql,
            {{QStringLiteral("QUALITY"), QStringLiteral("011")}, {QStringLiteral("HISTORY"), 1},
                {QStringLiteral("DATE"), levelDate}, {QStringLiteral("STORED"), 3}}}};

    // The statements over the rows (before) and over the sums (bare).
    const auto overviewStatements = [&](const tanks::ConsumptionStatements &s, const QDate &from) {
        const Parameters p = period(from, today);
        return QVector<Statement>{{s.products, p}, {s.operators, p}, {s.totals, p}};
    };
    const auto figureStatements = [&](bool fromSums) {
        QVector<Statement> statements;
        for (int f = 0; f < tanks::DatabaseFigureCount; ++f)
            statements << Statement{tanks::DatabaseFigureStatement(tanks::DatabaseFigure(f), litres, fromSums), {}};
        return statements;
    };
    const QVector<Statement> figuresRows = figureStatements(false);
    const QVector<Statement> figuresSums = figureStatements(true);

    std::printf("\nplans:\n");
    const std::pair<const char *, QString> plans[]
        = {{"tank row", tankSql}, {"dispensed since", dispensedSql}, {"overview rows: products", overview.products},
            {"overview rows: operators", overview.operators}, {"overview rows: totals", overview.totals},
            {"overview sums: products", sums.products}, {"overview sums: operators", sums.operators},
            {"overview sums: totals", sums.totals}, {"figures rows: open", figuresRows[0].sql},
            {"figures rows: released", figuresRows[1].sql}, {"figures: future", figuresRows[2].sql},
            {"figures rows: total", figuresRows[3].sql}, {"figures sums: open", figuresSums[0].sql},
            {"figures sums: released", figuresSums[1].sql}, {"figures sums: total", figuresSums[3].sql}};
    for (const auto &[label, sql] : plans)
        std::printf("  %-26s %s\n", label, qPrintable(db::StatementPlan(c, sql).simplified()));

    // What the month's overview finds, to show the work is real.
    const tanks::ConsumptionOverview month = tanks::ReadConsumptionOverview(c, monthFrom, today, litres);
    const tanks::ConsumptionOverview year = tanks::ReadConsumptionOverview(c, yearFrom, today, litres);
    std::printf("\nmonth: %lld dispensings, %zu products, %zu operators; year: %lld dispensings\n", month.count,
        size_t(month.products.size()), size_t(month.operators.size()), year.count);
    const tanks::TankDisplay tank = tanks::ShowTankData(c, QStringLiteral("011"), litres);
    std::printf("tank 011: dispensed since the level was set %.2f ltr\n", tank.dispensed);
    std::printf("after a warm-up of %d: %d runs each, ours and bare interleaved\n\n", warmup, runs);

    const QVector<Case> cases{
        {QStringLiteral("ShowTankData, level 30 days old"), tankBare,
            [&] { tanks::ShowTankData(c, QStringLiteral("011"), litres); }, 20},
        {QStringLiteral("overview, one month: statements"), overviewStatements(sums, monthFrom),
            [&] { tanks::ReadConsumptionOverview(c, monthFrom, today, litres); }, 0, false},
        {QStringLiteral("overview, one month: + text"), overviewStatements(sums, monthFrom),
            [&] {
                const QString text = tanks::ConsumptionOverviewText(
                    tanks::ReadConsumptionOverview(c, monthFrom, today, litres), headings, litres);
                checksum += text.size();
            },
            0, false},
        {QStringLiteral("overview, one year: statements"), overviewStatements(sums, yearFrom),
            [&] { tanks::ReadConsumptionOverview(c, yearFrom, today, litres); }, 300, false},
        {QStringLiteral("overview, one year: + text"), overviewStatements(sums, yearFrom),
            [&] {
                const QString text = tanks::ConsumptionOverviewText(
                    tanks::ReadConsumptionOverview(c, yearFrom, today, litres), headings, litres);
                checksum += text.size();
            },
            300, false},
        {QStringLiteral("database figures, all four"), figuresSums, [&] { tanks::ReadDatabaseFigures(c, litres); }, 400,
            false},
    };
    bench::printPairHeader(LabelWidth);
    for (const Case &k : cases)
        measure(c, k, runs, warmup);
    const char *figureNames[] = {"open orders", "released", "in future", "total quantity"};
    for (int f = 0; f < tanks::DatabaseFigureCount; ++f) {
        const tanks::DatabaseFigure figure = tanks::DatabaseFigure(f);
        measure(c,
            {QStringLiteral("database figure: %1").arg(QLatin1String(figureNames[f])), {figuresSums[f]},
                [&] { tanks::ReadDatabaseFigure(c, figure, litres); }, 100, figure == tanks::DatabaseFigure::InFuture},
            runs, warmup);
    }

    std::printf("\nbefore and after: the program's read now (from the sums) | the statements over the rows it ran "
                "before; ratio now / before\n");
    measureBeforeAfter(
        QStringLiteral("overview, one month"), [&] { runAll(c, overviewStatements(overview, monthFrom)); },
        [&] { tanks::ReadConsumptionOverview(c, monthFrom, today, litres); }, 300, runs, warmup);
    measureBeforeAfter(
        QStringLiteral("overview, one year"), [&] { runAll(c, overviewStatements(overview, yearFrom)); },
        [&] { tanks::ReadConsumptionOverview(c, yearFrom, today, litres); }, 300, runs, warmup);
    measureBeforeAfter(
        QStringLiteral("database figures, all four"), [&] { runAll(c, figuresRows); },
        [&] { tanks::ReadDatabaseFigures(c, litres); }, 400, runs, warmup);

    // The same figures both ways, as a check that the work is alike.
    db::SqlQuery yearRows(c, overview.totals);
    for (const auto &[name, value] : period(yearFrom, today))
        yearRows.bind(name, value);
    yearRows.exec();
    yearRows.next();
    const tanks::ConsumptionOverview yearSums = tanks::ReadConsumptionOverview(c, yearFrom, today, litres);
    std::printf("year: %lld dispensings, %.2f ltr over the rows; %lld, %.2f ltr over the sums\n",
        yearRows.value(0).toLongLong(), yearRows.value(1).toDouble(), yearSums.count, yearSums.total);

    storeCost(c, stores, rows, time);

    std::printf("(checksum %lld)\n", checksum);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const int exit = qv::bench::CheckArguments(app.arguments(),
            {QStringLiteral("  bench_tanks [--rows 1000000] [--runs 15] [--warmup 2] [--stores 400]\n              "
                            "[--index-quality] [--drop-quality-time] [--index-user]"),
                {QStringLiteral("--rows"), QStringLiteral("--runs"), QStringLiteral("--warmup"),
                    QStringLiteral("--stores")},
                {QStringLiteral("--index-quality"), QStringLiteral("--drop-quality-time"),
                    QStringLiteral("--index-user")}});
        exit >= 0)
        return exit;
    try {
        return run(app.arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_tanks: %s\n", e.what());
        return 1;
    }
}
