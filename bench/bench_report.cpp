// bench_report: the result report as the report button makes it, for a
// result grid of 10,000 rows, and the files written from it.
//
//   bench_report [--rows 10000] [--runs 7] [--warmup 1] [--no-db]
//
// Each run, after the warm-up runs:
// (a) the report's read of its rows, as the page's worker reads them: the
//     result grid's statement (ShowResultDataStatement, litres, 3 decimals)
//     on a copy of the delivered database holding --rows finished results,
//     every row read into the report's data set on its own statement
//     (ReportDataSet::fromStatement, the controller mapped to its letter);
//     left out with --no-db, which takes rows made in memory instead;
// (b) layout: frxReportData, FillResultReport, LayOutReport (both passes);
// (c) the first page drawn for the preview at 100 % on a 96 dpi screen;
// (d) writing: the PDF (every page painted at 1200 dpi), the .xlsx, the CSV
//     and the text file, each from the same laid-out report.
// "Click to preview" is (a) + (b) + (c): what the user waits for after the
// click (target: under 3 s); (a) and (b) run on the page's worker, (c) on
// the window's thread. "PDF" and ".xlsx" are (b) plus their writing.
// Peak resident memory is printed at the end.

#include "BenchSupport.h"

#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "db/TUsername.h"
#include "results/ReportExport.h"
#include "results/ReportLayouts.h"
#include "results/ReportRenderer.h"
#include "results/ResultDataQuery.h"

#include <QFileInfo>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <memory>

using namespace qv;

namespace {

// Divides a nanosecond difference from bench::nowNs into milliseconds.
constexpr double Ms = 1e6;
// Rows written per write transaction in fill; 25,000 rows make three transactions of 10,000,
// 10,000 and 5,000.
constexpr int FillBatch = 10000;

// Every named parameter here is bound by fill for each row, so adding a column means adding its
// bind there as well.
const QString InsertRow = QStringLiteral(
    "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, USERNUMBER, "
    "USERNAME, ADDITIONAL, STATUS, SOLL, IST, ACTUAL, DISPENSINGDATETIME, CREATEDATETIME) VALUES (:ORDERNUMBER, "
    ":ORDERPOSITION, :QUALITY, :QUALITYNAME, :VRK, :POINT, :USERNUMBER, :USERNAME, :ADDITIONAL, :STATUS, :SOLL, "
    ":IST, :ACTUAL, :DISPENSINGDATETIME, :CREATEDATETIME)");

// Row i of the filled results is dispensed 300 s after this moment, so 288 rows fall on each day.
const QDateTime FirstResult(QDate(2026, 1, 5), QTime(7, 0));

// The dispensed quantity sits just below the preset of the same row, 4.0 + (i % 30) * 0.5, by
// 0.000 to 0.006; for i = 8 it is 8.0 - 0.001 = 7.999, and the pattern repeats every 210 rows.
double quantity(int i)
{
    return 4.0 + (i % 30) * 0.5 - 0.001 * (i % 7);
}

// Writes the rows as finished results in batches of FillBatch, each batch committed on its own;
// with rows 0 no transaction starts and no statement is prepared.
void fill(db::FbConnection &c, int rows)
{
    std::unique_ptr<db::FbStatement> st;
    for (int first = 0; first < rows; first += FillBatch) {
        db::FbTransaction tra(c, db::FbTransaction::Kind::Write);
        // The insert is prepared once, in the first batch's transaction; later batches reuse it
        // and hand their own transaction to execute.
        if (!st)
            st = std::make_unique<db::FbStatement>(c, tra, InsertRow);
        for (int i = first; i < std::min(rows, first + FillBatch); ++i) {
            const QString quality = QStringLiteral("01") + QString::number(i % 4 + 1);
            // 10,000 rows at 300 s apart span about 34.7 days.
            const QDateTime when = FirstResult.addSecs(300 * i);
            // Two rows share each order number, as positions 0001 and 0002.
            st->bind(QStringLiteral("ORDERNUMBER"), QString::number(10000000 + i / 2));
            st->bind(QStringLiteral("ORDERPOSITION"), QStringLiteral("%1").arg(i % 2 + 1, 4, 10, QLatin1Char('0')));
            st->bind(QStringLiteral("QUALITY"), quality);
            st->bind(QStringLiteral("QUALITYNAME"), quality);
            st->bind(QStringLiteral("VRK"), (i / 7) % 4);
            st->bind(QStringLiteral("POINT"), i % 4 + 1);
            st->bind(QStringLiteral("USERNUMBER"), i % 25 + 1);
            st->bind(QStringLiteral("USERNAME"), QStringLiteral("Operator %1").arg(i % 25 + 1));
            st->bind(QStringLiteral("ADDITIONAL"), QStringLiteral("bay %1").arg(i % 6 + 1));
            // Every row is a finished result, status 6.
            st->bind(QStringLiteral("STATUS"), 6);
            st->bind(QStringLiteral("SOLL"), 4.0 + (i % 30) * 0.5);
            st->bind(QStringLiteral("IST"), quantity(i));
            st->bind(QStringLiteral("ACTUAL"), quantity(i));
            st->bind(QStringLiteral("DISPENSINGDATETIME"), when);
            // Each row is created ten minutes before it is dispensed.
            st->bind(QStringLiteral("CREATEDATETIME"), when.addSecs(-600));
            st->execute(tra);
        }
        tra.commit();
    }
}

// The same rows without a database, in the grid's field order.
results::ReportDataSet rowsInMemory(int rows)
{
    // The field names are fixed in the order the report expects from the grid's statement, and the
    // values in each added row must follow the same order.
    results::ReportDataSet data(QStringLiteral("frxDBDatasetData"),
        {"ORDERNUMBER", "ORDERPOSITION", "QUALITY", "QUALITYNAME", "VRK", "POINT", "USERNUMBER", "USERNAME", "SOLL",
            "IST", "TOKEN", "LABEL", "DISPENSINGDATETIME", "DISPENSING", "Q1"});
    data.reserve(rows);
    // Counting down puts the latest dispensing time first; TOKEN "6" and LABEL "finished" match
    // the status fill writes, and the key is i + 1.
    for (int i = rows - 1; i >= 0; --i) {
        const QString quality = QStringLiteral("01") + QString::number(i % 4 + 1);
        data.addRow({QString::number(10000000 + i / 2), QStringLiteral("%1").arg(i % 2 + 1, 4, 10, QLatin1Char('0')),
            quality, quality, (i / 7) % 4, i % 4 + 1, i % 25 + 1, QStringLiteral("Operator %1").arg(i % 25 + 1),
            4.0 + (i % 30) * 0.5, quantity(i), QStringLiteral("6"), QStringLiteral("finished"),
            FirstResult.addSecs(300 * i), i + 1, quality});
    }
    return data;
}

// Gives the report its captions without a translation table; QHash::value returns an empty string
// for any tag not listed.
QString englishText(int tag)
{
    // Being static, the table is built once, on the first call.
    static const QHash<int, QString> texts{
        {3000, "Number of records"},
        {3010, "Page total"},
        {3020, "Carried forward"},
        {3030, "Page"},
        {3040, "Dispensing data"},
        {7000, "Order number"},
        {7010, "Position"},
        {7020, "Product"},
        {7030, "Name"},
        {7040, "Address"},
        {7050, "Dispensing point"},
        {7060, "Operator no."},
        {7070, "Operator name"},
        {7080, "Status"},
        {7090, "Result"},
        {7100, "Preset"},
        {7110, "Dispensed"},
        {7120, "Date/time"},
    };
    return texts.value(tag);
}

// ru_maxrss counts kilobytes where getrusage reports it that way, as on Linux, so dividing by 1024
// gives megabytes; the zero-initialised struct yields 0 if the call fails.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

// One series per timed step, plus three sums: click to preview, PDF and .xlsx.
struct Figures {
    bench::Series grid, layout, firstPage, pdf, xlsx, csv, text, toPreview, pdfTotal, xlsxTotal;
};

// Fills the database once, outside the timing, then repeats read, layout, first page and the four
// writes, keeping only the runs after the warm-up.
int run(const QStringList &args)
{
    const int rows = bench::intArgument(args, QStringLiteral("--rows"), 10000);
    const int runs = bench::intArgument(args, QStringLiteral("--runs"), 7);
    const int warmup = bench::intArgument(args, QStringLiteral("--warmup"), 1);
    const bool useDb = !args.contains(QStringLiteral("--no-db"));

    bench::printMachine("bench_report");
    std::printf("rows: %d, runs: %d after %d warm-up, fonts: \"Arial\" drawn as \"%s\"\n", rows, runs, warmup,
        qPrintable(QFontInfo(QFont(QStringLiteral("Arial"))).family()));

    // Held by pointer so the template and its copy exist only with the database and stay alive
    // until run returns.
    std::unique_ptr<bench::DeliveredTemplate> delivered;
    std::unique_ptr<bench::ProgramDataFolder> folder;
    db::FbConnection connection;
    db::TUmrechnungsEinheit unit;
    // Three decimals, as the result grid shows litres.
    unit.setDecimals(3);
    if (useDb) {
        delivered = std::make_unique<bench::DeliveredTemplate>();
        if (!delivered->isValid()) {
            std::fprintf(stderr, "bench_report: %s\n", qPrintable(delivered->error()));
            return 1;
        }
        folder = std::make_unique<bench::ProgramDataFolder>(delivered->path());
        db::FbConnectionParams params;
        params.database = folder->databaseFile();
        connection.attach(params);
        fill(connection, rows);
        std::printf("database: copy of the delivered database on %s, %d results\n",
            qPrintable(bench::fileSystemType(folder->databaseFile())), rows);
    }

    // Each run overwrites the same four files; the directory and its files go when out leaves
    // scope.
    QTemporaryDir out;
    // A fixed English (UK) locale keeps numbers and dates in the report the same on every machine.
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    Figures f;
    int pages = 0;
    qint64 pdfBytes = 0;
    qint64 xlsxBytes = 0;
    for (int r = 0; r < warmup + runs; ++r) {
        const bool counted = r >= warmup;
        // Warm-up runs are timed but dropped here.
        auto sample = [&](bench::Series &s, std::int64_t ns) {
            if (counted)
                s.addNs(ns, Ms);
        };
        const std::int64_t t0 = bench::nowNs();
        // The data set is rebuilt each run, so (a) is measured every time; without the database it
        // times building rows in memory instead.
        results::ReportDataSet data;
        if (useDb) {
            data = results::ReportDataSet::fromStatement(QStringLiteral("frxDBDatasetData"), connection,
                results::ShowResultDataStatement(unit), {}, {{QStringLiteral("VRK"), &results::ControllerAddressText}});
        } else {
            data = rowsInMemory(rows);
        }
        const std::int64_t t1 = bench::nowNs();
        results::BandReport layout = results::frxReportData();
        // The period runs from the first result's date to rows / 288 + 1 days later; 10,000 rows
        // give 34 + 1 = 35 days.
        results::FillResultReport(layout, englishText, QStringLiteral("EN"), 3, FirstResult.date(),
            FirstResult.date().addDays(rows / 288 + 1), locale);
        const results::ReportDocument report = results::LayOutReport(layout, data, {locale, {}});
        const std::int64_t t2 = bench::nowNs();
        // 96 / 25.4 is about 3.78 pixels per millimetre, the scale of a 96 dpi screen at 100 %.
        const QImage first = results::RenderReportPage(report, 0, 96 / 25.4);
        const std::int64_t t3 = bench::nowNs();
        results::ExportReportPdf(report, out.filePath("report.pdf"));
        const std::int64_t t4 = bench::nowNs();
        results::ExportReportXlsx(report, out.filePath("report.xlsx"));
        const std::int64_t t5 = bench::nowNs();
        results::ExportReportCsv(report, out.filePath("report.csv"));
        const std::int64_t t6 = bench::nowNs();
        results::ExportReportText(report, out.filePath("report.txt"));
        const std::int64_t t7 = bench::nowNs();

        // Checked only after all writes; a short read or an empty first page ends the whole run
        // with 1, counted runs included.
        if (data.rowCount() != rows || first.isNull()) {
            std::fprintf(stderr, "bench_report: %d rows read, %d expected\n", data.rowCount(), rows);
            return 1;
        }
        // Pages and file sizes are overwritten each run; the last run's values are printed.
        pages = report.pageCount();
        pdfBytes = QFileInfo(out.filePath("report.pdf")).size();
        xlsxBytes = QFileInfo(out.filePath("report.xlsx")).size();
        sample(f.grid, t1 - t0);
        sample(f.layout, t2 - t1);
        sample(f.firstPage, t3 - t2);
        sample(f.pdf, t4 - t3);
        sample(f.xlsx, t5 - t4);
        sample(f.csv, t6 - t5);
        sample(f.text, t7 - t6);
        sample(f.toPreview, t3 - t0);
        // The PDF and .xlsx totals add layout to their own writing but leave out the read and the
        // first page.
        sample(f.pdfTotal, (t2 - t1) + (t4 - t3));
        sample(f.xlsxTotal, (t2 - t1) + (t5 - t4));
    }

    std::printf("report: %d pages; PDF %.1f MB, .xlsx %.2f MB\n\n", pages, pdfBytes / 1e6, xlsxBytes / 1e6);
    bench::printHeader(QStringLiteral("ms"));
    // Without the database the read row is omitted, since its series then holds in-memory
    // building.
    if (useDb)
        bench::printRow(QStringLiteral("(a) report read of %1 rows").arg(rows), f.grid.summary());
    bench::printRow(QStringLiteral("(b) layout (fill, both passes)"), f.layout.summary());
    bench::printRow(QStringLiteral("(c) first page for the preview"), f.firstPage.summary());
    // The click-to-preview median is judged against the 3000 ms target.
    bench::printRow(QStringLiteral("click to preview (a+b+c)"), f.toPreview.summary(), false,
        bench::verdict(f.toPreview.summary().median, 3000, QStringLiteral("< 3000")));
    bench::printRow(QStringLiteral("(d) writing PDF"), f.pdf.summary());
    bench::printRow(QStringLiteral("(d) writing .xlsx"), f.xlsx.summary());
    bench::printRow(QStringLiteral("(d) writing CSV"), f.csv.summary());
    bench::printRow(QStringLiteral("(d) writing text"), f.text.summary());
    bench::printRow(QStringLiteral("PDF: layout + writing"), f.pdfTotal.summary());
    bench::printRow(QStringLiteral(".xlsx: layout + writing"), f.xlsxTotal.summary());
    std::printf("\npeak resident memory: %.0f MB\n", peakMegabytes());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The renderer needs fonts, not a screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A GUI application is needed so fonts can be used and report pages painted.
    QGuiApplication application(argc, argv);
    // A non-negative value from CheckArguments ends the program with that code before any work
    // starts.
    if (const int exit = qv::bench::CheckArguments(application.arguments(),
            {QStringLiteral("  bench_report [--rows 10000] [--runs 7] [--warmup 1] [--no-db]"), {QStringLiteral("--rows"), QStringLiteral("--runs"), QStringLiteral("--warmup")}, {QStringLiteral("--no-db")}});
        exit >= 0)
        return exit;
    // Any std::exception from the benchmark is printed and turned into exit code 1.
    try {
        return run(application.arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_report: %s\n", e.what());
        return 1;
    }
}
