/*
 * Builds the two built-in band report layouts in code, and later puts a run's texts and number
 * formats into them. frxReportData and frxReportPrinting create pages, bands and memos. Memo
 * contents are bracketed expressions, made with field and sumOf, that name the data band
 * "MasterData1" and its data set. FillResultReport and FillPrintingReport then find those memos
 * again by the names given here and replace headings, sums and formats, so a memo renamed in one
 * place must be renamed in the other. All positions and sizes are millimetres inside the page
 * margins.
 */
#include "results/ReportLayouts.h"

#include "db/DisplayFormats.h"
#include "db/GridModel.h"

namespace qv::results {

namespace {

// Grey for the secondary texts of title and footer, silver for the footer's rule.
const QColor Grey(128, 128, 128);
const QColor Silver(192, 192, 192);
// The face colour of raised controls: light enough to print headings on.
const QColor Light3D(227, 227, 227);

// Names of the data sets the two layouts read. Each data memo is named after its data set plus its
// field, e.g. frxDBDatasetDataSOLL, and the fill functions look memos up under exactly those
// names.
const QString DataSetData = QStringLiteral("frxDBDatasetData");
const QString DataSetPrint = QStringLiteral("frxDBDatasetPrint");
// Also written inside every COUNT and SUM expression, so it must stay the data band's name.
const QString DataBand = QStringLiteral("MasterData1");
// The summation sign put before the totals.
constexpr QChar SumSign(0x2211);

// Vertical centring is always added to the given horizontal alignment. The memo is returned by
// reference so that callers can set more on it, such as autoWidth.
ReportMemo &addText(ReportBand &band, const QString &name, const QRectF &rect, const QString &content, int pixelSize,
    bool bold, Qt::Alignment alignment = Qt::AlignLeft, const QColor &color = Qt::black)
{
    ReportMemo &m = band.addMemo(name, rect, content);
    m.font.pixelSize = pixelSize;
    m.font.bold = bold;
    m.alignment = alignment | Qt::AlignVCenter;
    m.color = color;
    return m;
}

QString field(const QString &dataSet, const QString &name)
{
    // The field name is quoted, e.g. field("frxDBDatasetPrint", "IST") gives
    // [frxDBDatasetPrint."IST"].
    return QStringLiteral("[%1.\"%2\"]").arg(dataSet, name);
}

QString sumOf(const QString &dataSet, const QString &name, const QString &flags = QString())
{
    // Always sums over the data band; flags, when given, follow after one more comma. With flags
    // "2" the result is [SUM(<frxDBDatasetData."IST">,MasterData1,2)], which is a running sum over
    // every row so far. Without flags it covers the band's own range, e.g. the rows of one page in
    // a page footer.
    return QStringLiteral("[SUM(<%1.\"%2\">,%3%4)]")
        .arg(dataSet, name, DataBand, flags.isEmpty() ? flags : "," + flags);
}

// A column of the result report: its field, where it stands (millimetres
// from the left margin), its heading variable with the text tag that fills
// it and the heading's row, and whether it is a right-aligned quantity.
struct ResultColumn {
    const char *field;
    double left;
    double width;
    const char *heading;
    // Number of the display-language text that FillResultReport puts into the heading variable.
    int tag;
    // 1 or 2: row 1 sits at the top of the page header, row 2 below it.
    int headingRow;
    // Only the alignment depends on this; the number format is set by memo name in
    // FillResultReport.
    bool quantity;
    // The heading variable's value until FillResultReport replaces it.
    const char *designText;
};

// Headings in two staggered rows, so that neighbouring ones do not collide.
const ResultColumn ResultColumns[] = {
    {"ORDERNUMBER", 0, 26, "Auftragsnummer", 7000, 1, false, "Ordernumber"},
    {"ORDERPOSITION", 27, 11, "Position", 7010, 2, false, "Position"},
    {"QUALITY", 43, 11, "Quality", 7020, 1, false, "Quality"},
    {"QUALITYNAME", 55, 21, "Bezeichnung", 7030, 2, false, "Designation"},
    {"VRK", 80, 11, "Adresse", 7040, 1, false, "Address"},
    {"POINT", 94, 11, "Abgabestelle", 7050, 2, false, "Point"},
    {"USERNUMBER", 115, 11, "BedienerNr", 7060, 1, false, "User No"},
    {"USERNAME", 130, 21, "BedienerName", 7070, 2, false, "User name"},
    {"TOKEN", 159, 9, "Status", 7080, 1, false, "State"},
    {"LABEL", 170, 20, "Ergebnis", 7090, 2, false, "Result"},
    {"SOLL", 200, 16, "Vorwahl", 7100, 1, true, "Preselection"},
    {"IST", 223, 14, "Abgabe", 7110, 2, true, "Fuelling"},
    {"DISPENSINGDATETIME", 242, 21, "Datum", 7120, 1, false, "Date"},
};

// Default of the footer variable; FillResultReport keeps it only for the language DE.
const QString NotCalibrated = QStringLiteral("kein eichfähiger Beleg !");

} // namespace

// Bands are added as title, page header, data, summary and page footer. The memo names given here
// are the ones FillResultReport looks up.
BandReport frxReportData()
{
    BandReport report;
    report.setName(QStringLiteral("frxReportData"));
    report.page().orientation = QPageLayout::Landscape;
    report.page().margins = QMarginsF(10, 10, 10, 10);
    // Right-hand memos such as date and page number are placed from this width, so they follow the
    // margins.
    const double width = report.page().contentSize().width(); // 277 mm

    // " Texte" only heads the list of texts where the layout is edited.
    report.setVariable(QStringLiteral(" Texte"), QString());
    // Design-time values: each heading variable first holds its column's design text.
    report.setVariable(QStringLiteral("ReportHeadline"), QStringLiteral("Headline 01.01.20xx - 31.12.20xx"));
    for (const ResultColumn &c : ResultColumns)
        report.setVariable(QString::fromLatin1(c.heading), QString::fromLatin1(c.designText));
    report.setVariable(QStringLiteral("KeinEichBeleg"), NotCalibrated);

    ReportBand &title = report.addBand(BandKind::Title, QStringLiteral("ReportTitle1"), 6);
    // Grows with its text, since the headline's length depends on language and dates.
    addText(title, QStringLiteral("ReportHeadline"), QRectF(0, 0, 180, 6), QStringLiteral("[ReportHeadline]"), 16, true)
        .autoWidth
        = true;
    addText(title, QStringLiteral("SysMemoDateTime"), QRectF(width - 70, 0, 70, 6), QStringLiteral("[DATE] [TIME]"), 11,
        false, Qt::AlignRight, Grey);

    ReportBand &header = report.addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 9);
    // Shaded box behind both heading rows, across the full width.
    header.rects.append({QRectF(0, 0, width, 9), Light3D, Qt::black, 0.2});
    for (const ResultColumn &c : ResultColumns) {
        const QString variable = QString::fromLatin1(c.heading);
        // Row 2 starts at 4.7 mm; with memos 4.1 mm high it ends at 8.8 mm, inside the 9 mm band.
        const double top = c.headingRow == 1 ? 0.2 : 4.7;
        // The memo, e.g. MemoAuftragsnummer, shows the variable [Auftragsnummer]. Quantity
        // headings are right-aligned like their numbers.
        addText(header, QStringLiteral("Memo") + variable, QRectF(c.left, top, c.width, 4.1), "[" + variable + "]", 11,
            true, c.quantity ? Qt::AlignRight : Qt::AlignLeft)
            .autoWidth
            = true;
    }

    ReportBand &data = report.addBand(BandKind::Data, DataBand, 4);
    data.dataSet = DataSetData;
    for (const ResultColumn &c : ResultColumns) {
        const QString name = QString::fromLatin1(c.field);
        // The memo name is the data set plus the field; FillResultReport uses it to give SOLL and
        // IST their number format.
        addText(data, DataSetData + name, QRectF(c.left, 0, c.width, 4), field(DataSetData, name), 11, false,
            c.quantity ? Qt::AlignRight : Qt::AlignLeft)
            .autoWidth
            = true;
    }

    ReportBand &summary = report.addBand(BandKind::Summary, QStringLiteral("ReportSummary1"), 6);
    // The count text and both totals are replaced in FillResultReport. The totals sit under the
    // SOLL and IST columns, at the same left edges and widths (200 and 223 mm).
    addText(summary, QStringLiteral("MemoAnzahl"), QRectF(0, 1, 90, 5), QStringLiteral("Count: [COUNT(MasterData1)]"),
        11, true)
        .autoWidth
        = true;
    addText(summary, QStringLiteral("MemoSummeSoll"), QRectF(200, 1, 16, 5),
        SumSign + QStringLiteral(" ") + sumOf(DataSetData, QStringLiteral("SOLL")), 11, true, Qt::AlignRight)
        .autoWidth
        = true;
    addText(summary, QStringLiteral("MemoSummeIst"), QRectF(223, 1, 14, 5),
        SumSign + QStringLiteral(" ") + sumOf(DataSetData, QStringLiteral("IST")), 11, true, Qt::AlignRight)
        .autoWidth
        = true;

    ReportBand &footer = report.addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 7);
    // Thin rule at 0.5 mm, above the footer texts that start at 1.5 mm.
    footer.lines.append({QLineF(0, 0.5, width, 0.5), Silver, 0.2});
    // Sum of IST over the rows of this page only.
    addText(footer, QStringLiteral("MemoTotalPage"), QRectF(0, 1.5, 94, 5),
        QStringLiteral("Page total: ") + sumOf(DataSetData, QStringLiteral("IST")), 11, false, Qt::AlignLeft, Grey);
    // The flag 2 makes this a running sum, over all rows up to the end of this page.
    addText(footer, QStringLiteral("MemoTotalAllPages"), QRectF(94, 1.5, 92, 5),
        QStringLiteral("+= Carried forward: ") + sumOf(DataSetData, QStringLiteral("IST"), QStringLiteral("2")), 11,
        false, Qt::AlignLeft, Grey);
    // Prints the variable, which is empty for every language but DE.
    addText(footer, QStringLiteral("KeinEichBeleg"), QRectF(128, 1.5, 60, 5), QStringLiteral("[KeinEichBeleg]"), 11,
        false, Qt::AlignLeft, Grey);
    addText(footer, QStringLiteral("SysMemoPageFromPage"), QRectF(width - 60, 1.5, 60, 5),
        QStringLiteral("Page: [PAGE#] / [TOTALPAGES#]"), 11, false, Qt::AlignRight, Grey);
    return report;
}

BandReport frxReportPrinting()
{
    BandReport report;
    report.setName(QStringLiteral("frxReportPrinting"));
    report.page().orientation = QPageLayout::Portrait;
    report.page().margins = QMarginsF(10, 10, 10, 10);
    const double width = report.page().contentSize().width(); // 190 mm

    ReportBand &title = report.addBand(BandKind::Title, QStringLiteral("ReportTitle1"), 8);
    // Fixed text until FillPrintingReport replaces it by the memo's name.
    addText(title, QStringLiteral("MemoAbgabedaten"), QRectF(0, 0, 110, 7), QStringLiteral("Abgabedaten"), 13, true)
        .autoWidth
        = true;
    addText(title, QStringLiteral("SysMemoDateTime"), QRectF(width - 70, 0, 70, 7), QStringLiteral("[DATE] [TIME]"), 11,
        false, Qt::AlignRight, Grey);

    // Headings and fields: name, left edge, width, right-aligned. Unlike the
    // result report's, these memos keep their width and cut what does not
    // fit, so that a long heading or name never runs into the next column;
    // each reaches to where the next one starts.
    struct Column {
        const char *heading;
        const char *designText;
        const char *field;
        double left;
        double fieldLeft;
        double width;
        bool right;
    };
    // left is the heading's left edge and fieldLeft the data memo's; only the amount's differ, by
    // 1 mm.
    static const Column columns[] = {
        {"MemoUserNo", "Nr", "USERNUMBER", 1, 1, 17, false},
        {"MemoUsername", "Bedienername", "USERNAME", 18, 18, 32, false},
        {"MemoOrdernumber", "Auftragsnummer", "ORDERNUMBER", 50, 50, 30, false},
        {"MemoQuality", "Quality", "QUALITY", 80, 80, 18, false},
        {"MemoProductname", "Produktname", "QUALITYNAME", 98, 98, 27, false},
        // The amount's heading ends where its numbers end (147 mm).
        {"MemoAmount", "Abgabemenge", "IST", 125, 126, 21, true},
        {"MemoDateTime", "Datum/Uhrzeit", "DISPENSINGDATETIME", 157, 157, 33, false},
    };

    ReportBand &header = report.addBand(BandKind::PageHeader, QStringLiteral("PageHeader1"), 6);
    header.rects.append({QRectF(0, 0, width, 6), QColor(228, 228, 228), Qt::black, 0.2});
    for (const Column &c : columns) {
        // A right-aligned heading reaches to its field's right edge. For the amount, 126 + 21 −
        // 125 = 22 mm, i.e. from 125 to 147 mm, so heading and numbers end together. Other
        // headings take the column width.
        const double w = c.right ? c.fieldLeft + c.width - c.left : c.width;
        addText(header, QString::fromLatin1(c.heading), QRectF(c.left, 0.5, w, 5), QString::fromUtf8(c.designText), 11,
            true, c.right ? Qt::AlignRight : Qt::AlignLeft);
    }

    // Data memos start 0.5 mm below the band's top and are 4.5 mm high, inside a 5.5 mm band.
    ReportBand &data = report.addBand(BandKind::Data, DataBand, 5.5);
    data.dataSet = DataSetPrint;
    for (const Column &c : columns) {
        const QString name = QString::fromLatin1(c.field);
        addText(data, DataSetPrint + name, QRectF(c.fieldLeft, 0.5, c.width, 4.5), field(DataSetPrint, name), 11, false,
            c.right ? Qt::AlignRight : Qt::AlignLeft);
    }

    ReportBand &summary = report.addBand(BandKind::Summary, QStringLiteral("ReportSummary1"), 8);
    // Rule from 122 to 147 mm, exactly over the sum memo below it (122 + 25).
    summary.lines.append({QLineF(122, 0.5, 147, 0.5), Qt::black, 0.3});
    addText(summary, QStringLiteral("MemoSumme"), QRectF(122, 1.5, 25, 6),
        SumSign + QStringLiteral("  ") + sumOf(DataSetPrint, QStringLiteral("IST")), 13, true, Qt::AlignRight)
        .autoWidth
        = true;

    ReportBand &footer = report.addBand(BandKind::PageFooter, QStringLiteral("PageFooter1"), 6);
    addText(footer, QStringLiteral("SysMemoPage"), QRectF(width - 60, 1, 60, 5),
        QStringLiteral("Page: [PAGE#] / [TOTALPAGES#]"), 11, false, Qt::AlignRight, Grey);
    return report;
}

// Any value other than 0, 1 and 3, e.g. 2 or 5, falls to two decimals. The 2 is only printf's
// minimum field width.
QString ResultNumberFormat(int decimals)
{
    switch (decimals) {
    case 0:
        return QStringLiteral("%2.0f");
    case 1:
        return QStringLiteral("%2.1f");
    case 3:
        return QStringLiteral("%2.3f");
    default:
        return QStringLiteral("%2.2f");
    }
}

void FillResultReport(BandReport &report, const qv::core::TextLookup &text, const QString &languageCode, int decimals,
    const QDate &from, const QDate &upTo, const QLocale &locale)
{
    // Only set when the layout has this variable; the headline is text 3040 followed by the
    // filter's two dates.
    if (report.hasVariable(QStringLiteral("ReportHeadline")))
        report.setVariable(QStringLiteral("ReportHeadline"),
            text(3040) + QLatin1Char(' ') + qv::db::shortDateText(locale, from) + QStringLiteral(" - ")
                + qv::db::shortDateText(locale, upTo));
    // Each heading variable gets the text its column's tag names.
    for (const ResultColumn &c : ResultColumns)
        report.setVariable(QString::fromLatin1(c.heading), text(c.tag));
    // For any other language the variable becomes empty, so the footer memo prints nothing.
    report.setVariable(
        QStringLiteral("KeinEichBeleg"), languageCode == QLatin1String("DE") ? NotCalibrated : QString());

    // One format for every quantity: the SOLL and IST fields, their totals and both footer sums.
    const QString format = ResultNumberFormat(decimals);
    report.memo(QStringLiteral("MemoAnzahl")).text = text(3000) + QStringLiteral(": [COUNT(MasterData1)]");
    report.memo(DataSetData + QStringLiteral("SOLL")).numberFormat = format;
    report.memo(DataSetData + QStringLiteral("IST")).numberFormat = format;

    // The sum memos' texts are rebuilt in full, so whatever text the passed layout held for them
    // is replaced by the same expressions frxReportData writes.
    ReportMemo &presetSum = report.memo(QStringLiteral("MemoSummeSoll"));
    presetSum.numberFormat = format;
    presetSum.text = SumSign + QStringLiteral(" ") + sumOf(DataSetData, QStringLiteral("SOLL"));
    ReportMemo &dispensedSum = report.memo(QStringLiteral("MemoSummeIst"));
    dispensedSum.numberFormat = format;
    dispensedSum.text = SumSign + QStringLiteral(" ") + sumOf(DataSetData, QStringLiteral("IST"));

    ReportMemo &pageTotal = report.memo(QStringLiteral("MemoTotalPage"));
    pageTotal.numberFormat = format;
    pageTotal.text = text(3010) + QStringLiteral(": ") + sumOf(DataSetData, QStringLiteral("IST"));
    ReportMemo &runningTotal = report.memo(QStringLiteral("MemoTotalAllPages"));
    runningTotal.numberFormat = format;
    // The flag 2 keeps this a running sum; only its label follows the language.
    runningTotal.text = QStringLiteral("+= ") + text(3020) + QStringLiteral(": ")
        + sumOf(DataSetData, QStringLiteral("IST"), QStringLiteral("2"));
    report.memo(QStringLiteral("SysMemoPageFromPage")).text = text(3030) + QStringLiteral(": [PAGE#] / [TOTALPAGES#]");
    // The same text 3040 as the headline.
    report.setName(text(3040));
}

void FillPrintingReport(
    BandReport &report, const qv::core::TextLookup &text, const QString &unitName, const QString &displayFormat)
{
    // Memo names paired with their text numbers; the names must match those given in
    // frxReportPrinting.
    static const QPair<const char *, int> texts[] = {
        {"MemoAbgabedaten", 3040},
        {"MemoUserNo", 3060},
        {"MemoUsername", 2530},
        {"MemoOrdernumber", 7000},
        {"MemoQuality", 7020},
        {"MemoProductname", 3150},
        {"MemoAmount", 3050},
        {"MemoDateTime", 7120},
    };
    for (const auto &t : texts)
        report.memo(QString::fromLatin1(t.first)).text = text(t.second);

    // The display format ("0.00") says how many decimals; the memos want it
    // as a number format.
    const int decimals = qv::db::ColumnFormat::fromDisplayFormat(displayFormat).decimals;
    // E.g. 2 decimals give %.2f, with no minimum width, unlike the result report's formats.
    const QString format = QStringLiteral("%.%1f").arg(decimals);
    report.memo(DataSetPrint + QStringLiteral("IST")).numberFormat = format;
    ReportMemo &sum = report.memo(QStringLiteral("MemoSumme"));
    sum.numberFormat = format;
    // The unit's name follows the number, e.g. ∑  [SUM(<frxDBDatasetPrint."IST">,MasterData1)]
    // ltr.
    sum.text
        = SumSign + QStringLiteral("  ") + sumOf(DataSetPrint, QStringLiteral("IST")) + QLatin1Char(' ') + unitName;
    report.memo(QStringLiteral("SysMemoPage")).text = text(3030) + QStringLiteral(": [PAGE#] / [TOTALPAGES#]");
    report.setName(text(3040));
}

} // namespace qv::results
