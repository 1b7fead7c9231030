// bench_results: the Data tab's result view on a copy of the delivered
// database after years of use: the grid's refresh in the automatic mode,
// the filtered view by period and by order number, the count of the
// deletion page, and the export of 100,000 rows.
//
//   bench_results [--rows 1000000] [--runs 100] [--slow-runs 20] [--warmup 5]
//                 [--export-rows 100000] [--export-runs 7]
//
// The copy gets N results (status 3, 4 and 6; default 1,000,000) spread over
// the past three years up to three days ago, and 1,000 open orders (status
// 0..2) in the three days since. Every 2,500th result and every tenth open
// order carry "4711" in the order number. Then, after a warm-up, each
// operation runs --runs times (--slow-runs times where one bare run takes
// over 100 ms), interleaved with the same statement run bare through the
// Firebird layer, both in the same loop:
//
// (a) ResultGrid::refresh() in the automatic mode (ShowResultDataStatement,
//     opened once), litres 0.00 and gallons: what follows every recorded
//     dispensing;
// (b) ResultGrid::open() with SearchResultDataStatement for a period: this
//     month so far (the filtered mode's default), and one old month;
// (c) the same with the order number "4711": this month, and three years;
// (d) countResultsInPeriod: one old month, one old year (the deletion
//     page, at every change of its dates);
// (e) the export of the filtered view of the newest --export-rows results
//     (ExportResultRows, headline, tab: its own statement, each row
//     formatted, encoded and collected as it is fetched, the file written in
//     large blocks); --export-runs times. Also the same export on a
//     BackgroundWork worker with its own attachment, start to outcome.
//
// Bare: read-only read-committed transaction, FbStatement prepared every
// time, bind, open, fetch up to one grid batch (all rows for the count and
// the export) reading every column, commit. The export's ratio is to that
// bare select of all its rows. Beside it: the export's select without
// reading its columns (what the engine alone needs), and the file's bytes
// written alone with QSaveFile.

#include "BenchDatabase.h"
#include "BenchSupport.h"

#include "db/BackgroundWork.h"
#include "db/DispensingTable.h"
#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "db/GridModel.h"
#include "db/SqlQuery.h"
#include "db/StatementPlan.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "language/SpeechTable.h"
#include "results/ResultDataQuery.h"
#include "results/ResultExport.h"
#include "results/ResultGrid.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTableView>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>
#include <functional>
#include <memory>

using namespace qv;

namespace {

constexpr int LabelWidth = 44;

constexpr double Ms = 1e6;
constexpr int OpenOrders = 1000;
constexpr int FillBatch = 10000;
const QString SearchedText = QStringLiteral("4711");

using bench::Parameters;

const QString InsertRow = QStringLiteral(
    "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, USERNUMBER, "
    "USERNAME, ADDITIONAL, STATUS, SOLL, IST, ACTUAL, DISPENSINGDATETIME, CREATEDATETIME, PRINTED) VALUES "
    "(:ORDERNUMBER, :ORDERPOSITION, :QUALITY, :QUALITYNAME, :VRK, :POINT, :USERNUMBER, :USERNAME, :ADDITIONAL, "
    ":STATUS, :SOLL, :IST, :ACTUAL, :DISPENSINGDATETIME, :CREATEDATETIME, :PRINTED)");

const QString CountSql = QStringList{
    QStringLiteral("SELECT COUNT(*) AS ANZAHL"),
    QStringLiteral("FROM DISPENSINGDATA"),
    QStringLiteral("WHERE DISPENSINGDATA.DISPENSINGDATETIME >= :START"),
    QStringLiteral("AND DISPENSINGDATA.DISPENSINGDATETIME <= :ENDE"),
    QStringLiteral("AND DISPENSINGDATA.STATUS >= 3"),
}.join(QLatin1Char('\n'));

void bindResult(db::FbStatement &st, int i, const bench::OrdersTimeLine &time, int rows)
{
    const QString quality = QStringLiteral("01") + QString::number(i % 4 + 1);
    const double soll = 4.0 + (i % 30) * 0.5;
    const QDateTime when = time.result(i, rows);
    const QString number = i % 2500 == 7 ? SearchedText + QString::number(i) : QString::number(10000000 + i / 2);
    st.bind(QStringLiteral("ORDERNUMBER"), number);
    st.bind(QStringLiteral("ORDERPOSITION"), QStringLiteral("%1").arg(i % 2 + 1, 4, 10, QLatin1Char('0')));
    st.bind(QStringLiteral("QUALITY"), quality);
    st.bind(QStringLiteral("QUALITYNAME"), quality);
    st.bind(QStringLiteral("VRK"), (i / 7) % 4);
    st.bind(QStringLiteral("POINT"), i % 4 + 1);
    st.bind(QStringLiteral("USERNUMBER"), i % 25 + 1);
    st.bind(QStringLiteral("USERNAME"), QStringLiteral("%1").arg(i % 25 + 1, 3, 10, QLatin1Char('0')));
    st.bind(QStringLiteral("ADDITIONAL"), QStringLiteral("bay %1").arg(i % 6 + 1));
    // Mostly finished; some interrupted (3) or closed by hand (4).
    st.bind(QStringLiteral("STATUS"), i % 10 == 0 ? 3 : i % 10 == 1 ? 4 : 6);
    st.bind(QStringLiteral("SOLL"), soll);
    st.bind(QStringLiteral("IST"), soll - 0.01 * (i % 3));
    st.bind(QStringLiteral("ACTUAL"), 0.0);
    st.bind(QStringLiteral("DISPENSINGDATETIME"), when);
    st.bind(QStringLiteral("CREATEDATETIME"), when.addSecs(-1200));
    st.bind(QStringLiteral("PRINTED"), 1);
}

void bindOpenOrder(db::FbStatement &st, int k, const bench::OrdersTimeLine &time)
{
    const int status = k % 3;
    const QString quality = QStringLiteral("01") + QString::number(k % 4 + 1);
    const QDateTime when = time.openOrder(k);
    st.bind(QStringLiteral("ORDERNUMBER"),
        k % 10 == 0 ? SearchedText + QStringLiteral("%1").arg(k, 4, 10, QLatin1Char('0'))
                    : QString::number(20000000 + k * 13));
    st.bind(QStringLiteral("ORDERPOSITION"), QStringLiteral("0001"));
    st.bind(QStringLiteral("QUALITY"), quality);
    st.bind(QStringLiteral("QUALITYNAME"), status == 0 ? QVariant() : QVariant(quality));
    st.bind(QStringLiteral("VRK"), status == 0 ? QVariant() : QVariant(k % 4));
    st.bind(QStringLiteral("POINT"), status == 0 ? QVariant() : QVariant(k % 4 + 1));
    st.bind(QStringLiteral("USERNUMBER"), QVariant());
    st.bind(QStringLiteral("USERNAME"), QVariant());
    st.bind(QStringLiteral("ADDITIONAL"), QStringLiteral("bay %1").arg(k % 6 + 1));
    st.bind(QStringLiteral("STATUS"), status);
    st.bind(QStringLiteral("SOLL"), 5.0);
    st.bind(QStringLiteral("IST"), 0.0);
    st.bind(QStringLiteral("ACTUAL"), status == 2 ? 1.25 : 0.0);
    st.bind(QStringLiteral("DISPENSINGDATETIME"), when);
    st.bind(QStringLiteral("CREATEDATETIME"), when);
    st.bind(QStringLiteral("PRINTED"), 0);
}

void fill(db::FbConnection &c, int rows, const bench::OrdersTimeLine &time)
{
    bench::fillRows(c, InsertRow, rows + OpenOrders, FillBatch, [&](db::FbStatement &st, int i) {
        if (i < rows)
            bindResult(st, i, time, rows);
        else
            bindOpenOrder(st, i - rows, time);
    });
}

struct BareRun {
    double ms = 0;
    int rows = 0;
    QVariant first; // the first row's first column (the count)
};

// readValues false: the rows are fetched, their columns never turned into
// values (what the engine alone needs).
BareRun bareSelect(db::FbConnection &c, const QString &sql, const Parameters &parameters, int limit,
    long long &checksum, bool readValues = true)
{
    BareRun r;
    const std::int64_t t0 = bench::nowNs();
    {
        db::FbTransaction tra(c, db::FbTransaction::Kind::ReadOnlyCommitted);
        db::FbStatement st(c, tra, sql);
        for (const auto &[name, value] : parameters)
            st.bind(name, value);
        st.open(tra);
        while (r.rows < limit && st.next()) {
            for (int col = 0; readValues && col < st.columnCount(); ++col)
                checksum += st.value(col).isNull() ? 0 : 1;
            if (r.rows == 0)
                r.first = st.value(0);
            ++r.rows;
        }
        st.close();
        tra.commit();
    }
    r.ms = double(bench::nowNs() - t0) / Ms;
    return r;
}

int faults = 0;

void fault(const QString &what)
{
    ++faults;
    std::fprintf(stderr, "bench_results: FAULT: %s\n", qPrintable(what));
}

// One measured case: what the page does (ours), and the bare statement.
struct Case {
    QString label;
    QString sql;
    Parameters parameters;
    std::function<int()> ours; // returns the rows the grid shows, or the count
    bool isCount = false; // the bare run's value is the count
};

struct Figures {
    bench::Series ours, bare;
    int rowsMatching = 0;
};

Figures measure(db::FbConnection &c, const Case &k, int runs, int slowRuns, int warmup)
{
    Figures f;
    long long checksum = 0;
    const BareRun all = bareSelect(c, k.sql, k.parameters, INT_MAX, checksum);
    f.rowsMatching = k.isCount ? all.first.toInt() : all.rows;
    int n = runs;
    for (int i = 0; i < warmup + n; ++i) {
        // Alternate which goes first, so neither always finds the caches the
        // other has just filled.
        double oursMs = 0;
        int shown = 0;
        auto runOurs = [&] {
            const std::int64_t t0 = bench::nowNs();
            shown = k.ours();
            oursMs = double(bench::nowNs() - t0) / Ms;
        };
        if (i % 2 == 0)
            runOurs();
        const BareRun b = bareSelect(c, k.sql, k.parameters, db::GridModel::BatchSize, checksum);
        if (i % 2 != 0)
            runOurs();
        if (i == 0 && b.ms > 100)
            n = std::min(runs, slowRuns);
        const int expected = k.isCount ? b.first.toInt() : b.rows;
        if (shown != expected)
            fault(QStringLiteral("%1: ours gave %2, the bare run %3").arg(k.label).arg(shown).arg(expected));
        if (i < warmup)
            continue;
        f.ours.add(oursMs);
        f.bare.add(b.ms);
    }
    if (checksum == 0 && all.rows > 0)
        fault(k.label + QStringLiteral(": every value read was NULL"));
    return f;
}

int run(const QStringList &args)
{
    const int rows = bench::intArgument(args, QStringLiteral("--rows"), 1000000);
    const int runs = bench::intArgument(args, QStringLiteral("--runs"), 100);
    const int slowRuns = bench::intArgument(args, QStringLiteral("--slow-runs"), 20);
    const int warmup = bench::intArgument(args, QStringLiteral("--warmup"), 5);
    const int exportRows = std::min(rows, bench::intArgument(args, QStringLiteral("--export-rows"), 100000));
    const int exportRuns = bench::intArgument(args, QStringLiteral("--export-runs"), 7);

    bench::printMachine("bench_results");
    const bench::DeliveredCopy copy("bench_results");
    if (!copy.isValid())
        return 1;
    const bench::ProgramDataFolder &folder = copy.folder();

    db::TDatenmodul datenmodul;
    db::FbConnectionParams params;
    params.database = folder.databaseFile();
    if (!datenmodul.ConnectToDatabase(params)) {
        std::fprintf(stderr, "bench_results: %s\n", qPrintable(datenmodul.lastConnectError()));
        return 1;
    }
    db::FbConnection &c = datenmodul.connection();
    const bench::OrdersTimeLine time{OpenOrders};
    {
        const std::int64_t t0 = bench::nowNs();
        fill(c, rows, time);
        std::printf("filled DISPENSINGDATA with %d results (%s .. %s) and %d open orders in %.1f s; file %.0f MB\n",
            rows, qPrintable(time.resultsFrom.date().toString(Qt::ISODate)),
            qPrintable(time.resultsUpTo.date().toString(Qt::ISODate)), OpenOrders, double(bench::nowNs() - t0) / 1e9,
            double(QFileInfo(folder.databaseFile()).size()) / 1048576.0);
    }
    bench::runStartUpSchemaCheck(c);
    std::printf("after a warm-up of %d: %d runs of each select (%d where a bare run takes over 100 ms), %d of the "
                "export; ours and bare interleaved\n\n",
        warmup, runs, slowRuns, exportRuns);

    db::TUmrechnungsEinheit litres; // litres, "0.00"
    db::TUmrechnungsEinheit gallons;
    gallons.setUnit(QStringLiteral("gal"));

    // The grid as the Data tab has it, in a view that is never shown.
    db::TUmrechnungsEinheit unit = litres;
    QTableView view;
    // With the status names of the display language, as the window has them.
    const QMap<int, QString> english = language::SpeechTable(datenmodul.connection()).allTexts(QStringLiteral("EN"));
    core::SpeechTexts texts;
    texts.fill([&english](int tag) { return english.value(tag); });
    results::ResultGrid grid(&view, datenmodul, unit, texts, QString());

    const QDate today = time.now.date();
    const QDateTime monthStart(QDate(today.year(), today.month(), 1), QTime(0, 0));
    const QDateTime todayEnd(today, QTime(23, 59, 59, 999));
    const QDate middle = time.resultsFrom.date().addMonths(18);
    const QDate oldFrom(middle.year(), middle.month(), 1);
    const QDate oldUpTo = oldFrom.addMonths(1).addDays(-1);
    const QDate yearFrom(middle.year(), 1, 1);
    const QDate yearUpTo(middle.year(), 12, 31);

    QVector<Case> cases;
    for (const db::TUmrechnungsEinheit *u : {&litres, &gallons}) {
        const QString sql = results::ShowResultDataStatement(*u);
        Case k{u == &litres ? QStringLiteral("(a) refresh, automatic, litres 0.00")
                            : QStringLiteral("(a) refresh, automatic, gallons"),
            sql, {},
            [&grid, &unit, u, sql] {
                // Opened once in its unit, then refreshed as after a dispensing.
                if (grid.model().statement() != sql) {
                    unit = *u;
                    grid.open(sql, {});
                }
                grid.refresh();
                return grid.rowCount();
            },
            false};
        cases << k;
    }
    auto search = [&](const QString &label, const QString &number, const QDateTime &from, const QDateTime &upTo) {
        const results::ResultStatement s = results::SearchResultDataStatement({number, from, upTo}, litres);
        cases << Case{label, s.sql, s.parameters,
            [&grid, &unit, &litres, s] {
                unit = litres;
                grid.open(s.sql, s.parameters);
                return grid.rowCount();
            },
            false};
    };
    search(QStringLiteral("(b) period: this month so far"), QString(), monthStart, todayEnd);
    search(QStringLiteral("(b) period: %1").arg(oldFrom.toString(QStringLiteral("yyyy-MM"))), QString(),
        QDateTime(oldFrom, QTime(0, 0)), QDateTime(oldUpTo, QTime(23, 59, 59, 999)));
    search(QStringLiteral("(c) '%1', this month so far").arg(SearchedText), SearchedText, monthStart, todayEnd);
    search(QStringLiteral("(c) '%1', three years").arg(SearchedText), SearchedText,
        QDateTime(time.resultsFrom.date(), QTime(0, 0)), todayEnd);
    auto count = [&](const QString &label, const QDate &from, const QDate &upTo) {
        const Parameters p{{QStringLiteral("START"), results::DeletionPeriodStart(from)},
            {QStringLiteral("ENDE"), results::DeletionPeriodEnd(upTo)}};
        cases << Case{
            label, CountSql, p, [&c, from, upTo] {
                return db::DispensingTable(c).countResultsInPeriod(
                    results::DeletionPeriodStart(from), results::DeletionPeriodEnd(upTo));
            }, true};
    };
    count(QStringLiteral("(d) count: %1").arg(oldFrom.toString(QStringLiteral("yyyy-MM"))), oldFrom, oldUpTo);
    count(QStringLiteral("(d) count: %1").arg(yearFrom.year()), yearFrom, yearUpTo);

    // (e): the newest exportRows results, as the filtered view selects them.
    const results::ResultStatement exported
        = results::SearchResultDataStatement({QString(), time.result(rows - exportRows, rows), todayEnd}, litres);

    std::printf("plans:\n");
    for (const Case &k : cases)
        std::printf("  %-44s %s\n", qPrintable(k.label), qPrintable(db::StatementPlan(c, k.sql)));
    std::printf("  %-44s %s\n\n", "(e) export", qPrintable(db::StatementPlan(c, exported.sql)));
    std::fflush(stdout);

    bench::printPairHeader(LabelWidth);
    for (const Case &k : cases) {
        const Figures f = measure(c, k, runs, slowRuns, warmup);
        const bench::Summary ours = f.ours.summary(), bare = f.bare.summary();
        QString target = bench::ratioVerdict(ours, bare);
        if (k.label.startsWith(QLatin1String("(a)")))
            target = bench::verdict(ours.median, 30, QStringLiteral("< 30 ms")) + QStringLiteral(", ") + target;
        bench::printPair(LabelWidth, QStringLiteral("%1 [%2]").arg(k.label).arg(f.rowsMatching), ours, bare, target);
    }

    // (e) The export as the page's worker runs it: its own statement, every
    // row formatted and written as it is fetched.
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("export.csv"));
    const QString bareFile = out.filePath(QStringLiteral("bare.csv"));
    results::ExportOptions options;
    options.headline = true;
    options.separatorIndex = 3;
    options.displayFormat = litres.Ausgabeformat;
    for (int col = 0; col < grid.model().columnCount(); ++col)
        options.titles << grid.model().headerData(col, Qt::Horizontal).toString();
    bench::Series total, onWorker, bareRead, bareFetch, bareWrite;
    long long checksum = 0;
    qint64 bytes = 0;
    db::BackgroundWork worker;
    for (int i = 0; i < 1 + exportRuns; ++i) {
        auto ours = [&] {
            const std::int64_t t0 = bench::nowNs();
            const qsizetype written = results::ExportResultRows(c, exported, file, options);
            const std::int64_t t1 = bench::nowNs();
            if (written != exportRows)
                fault(QStringLiteral("(e) the export wrote %1 rows, not %2").arg(written).arg(exportRows));
            if (i > 0)
                total.addNs(t1 - t0, Ms);
        };
        if (i % 2 == 0)
            ours();
        const BareRun b = bareSelect(c, exported.sql, exported.parameters, INT_MAX, checksum);
        if (i % 2 != 0)
            ours();
        const BareRun fetched = bareSelect(c, exported.sql, exported.parameters, INT_MAX, checksum, false);
        QFile written(file);
        if (!written.open(QIODevice::ReadOnly))
            fault(QStringLiteral("(e) no file written"));
        const QByteArray content = written.readAll();
        bytes = content.size();
        const std::int64_t w0 = bench::nowNs();
        QSaveFile bare(bareFile);
        if (!bare.open(QIODevice::WriteOnly) || bare.write(content) != content.size() || !bare.commit())
            fault(QStringLiteral("(e) the bare file was not written"));
        const std::int64_t w1 = bench::nowNs();
        if (b.rows != exportRows)
            fault(QStringLiteral("(e) the bare run read %1 rows").arg(b.rows));

        // The same on a worker with its own attachment, from the start to
        // the outcome handed back on this thread: what the page waits for.
        QEventLoop loop;
        qsizetype handedBack = -1;
        const std::int64_t s0 = bench::nowNs();
        worker.start(
            c.params(), results::ExportResultRows, results::ExportRequest{exported, file, options},
            [&](qsizetype rowsWritten) {
                handedBack = rowsWritten;
                loop.quit();
            },
            [&](const QString &why) {
                fault(QStringLiteral("(e) the worker failed: ") + why);
                loop.quit();
            });
        loop.exec();
        const std::int64_t s1 = bench::nowNs();
        if (handedBack != exportRows && handedBack >= 0)
            fault(QStringLiteral("(e) the worker wrote %1 rows").arg(handedBack));
        if (i == 0)
            continue;
        onWorker.addNs(s1 - s0, Ms);
        bareRead.add(b.ms);
        bareFetch.add(fetched.ms);
        bareWrite.addNs(w1 - w0, Ms);
    }
    const bench::Summary t = total.summary(), br = bareRead.summary(), bw = bareWrite.summary();
    const bench::Summary ow = onWorker.summary(), bf = bareFetch.summary();
    bench::printPair(LabelWidth, QStringLiteral("(e) export %1 rows").arg(exportRows), t, br,
        bench::verdict(t.median, 1000, QStringLiteral("< 1 s")) + QStringLiteral(", ") + bench::ratioVerdict(t, br));
    bench::printPair(LabelWidth, QStringLiteral("(e) the same on the page's worker"), ow, br,
        QStringLiteral("(attach, export, handed back)"));
    bench::printPair(LabelWidth, QStringLiteral("(e) bare: the select alone, no column read"), bf, br,
        QStringLiteral("(the engine alone)"));
    bench::printPair(
        LabelWidth, QStringLiteral("(e) bare: the file's bytes written alone"), bw, br, QStringLiteral("(QSaveFile)"));
    std::printf("export file: %.1f MB; ratio of the export to the bare select (every column read): %.2f.\n",
        double(bytes) / 1048576.0, t.median / br.median);
    std::printf("ratio: median ours / median bare; [n]: rows the statement delivers in all (the count for (d)).\n");
    datenmodul.Disconnect();

    if (faults != 0) {
        std::fprintf(stderr, "bench_results: %d faults\n", faults);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The grid's table is never shown: no display needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (const int exit = qv::bench::CheckArguments(application.arguments(),
            {QStringLiteral("  bench_results [--rows 1000000] [--runs 100] [--slow-runs 20] [--warmup 5]\n                [--export-rows N] [--export-runs N]"), {QStringLiteral("--rows"), QStringLiteral("--runs"), QStringLiteral("--slow-runs"), QStringLiteral("--warmup"), QStringLiteral("--export-rows"), QStringLiteral("--export-runs")}, {}});
        exit >= 0)
        return exit;
    try {
        return run(application.arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_results: %s\n", e.what());
        return 1;
    }
}
