#pragma once

#include "results/BandReport.h"
#include "results/ReportDataSet.h"
#include "results/ReportDocument.h"

#include <QDateTime>
#include <QImage>
#include <QLocale>

#include <functional>

class QPainter;
class QPagedPaintDevice;

namespace qv::results {

struct LayoutOptions {
    // Numbers, dates and times are written the way this locale writes them.
    QLocale locale;
    // What [DATE] and [TIME] show; invalid: the program clock's now.
    QDateTime runTime;
};

// Told after each page; returning false stops the work.
using ReportProgress = std::function<bool(int done, int total)>;

// Lays the layout out over the rows of data, in two passes: first which
// bands go on which page (bands have fixed heights, so this needs no text),
// then every memo's text, now that [TOTALPAGES#] and each page's rows are
// known. The data band's data set must be data. Throws ReportError for a
// layout that cannot be laid out.
ReportDocument LayOutReport(const BandReport &layout, const ReportDataSet &data, const LayoutOptions &options = {});

// Paints one page. The painter's origin is the top left corner of the page's
// content (inside the margins), its unit the device's pixel; the device's
// resolution gives the scale.
void PaintReportPage(QPainter &painter, const ReportDocument &report, int page);

// Paints the pages from..to (0-based, inclusive) onto a paged device, a PDF
// writer or a printer, one device page each, after giving the device the
// report's page layout (where a printer refuses the margins, it keeps its
// own). Returns false when progress stopped it. Throws ReportError when the
// device cannot be painted on.
bool PaintReport(
    const ReportDocument &report, QPagedPaintDevice &device, int from, int to, const ReportProgress &progress = {});

// The whole sheet of one page, white, at the given scale.
QImage RenderReportPage(const ReportDocument &report, int page, double dotsPerMm);

} // namespace qv::results
