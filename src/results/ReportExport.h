#pragma once

#include "results/ReportDocument.h"
#include "results/ReportRenderer.h"

#include <QString>

namespace qv::results {

// The exports of a laid-out report. Each writes the whole file or nothing:
// a failed or stopped export leaves an existing file of that name as it was.
// Failures throw ReportError with a text for the user.

// The pages as printed. Returns false when progress stopped it.
bool ExportReportPdf(const ReportDocument &report, const QString &path, const ReportProgress &progress = {});

// The data: a line of the page header's texts, then one line per data row
// with the row's memo texts, in the columns' order (left to right), separated
// by ";". Texts with a separator, a quote or a line break are quoted ("" for
// a quote in them); numbers are written as the report shows them, with the
// locale's decimal point, which is what a spreadsheet set to the same
// language reads as a number. Title, summary and page footers are left out,
// so that every line is a record. UTF-8 with a byte order mark (without it,
// spreadsheet programs on the workshop's PCs read the umlauts and the sum
// sign as the local code page) and CR LF line ends.
void ExportReportCsv(const ReportDocument &report, const QString &path);

// The report as a list for reading: the title, the headings, the rows and
// the summary under the columns they stand in, each column as wide as its
// longest text, right-aligned columns padded on the left; no page breaks.
// UTF-8 without a byte order mark, LF line ends.
void ExportReportText(const ReportDocument &report, const QString &path);

// A spreadsheet: a bold header row of the headings, then one row per data
// row. Memos that show one number become number cells, rounded to the
// decimals their number format shows and formatted with as many, so that
// the cells hold what the report shows; everything else is text.
void ExportReportXlsx(const ReportDocument &report, const QString &path);

} // namespace qv::results
