/*
 * Writes a laid-out ReportDocument as PDF, CSV, plain text or xlsx. PDF, CSV and text go through
 * QSaveFile, which writes a temporary file and replaces the target only on commit. The xlsx export
 * lets libxlsxwriter write a QTemporaryFile name beside the target, then renames that file over
 * the target once the workbook has closed without error. CSV and text use the cells' texts, while
 * xlsx also uses each cell's number and decimals. Every failure goes through fail, which throws
 * ReportError naming the path in native separators.
 */
#include "results/ReportExport.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <locale.h>

namespace qv::results {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw ReportError(message.toStdString());
}

// Whole file or nothing: an open or commit error throws, and a failed write makes commit fail, so
// the target stays as it was.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    file.write(bytes);
    if (!file.commit())
        fail(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

QString csvField(const QString &text)
{
    // Example: a;b becomes "a;b" and say "x" becomes "say ""x""". A text without ; " CR or LF
    // comes back trimmed and unquoted.
    const QString t = text.trimmed();
    if (!t.contains(QLatin1Char(';')) && !t.contains(QLatin1Char('"')) && !t.contains(QLatin1Char('\n'))
        && !t.contains(QLatin1Char('\r')))
        return t;
    QString quoted = t;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList &fields)
{
    QStringList out;
    for (const QString &f : fields)
        out << csvField(f);
    // CR LF follows every line, the last one included.
    return out.join(QLatin1Char(';')) + QLatin1String("\r\n");
}

QStringList texts(const QVector<ReportCell> &cells)
{
    QStringList out;
    for (const ReportCell &c : cells)
        out << c.text;
    return out;
}

// A text's cells in one line: each column as wide as given, separated by two
// blanks, without blanks at the end.
QString textLine(const QStringList &cells, const QVector<int> &widths, const ReportDocument &report)
{
    QString line;
    for (int c = 0; c < widths.size(); ++c) {
        // Rows shorter than the column count get empty cells for the missing columns.
        const QString t = c < cells.size() ? cells[c].trimmed() : QString();
        if (c > 0)
            line += QLatin1String("  ");
        // Alignment is read from report.columns by index, so widths must not have more entries
        // than report.columns.
        const bool right = report.columns[c].alignment & Qt::AlignRight;
        line += right ? t.rightJustified(widths[c]) : t.leftJustified(widths[c]);
    }
    // Strips the padding of trailing columns, so empty last cells leave no blanks at the line's
    // end.
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

// Excel allows 31 characters and none of []:*?/\ in a sheet name.
QByteArray sheetName(const QString &name)
{
    // Example: "Sums: 3/4" becomes "Sums_ 3_4". A name that is empty after trimming becomes
    // "Report".
    QString s = name;
    static const QString forbidden = QStringLiteral("[]:*?/\\");
    for (QChar &c : s)
        if (forbidden.contains(c))
            c = QLatin1Char('_');
    s = s.trimmed().left(31);
    return s.isEmpty() ? QByteArray("Report") : s.toUtf8();
}

// The spreadsheet library writes numbers with snprintf, which follows the C
// locale: a program started under a German locale would write "1,005" into
// the file, which spreadsheet programs reject as broken. This thread writes
// with the C locale for as long as the guard lives.
class CNumbers {
public:
    // newlocale builds a separate C locale object, and uselocale makes it current for this thread
    // only, returning the previous one that the destructor restores. If newlocale fails, nothing
    // changes and numbers follow the current locale.
    CNumbers() : m_c(newlocale(LC_ALL_MASK, "C", locale_t(nullptr)))
    {
        if (m_c)
            m_previous = uselocale(m_c);
    }
    ~CNumbers()
    {
        if (m_c) {
            uselocale(m_previous);
            freelocale(m_c);
        }
    }
    // Copying is deleted so that the locale is restored and freed exactly once.
    CNumbers(const CNumbers &) = delete;
    CNumbers &operator=(const CNumbers &) = delete;

private:
    locale_t m_c;
    locale_t m_previous = locale_t(nullptr);
};

// Example: 7.25 with 1 decimal is round(72.5) / 10 = 7.3. Decimals below 0 (as many as it has) or
// above 15 leave the value unchanged.
double roundedTo(double value, int decimals)
{
    if (decimals < 0 || decimals > 15)
        return value;
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

bool ExportReportPdf(const ReportDocument &report, const QString &path, const ReportProgress &progress)
{
    // PaintReport paints pages 0 to pageCount - 1. When it returns false, cancelWriting drops the
    // new file and the old one stays. The writer's block ends before commit, so the writer is
    // destroyed before the file is saved.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    {
        QPdfWriter writer(&file);
        writer.setTitle(report.name);
        writer.setCreator(QStringLiteral("Quorvane 6"));
        writer.setResolution(1200);
        if (!PaintReport(report, writer, 0, report.pageCount() - 1, progress)) {
            file.cancelWriting();
            return false;
        }
    }
    if (!file.commit())
        fail(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return true;
}

void ExportReportCsv(const ReportDocument &report, const QString &path)
{
    QString out;
    // About 120 characters per row is only a guess that saves reallocations.
    out.reserve(report.rows.size() * 120);
    out += csvLine(report.headings);
    for (const QVector<ReportCell> &row : report.rows)
        out += csvLine(texts(row));
    // The three bytes are the UTF-8 byte order mark, placed before the text.
    writeAll(path, "\xEF\xBB\xBF" + out.toUtf8());
}

void ExportReportText(const ReportDocument &report, const QString &path)
{
    const int columns = int(report.columns.size());
    QVector<int> widths(columns, 0);
    // Each width is the longest trimmed text of its column across headings, summary and rows.
    // Cells beyond the column count are ignored.
    auto widen = [&](const QStringList &cells) {
        for (int c = 0; c < columns && c < cells.size(); ++c)
            widths[c] = std::max(widths[c], int(cells[c].trimmed().size()));
    };
    widen(report.headings);
    widen(report.summary);
    QVector<QStringList> rows;
    rows.reserve(report.rows.size());
    for (const QVector<ReportCell> &row : report.rows) {
        rows << texts(row);
        widen(rows.last());
    }
    int total = 0;
    // Example: widths 5 and 8 give a rule of 5 + 2 + 8 = 15 dashes, matching textLine's two-blank
    // separators.
    for (int c = 0; c < columns; ++c)
        total += widths[c] + (c > 0 ? 2 : 0);
    const QString rule = QString(total, QLatin1Char('-')) + QLatin1Char('\n');

    QString out;
    out.reserve(rows.size() * (total + 1) + 1024);
    // Title texts are joined with two blanks and followed by an empty line.
    if (!report.title.isEmpty())
        out += report.title.join(QLatin1String("  ")) + QLatin1String("\n\n");
    // Without columns, only the title is written.
    if (columns > 0) {
        out += textLine(report.headings, widths, report) + QLatin1Char('\n') + rule;
        for (const QStringList &row : rows)
            out += textLine(row, widths, report) + QLatin1Char('\n');
        // The closing rule and the summary line appear only when some summary text is not blank.
        bool anySummary = false;
        for (const QString &s : report.summary)
            anySummary = anySummary || !s.trimmed().isEmpty();
        if (anySummary)
            out += rule + textLine(report.summary, widths, report) + QLatin1Char('\n');
    }
    writeAll(path, out.toUtf8());
}

void ExportReportXlsx(const ReportDocument &report, const QString &path)
{
    // The library writes the file itself, so it writes a new file beside the
    // old one, which is replaced only once the new one is complete.
    const QFileInfo target(path);
    // The file is created in the target's directory so that the later rename stays within one file
    // system. Closing it leaves the name for the library to write to.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.XXXXXX.xlsx"));
    if (!temporary.open())
        fail(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), temporary.errorString()));
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());

    // The guard lives until the function returns, so it covers every number the library writes,
    // including those written at workbook_close.
    const CNumbers cNumbers;
    lxw_workbook *workbook = workbook_new(temporaryName.constData());
    if (!workbook)
        fail(QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(path)));
    const QByteArray title = report.name.toUtf8();
    lxw_doc_properties properties{};
    // const_cast is needed only because the field is char *; the bytes stay owned by title.
    properties.title = const_cast<char *>(title.constData());
    workbook_set_properties(workbook, &properties);
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName(report.name).constData());
    // If the cleaned name is refused, a sheet with the library's default name is added instead.
    if (!sheet)
        sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    QHash<int, lxw_format *> numberFormats;
    // Makes one format per decimal count on first use and reuses it afterwards: 0 gives "0" and 3
    // gives "0.000". A negative count gets no format (nullptr).
    auto numberFormat = [&](int decimals) -> lxw_format * {
        if (decimals < 0)
            return nullptr;
        auto it = numberFormats.find(decimals);
        if (it == numberFormats.end()) {
            lxw_format *f = workbook_add_format(workbook);
            const QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
            format_set_num_format(f, pattern.constData());
            it = numberFormats.insert(decimals, f);
        }
        return *it;
    };

    const int columns = int(report.columns.size());
    QVector<int> widths(columns, 6);
    lxw_error error = LXW_NO_ERROR;
    // Keeps only the first error, so the remaining writes still run and the reported error is the
    // earliest one.
    auto check = [&](lxw_error e) {
        if (e != LXW_NO_ERROR && error == LXW_NO_ERROR)
            error = e;
    };
    for (int c = 0; c < columns && c < report.headings.size(); ++c) {
        const QString h = report.headings[c].trimmed();
        if (!h.isEmpty())
            check(worksheet_write_string(sheet, 0, lxw_col_t(c), h.toUtf8().constData(), bold));
        // Each column is at least 6 wide and 2 wider than its longest trimmed text.
        widths[c] = std::max(widths[c], int(h.size()) + 2);
    }
    for (int r = 0; r < report.rows.size(); ++r) {
        const QVector<ReportCell> &row = report.rows[r];
        // Data starts at sheet row 1, below the heading row 0.
        const auto sheetRow = lxw_row_t(r + 1);
        for (int c = 0; c < columns && c < row.size(); ++c) {
            const ReportCell &cell = row[c];
            if (cell.isNumber) {
                check(worksheet_write_number(
                    sheet, sheetRow, lxw_col_t(c), roundedTo(cell.number, cell.decimals), numberFormat(cell.decimals)));
            } else {
                const QString t = cell.text.trimmed();
                // A blank text leaves the cell empty and does not widen the column.
                if (t.isEmpty())
                    continue;
                check(worksheet_write_string(sheet, sheetRow, lxw_col_t(c), t.toUtf8().constData(), nullptr));
            }
            // Number cells are also sized by their shown text, which is what their format prints.
            widths[c] = std::max(widths[c], int(cell.text.trimmed().size()) + 2);
        }
    }
    // Widths are capped at 60.
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), std::min(widths[c], 60), nullptr);
    // Freezes row 0 so that the headings stay visible while scrolling.
    worksheet_freeze_panes(sheet, 1, 0);
    // workbook_close writes the file. On any failure from here on, the temporary file is still set
    // to be removed when temporary goes out of scope.
    check(workbook_close(workbook));
    if (error != LXW_NO_ERROR)
        fail(QStringLiteral("%1 cannot be written: %2").arg(QDir::toNativeSeparators(path), lxw_strerror(error)));
    // rename() replaces the old file in one step: a reader sees the old or
    // the new spreadsheet, never none.
    if (std::rename(temporaryName.constData(), QFile::encodeName(path).constData()) != 0)
        fail(QStringLiteral("%1 cannot be written: %2")
                 .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    // After the rename the temporary name refers to the target, so auto-removal is turned off to
    // keep QTemporaryFile from deleting it.
    temporary.setAutoRemove(false);
}

} // namespace qv::results
