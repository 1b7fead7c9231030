#pragma once

#include "core/UserInteraction.h" // TextLookup
#include "results/BandReport.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace qv::results {

// The result report: the rows of the result grid on A4 landscape, with page
// sums, a running sum and the page count in every page footer and the count
// and grand totals after the last row. Data set "frxDBDatasetData", data
// band "MasterData1". Its texts are the design-time ones until
// FillResultReport puts in those of the display language.
BandReport frxReportData();

// The printout of dispensings on A4 portrait (automatic and manual printing),
// data set "frxDBDatasetPrint", with the sum of the dispensed quantities.
BandReport frxReportPrinting();

// The number format of the result report for the display unit's decimals:
// 0 "%2.0f", 1 "%2.1f", 3 "%2.3f", anything else "%2.2f".
QString ResultNumberFormat(int decimals);

// Puts a run's texts into the result report: the headline (text 3040 and the
// two dates of the result filter in the locale's short date format), the
// thirteen column headings, "kein eichfähiger Beleg !" in the footer only for
// the language "DE", the number format on the quantity columns and sums, the
// count, page sum, running sum and page count texts, and the report's name
// (text 3040, the preview's title and the exported files' default name).
void FillResultReport(BandReport &report, const qv::core::TextLookup &text, const QString &languageCode, int decimals,
    const QDate &from, const QDate &upTo, const QLocale &locale = QLocale());

// Puts a printout's texts into the printing layout: title, headings and the
// page footer from the text table, and the sum with the display unit's name
// (e.g. "ltr"), the quantities and the sum in the unit's display format
// (e.g. "0.00").
void FillPrintingReport(
    BandReport &report, const qv::core::TextLookup &text, const QString &unitName, const QString &displayFormat);

} // namespace qv::results
