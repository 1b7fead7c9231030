/*
 * Turns a band report and its data set into laid-out pages, and paints those pages on printers,
 * paged devices and images. LayOutReport compiles each band's memos and shapes into entries of one
 * style table, doc.styles, and every page item refers to that table by index. It then orders the
 * data memos into export columns, lets paginate decide which band goes where, and evaluates each
 * placed band with an ExpressionContext whose row and sum range depend on the band's kind. The
 * same pass fills the export rows, headings, summary and title. PaintReportPage draws one page's
 * items in device pixels; PaintReport and RenderReportPage both rely on it, and both need a
 * document made by LayOutReport first.
 */
#include "results/ReportRenderer.h"

#include "core/Clock.h"
#include "results/ReportExpression.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace qv::results {

// Picks the column that holds the rect's anchor point, chosen by its alignment: the right edge,
// the centre or the left edge. When no column holds it, the nearest column edge wins. Example:
// columns 10..30 and 40..60 with a left-aligned rect at 33 give distances 3 and 7, so the answer
// is column 0.
int ReportDocument::columnAt(const QRectF &rect, Qt::Alignment alignment) const
{
    // Callers treat -1 as "no column" (the m.column >= 0 checks).
    if (columns.isEmpty())
        return -1;
    const double anchor = (alignment & Qt::AlignRight) ? rect.right()
        : (alignment & Qt::AlignHCenter)               ? rect.center().x()
                                                       : rect.left();
    // The strict < below keeps the earlier column on a tie.
    int nearest = 0;
    double best = 1e300;
    for (int i = 0; i < columns.size(); ++i) {
        const ReportColumn &c = columns[i];
        if (anchor >= c.left && anchor <= c.right)
            return i;
        const double distance = std::min(std::abs(anchor - c.left), std::abs(anchor - c.right));
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

namespace {

// Bands are laid out in millimetres that add up in steps such as 5.5; a
// rounding error must not push the last row that fits onto the next page.
constexpr double Tolerance = 1e-6;

// The memo pointer points into the layout's band, so the layout must outlive this compiled form.
struct CompiledMemo {
    const ReportMemo *memo = nullptr;
    CompiledText text;
    NumberFormat format;
    int style = 0;
    // The memo's index into the report's shared style table.
    int column = -1; // data band: the column it is; other bands: the one it stands over
};

// rectStyles[i] and lineStyles[i] are the style indices of band->rects[i] and band->lines[i].
struct CompiledBand {
    const ReportBand *band = nullptr;
    QVector<CompiledMemo> memos;
    QVector<int> rectStyles;
    QVector<int> lineStyles;
};

// y is in millimetres from the top of the page's content area; row is the data row, or -1 for the
// other bands.
struct PlacedBand {
    const CompiledBand *band = nullptr;
    double y = 0;
    int row = -1;
};

// The data rows on the page, as the half-open range firstRow..endRow; the two are equal on a page
// without rows.
struct PagePlan {
    QVector<PlacedBand> bands;
    int firstRow = 0;
    int endRow = 0;
};

QFont fontOf(const ReportFont &f)
{
    QFont font(f.family);
    // Qt uses the hint to pick a sans-serif face when the family is not installed.
    font.setStyleHint(QFont::SansSerif);
    // Pixels of a 96 dpi screen are 3/4 of a point; as points the size stays
    // the same on paper whatever the device's resolution.
    font.setPointSizeF(f.pixelSize * 0.75);
    font.setBold(f.bold);
    return font;
}

// Appends one style per rect, then per line, then per memo to the shared table, and keeps each
// one's index for the page items.
CompiledBand compileBand(const ReportBand &band, const ExpressionNames &names, QVector<ReportStyle> &styles)
{
    CompiledBand compiled;
    compiled.band = &band;
    for (const ReportRect &r : band.rects) {
        ReportStyle s;
        s.color = r.frame;
        s.fill = r.fill;
        s.lineWidth = r.frameWidth;
        compiled.rectStyles << int(styles.size());
        styles << s;
    }
    for (const ReportLine &l : band.lines) {
        ReportStyle s;
        s.color = l.color;
        s.lineWidth = l.width;
        compiled.lineStyles << int(styles.size());
        styles << s;
    }
    for (const ReportMemo &m : band.memos) {
        CompiledMemo c;
        c.memo = &m;
        try {
            c.text = CompileText(m.text, names);
            c.format = NumberFormat::parse(m.numberFormat);
        } catch (const ReportError &e) {
            throw ReportError(
                QStringLiteral("memo %1: %2").arg(m.name, QString::fromStdString(e.what())).toStdString());
        }
        ReportStyle s;
        s.font = fontOf(m.font);
        s.color = m.color;
        s.alignment = m.alignment;
        s.autoWidth = m.autoWidth;
        c.style = int(styles.size());
        styles << s;
        compiled.memos << c;
    }
    return compiled;
}

// Which band goes where on which page. Titles, headers and footers take
// their room on every page they print on; rows fill what is left; the summary
// follows the last row, on a page of its own if it does not fit.
QVector<PagePlan> paginate(const CompiledBand *title, const CompiledBand *header, const CompiledBand *data,
    const CompiledBand *summary, const CompiledBand *footer, int rows, double pageHeight)
{
    // Rows and the summary must end at or above this line; the footer itself is placed here on
    // every page once pagination is done.
    const double footerTop = pageHeight - (footer ? footer->band->height : 0.0);
    QVector<PagePlan> pages;
    double y = 0;
    int next = 0;
    // Adds a band at the current y on the last page and moves y down by the band's height.
    auto place = [&](const CompiledBand *band, int row) {
        pages.last().bands.append({band, y, row});
        y += band->band->height;
    };
    auto fits = [&](const CompiledBand *band) { return y + band->band->height <= footerTop + Tolerance; };
    // A new page's row range starts empty at the next row. The title goes only on the first page,
    // while the header goes on every page.
    auto newPage = [&] {
        pages.append(PagePlan{{}, next, next});
        y = 0;
        if (pages.size() == 1 && title)
            place(title, -1);
        if (header)
            place(header, -1);
        if (y > footerTop + Tolerance)
            throw ReportError("the title, page header and page footer are higher than the page");
    };
    // There is always at least one page, even with no rows and no bands.
    newPage();
    if (data) {
        for (int r = 0; r < rows; ++r) {
            if (!fits(data)) {
                // When the current page has no row yet, a new page has the same room left, so
                // paging on would never end. Example: page 100, header 20, footer 10 and row 80
                // give 20 + 80 > 90 on the first page.
                if (pages.last().endRow == pages.last().firstRow)
                    throw ReportError("not a single data row fits on a page");
                newPage();
            }
            place(data, r);
            // next is the row after the one just placed, so it is the end of this page's row
            // range.
            pages.last().endRow = ++next;
        }
    }
    if (summary) {
        // A summary that does not fit gets a fresh page with only the header above it; if it still
        // does not fit, no page can hold it.
        if (!fits(summary))
            newPage();
        if (!fits(summary))
            throw ReportError("the summary is higher than a page");
        place(summary, -1);
    }
    if (footer) {
        // Footers are added last because only now is every page known.
        for (PagePlan &p : pages)
            p.bands.append({footer, footerTop, -1});
    }
    return pages;
}

// Joins with one space, skipping empty sides.
QString joined(const QString &a, const QString &b)
{
    return a.isEmpty() ? b : (b.isEmpty() ? a : a + QLatin1Char(' ') + b);
}

} // namespace

ReportDocument LayOutReport(const BandReport &layout, const ReportDataSet &data, const LayoutOptions &options)
{
    ReportDocument doc;
    doc.name = layout.name();
    doc.pageLayout = layout.page().pageLayout();

    const ReportBand *dataBand = layout.band(BandKind::Data);
    // The data band's data set is matched by name, ignoring case.
    if (dataBand && dataBand->dataSet.compare(data.name(), Qt::CaseInsensitive) != 0)
        throw ReportError(QStringLiteral("the data band %1 prints %2, not %3")
                              .arg(dataBand->name, dataBand->dataSet, data.name())
                              .toStdString());
    ExpressionNames names;
    names.report = &layout;
    // Without a data band, expressions see no data.
    names.data = dataBand ? &data : nullptr;
    names.dataBand = dataBand ? dataBand->name : QString();

    // Compiled in the order the kinds print, each at most once.
    std::optional<CompiledBand> compiled[5];
    // Each band goes into its kind's slot, so a later band of the same kind takes that slot.
    for (const ReportBand &band : layout.bands())
        compiled[int(band.kind)] = compileBand(band, names, doc.styles);
    // The pointers point into the compiled array, which lives until the function returns.
    auto get = [&](BandKind kind) -> CompiledBand * {
        auto &c = compiled[int(kind)];
        return c ? &*c : nullptr;
    };
    CompiledBand *title = get(BandKind::Title);
    CompiledBand *header = get(BandKind::PageHeader);
    CompiledBand *rowBand = get(BandKind::Data);
    CompiledBand *summary = get(BandKind::Summary);
    CompiledBand *footer = get(BandKind::PageFooter);

    // The data band's memos left to right are the columns; the other bands'
    // memos are placed into them for the exports.
    if (rowBand) {
        QVector<int> order(rowBand->memos.size());
        std::iota(order.begin(), order.end(), 0);
        // A stable sort by left edge, so ties keep layout order. Example: memos with lefts 50, 10
        // and 30 give order 1, 2, 0, so memo 1 becomes column 0.
        std::stable_sort(order.begin(), order.end(),
            [&](int a, int b) { return rowBand->memos[a].memo->rect.left() < rowBand->memos[b].memo->rect.left(); });
        for (int i = 0; i < order.size(); ++i) {
            CompiledMemo &m = rowBand->memos[order[i]];
            m.column = i;
            doc.columns.append({m.memo->name, m.memo->rect.left(), m.memo->rect.right(), m.memo->alignment});
        }
    }
    // The other bands' memos get the column they stand over; this is -1 only when the data band
    // has no memos or there is no data band.
    for (CompiledBand *band : {title, header, summary, footer})
        if (band)
            for (CompiledMemo &m : band->memos)
                m.column = doc.columnAt(m.memo->rect, m.memo->alignment);

    // Without a data band no rows are laid out, whatever the data set holds.
    const int rows = rowBand ? data.rowCount() : 0;
    const QVector<PagePlan> plans
        = paginate(title, header, rowBand, summary, footer, rows, layout.page().contentSize().height());

    ReportSums sums(data);
    ExpressionContext context;
    context.data = names.data;
    context.sums = &sums;
    // Pagination comes before evaluation, so the page total is known to every band.
    context.totalPages = int(plans.size());
    // A valid runTime fixes the time shown; otherwise the clock's current time is used.
    context.runTime = options.runTime.isValid() ? options.runTime : qv::core::Clock::now();
    context.locale = options.locale;

    doc.pages.resize(plans.size());
    doc.rows.resize(rows);
    // One heading text and one summary text per column, filled from the header and summary memos
    // below.
    doc.headings = QStringList(doc.columns.size());
    doc.summary = QStringList(doc.columns.size());
    QVector<QPair<double, QString>> titleTexts;

    for (int p = 0; p < plans.size(); ++p) {
        const PagePlan &plan = plans[p];
        ReportPage &page = doc.pages[p];
        // A size estimate only: rows on the page plus a few bands, times the memos per row.
        page.items.reserve((plan.endRow - plan.firstRow + 4) * (rowBand ? rowBand->memos.size() : 1));
        context.page = p + 1;
        for (const PlacedBand &placed : plan.bands) {
            const CompiledBand &band = *placed.band;
            const BandKind kind = band.band->kind;
            // What the band's aggregates cover: the data band counts up to
            // its row, a page header or footer its page (a header's running
            // sum is what the pages before carried forward), title and
            // summary everything.
            switch (kind) {
            case BandKind::Data:
                context.row = placed.row;
                context.rangeFirst = plan.firstRow;
                // Example: a page holding rows 40..79, at row 45, gives page sums over 40..45 and
                // running sums over 0..45 (end 46).
                context.rangeEnd = context.runningEnd = placed.row + 1;
                break;
            case BandKind::PageHeader:
            case BandKind::PageFooter:
                // Example: for rows 40..79, the header's row is 40 and its running sum covers rows
                // 0..39; the footer's row is 79 and its running sum covers rows 0..79.
                context.row = kind == BandKind::PageHeader ? plan.firstRow : plan.endRow - 1;
                context.rangeFirst = plan.firstRow;
                context.rangeEnd = plan.endRow;
                context.runningEnd = kind == BandKind::PageHeader ? plan.firstRow : plan.endRow;
                break;
            case BandKind::Title:
            case BandKind::Summary:
                context.row = kind == BandKind::Title ? 0 : rows - 1;
                context.rangeFirst = 0;
                context.rangeEnd = context.runningEnd = rows;
                break;
            }
            // With no rows, or on a summary page after the last row (the header's row then equals
            // rows), there is no current row.
            if (context.row >= rows)
                context.row = -1;

            // Band content is stored relative to the band, so it is moved down to where the band
            // was placed.
            const QPointF at(0, placed.y);
            for (int i = 0; i < band.band->rects.size(); ++i)
                page.items.append(
                    {ReportItem::Kind::Rect, band.rectStyles[i], band.band->rects[i].rect.translated(at), {}});
            for (int i = 0; i < band.band->lines.size(); ++i) {
                const QLineF l = band.band->lines[i].line.translated(at);
                // The line is kept as a rect from p1 to p2; painting draws from its top-left to
                // its bottom-right, which keeps the line's direction.
                page.items.append({ReportItem::Kind::Line, band.lineStyles[i], QRectF(l.p1(), l.p2()), {}});
            }
            QVector<ReportCell> *cells = nullptr;
            if (kind == BandKind::Data) {
                // Each data row is placed exactly once, so each export row is filled once.
                cells = &doc.rows[placed.row];
                cells->resize(doc.columns.size());
            }
            for (const CompiledMemo &m : band.memos) {
                QVariant single;
                const QString text = EvaluateText(m.text, m.format, context, &single);
                // An empty text draws nothing but still empties its export cell.
                if (!text.isEmpty())
                    page.items.append({ReportItem::Kind::Text, m.style, m.memo->rect.translated(at), text});
                if (cells) {
                    ReportCell &cell = (*cells)[m.column];
                    cell.text = text;
                    // A cell counts as a number only when the memo is one expression giving a
                    // number. Its decimals come from the number format if there is one, else 0 for
                    // whole numbers (3.0) and -1 otherwise (2.5).
                    if (m.text.isSingleExpression() && IsNumber(single)) {
                        cell.isNumber = true;
                        cell.number = single.toDouble();
                        cell.decimals = !m.format.isEmpty()          ? m.format.decimals()
                            : cell.number == std::floor(cell.number) ? 0
                                                                     : -1;
                    }
                } else if (kind == BandKind::PageHeader && p == 0 && m.column >= 0) {
                    doc.headings[m.column] = joined(doc.headings[m.column], text);
                } else if (kind == BandKind::Summary && m.column >= 0) {
                    doc.summary[m.column] = joined(doc.summary[m.column], text);
                } else if (kind == BandKind::Title && !text.isEmpty()) {
                    titleTexts.append({m.memo->rect.left(), text});
                }
            }
        }
    }
    // Title texts read left to right by their memos' left edges.
    std::stable_sort(
        titleTexts.begin(), titleTexts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &t : titleTexts)
        doc.title << t.second;
    return doc;
}

void PaintReportPage(QPainter &painter, const ReportDocument &report, int pageIndex)
{
    // A page outside the document draws nothing.
    if (pageIndex < 0 || pageIndex >= report.pages.size())
        return;
    QPaintDevice *device = painter.device();
    // Items are in millimetres; at 300 dpi one millimetre is about 11.81 device pixels.
    const double sx = device->logicalDpiX() / 25.4;
    const double sy = device->logicalDpiY() / 25.4;
    auto toDevice = [&](const QRectF &r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };
    // Font metrics per style, made when a style is first drawn on this page.
    std::vector<std::optional<QFontMetricsF>> metrics(report.styles.size());
    // The font is set only when the style changes from the last text drawn.
    int currentFont = -1;

    // The painter's state is saved and restored, so the caller gets it back as it was.
    painter.save();
    for (const ReportItem &item : report.pages[pageIndex].items) {
        const ReportStyle &style = report.styles[item.style];
        const QRectF r = toDevice(item.rect);
        switch (item.kind) {
        case ReportItem::Kind::Rect:
            if (style.fill.isValid())
                painter.fillRect(r, style.fill);
            if (style.color.isValid()) {
                // Line widths are millimetres scaled to pixels, but never below one pixel: 0.1 mm
                // at 96 dpi would be 0.38.
                painter.setPen(QPen(style.color, std::max(1.0, style.lineWidth * sx)));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
            }
            break;
        case ReportItem::Kind::Line:
            painter.setPen(QPen(style.color, std::max(1.0, style.lineWidth * sx)));
            painter.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ReportItem::Kind::Text: {
            if (currentFont != item.style) {
                painter.setFont(style.font);
                currentFont = item.style;
            }
            if (!metrics[item.style])
                metrics[item.style].emplace(style.font, device);
            const QFontMetricsF &fm = *metrics[item.style];
            painter.setPen(style.color);
            const QStringList lines = item.text.split(QLatin1Char('\n'));
            const double lineHeight = fm.height();
            double top = r.top();
            // The block of lines is placed as a whole. Example: 2 lines of 10 in a rect 30 high,
            // centred, start 5 below its top.
            if (style.alignment & Qt::AlignVCenter)
                top = r.top() + (r.height() - lineHeight * lines.size()) / 2;
            else if (style.alignment & Qt::AlignBottom)
                top = r.bottom() - lineHeight * lines.size();
            // A left-aligned text that may grow needs no measuring: it starts
            // at its memo's left edge whatever its width (most of a page).
            const bool measure = !style.autoWidth || (style.alignment & (Qt::AlignRight | Qt::AlignHCenter));
            bool clipped = false;
            for (int i = 0; i < lines.size(); ++i) {
                const double advance = measure ? fm.horizontalAdvance(lines[i]) : 0.0;
                double x = r.left();
                if (style.alignment & Qt::AlignRight)
                    x = r.right() - advance;
                else if (style.alignment & Qt::AlignHCenter)
                    x = r.center().x() - advance / 2;
                // Only fixed-width text wider than its memo is clipped, set once for the item and
                // restored after its last line.
                if (!style.autoWidth && advance > r.width() && !clipped) {
                    painter.save();
                    painter.setClipRect(r);
                    clipped = true;
                }
                // drawText takes the baseline, which lies one ascent below the line's top.
                painter.drawText(QPointF(x, top + i * lineHeight + fm.ascent()), lines[i]);
            }
            if (clipped)
                painter.restore();
            break;
        }
        }
    }
    painter.restore();
}

bool PaintReport(
    const ReportDocument &report, QPagedPaintDevice &device, int from, int to, const ReportProgress &progress)
{
    // The range is clamped to the report's pages.
    from = std::max(from, 0);
    to = std::min(to, report.pageCount() - 1);
    // Some devices refuse a whole page layout, so at least the page size and orientation are set.
    if (!device.setPageLayout(report.pageLayout)) {
        device.setPageSize(report.pageLayout.pageSize());
        device.setPageOrientation(report.pageLayout.orientation());
    }
    QPainter painter;
    if (!painter.begin(&device))
        throw ReportError("the report cannot be painted on this device");
    for (int page = from; page <= to; ++page) {
        // Beginning the painter opens the first page; each later page must be asked for.
        if (page > from && !device.newPage()) {
            painter.end();
            throw ReportError("the device refused a new page");
        }
        PaintReportPage(painter, report, page);
        // Progress gets pages done and the total after each page. Example: pages 2..5 give 1/4 up
        // to 4/4, and a false answer ends the printout with false.
        if (progress && !progress(page - from + 1, to - from + 1)) {
            painter.end();
            return false;
        }
    }
    if (!painter.end())
        throw ReportError("the report could not be finished on this device");
    return true;
}

// The image covers the whole paper, margins included, and is at least 1 by 1 pixel.
QImage RenderReportPage(const ReportDocument &report, int page, double dotsPerMm)
{
    const QRectF paper = report.pageLayout.fullRect(QPageLayout::Millimeter);
    QImage image(qMax(1, qRound(paper.width() * dotsPerMm)), qMax(1, qRound(paper.height() * dotsPerMm)),
        QImage::Format_ARGB32_Premultiplied);
    // Painting scales by the device's whole-number resolution, so the margins
    // must be placed with the same one.
    const int dpi = std::max(1, qRound(dotsPerMm * 25.4));
    // Example: 4 dots per mm rounds to 102 dpi, or 4016 dots per metre. Reading that back gives
    // 102 dpi, so the margins below use 102 / 25.4, about 4.0157 dots per mm.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    dotsPerMm = image.logicalDpiX() / 25.4;
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QMarginsF margins = report.pageLayout.margins(QPageLayout::Millimeter);
    // Items are relative to the content area, so the origin moves to the top-left margin corner.
    painter.translate(margins.left() * dotsPerMm, margins.top() * dotsPerMm);
    PaintReportPage(painter, report, page);
    return image;
}

} // namespace qv::results
