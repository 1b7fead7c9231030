#pragma once

// What the report tests share: rows of the result grid with known
// quantities, the result report laid out from them, and the
// programs that read the written files back (pdftotext, unzip).

#include "TestSupport.h"

#include "db/DisplayFormats.h"
#include "results/ReportExport.h"
#include "results/ReportLayouts.h"
#include "results/ReportRenderer.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace qv::test {

using namespace qv::results;

inline const QString Data = QStringLiteral("frxDBDatasetData");
inline const QStringList ResultFields{"DISPENSING", "ORDERNUMBER", "ORDERPOSITION", "QUALITY", "QUALITYNAME", "VRK",
    "POINT", "USERNUMBER", "USERNAME", "TOKEN", "LABEL", "SOLL", "IST", "DISPENSINGDATETIME"};
inline const QDateTime RunTime(QDate(2026, 3, 5), QTime(14, 30, 15));
inline const QDateTime FirstDispensing(QDate(2026, 3, 1), QTime(8, 0));
inline const QString NotCalibrated = QStringLiteral("kein eichfähiger Beleg !");
inline const QString Sum = QString(QChar(0x2211));

// Quantities as the grid's statement delivers them: rounded to the display
// unit's decimals.
inline double rounded(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}
inline double preset(int row)
{
    return 10.0 + row % 5;
}
inline double dispensed(int row, int decimals)
{
    return rounded((1005 + 37 * row) / 1000.0, decimals);
}

// Rows of the result grid. Two operator names hold the CSV separator and
// quotes; the order numbers A00000, A00001, ... tell the rows apart in the
// PDF's text.
inline ReportDataSet resultRows(int rows, int decimals)
{
    ReportDataSet data(Data, ResultFields);
    for (int i = 0; i < rows; ++i) {
        const QString user = i == 5 ? QStringLiteral("Weber; Hans")
            : i == 6                ? QStringLiteral("Ölwechsel \"Express\"")
                                    : QStringLiteral("Müller");
        data.addRow({1000 + i, QStringLiteral("A%1").arg(i, 5, 10, QLatin1Char('0')), 1 + i % 3, QStringLiteral("011"),
            QStringLiteral("Motoröl 5W-30"), 1 + i % 4, 1 + i % 4, 7, user, QStringLiteral("6"),
            QStringLiteral("beendet"), preset(i), dispensed(i, decimals), FirstDispensing.addSecs(600 * i)});
    }
    return data;
}

// A number as the report shows it: fixed decimals, the locale's point.
inline QString shown(double value, int decimals, const QLocale &locale)
{
    return QString::number(value, 'f', decimals).replace(QLatin1Char('.'), locale.decimalPoint());
}

inline ReportDocument resultReport(
    const QString &language, const QLocale &locale, int decimals, int shownDecimals, int rows)
{
    BandReport layout = frxReportData();
    FillResultReport(
        layout, lookup(deliveredTexts(language)), language, decimals, QDate(2026, 3, 1), QDate(2026, 3, 5), locale);
    return LayOutReport(layout, resultRows(rows, shownDecimals), {locale, RunTime});
}

inline QByteArray run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// The PDF's pages as pdftotext lays their text out.
inline QStringList pdfPages(const QString &path)
{
    QStringList pages = QString::fromUtf8(run("pdftotext", {"-layout", path, "-"})).split(QLatin1Char('\f'));
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

inline QByteArray unzip(const QString &path, const QString &member)
{
    return run("unzip", {"-p", path, member});
}

inline QString pdfOf(const ReportDocument &report, const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    if (!ExportReportPdf(report, path))
        qWarning("the PDF was not written");
    return path;
}

} // namespace qv::test
