// bench_orders: the open-orders grid, the order search and storing a new
// order, on a copy of the delivered database after years of use.
//
//   bench_orders [--rows N] [--runs N] [--inserts N] [--warmup N] [--index-status]
//                [--index-desc] [--index-after] [--statistics] [--explain]
//   bench_orders --insert-cost [--rows N] [--inserts N] [--warmup N]
//
// The copy gets N finished results (status 6, default 1,000,000) spread over
// the past three years and 1,000 open orders (status 0..4) that are newer than
// all of them. Then, each operation N times (--runs, default 200) after a
// warm-up, interleaved with the same statement run bare through the Firebird
// layer (what the engine itself needs), both in the same loop:
//
// (a) refresh of the open-orders grid (GridModel::refresh, first batch), in
//     litres with 2 decimals and in gallons;
// (b) the search by part of the order number, all statuses and "new" only;
// (c) the search by period: the last 31 days (the open orders and the newest
//     results) and one month in the middle of the results;
// (d) isOrderOpen and insertOrder, as the order entry page runs them
//     (--inserts times, default as many as --runs).
//
// Bare: read-only read-committed transaction, FbStatement prepared every
// time, bind, open, fetch up to one grid batch reading every column, commit.
// For the insert: write transaction, prepare, execute, commit.
//
// The index flags add an index to this run's copy only, so the effect of an
// index on the grid and on the insert can be weighed:
//   --index-status  CREATE INDEX ... ON DISPENSINGDATA (STATUS)
//   --index-desc    CREATE DESCENDING INDEX ... ON DISPENSINGDATA (DISPENSING)
//   --index-after   create them after the fill (an index added to a database
//                   in use, with fresh statistics) instead of before it (as
//                   the delivered database would carry it: created on the
//                   empty table, so its statistics say nothing);
//   --statistics    recompute the selectivity of every index after the fill
//                   (as a restore does); a live database keeps the figures
//                   its indexes got when they were created;
//   --explain       print the engine's detailed plans beside the short ones;
//   --insert-cost   instead of all the above, only what each index choice
//                   costs insertOrder: four databases (delivered, + the
//                   descending index, + the STATUS index, + both) filled
//                   alike, one insert into each in turn, --inserts times, so
//                   that the load of disk and machine falls on all of them.
// Nothing is kept between runs: every run makes and fills its own database.

#include "BenchDatabase.h"
#include "BenchSupport.h"

#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "db/GridModel.h"
#include "db/SchemaUpgrade.h"
#include "db/SqlQuery.h"
#include "db/StatementPlan.h"
#include "db/TUsername.h"
#include "orders/OpenOrdersQuery.h"
#include "db/DispensingTable.h"
#include "orders/OrderStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>

#include <climits>
#include <cstdio>
#include <memory>

using namespace qv;

namespace {

constexpr int LabelWidth = 46;

constexpr double Ms = 1e6;
constexpr int OpenOrders = 1000;
constexpr int FillBatch = 10000;
// The order-number part the searches look for: every tenth open order has it,
// and so have a few hundred old results.
const QString SearchedText = QStringLiteral("4711");

using bench::Parameters;

const QString StatusIndexSql = QStringLiteral("CREATE INDEX IDX_BENCH_STATUS ON DISPENSINGDATA (STATUS)");
const QString DescIndexSql
    = QStringLiteral("CREATE DESCENDING INDEX IDX_BENCH_DISPENSING_DESC ON DISPENSINGDATA (DISPENSING)");

const QString InsertRow = QStringLiteral(
    "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, USERNUMBER, "
    "USERNAME, ADDITIONAL, STATUS, SOLL, IST, ACTUAL, DISPENSINGDATETIME, CREATEDATETIME) VALUES (:ORDERNUMBER, "
    ":ORDERPOSITION, :QUALITY, :QUALITYNAME, :VRK, :POINT, :USERNUMBER, :USERNAME, :ADDITIONAL, :STATUS, :SOLL, "
    ":IST, :ACTUAL, :DISPENSINGDATETIME, :CREATEDATETIME)");

// The same texts isOrderOpen and insertOrder run, for the bare figures.
const QString CheckOrderSql = QStringList{
    QStringLiteral("SELECT"),
    QStringLiteral("  DISPENSINGDATA.ORDERNUMBER,"),
    QStringLiteral("  DISPENSINGDATA.ORDERPOSITION,"),
    QStringLiteral("  DISPENSINGDATA.STATUS"),
    QStringLiteral("FROM"),
    QStringLiteral("  DISPENSINGDATA"),
    QStringLiteral("WHERE"),
    QStringLiteral("  DISPENSINGDATA.ORDERNUMBER = :ORDERNUMBER AND"),
    QStringLiteral("  DISPENSINGDATA.ORDERPOSITION = :ORDERPOSITION AND"),
    QStringLiteral("  DISPENSINGDATA.STATUS <= 3"),
}.join(QLatin1Char('\n'));

const QString InsertOrderSql = QStringList{
    QStringLiteral("INSERT INTO DISPENSINGDATA ("),
    QStringLiteral(" ORDERNUMBER, ORDERPOSITION, QUALITY, ADDITIONAL, SOLL, DISPENSINGDATETIME)"),
    QStringLiteral("VALUES ("),
    QStringLiteral(" :ORDERNUMBER, :ORDERPOSITION, :QUALITY, :ADDITIONAL, :SOLL, :DISPENSINGDATETIME)"),
    QStringLiteral("RETURNING DISPENSING"),
}.join(QLatin1Char('\n'));

void bindResult(db::FbStatement &st, int i, const bench::OrdersTimeLine &time, int rows)
{
    const QString quality = QStringLiteral("01") + QString::number(i % 4 + 1);
    const double soll = 4.0 + (i % 30) * 0.5;
    const QDateTime when = time.result(i, rows);
    st.bind(QStringLiteral("ORDERNUMBER"), QString::number(10000000 + i / 2));
    st.bind(QStringLiteral("ORDERPOSITION"), QStringLiteral("%1").arg(i % 2 + 1, 4, 10, QLatin1Char('0')));
    st.bind(QStringLiteral("QUALITY"), quality);
    st.bind(QStringLiteral("QUALITYNAME"), quality);
    st.bind(QStringLiteral("VRK"), (i / 7) % 4);
    st.bind(QStringLiteral("POINT"), i % 4 + 1);
    st.bind(QStringLiteral("USERNUMBER"), i % 25 + 1);
    st.bind(QStringLiteral("USERNAME"), QStringLiteral("%1").arg(i % 25 + 1, 3, 10, QLatin1Char('0')));
    st.bind(QStringLiteral("ADDITIONAL"), QStringLiteral("bay %1").arg(i % 6 + 1));
    st.bind(QStringLiteral("STATUS"), 6);
    st.bind(QStringLiteral("SOLL"), soll);
    st.bind(QStringLiteral("IST"), soll - 0.01 * (i % 3));
    st.bind(QStringLiteral("ACTUAL"), soll - 0.01 * (i % 3));
    st.bind(QStringLiteral("DISPENSINGDATETIME"), when);
    st.bind(QStringLiteral("CREATEDATETIME"), when.addSecs(-1200));
}

// Open order k: statuses 0..4 in turn; every tenth (all of them status 0)
// carries the searched text.
void bindOpenOrder(db::FbStatement &st, int k, const bench::OrdersTimeLine &time)
{
    const int status = k % 5;
    const QString quality = QStringLiteral("01") + QString::number(k % 4 + 1);
    const QDateTime when = time.openOrder(k);
    const QString number = k % 10 == 0 ? SearchedText + QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'))
                                       : QString::number(20000000 + k * 13);
    st.bind(QStringLiteral("ORDERNUMBER"), number);
    st.bind(QStringLiteral("ORDERPOSITION"), QStringLiteral("0001"));
    st.bind(QStringLiteral("QUALITY"), quality);
    st.bind(QStringLiteral("QUALITYNAME"), status == 0 ? QVariant() : QVariant(quality));
    st.bind(QStringLiteral("VRK"), status == 0 ? QVariant() : QVariant(k % 4));
    st.bind(QStringLiteral("POINT"), status == 0 ? QVariant() : QVariant(k % 4 + 1));
    st.bind(QStringLiteral("USERNUMBER"), status >= 2 ? QVariant(k % 25 + 1) : QVariant());
    st.bind(QStringLiteral("USERNAME"),
        status >= 2 ? QVariant(QStringLiteral("%1").arg(k % 25 + 1, 3, 10, QLatin1Char('0'))) : QVariant());
    st.bind(QStringLiteral("ADDITIONAL"), QStringLiteral("bay %1").arg(k % 6 + 1));
    st.bind(QStringLiteral("STATUS"), status);
    st.bind(QStringLiteral("SOLL"), 5.0);
    st.bind(QStringLiteral("IST"), status >= 2 ? 0.25 * status : 0.0);
    st.bind(QStringLiteral("ACTUAL"), status >= 2 ? 0.25 * status : 0.0);
    st.bind(QStringLiteral("DISPENSINGDATETIME"), when);
    st.bind(QStringLiteral("CREATEDATETIME"), when);
}

// Fills in transactions of FillBatch rows, the insert prepared once.
void fill(db::FbConnection &c, int rows, const bench::OrdersTimeLine &time)
{
    bench::fillRows(c, InsertRow, rows + OpenOrders, FillBatch, [&](db::FbStatement &st, int i) {
        if (i < rows)
            bindResult(st, i, time, rows);
        else
            bindOpenOrder(st, i - rows, time);
    });
}

QStringList indexNames(db::FbConnection &c)
{
    db::SqlQuery q(c,
        QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = "
                       "'DISPENSINGDATA' ORDER BY RDB$INDEX_NAME"));
    q.exec();
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// What one bare run of a select cost, split up.
struct BareSplit {
    double prepare = 0; // transaction start, prepare, bind
    double open = 0; // openCursor: where a sort or a long scan happens
    double fetch = 0; // up to one batch of rows, every column read
    double finish = 0; // close, commit, free
    int rows = 0;
};

BareSplit bareSelect(
    db::FbConnection &c, const QString &sql, const Parameters &parameters, int limit, long long &checksum)
{
    BareSplit s;
    const std::int64_t t0 = bench::nowNs();
    std::int64_t t1, t2, t3;
    {
        db::FbTransaction tra(c, db::FbTransaction::Kind::ReadOnlyCommitted);
        db::FbStatement st(c, tra, sql);
        for (const auto &[name, value] : parameters)
            st.bind(name, value);
        t1 = bench::nowNs();
        st.open(tra);
        t2 = bench::nowNs();
        while (s.rows < limit && st.next()) {
            for (int col = 0; col < st.columnCount(); ++col)
                checksum += st.value(col).isNull() ? 0 : 1;
            ++s.rows;
        }
        t3 = bench::nowNs();
        st.close();
        tra.commit();
    }
    const std::int64_t t4 = bench::nowNs();
    s.prepare = double(t1 - t0) / Ms;
    s.open = double(t2 - t1) / Ms;
    s.fetch = double(t3 - t2) / Ms;
    s.finish = double(t4 - t3) / Ms;
    return s;
}

struct SelectCase {
    QString label;
    QString sql;
    Parameters parameters;
    bool refresh = false; // (a): the grid is opened once and refreshed
};

struct SelectFigures {
    bench::Series ours, bare, prepare, open, fetch, finish;
    int rowsShown = 0;
    int rowsMatching = 0;
};

int faults = 0;

void fault(const QString &what)
{
    ++faults;
    std::fprintf(stderr, "bench_orders: FAULT: %s\n", qPrintable(what));
}

SelectFigures measureSelect(db::FbConnection &c, const SelectCase &sc, int runs, int warmup)
{
    SelectFigures f;
    long long checksum = 0;
    // Every match, once, to say how much the statement has to look at.
    f.rowsMatching = bareSelect(c, sc.sql, sc.parameters, INT_MAX, checksum).rows;

    db::GridModel grid;
    if (sc.refresh) {
        grid.setStatement(sc.sql);
        for (const auto &[name, value] : sc.parameters)
            grid.setParameter(name, value);
        grid.open(c);
    }
    auto ours = [&] {
        const std::int64_t t0 = bench::nowNs();
        if (sc.refresh) {
            grid.refresh();
        } else {
            grid.setStatement(sc.sql);
            grid.clearParameters();
            for (const auto &[name, value] : sc.parameters)
                grid.setParameter(name, value);
            grid.open(c);
        }
        return double(bench::nowNs() - t0) / Ms;
    };
    for (int i = 0; i < warmup + runs; ++i) {
        // Alternate which goes first, so neither always finds the caches
        // the other has just filled.
        double oursMs = 0;
        if (i % 2 == 0)
            oursMs = ours();
        const BareSplit b = bareSelect(c, sc.sql, sc.parameters, db::GridModel::BatchSize, checksum);
        if (i % 2 != 0)
            oursMs = ours();
        if (b.rows != grid.rowCount())
            fault(QStringLiteral("%1: the grid shows %2 rows, the bare run read %3")
                      .arg(sc.label)
                      .arg(grid.rowCount())
                      .arg(b.rows));
        if (i < warmup)
            continue;
        f.ours.add(oursMs);
        f.bare.add(b.prepare + b.open + b.fetch + b.finish);
        f.prepare.add(b.prepare);
        f.open.add(b.open);
        f.fetch.add(b.fetch);
        f.finish.add(b.finish);
        f.rowsShown = b.rows;
    }
    grid.close();
    if (checksum == 0)
        fault(sc.label + QStringLiteral(": every value read was NULL"));
    return f;
}




orders::NewOrder benchOrder(const QString &number)
{
    orders::NewOrder order;
    order.orderNumber = number;
    order.position = QStringLiteral("0001");
    order.quality = QStringLiteral("012");
    order.additional = QStringLiteral("bay 2");
    order.soll = 5.0;
    order.created = QDateTime::currentDateTime();
    return order;
}

int insertCost(const bench::DeliveredTemplate &delivered, int rows, int inserts, int warmup)
{
    struct Variant {
        QString label;
        QStringList indexes;
        std::unique_ptr<bench::ProgramDataFolder> folder;
        std::unique_ptr<db::FbConnection> connection;
        bench::Series insert;
    };
    std::vector<Variant> variants;
    auto addVariant = [&](const QString &label, const QStringList &indexes) {
        Variant v;
        v.label = label;
        v.indexes = indexes;
        variants.push_back(std::move(v));
    };
    addVariant(QStringLiteral("delivered indexes"), {});
    addVariant(QStringLiteral("+ descending DISPENSING"), {DescIndexSql});
    addVariant(QStringLiteral("+ STATUS"), {StatusIndexSql});
    addVariant(QStringLiteral("+ both"), {StatusIndexSql, DescIndexSql});

    const bench::OrdersTimeLine time{OpenOrders};
    for (Variant &v : variants) {
        v.folder = std::make_unique<bench::ProgramDataFolder>(delivered.path());
        if (!v.folder->isValid()) {
            std::fprintf(stderr, "bench_orders: cannot copy the delivered database\n");
            return 1;
        }
        v.connection = std::make_unique<db::FbConnection>();
        db::FbConnectionParams params;
        params.database = v.folder->databaseFile();
        v.connection->attach(params);
        // As the delivered database would carry them: made on the empty table.
        for (const QString &sql : v.indexes)
            v.connection->executeImmediate(sql);
        const std::int64_t t0 = bench::nowNs();
        fill(*v.connection, rows, time);
        std::printf("%-26s filled with %d results and %d open orders in %.1f s\n", qPrintable(v.label), rows,
            OpenOrders, double(bench::nowNs() - t0) / 1e9);
        std::fflush(stdout);
    }
    std::printf("\ninsertOrder, one into each database in turn, %d times after %d warm-up rounds\n", inserts, warmup);
    const int n = int(variants.size());
    for (int i = 0; i < warmup + inserts; ++i) {
        for (int k = 0; k < n; ++k) {
            // Rotate who goes first in each round.
            Variant &v = variants[std::size_t((i + k) % n)];
            const orders::NewOrder order = benchOrder(QStringLiteral("7%1").arg(i, 7, 10, QLatin1Char('0')));
            const std::int64_t t0 = bench::nowNs();
            const qint64 key = db::DispensingTable(*v.connection).insertOrder(order);
            const std::int64_t t1 = bench::nowNs();
            if (key <= 0)
                fault(QStringLiteral("%1: no key for order %2").arg(v.label, order.orderNumber));
            if (i >= warmup)
                v.insert.addNs(t1 - t0, Ms);
        }
    }
    std::printf("%-26s %9s %9s %9s %9s %6s\n", "", "median ms", "p90", "p99", "max", "N");
    const double base = variants.front().insert.summary().median;
    for (Variant &v : variants) {
        const bench::Summary s = v.insert.summary();
        std::printf("%-26s %9.3f %9.3f %9.3f %9.2f %6zu  %+.3f ms against the delivered indexes\n", qPrintable(v.label),
            s.median, s.p90, s.p99, s.max, s.n, s.median - base);
        v.connection->detach();
    }
    if (faults != 0) {
        std::fprintf(stderr, "bench_orders: %d faults\n", faults);
        return 1;
    }
    return 0;
}

int run(const QStringList &args)
{
    const int rows = bench::intArgument(args, QStringLiteral("--rows"), 1000000);
    const int runs = bench::intArgument(args, QStringLiteral("--runs"), 200);
    const int inserts = bench::intArgument(args, QStringLiteral("--inserts"), runs);
    const int warmup = bench::intArgument(args, QStringLiteral("--warmup"), 10);
    const bool indexStatus = args.contains(QStringLiteral("--index-status"));
    const bool indexDesc = args.contains(QStringLiteral("--index-desc"));
    const bool indexAfter = args.contains(QStringLiteral("--index-after"));
    const bool statistics = args.contains(QStringLiteral("--statistics"));
    const bool explain = args.contains(QStringLiteral("--explain"));

    bench::printMachine("bench_orders");
    const bench::DeliveredCopy copy("bench_orders");
    if (!copy.isValid())
        return 1;
    const bench::ProgramDataFolder &folder = copy.folder();
    if (args.contains(QStringLiteral("--insert-cost")))
        return insertCost(copy.delivered(), rows, inserts, warmup);

    db::FbConnection c;
    db::FbConnectionParams params;
    params.database = folder.databaseFile();
    c.attach(params);

    // Extra indexes, on this copy only.
    auto createIndexes = [&] {
        QStringList sql;
        if (indexStatus)
            sql << StatusIndexSql;
        if (indexDesc)
            sql << DescIndexSql;
        for (const QString &s : sql) {
            const std::int64_t t0 = bench::nowNs();
            c.executeImmediate(s);
            std::printf("extra index %s the fill: %s  (%.1f s)\n", indexAfter ? "after" : "before", qPrintable(s),
                double(bench::nowNs() - t0) / 1e9);
        }
    };
    if (!indexAfter)
        createIndexes();

    const bench::OrdersTimeLine time{OpenOrders};
    {
        const std::int64_t t0 = bench::nowNs();
        fill(c, rows, time);
        std::printf("filled DISPENSINGDATA with %d finished results (%s .. %s) and %d open orders in %.1f s "
                    "(%d rows a transaction); file %.0f MB\n",
            rows, qPrintable(time.resultsFrom.date().toString(Qt::ISODate)),
            qPrintable(time.resultsUpTo.date().toString(Qt::ISODate)), OpenOrders, double(bench::nowNs() - t0) / 1e9,
            FillBatch, double(QFileInfo(folder.databaseFile()).size()) / 1048576.0);
    }
    if (indexAfter)
        createIndexes();
    if (statistics) {
        const std::int64_t t0 = bench::nowNs();
        for (const QString &name : indexNames(c))
            c.executeImmediate(QStringLiteral("SET STATISTICS INDEX %1").arg(name));
        std::printf("index statistics recomputed (%.1f s)\n", double(bench::nowNs() - t0) / 1e9);
    } else {
        std::printf("index statistics as the indexes got them when created (%s)\n",
            indexAfter && (indexStatus || indexDesc) ? "the extra ones on the filled table, the others empty"
                                                     : "on the empty table");
    }
    std::printf("indexes on DISPENSINGDATA: %s\n", qPrintable(indexNames(c).join(QStringLiteral(", "))));
    std::printf("%d runs of each select, %d of (d), each after %d warm-up runs, ours and bare interleaved\n\n", runs,
        inserts, warmup);

    db::TUmrechnungsEinheit litres; // litres, "0.00"
    db::TUmrechnungsEinheit gallons;
    gallons.setUnit(QStringLiteral("gal"));

    auto search = [&](orders::StatusChoice status, const QString &text, bool withoutPeriod, QDate from, QDate upTo) {
        orders::OrderSearch s;
        s.status = status;
        s.text = text;
        s.withoutPeriod = withoutPeriod;
        s.from = from;
        s.upTo = upTo;
        return orders::SearchOpenOrdersStatement(s, litres);
    };
    const QDate today = time.now.date();
    const QDate middle = time.resultsFrom.date().addMonths(18);
    const QDate oldFrom(middle.year(), middle.month(), 1);
    const QDate oldUpTo = oldFrom.addMonths(1).addDays(-1);

    QVector<SelectCase> cases;
    cases << SelectCase{
        QStringLiteral("(a) grid refresh, litres 0.00"), orders::ShowOpenOrdersStatement(litres), {}, true};
    cases << SelectCase{
        QStringLiteral("(a) grid refresh, gallons"), orders::ShowOpenOrdersStatement(gallons), {}, true};
    {
        const auto s = search(orders::StatusChoice::All, SearchedText, true, {}, {});
        cases << SelectCase{QStringLiteral("(b) search '%1', all statuses").arg(SearchedText), s.sql, s.parameters};
    }
    // Every status choice. Those before finished compare the key of their
    // index; each also runs as it was written before that index (STATUS =
    // n), which the index cannot serve, to show what it changed.
    const struct {
        orders::StatusChoice status;
        const char *name;
    } choices[] = {{orders::StatusChoice::New, "new"}, {orders::StatusChoice::Released, "released"},
        {orders::StatusChoice::Running, "running"}, {orders::StatusChoice::Interrupted, "interrupted"},
        {orders::StatusChoice::Finished, "finished"}};
    const QString unfinishedKey = db::SchemaUpgrade::unfinishedStatusKey(QStringLiteral("DISPENSINGDATA.STATUS"));
    // The searched text is in new orders only (and old results): the
    // statuses between are searched without a text.
    for (const auto &choice : choices) {
        for (const QString &text : {SearchedText, QString()}) {
            const bool withText
                = choice.status == orders::StatusChoice::New || choice.status == orders::StatusChoice::Finished;
            if (text.isEmpty() == withText && !(text.isEmpty() && choice.status == orders::StatusChoice::New))
                continue;
            const auto s = search(choice.status, text, true, {}, {});
            const QString label = text.isEmpty()
                ? QStringLiteral("(b) no text, %1").arg(QLatin1String(choice.name))
                : QStringLiteral("(b) search '%1', %2").arg(text, QLatin1String(choice.name));
            cases << SelectCase{label, s.sql, s.parameters};
            if (s.sql.contains(unfinishedKey)) {
                QString before = s.sql;
                before.replace(unfinishedKey, QStringLiteral("DISPENSINGDATA.STATUS"));
                cases << SelectCase{label + QStringLiteral(" (before)"), before, s.parameters};
            }
        }
    }
    {
        const auto s = search(orders::StatusChoice::All, QString(), false, today.addDays(-30), today);
        cases << SelectCase{QStringLiteral("(c) period: last 31 days"), s.sql, s.parameters};
    }
    {
        const auto s = search(orders::StatusChoice::All, QString(), false, oldFrom, oldUpTo);
        cases << SelectCase{
            QStringLiteral("(c) period: %1").arg(oldFrom.toString(QStringLiteral("yyyy-MM"))), s.sql, s.parameters};
    }

    std::printf("plans:\n");
    for (const SelectCase &sc : cases) {
        std::printf("  %-44s %s\n", qPrintable(sc.label), qPrintable(db::StatementPlan(c, sc.sql, false)));
        if (explain)
            std::printf("%s\n", qPrintable(db::StatementPlan(c, sc.sql, true)));
    }
    std::printf("  %-44s %s\n\n", "(d) isOrderOpen", qPrintable(db::StatementPlan(c, CheckOrderSql, false)));
    std::fflush(stdout);

    // For scale: what one full scan of the table costs the engine.
    {
        bench::Series scan;
        for (int i = 0; i < 5; ++i) {
            const std::int64_t t0 = bench::nowNs();
            db::SqlQuery q(c, QStringLiteral("SELECT COUNT(*) FROM DISPENSINGDATA WHERE STATUS + 0 <= 4"));
            q.exec();
            scan.addNs(bench::nowNs() - t0, Ms);
        }
        std::printf("for scale, a full scan (SELECT COUNT(*) ... WHERE STATUS + 0 <= 4), median of 5: %.1f ms\n\n",
            scan.summary().median);
    }

    QVector<SelectFigures> figures;
    bench::printPairHeader(LabelWidth);
    for (const SelectCase &sc : cases) {
        figures << measureSelect(c, sc, runs, warmup);
        const SelectFigures &f = figures.last();
        const bench::Summary ours = f.ours.summary(), bare = f.bare.summary();
        QString target = bench::ratioVerdict(ours, bare);
        if (sc.refresh)
            target = bench::verdict(ours.median, 30, QStringLiteral("< 30 ms")) + QStringLiteral(", ") + target;
        bench::printPair(LabelWidth, sc.label, ours, bare, target);
    }

    // (d) The order entry page: is the number still open, then store it.
    bench::Series checkOurs, insertOurs, bothOurs, checkBare, insertBare, bothBare, insertBareCommit;
    {
        long long checksum = 0;
        db::DispensingTable table(c);
        auto ours = [&](int i, bool count) {
            const orders::NewOrder order = benchOrder(QStringLiteral("9%1").arg(i, 7, 10, QLatin1Char('0')));
            const std::int64_t t0 = bench::nowNs();
            const bool exists = table.isOrderOpen(order.orderNumber, order.position);
            const std::int64_t t1 = bench::nowNs();
            const qint64 key = table.insertOrder(order);
            const std::int64_t t2 = bench::nowNs();
            if (exists || key <= 0)
                fault(QStringLiteral("order %1: exists %2, key %3").arg(order.orderNumber).arg(exists).arg(key));
            if (count) {
                checkOurs.addNs(t1 - t0, Ms);
                insertOurs.addNs(t2 - t1, Ms);
                bothOurs.addNs(t2 - t0, Ms);
            }
        };
        auto bare = [&](int i, bool count) {
            const QString number = QStringLiteral("8%1").arg(i, 7, 10, QLatin1Char('0'));
            const Parameters check{
                {QStringLiteral("ORDERNUMBER"), number}, {QStringLiteral("ORDERPOSITION"), QStringLiteral("0001")}};
            const std::int64_t t0 = bench::nowNs();
            const BareSplit b = bareSelect(c, CheckOrderSql, check, INT_MAX, checksum);
            const std::int64_t t1 = bench::nowNs();
            qint64 key = 0;
            std::int64_t t2;
            {
                db::FbTransaction tra(c, db::FbTransaction::Kind::Write);
                db::FbStatement st(c, tra, InsertOrderSql);
                st.bind(QStringLiteral("ORDERNUMBER"), number);
                st.bind(QStringLiteral("ORDERPOSITION"), QStringLiteral("0001"));
                st.bind(QStringLiteral("QUALITY"), QStringLiteral("012"));
                st.bind(QStringLiteral("ADDITIONAL"), QStringLiteral("bay 2"));
                st.bind(QStringLiteral("SOLL"), 5.0);
                // Each order gets its own time, as at the order entry page.
                st.bind(QStringLiteral("DISPENSINGDATETIME"), QDateTime::currentDateTime());
                st.execute(tra);
                key = st.value(0).toLongLong();
                t2 = bench::nowNs();
                tra.commit();
            }
            const std::int64_t t3 = bench::nowNs();
            if (b.rows != 0 || key <= 0)
                fault(QStringLiteral("order %1: %2 open rows, key %3").arg(number).arg(b.rows).arg(key));
            if (count) {
                checkBare.addNs(t1 - t0, Ms);
                insertBare.addNs(t3 - t1, Ms);
                bothBare.addNs(t3 - t0, Ms);
                insertBareCommit.addNs(t3 - t2, Ms);
            }
        };
        for (int i = 0; i < warmup + inserts; ++i) {
            if (i % 2 == 0)
                ours(i, i >= warmup);
            bare(i, i >= warmup);
            if (i % 2 != 0)
                ours(i, i >= warmup);
        }
    }
    bench::printPair(LabelWidth, QStringLiteral("(d) isOrderOpen"), checkOurs.summary(), checkBare.summary(),
        bench::ratioVerdict(checkOurs.summary(), checkBare.summary()));
    bench::printPair(LabelWidth, QStringLiteral("(d) insertOrder"), insertOurs.summary(), insertBare.summary(),
        bench::ratioVerdict(insertOurs.summary(), insertBare.summary()));
    bench::printPair(LabelWidth, QStringLiteral("(d) check + insert"), bothOurs.summary(), bothBare.summary(),
        bench::ratioVerdict(bothOurs.summary(), bothBare.summary()));
    std::printf("ratio: median ours / median bare. Bare insert: of its median %.3f ms, the commit %.3f ms.\n\n",
        insertBare.summary().median, insertBareCommit.summary().median);

    // Where the bare time goes, and how much each statement had to find.
    std::printf("%-46s %9s %9s %9s %9s %6s %9s\n", "bare, medians in ms", "prepare", "open", "fetch", "commit", "shown",
        "matching");
    for (int i = 0; i < cases.size(); ++i) {
        const SelectFigures &f = figures[i];
        std::printf("%-46s %9.3f %9.3f %9.3f %9.3f %6d %9d\n", qPrintable(cases[i].label), f.prepare.summary().median,
            f.open.summary().median, f.fetch.summary().median, f.finish.summary().median, f.rowsShown, f.rowsMatching);
    }
    std::printf("prepare: transaction start, prepare, bind; open: openCursor (sorts happen here); fetch: up to %d\n"
                "rows, every column read; commit: close, commit, free. shown: rows of the first batch; matching:\n"
                "every row the statement delivers.\n",
        db::GridModel::BatchSize);
    c.detach();

    if (faults != 0) {
        std::fprintf(stderr, "bench_orders: %d faults\n", faults);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (const int exit = qv::bench::CheckArguments(application.arguments(),
            {QStringLiteral("  bench_orders [--rows N] [--runs N] [--inserts N] [--warmup N] [--index-status]\n               [--index-desc] [--index-after] [--statistics] [--explain]\n  bench_orders --insert-cost [--rows N] [--inserts N] [--warmup N]"), {QStringLiteral("--rows"), QStringLiteral("--runs"), QStringLiteral("--inserts"), QStringLiteral("--warmup")}, {QStringLiteral("--index-status"), QStringLiteral("--index-desc"), QStringLiteral("--index-after"), QStringLiteral("--statistics"), QStringLiteral("--explain"), QStringLiteral("--insert-cost")}});
        exit >= 0)
        return exit;
    try {
        return run(application.arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_orders: %s\n", e.what());
        return 1;
    }
}
