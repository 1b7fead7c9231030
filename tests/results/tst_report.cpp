// The band report renderer with the program's two layouts, read back from
// the files it writes: the PDF through pdftotext, CSV and text as bytes, the
// spreadsheet through unzip. The result report of 100 rows spans three pages;
// what each page shows is checked against the rows that pdftotext finds on
// it, not against how many rows the renderer meant to put there.

#include "DbTest.h"
#include "ReportFixture.h"

#include "db/DisplayFormats.h"
#include "results/ReportExport.h"
#include "results/ReportLayouts.h"
#include "results/ReportRenderer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <cmath>
#include <cstdio>

using namespace qv::results;
using namespace qv::test;

namespace {

// A locale that writes numbers with a decimal comma, made with localedef
// into a folder of our own when the machine has none; empty when neither
// works.
QByteArray commaLocale(const QTemporaryDir &dir)
{
    // Tries two spellings of the German UTF-8 locale. setlocale returns null on failure, and on
    // success leaves LC_NUMERIC switched.
    for (const char *name : {"de_DE.UTF-8", "de_DE.utf8"})
        if (std::setlocale(LC_NUMERIC, name))
            return name;
    // Compiles the de_DE definition into the temporary folder, waiting up to 60 s; a timeout gives
    // an empty result.
    QProcess p;
    p.start("localedef", {"-i", "de_DE", "-f", "UTF-8", dir.filePath("de_DE.UTF-8")});
    if (!p.waitForFinished(60000))
        return {};
    // LOCPATH tells the C library where to look for compiled locales. Success is judged by
    // setlocale alone, not by the exit code of localedef.
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") ? QByteArray("de_DE.UTF-8") : QByteArray();
}

} // namespace

class TestReport : public QObject {
    Q_OBJECT

private slots:
    void resultReportOverThreePages_data();
    void resultReportOverThreePages();
    void summaryPages_data();
    void summaryPages();
    void exportsOfTheResultReport();
    void spreadsheetNumbersUnderACommaLocale();
    void printingLayout_data();
    void printingLayout();
    void layoutMistakes_data();
    void layoutMistakes();
    void dataSetFromStatement();
};

void TestReport::resultReportOverThreePages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QLocale>("locale");
    // decimals is the unit's setting and shownDecimals what the report prints; the last row
    // expects 5 to show as 2.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<int>("shownDecimals");

    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("DE, 3 decimals, German") << "DE" << german << 3 << 3;
    QTest::newRow("EN, 3 decimals, English") << "EN" << QLocale(QLocale::English, QLocale::UnitedKingdom) << 3 << 3;
    QTest::newRow("EN, 1 decimal") << "EN" << QLocale::c() << 1 << 1;
    QTest::newRow("DE, 0 decimals") << "DE" << german << 0 << 0;
    QTest::newRow("DE, 5 decimals show 2") << "DE" << german << 5 << 2;
}

void TestReport::resultReportOverThreePages()
{
    QFETCH(QString, language);
    QFETCH(QLocale, locale);
    QFETCH(int, decimals);
    QFETCH(int, shownDecimals);
    const int rows = 100;
    const QHash<int, QString> texts = deliveredTexts(language);

    QTemporaryDir dir;
    // pdfOf writes the PDF into dir and pdfPages returns the text of each page.
    const QStringList pages = pdfPages(pdfOf(resultReport(language, locale, decimals, shownDecimals, rows), dir));
    QCOMPARE(pages.size(), 3);

    // An order number is 'A' and five digits giving the row index; \b keeps longer tokens from
    // matching.
    static const QRegularExpression orderNumber(QStringLiteral("\\bA(\\d{5})\\b"));
    int next = 0;
    double running = 0;
    // Each page's order numbers must continue the previous page's without gaps or repeats, and the
    // page sum is built from just those rows.
    for (int p = 0; p < pages.size(); ++p) {
        const QString &page = pages[p];
        // The rows on this page follow those of the page before, each once.
        double pageSum = 0;
        int onPage = 0;
        for (auto it = orderNumber.globalMatch(page); it.hasNext();) {
            const int row = it.next().captured(1).toInt();
            QCOMPARE(row, next);
            // Each row's quantity is rounded to the shown decimals, so the sums match the printed
            // figures.
            pageSum += dispensed(row, shownDecimals);
            ++next;
            ++onPage;
        }
        QVERIFY2(onPage > 0, qPrintable(page));
        running += pageSum;

        // The footer shows the page sum, the carried total after "+= " and "page / 3", and the
        // headings 7000 and 7110 repeat on every page.
        const QStringList expected{
            texts[3010] + ": " + shown(pageSum, shownDecimals, locale),
            "+= " + texts[3020] + ": " + shown(running, shownDecimals, locale),
            texts[3030] + QStringLiteral(": %1 / 3").arg(p + 1),
            texts[7000], // the column headings on every page
            texts[7110],
        };
        for (const QString &e : expected)
            QVERIFY2(page.contains(e), qPrintable(QStringLiteral("page %1 lacks \"%2\":\n%3").arg(p + 1).arg(e, page)));
        // The NotCalibrated text appears only in the German layout.
        QCOMPARE(page.contains(NotCalibrated), language == QLatin1String("DE"));
    }
    // All 100 rows, from 0 to 99, were found across the pages.
    QCOMPARE(next, rows);

    // The headline with the filter's dates (years in four digits in every
    // locale), and the time of the run, on the first page only.
    const QString from = locale.language() == QLocale::German ? "01.03.2026"
        : locale == QLocale::c()                              ? "1 Mar 2026"
                                                              : "01/03/2026";
    const QString upTo = locale.language() == QLocale::German ? "05.03.2026"
        : locale == QLocale::c()                              ? "5 Mar 2026"
                                                              : "05/03/2026";
    const QString headline = texts[3040] + " " + from + " - " + upTo;
    QVERIFY2(pages[0].contains(headline), qPrintable(pages[0]));
    QVERIFY(pages[0].contains(locale.toString(RunTime.time(), qv::db::longTimeFormat(locale))));
    // The headline is on the first page only; the same is not checked for the third page.
    QVERIFY(!pages[1].contains(headline));

    // A data line shows both quantities with the display unit's decimals.
    const QString firstLine = pages[0].split('\n').filter(QStringLiteral("A00000")).value(0);
    QVERIFY2(firstLine.contains(
                 QRegularExpression("\\s" + QRegularExpression::escape(shown(preset(0), shownDecimals, locale)) + "\\s+"
                     + QRegularExpression::escape(shown(dispensed(0, shownDecimals), shownDecimals, locale)) + "\\s")),
        qPrintable(firstLine));

    // The summary after the last row: count and grand totals.
    double presets = 0;
    double total = 0;
    for (int i = 0; i < rows; ++i) {
        presets += preset(i);
        total += dispensed(i, shownDecimals);
    }
    const QString last = pages.last();
    for (const QString &e : {texts[3000] + QStringLiteral(": %1").arg(rows),
             Sum + " " + shown(presets, shownDecimals, locale), Sum + " " + shown(total, shownDecimals, locale)})
        QVERIFY2(last.contains(e), qPrintable(QStringLiteral("no \"%1\" on the last page:\n%2").arg(e, last)));
    // The count belongs to the summary, so the first page must not show it.
    QVERIFY(!pages[0].contains(texts[3000]));
}

void TestReport::summaryPages_data()
{
    QTest::addColumn<int>("rows");
    // Worked out: (190−6−9−7)/4 = 42 rows on page one, and (190−9−7)/4 = 43.5, so 43 on each later
    // page; 42+43+43 = 128 fills three pages exactly.
    QTest::addColumn<int>("pageCount");

    // No rows: one page with the headings, the count 0 and sums of 0.
    QTest::newRow("no rows") << 0 << 1;
    // 42 rows fit on the first page (190 mm less title 6, header 9 and footer
    // 7 mm, 4 mm a row) and 43 on each further one: after 128 rows the
    // summary no longer fits and prints alone on a fourth page.
    QTest::newRow("pages full to the last line") << 128 << 4;
}

void TestReport::summaryPages()
{
    QFETCH(int, rows);
    QFETCH(int, pageCount);
    const QLocale locale = QLocale::c();
    const QHash<int, QString> texts = deliveredTexts("DE");

    QTemporaryDir dir;
    // The C locale with German texts and three decimals, so the sums below read like 0.000.
    const QStringList pages = pdfPages(pdfOf(resultReport("DE", locale, 3, 3, rows), dir));
    QCOMPARE(pages.size(), pageCount);

    double total = 0;
    for (int i = 0; i < rows; ++i)
        total += dispensed(i, 3);
    const QString last = pages.last();
    // The last page holds no data row, only the footer and the summary.
    QVERIFY2(!last.contains(QRegularExpression("\\bA\\d{5}\\b")), qPrintable(last));
    // The footer of a page without rows: nothing on it, everything carried.
    for (const QString &e : {texts[3010] + ": 0.000", "+= " + texts[3020] + ": " + shown(total, 3, locale),
             texts[3000] + QStringLiteral(": %1").arg(rows), Sum + " " + shown(total, 3, locale),
             texts[3030] + QStringLiteral(": %1 / %1").arg(pageCount), texts[7000]})
        QVERIFY2(last.contains(e), qPrintable(QStringLiteral("no \"%1\" on the last page:\n%2").arg(e, last)));
}

void TestReport::exportsOfTheResultReport()
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const ReportDocument report = resultReport("DE", german, 3, 3, 100);
    const QHash<int, QString> texts = deliveredTexts("DE");
    QTemporaryDir dir;
    // Thirteen headings, text ids 7000 to 7120 in steps of 10, joined by ';' as in the CSV header.
    const QString headings = QStringList{texts[7000], texts[7010], texts[7020], texts[7030], texts[7040], texts[7050],
        texts[7060], texts[7070], texts[7080], texts[7090], texts[7100], texts[7110], texts[7120]}
                                 .join(';');
    const QString firstTime = qv::db::dateTimeText(german, FirstDispensing);

    // CSV: byte order mark, the headings, one line per row, quoting.
    const QString csv = dir.filePath("report.csv");
    ExportReportCsv(report, csv);
    QFile csvFile(csv);
    QVERIFY(csvFile.open(QIODevice::ReadOnly));
    const QByteArray csvBytes = csvFile.readAll();
    // The file starts with the UTF-8 byte order mark EF BB BF.
    QVERIFY(csvBytes.startsWith("\xEF\xBB\xBF"));
    // Lines end in CRLF, so the final CRLF leaves an empty last element, which takeLast checks and
    // removes.
    QStringList lines = QString::fromUtf8(csvBytes.mid(3)).split("\r\n");
    QCOMPARE(lines.takeLast(), QString());
    QCOMPARE(lines.size(), 101);
    QCOMPARE(lines[0], headings);
    // The German locale writes 10,000 and 1,005 with decimal commas.
    QCOMPARE(lines[1], "A00000;1;011;Motoröl 5W-30;1;1;7;Müller;6;beendet;10,000;1,005;" + firstTime);
    // A field containing ';' is quoted; the next line shows inner quotes doubled.
    QVERIFY2(lines[6].contains(";\"Weber; Hans\";"), qPrintable(lines[6]));
    QVERIFY2(lines[7].contains(";\"Ölwechsel \"\"Express\"\"\";"), qPrintable(lines[7]));
    QVERIFY(lines[100].startsWith("A00099;"));

    // Text: every quantity ends where its right-aligned heading ends, every
    // date starts where its heading starts, and the sum stands under the
    // quantities.
    const QString txt = dir.filePath("report.txt");
    ExportReportText(report, txt);
    QFile txtFile(txt);
    QVERIFY(txtFile.open(QIODevice::ReadOnly));
    const QStringList text = QString::fromUtf8(txtFile.readAll()).split('\n');
    QVERIFY2(text[0].startsWith(texts[3040] + " 01.03.2026 - 05.03.2026"), qPrintable(text[0]));
    const QString heading = text.filter(QRegularExpression("^" + texts[7000])).value(0);
    // \b keeps a longer heading that starts with the same word from matching; adding its length
    // gives the column where the quantity heading ends.
    const int istEnd = heading.indexOf(QRegularExpression(texts[7110] + "\\b")) + texts[7110].size();
    const int dateStart = heading.indexOf(texts[7120]);
    const QStringList data = text.filter(QRegularExpression("^A\\d{5}"));
    QCOMPARE(data.size(), 100);
    for (int i = 0; i < data.size(); ++i) {
        const QString ist = shown(dispensed(i, 3), 3, german);
        // A right-aligned quantity ends at istEnd and is followed by a space.
        QCOMPARE(data[i].mid(istEnd - ist.size(), ist.size() + 1), ist + " ");
        // Rows are 600 s, that is ten minutes, apart.
        QCOMPARE(data[i].mid(dateStart), qv::db::dateTimeText(german, FirstDispensing.addSecs(600 * i)));
    }
    double total = 0;
    for (int i = 0; i < 100; ++i)
        total += dispensed(i, 3);
    const QString sum = Sum + " " + shown(total, 3, german);
    const QString summary = text.filter(sum).value(0);
    // The sum ends in the quantity column as well.
    QCOMPARE(summary.mid(istEnd - sum.size(), sum.size()), sum);
    QVERIFY(summary.startsWith(texts[3000] + ": 100"));

    // Spreadsheet: quantities as number cells with three decimals, texts as
    // shared strings, one row per data row below the headings.
    const QString xlsx = dir.filePath("report.xlsx");
    ExportReportXlsx(report, xlsx);
    const QString sheet = QString::fromUtf8(unzip(xlsx, "xl/worksheets/sheet1.xml"));
    const QString strings = QString::fromUtf8(unzip(xlsx, "xl/sharedStrings.xml"));
    // The optional style attribute is allowed; L2 is row 0's dispensed quantity as the number
    // 1.005.
    QVERIFY2(sheet.contains(QRegularExpression("<c r=\"L2\"( s=\"\\d+\")?><v>1\\.005</v></c>")),
        qPrintable(sheet.left(3000)));
    // The preset 10 is written with no trailing zeros; the three decimals come from the 0.000
    // style checked at the end.
    QVERIFY(sheet.contains(QRegularExpression("<c r=\"K2\"( s=\"\\d+\")?><v>10</v></c>")));
    QVERIFY(sheet.contains(QRegularExpression("<c r=\"L101\"( s=\"\\d+\")?><v>4\\.668</v></c>")));
    QVERIFY(sheet.contains(QRegularExpression("<c r=\"A2\"[^>]* t=\"s\"")));
    // Rows end at 101: the heading row plus 100 data rows.
    QVERIFY(sheet.contains("<row r=\"101\""));
    QVERIFY(!sheet.contains("<row r=\"102\""));
    for (const QString &s : {texts[7000], texts[7120], QStringLiteral("Motoröl 5W-30"), QStringLiteral("Weber; Hans")})
        QVERIFY2(strings.contains(s), qPrintable(s));
    QVERIFY(QString::fromUtf8(unzip(xlsx, "xl/styles.xml")).contains("formatCode=\"0.000\""));
}

void TestReport::spreadsheetNumbersUnderACommaLocale()
{
    QTemporaryDir dir;
    const QByteArray name = commaLocale(dir);
    if (name.isEmpty())
        QSKIP("no locale with a decimal comma on this machine");
    // The guard puts LC_NUMERIC back to C on every exit, including a failed check that returns
    // early.
    const auto restore = qScopeGuard([] { std::setlocale(LC_NUMERIC, "C"); });
    char probe[16];
    // The probe proves the comma locale is active in the C library: "%.3f" of 1.5 prints "1,500".
    std::snprintf(probe, sizeof probe, "%.3f", 1.5);
    QCOMPARE(QByteArray(probe), QByteArray("1,500"));

    const QString xlsx = dir.filePath("comma.xlsx");
    ExportReportXlsx(resultReport("DE", QLocale(QLocale::German, QLocale::Germany), 3, 3, 3), xlsx);
    const QString sheet = QString::fromUtf8(unzip(xlsx, "xl/worksheets/sheet1.xml"));
    // Cell values must still use a decimal point even while the C library formats numbers with a
    // comma.
    QVERIFY2(sheet.contains(QRegularExpression("<c r=\"L2\"( s=\"\\d+\")?><v>1\\.005</v></c>")), qPrintable(sheet));
}

void TestReport::printingLayout_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("English") << "EN";
    QTest::newRow("German") << "DE";
}

void TestReport::printingLayout()
{
    QFETCH(QString, language);
    const QHash<int, QString> texts = deliveredTexts(language);
    BandReport layout = frxReportPrinting();
    // The layout is filled with this language's texts, the unit "ltr" and the format "0.00".
    FillPrintingReport(layout, lookup(texts), QStringLiteral("ltr"), QStringLiteral("0.00"));
    ReportDataSet data(QStringLiteral("frxDBDatasetPrint"),
        {"USERNUMBER", "USERNAME", "ORDERNUMBER", "QUALITY", "QUALITYNAME", "IST", "DISPENSINGDATETIME"});
    const double quantities[] = {1.25, 2.5, 10.01};
    for (int i = 0; i < 3; ++i)
        data.addRow({7 + i, QStringLiteral("Operator %1").arg(i), QStringLiteral("P%1").arg(i), QStringLiteral("011"),
            QStringLiteral("Gear oil"), quantities[i], FirstDispensing.addSecs(60 * i)});

    QTemporaryDir dir;
    // The C locale and the fixed RunTime make the page text predictable.
    const QStringList pages = pdfPages(pdfOf(LayOutReport(layout, data, {QLocale::c(), RunTime}), dir));
    QCOMPARE(pages.size(), 1);
    const QString &page = pages[0];
    for (int tag : {3040, 3060, 2530, 7000, 7020, 3150, 3050, 7120})
        QVERIFY2(page.contains(texts[tag]), qPrintable(texts[tag] + "\n" + page));
    // 2.5 printed as "2.50" shows that the 0.00 format was applied.
    for (const char *quantity : {"1.25", "2.50", "10.01"})
        QVERIFY2(
            page.contains(QRegularExpression(QStringLiteral("\\s%1\\s").arg(QRegularExpression::escape(quantity)))),
            quantity);
    // 1.25 + 2.5 + 10.01 = 13.76, followed by the unit.
    QVERIFY2(page.contains(QRegularExpression(Sum + "\\s+13\\.76 ltr")), qPrintable(page));
    QVERIFY2(page.contains(texts[3030] + ": 1 / 1"), qPrintable(page));
}

void TestReport::layoutMistakes_data()
{
    // Each row puts a bad text or number format into memo MemoAnzahl; error is one fragment of the
    // expected message.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("error");

    QTest::newRow("unknown variable") << "[Unbekannt]"
                                      << ""
                                      << "no such variable";
    QTest::newRow("unknown field") << "[frxDBDatasetData.\"NOFIELD\"]"
                                   << ""
                                   << "has no field NOFIELD";
    QTest::newRow("unknown data set") << "[<Other.\"IST\">]"
                                      << ""
                                      << "no data set Other";
    QTest::newRow("sum over another band") << "[SUM(<frxDBDatasetData.\"IST\">,MasterData2)]"
                                           << ""
                                           << "no data band MasterData2";
    QTest::newRow("sum flags") << "[SUM(<frxDBDatasetData.\"IST\">,MasterData1,7)]"
                               << ""
                               << "flags";
    QTest::newRow("sum of a variable") << "[SUM(Position,MasterData1)]"
                                       << ""
                                       << "SUM adds up a field";
    QTest::newRow("format of a text") << "[COUNT(MasterData1)]"
                                      << "%s"
                                      << "not a number format";
    QTest::newRow("format with a length") << "[COUNT(MasterData1)]"
                                          << "%2.3lf"
                                          << "not a number format";
    QTest::newRow("format with a star") << "[COUNT(MasterData1)]"
                                        << "%*d"
                                        << "not a number format";
    QTest::newRow("format with two numbers") << "[COUNT(MasterData1)]"
                                             << "%2.3f %d"
                                             << "more than one";
    QTest::newRow("format without a number") << "[COUNT(MasterData1)]"
                                             << "Summe"
                                             << "no number";
}

void TestReport::layoutMistakes()
{
    QFETCH(QString, text);
    QFETCH(QString, format);
    QFETCH(QString, error);
    BandReport layout = frxReportData();
    layout.memo("MemoAnzahl").text = text;
    layout.memo("MemoAnzahl").numberFormat = format;
    try {
        LayOutReport(layout, resultRows(3, 3));
        // Reaching this line means no ReportError was thrown.
        QFAIL("laid out a layout with a mistake");
    } catch (const ReportError &e) {
        const QString message = QString::fromUtf8(e.what());
        // The message must name the memo as well as the mistake.
        QVERIFY2(message.contains("MemoAnzahl") && message.contains(error), qPrintable(message));
    }
}

void TestReport::dataSetFromStatement()
{
    ProgramDataDir program;
    qv::db::FbConnection connection;
    attachFile(connection, program.databaseFile());
    // Rows in the column types the result statement delivers: integers,
    // scaled quantities, texts, timestamps; a mapped field with NULLs.
    const QString sql = QStringLiteral(
        "WITH RECURSIVE N AS (SELECT 0 AS D FROM RDB$DATABASE UNION ALL SELECT D + 1 FROM N WHERE D < 99), "
        "R AS (SELECT A.D * 100 + B.D + 1 AS I FROM N A CROSS JOIN N B) "
        "SELECT I AS DISPENSING, CAST(I AS NUMERIC(15, 3)) / 8 AS IST, 'A' || I AS ORDERNUMBER, "
        "DATEADD(I MINUTE TO TIMESTAMP '2026-03-01 08:00:00') AS DISPENSINGDATETIME, "
        "IIF(MOD(I, 3) = 0, NULL, MOD(I, 40)) AS VRK FROM R WHERE I <= :LAST ORDER BY I");
    // The map is keyed "vrk" yet applies to VRK; fieldIndex("ist") below likewise finds IST
    // regardless of case.
    const ReportDataSet::FieldMaps letters{
        {QStringLiteral("vrk"), [](const QVariant &v) { return QStringLiteral("#") + v.toString(); }}};

    const ReportDataSet data
        = ReportDataSet::fromStatement(Data, connection, sql, {{QStringLiteral("LAST"), 3000}}, letters);
    QCOMPARE(data.name(), Data);
    QCOMPARE(data.fields(), (QStringList{"DISPENSING", "IST", "ORDERNUMBER", "DISPENSINGDATETIME", "VRK"}));
    QCOMPARE(data.rowCount(), 3000);
    QCOMPARE(data.fieldIndex("ist"), 1);
    // The integer key also comes back as a double.
    QCOMPARE(data.value(2999, 0).typeId(), int(QMetaType::Double));
    QCOMPARE(data.value(2999, 0).toDouble(), 3000.0);
    QCOMPARE(data.value(2999, 1).typeId(), int(QMetaType::Double));
    QCOMPARE(data.value(2999, 1).toDouble(), 375.0);
    QCOMPARE(data.value(2, 1).toDouble(), 0.375);
    QCOMPARE(data.value(2999, 2).toString(), QStringLiteral("A3000"));
    // Row 0 is I = 1, one minute after 08:00.
    QCOMPARE(data.value(0, 3).toDateTime(), QDateTime(QDate(2026, 3, 1), QTime(8, 1)));
    QCOMPARE(data.value(0, 4), QVariant(QStringLiteral("#1"))); // mapped: the text, not a number
    QVERIFY(data.value(2, 4).isNull()); // NULL stays NULL
    // Row 36 is I = 37; 37 mod 40 gives "#37".
    QCOMPARE(data.value(36, 4), QVariant(QStringLiteral("#37")));

    // Asked to stop, it gives up instead of reading on; the transaction
    // it read in is gone with it.
    int asked = 0;
    // The stop callback answers true on its second call, and fromStatement then throws
    // ReportError.
    QVERIFY_THROWS_EXCEPTION(ReportError,
        ReportDataSet::fromStatement(
            Data, connection, sql, {{QStringLiteral("LAST"), 3000}}, {}, [&] { return ++asked == 2; }));
    // Exactly two calls show that reading stops at the first true.
    QCOMPARE(asked, 2);
    QCOMPARE(otherOpenTransactions(connection), 0);
}

QTEST_MAIN(TestReport)
#include "tst_report.moc"
