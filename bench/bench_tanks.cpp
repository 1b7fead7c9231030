// bench_tanks: the overview tab and the database tab on a copy of the
// delivered database after two years of use: the tank display of one
// product, the consumption overview of a month and of a year (statements
// alone, and with the output text), and the four database figures.
//
//   bench_tanks [--rows 1000000] [--runs 15] [--warmup 2]
//               [--index-quality] [--drop-quality-time] [--index-user]
//
// The copy gets N ended dispensings (default 1,000,000; status 6, 3 or 4,
// with controller and operator) spread over the last two years up to an hour
// ago: products 011..015, 25 operators, 1 to 20 litres. Then 1,000 open
// orders (no controller, no operator) in the last hour, and a tank row for
// 011 whose level was set 30 days ago. After the fill the program's start-up
// schema check runs, which counts the indexes' selectivity anew. Each operation runs --runs times after
// the warm-up, interleaved with the same statements run bare through the
// Firebird layer: a read-only read-committed transaction per statement,
// FbStatement prepared each time, bind, open, every row fetched with every
// column read, commit. The ratio is median ours / median bare.
//
// --index-quality adds CREATE INDEX ON DISPENSINGDATA (QUALITY) and
// --index-user one on (USERNUMBER) to the copy after the fill (as an upgrade
// of a database in use would); --drop-quality-time drops the delivered index
// on (QUALITY, DISPENSINGDATETIME), to see what it brings. With any of them
// the program prints the median of an insert with its commit on the filled
// table before and after the change.

#include "BenchDatabase.h"
#include "BenchSupport.h"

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
    bench::fillRows(c, InsertRow, rows + OpenOrders, FillBatch, [&](db::FbStatement &st, int i) {
        bindRow(st, i, rows, time);
    });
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
    QString target = bench::ratioVerdict(o, b);
    if (k.targetMs > 0)
        target = bench::verdict(o.median, k.targetMs, QStringLiteral("< %1 ms").arg(k.targetMs)) + QStringLiteral(", ")
            + target;
    bench::printPair(LabelWidth, k.label, o, b, target);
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

int run(const QStringList &args)
{
    const int rows = bench::intArgument(args, QStringLiteral("--rows"), 1000000);
    const int runs = bench::intArgument(args, QStringLiteral("--runs"), 15);
    const int warmup = bench::intArgument(args, QStringLiteral("--warmup"), 2);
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
    {
        const std::int64_t t0 = bench::nowNs();
        fill(c, rows, time);
        std::printf("filled DISPENSINGDATA with %d dispensings (%s .. %s) and %d open orders in %.1f s; file %.0f MB\n",
            rows, qPrintable(time.from.date().toString(Qt::ISODate)), qPrintable(time.upTo.date().toString(Qt::ISODate)),
            OpenOrders, double(bench::nowNs() - t0) / 1e9, double(QFileInfo(copy.databaseFile()).size()) / 1048576.0);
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
    const tanks::ConsumptionHeadings headings{QStringLiteral("Produkt"), QStringLiteral("Abgabemenge"),
        QStringLiteral("Bediener-Nr."), QStringLiteral("Bedienername"), QStringLiteral("Anzahl Abgaben"),
        QStringLiteral("Gesamtmenge")};

    // The statements as ShowTankData runs them.
    const QString tankSql = QStringLiteral(
        "SELECT TANK.QUALITY,\n  ROUND(TANK.CAPACITY * 1, 0) AS CAPACITY,\n  ROUND(TANK.ACTUALVALUE * 1, 2) AS "
        "ACTUALVALUE,\n  TANK.ACTUALDATE,\n  ROUND(TANK.FUELLING * 1, 2) AS FUELLING,\n  TANK.FUELLINGDATE\nFROM "
        "TANK\nWHERE TANK.QUALITY = :QUALITY");
    // What each stored run took out of the tank, a movement each (written
    // by the orders table's trigger during the fill).
    const QString dispensedSql = QStringLiteral(
        "SELECT ROUND(-Sum(TANKMOVEMENT.QUANTITY) * 1, 2) AS LITER\nFROM TANKMOVEMENT\nWHERE TANKMOVEMENT.QUALITY = "
        ":QUALITY\nAND TANKMOVEMENT.KIND = :KIND\nAND TANKMOVEMENT.MOVEDATETIME >= :DATE");
    const QVector<Statement> tankBare{{tankSql, {{QStringLiteral("QUALITY"), QStringLiteral("011")}}},
        {dispensedSql,
            {{QStringLiteral("QUALITY"), QStringLiteral("011")}, {QStringLiteral("KIND"), 1},
                {QStringLiteral("DATE"), levelDate}}}};

    const auto overviewBare = [&](const QDate &from) {
        const Parameters p = period(from, today);
        return QVector<Statement>{{overview.products, p}, {overview.operators, p}, {overview.totals, p}};
    };
    const QVector<Statement> figuresBare{
        {QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE VRK IS NULL"), {}},
        {QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE VRK IS NOT NULL"), {}},
        {QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE DISPENSINGDATETIME > 'Now'"), {}},
        {QStringLiteral("SELECT ROUND(SUM(DISPENSINGDATA.IST) * 1, 2) AS GESAMT FROM DISPENSINGDATA"), {}},
    };

    std::printf("\nplans:\n");
    const std::pair<const char *, QString> plans[] = {{"tank row", tankSql}, {"dispensed since", dispensedSql},
        {"overview: products", overview.products}, {"overview: operators", overview.operators},
        {"overview: totals", overview.totals}, {"figures: open", figuresBare[0].sql},
        {"figures: released", figuresBare[1].sql}, {"figures: future", figuresBare[2].sql},
        {"figures: total", figuresBare[3].sql}};
    for (const auto &[label, sql] : plans)
        std::printf("  %-22s %s\n", label, qPrintable(db::StatementPlan(c, sql).simplified()));

    // What the month's overview finds, to show the work is real.
    const tanks::ConsumptionOverview month = tanks::ReadConsumptionOverview(c, monthFrom, today, litres);
    const tanks::ConsumptionOverview year = tanks::ReadConsumptionOverview(c, yearFrom, today, litres);
    std::printf("\nmonth: %lld dispensings, %zu products, %zu operators; year: %lld dispensings\n",
        month.count, size_t(month.products.size()), size_t(month.operators.size()), year.count);
    const tanks::TankDisplay tank = tanks::ShowTankData(c, QStringLiteral("011"), litres);
    std::printf("tank 011: dispensed since the level was set %.2f ltr\n", tank.dispensed);
    std::printf("after a warm-up of %d: %d runs each, ours and bare interleaved\n\n", warmup, runs);

    const QVector<Case> cases{
        {QStringLiteral("ShowTankData, level 30 days old"), tankBare,
            [&] { tanks::ShowTankData(c, QStringLiteral("011"), litres); }, 20},
        {QStringLiteral("overview, one month: statements"), overviewBare(monthFrom),
            [&] { tanks::ReadConsumptionOverview(c, monthFrom, today, litres); }, 0},
        {QStringLiteral("overview, one month: + text"), overviewBare(monthFrom),
            [&] {
                const QString text = tanks::ConsumptionOverviewText(
                    tanks::ReadConsumptionOverview(c, monthFrom, today, litres), headings, litres);
                checksum += text.size();
            },
            0},
        {QStringLiteral("overview, one year: statements"), overviewBare(yearFrom),
            [&] { tanks::ReadConsumptionOverview(c, yearFrom, today, litres); }, 500},
        {QStringLiteral("overview, one year: + text"), overviewBare(yearFrom),
            [&] {
                const QString text = tanks::ConsumptionOverviewText(
                    tanks::ReadConsumptionOverview(c, yearFrom, today, litres), headings, litres);
                checksum += text.size();
            },
            500},
        {QStringLiteral("database figures"), figuresBare, [&] { tanks::ReadDatabaseFigures(c, litres); }, 0},
    };
    bench::printPairHeader(LabelWidth);
    for (const Case &k : cases)
        measure(c, k, runs, warmup);

    std::printf("(checksum %lld)\n", checksum);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const int exit = qv::bench::CheckArguments(app.arguments(),
            {QStringLiteral("  bench_tanks [--rows 1000000] [--runs 15] [--warmup 2]\n              [--index-quality] [--drop-quality-time] [--index-user]"),
                {QStringLiteral("--rows"), QStringLiteral("--runs"), QStringLiteral("--warmup")},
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
