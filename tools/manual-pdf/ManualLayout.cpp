/*
 * Turns a manual, written as a head of key/value lines followed by Markdown, into an A4 PDF with a
 * title page, a table of contents and the body, each page with a footer. ManualSource::parse
 * splits the head from the Markdown. writeManualPdf loads the Markdown into a QTextDocument laid
 * out against the PDF writer, styles it, pushes stranded headings onto the next page, and then
 * reads each heading's page from the finished layout. The contents are laid out twice: first with
 * a placeholder page number to learn how many pages they take, then with the real numbers. Each
 * page is painted by shifting the painter onto a page-sized slice of a document's single long
 * layout.
 */
#include "ManualLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextTable>

#include <cmath>
#include <memory>
#include <vector>

namespace qv::manual {

namespace {

// Resolution of the writer. mm() and every position below are in device pixels at this resolution.
constexpr int Dpi = 300;
// Margins in millimetres; the footer sits in the bottom margin.
constexpr double MarginLeft = 22;
constexpr double MarginRight = 20;
constexpr double MarginTop = 20;
constexpr double MarginBottom = 24;
constexpr double FooterFromBottom = 13;

const QString BodyFont = QStringLiteral("DejaVu Sans");
const QString MonoFont = QStringLiteral("DejaVu Sans Mono");
constexpr double BodyPoints = 10;

double mm(double millimetres)
{
    // 25.4 mm to the inch, so 20 mm gives 20 / 25.4 * 300 ≈ 236.2 pixels.
    return millimetres / 25.4 * Dpi;
}

// Where the text of a page goes, in device pixels.
struct PageGeometry {
    // The text area inside the margins. Its height is also the height of one page of each
    // QTextDocument.
    QRectF body;
    // Vertical position of the footer, measured from the top of the page.
    double footerY = 0;
    QSizeF page;
};

PageGeometry geometry(const QPdfWriter &writer)
{
    PageGeometry g;
    // This is the whole sheet only because writeManualPdf sets zero page margins and the
    // resolution before calling here.
    g.page = QSizeF(writer.width(), writer.height());
    g.body = QRectF(mm(MarginLeft), mm(MarginTop), g.page.width() - mm(MarginLeft) - mm(MarginRight),
        g.page.height() - mm(MarginTop) - mm(MarginBottom));
    g.footerY = g.page.height() - mm(FooterFromBottom);
    return g;
}

QFont font(const QString &family, double points, bool bold = false)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

// A picture of the window with a thin grey frame, so that its light edges
// stand out from the page.
QImage framedPicture(const QString &file)
{
    QImage picture(file);
    if (picture.isNull())
        return picture;
    // The image is converted so a QPainter can draw on it whatever format the file had. The
    // adjusted rect keeps the one-pixel frame on the outermost pixels instead of one pixel past
    // the right and bottom edges.
    picture = picture.convertToFormat(QImage::Format_RGB32);
    QPainter p(&picture);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

// Gives every fragment of a block (and the block's own format) these
// properties; a size adjustment the Markdown reader gave a heading goes, as
// it would take precedence over a point size.
void setCharFormatOfBlock(QTextDocument &doc, const QTextBlock &block, const QTextCharFormat &format)
{
    const auto apply = [&format](QTextCharFormat f) {
        f.clearProperty(QTextFormat::FontSizeAdjustment);
        f.merge(format);
        return f;
    };
    struct Range {
        int position;
        int length;
        QTextCharFormat format;
    };
    // The ranges are collected before any are changed, because setting a format can merge or split
    // the fragments the iterator walks.
    std::vector<Range> ranges;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        ranges.push_back({it.fragment().position(), it.fragment().length(), it.fragment().charFormat()});
    for (const Range &r : ranges) {
        QTextCursor c(&doc);
        c.setPosition(r.position);
        c.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
        c.setCharFormat(apply(r.format));
    }
    // The block's own char format also covers a block with no fragments, such as an empty heading.
    QTextCursor(block).setBlockCharFormat(apply(block.charFormat()));
}

// The look of the text: heading sizes, chapters on new pages, images as
// wide as the text at most, tables with thin rules, code in a mono font.
bool styleBody(QTextDocument &doc, const QString &imageFolder, double bodyWidth, QString *error)
{
    // Image sizes are given in pixels of a 96 dpi screen; the layout scales
    // them to the writer's resolution.
    const double maxImageWidth = bodyWidth * 96.0 / Dpi;
    // Only the first level-1 heading starts without a page break. Every later chapter starts a new
    // page.
    bool firstChapter = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat bf = block.blockFormat();
        const int level = bf.headingLevel();
        if (level > 0) {
            QTextCharFormat cf;
            cf.setFontWeight(QFont::Bold);
            // Level 1 is 18 pt, level 2 is 13.5 pt, and level 3 and deeper are 11 pt.
            cf.setFontPointSize(level == 1 ? 18 : level == 2 ? 13.5 : 11);
            cf.setForeground(level == 1 ? QColor(0x1f, 0x4e, 0x3d) : QColor(0x20, 0x20, 0x20));
            setCharFormatOfBlock(doc, block, cf);
            bf.setTopMargin(level == 1 ? 0 : level == 2 ? 14 : 10);
            bf.setBottomMargin(level == 1 ? 12 : 5);
            if (level == 1 && !firstChapter)
                bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            if (level == 1)
                firstChapter = false;
            // A heading stays with what follows it.
            bf.setNonBreakableLines(true);
            QTextCursor(block).setBlockFormat(bf);
            // A heading is never checked for code or images.
            continue;
        }
        // Fenced blocks carry these properties. Any other non-empty block counts as code when
        // every fragment has a fixed-pitch font, as the Markdown reader gives indented code. A
        // length of 1 is just the block separator.
        bool code = bf.hasProperty(QTextFormat::BlockCodeFence) || bf.hasProperty(QTextFormat::BlockCodeLanguage);
        if (!code && block.length() > 1) {
            code = true;
            for (auto it = block.begin(); !it.atEnd(); ++it)
                code = code && it.fragment().charFormat().fontFixedPitch();
        }
        if (code) {
            // A code block of the Markdown.
            QTextCharFormat cf;
            cf.setFont(font(MonoFont, 8.5));
            setCharFormatOfBlock(doc, block, cf);
            bf.setBackground(QColor(0xf0, 0xf0, 0xf0));
            // A line too long for the page wraps rather than running off it.
            bf.setNonBreakableLines(false);
            bf.setLeftMargin(8);
            QTextCursor(block).setBlockFormat(bf);
        }
        bool hasImage = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            hasImage = true;
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            // Image names are resolved against imageFolder. A picture that cannot be read stops
            // the whole styling with an error.
            const QString file = QDir(imageFolder).filePath(image.name());
            QImage picture = framedPicture(file);
            if (picture.isNull()) {
                *error = QStringLiteral("the image %1 cannot be read").arg(file);
                return false;
            }
            // Registering the framed picture under the image's own name makes the layout draw it
            // instead of loading the file again.
            doc.addResource(QTextDocument::ImageResource, QUrl(image.name()), picture);
            // Widths are capped and the aspect ratio is kept. The A4 body is 168 mm ≈ 1984 px, so
            // the cap is ≈ 635, and a 1200 × 800 picture becomes ≈ 635 × 423.
            const double width = std::min<double>(picture.width(), maxImageWidth);
            image.setWidth(width);
            image.setHeight(picture.height() * width / picture.width());
            QTextCursor c(&doc);
            c.setPosition(fragment.position());
            c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            c.setCharFormat(image);
        }
        if (hasImage) {
            bf.setAlignment(Qt::AlignHCenter);
            bf.setTopMargin(6);
            bf.setBottomMargin(10);
            QTextCursor(block).setBlockFormat(bf);
        }
    }
    // Tables: thin rules, the header row shaded.
    for (QTextFrame *frame : doc.rootFrame()->childFrames()) {
        auto *table = qobject_cast<QTextTable *>(frame);
        if (!table)
            continue;
        QTextTableFormat tf = table->format();
        tf.setBorder(1);
        tf.setBorderBrush(QColor(0x90, 0x90, 0x90));
        tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        tf.setBorderCollapse(true);
        tf.setCellPadding(4);
        tf.setCellSpacing(0);
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setTopMargin(6);
        tf.setBottomMargin(10);
        // The first row repeats at the top of each page the table runs onto.
        tf.setHeaderRowCount(1);
        table->setFormat(tf);
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(0, column);
            QTextCharFormat cf = cell.format();
            cf.setBackground(QColor(0xe4, 0xec, 0xe8));
            cell.setFormat(cf);
            QTextCursor c = cell.firstCursorPosition();
            // The cursor selects the whole content of the header cell so that all of it is merged
            // to bold.
            c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
            QTextCharFormat bold;
            bold.setFontWeight(QFont::Bold);
            c.mergeCharFormat(bold);
        }
    }
    return true;
}

QTextDocument *newDocument(QPdfWriter &writer, const PageGeometry &g, QObject *parent)
{
    auto *doc = new QTextDocument(parent);
    // Laying out against the writer makes font metrics and image scaling match what is painted.
    doc->documentLayout()->setPaintDevice(&writer);
    doc->setDefaultFont(font(BodyFont, BodyPoints));
    doc->setDocumentMargin(0);
    // One document page is exactly the body rect. pageCount, pageOf and drawDocumentPage all
    // depend on this match.
    doc->setPageSize(g.body.size());
    // A word longer than the line (a path, a long option) breaks where it
    // must rather than running past the margin.
    QTextOption wrap = doc->defaultTextOption();
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc->setDefaultTextOption(wrap);
    return doc;
}

// Where the first line of a block stands, from the top of the text; for a
// block in a table, where the table begins.
double firstLineY(const QTextDocument &doc, const QTextBlock &block)
{
    if (QTextTable *table = QTextCursor(block).currentTable())
        return doc.documentLayout()->frameBoundingRect(table).top();
    const QTextLayout *layout = block.layout();
    const double top = doc.documentLayout()->blockBoundingRect(block).top();
    // The line's position leaves out the block's top margin, so a heading with a margin is placed
    // where its text stands. A block without lines falls back to its bounding rect.
    return layout && layout->lineCount() > 0 ? layout->position().y() + layout->lineAt(0).y() : top;
}

// The page (0-based) a line at y stands on. A line put at the top of a page
// may stand a hair above its edge.
int pageOf(double y, double pageHeight)
{
    // The body is 253 mm ≈ 2988.2 px high. A line at 2987.5 gives floor(2988.5 / 2988.2) = 1, so
    // it lands on page 1; without the +1 it would land on page 0.
    return int(std::floor((y + 1) / pageHeight));
}

// A heading at the foot of a page, whose text starts on the next one, goes
// to the next page with it. One at a time: each move shifts what follows.
void keepHeadingsWithTheirText(QTextDocument &doc, double pageHeight)
{
    // The scan restarts after every change because the layout has moved. It ends because each pass
    // either changes nothing or gives one more heading a page break, and such headings are skipped
    // on later passes.
    for (bool moved = true; moved;) {
        moved = false;
        for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
            QTextBlockFormat bf = block.blockFormat();
            // Chapters already start a page. Blocks that are not headings have level 0 and are
            // skipped too.
            if (bf.headingLevel() < 2 || bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                continue;
            const QTextBlock next = block.next();
            // The last block has no next block. When the next block is in a table, the table's top
            // counts.
            if (!next.isValid()
                || pageOf(firstLineY(doc, next), pageHeight) == pageOf(firstLineY(doc, block), pageHeight))
                continue;
            bf.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            QTextCursor(block).setBlockFormat(bf);
            moved = true;
        }
    }
}

struct Heading {
    int level = 0;
    QString text;
    int pageIndex = 0; // from the first page of the text, 0-based
};

std::vector<Heading> headingsOf(QTextDocument &doc, double pageHeight)
{
    std::vector<Heading> headings;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const int level = block.blockFormat().headingLevel();
        // Only the first two levels go into the contents.
        if (level < 1 || level > 2)
            continue;
        // The page comes from the final layout, so this must run after keepHeadingsWithTheirText.
        headings.push_back({level, block.text().trimmed(), pageOf(firstLineY(doc, block), pageHeight)});
    }
    return headings;
}

// The table of contents: each heading of the first two levels and its page.
void fillContents(QTextDocument &toc, const QString &caption, const std::vector<Heading> &headings, int firstPage)
{
    QTextCursor c(&toc);
    QTextBlockFormat title;
    title.setBottomMargin(14);
    QTextCharFormat titleChars;
    titleChars.setFont(font(BodyFont, 18, true));
    titleChars.setForeground(QColor(0x1f, 0x4e, 0x3d));
    c.setBlockFormat(title);
    c.insertText(caption, titleChars);

    QTextTableFormat tf;
    tf.setBorder(0);
    tf.setCellPadding(3);
    tf.setCellSpacing(0);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    // The heading text gets 90% of the width and the page number gets the rest.
    tf.setColumnWidthConstraints(
        {QTextLength(QTextLength::PercentageLength, 90), QTextLength(QTextLength::PercentageLength, 10)});
    c.movePosition(QTextCursor::End);
    // The table has one row per heading.
    QTextTable *table = c.insertTable(int(headings.size()), 2, tf);
    for (int row = 0; row < int(headings.size()); ++row) {
        const Heading &h = headings[size_t(row)];
        QTextCharFormat chars;
        chars.setFont(font(BodyFont, h.level == 1 ? 11 : 10, h.level == 1));
        QTextCursor text = table->cellAt(row, 0).firstCursorPosition();
        QTextBlockFormat indent;
        // Level-2 entries are indented, and each chapter after the first gets space above it.
        indent.setLeftMargin(h.level == 1 ? 0 : 60);
        indent.setTopMargin(h.level == 1 && row > 0 ? 8 : 0);
        text.setBlockFormat(indent);
        text.insertText(h.text, chars);
        QTextCursor number = table->cellAt(row, 1).firstCursorPosition();
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        // The number cell takes the same top margin so the number lines up with its heading.
        right.setTopMargin(indent.topMargin());
        number.setBlockFormat(right);
        // Body page indices are 0-based, so the page shown is firstPage plus the heading's index.
        number.insertText(QString::number(firstPage + h.pageIndex), chars);
    }
}

void drawFooter(QPainter &p, const PageGeometry &g, const QString &left, const QString &right)
{
    p.save();
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 2));
    // The rule sits 5 mm above footerY. The text box starts 1 mm below the rule and is 6 mm high.
    const double lineY = g.footerY - mm(5);
    p.drawLine(QPointF(g.body.left(), lineY), QPointF(g.body.right(), lineY));
    p.setFont(font(BodyFont, 8.5));
    p.setPen(QColor(0x40, 0x40, 0x40));
    const QRectF box(g.body.left(), lineY + mm(1), g.body.width(), mm(6));
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, left);
    p.drawText(box, Qt::AlignRight | Qt::AlignTop, right);
    p.restore();
}

void drawDocumentPage(QPainter &p, const PageGeometry &g, QTextDocument &doc, int pageIndex)
{
    p.save();
    p.translate(g.body.topLeft());
    // Page n of the document is the slice from n × body height down. The painter is moved so that
    // slice lands in the body rect and anything outside it is clipped.
    const QRectF view(0, pageIndex * g.body.height(), g.body.width(), g.body.height());
    p.translate(0, -view.top());
    p.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = view;
    // The text is always painted black, whatever the current palette gives.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc.documentLayout()->draw(&p, context);
    p.restore();
}

void drawTitlePage(
    QPainter &p, const PageGeometry &g, const ManualSource &source, const QString &version, const QString &imageFolder)
{
    p.save();
    // A coloured band, 8 mm high, runs across the top of the title page.
    p.fillRect(QRectF(0, 0, g.page.width(), mm(8)), QColor(0x1f, 0x4e, 0x3d));
    double y = g.body.top() + mm(40);
    p.setPen(QColor(0x1f, 0x4e, 0x3d));
    p.setFont(font(BodyFont, 34, true));
    const QString title = source.value(QStringLiteral("title"), QStringLiteral("Quorvane 6"));
    p.drawText(QRectF(g.body.left(), y, g.body.width(), mm(18)), Qt::AlignLeft | Qt::AlignVCenter, title);
    y += mm(20);
    p.setPen(QColor(0x30, 0x30, 0x30));
    p.setFont(font(BodyFont, 16));
    p.drawText(QRectF(g.body.left(), y, g.body.width(), mm(10)), Qt::AlignLeft | Qt::AlignVCenter,
        source.value(QStringLiteral("subtitle"), QString()));
    y += mm(11);
    p.setFont(font(BodyFont, 11));
    p.drawText(QRectF(g.body.left(), y, g.body.width(), mm(8)), Qt::AlignLeft | Qt::AlignVCenter,
        source.value(QStringLiteral("version"), QStringLiteral("Version")) + QLatin1Char(' ') + version);
    y += mm(18);
    // The picture is named in the head. If the file cannot be read, the page has no picture.
    const QImage picture
        = framedPicture(QDir(imageFolder).filePath(source.value(QStringLiteral("picture"), QString())));
    if (!picture.isNull()) {
        const double width = g.body.width();
        // The picture is scaled to the full body width, keeping its aspect ratio.
        const double height = picture.height() * width / picture.width();
        const QRectF target(g.body.left(), y, width, height);
        p.drawImage(target, picture);
    }
    p.restore();
}

} // namespace

ManualSource ManualSource::parse(const QString &text)
{
    ManualSource m;
    const QStringList lines = text.split(QLatin1Char('\n'));
    int i = 0;
    // A head line is a lower-case key, a colon and a value. The head ends at the first blank or
    // non-matching line. That line and everything after it are the Markdown: "title: Guide", "",
    // "# Intro" gives the head {title: Guide} and the Markdown "\n# Intro".
    static const QRegularExpression keyValue(QStringLiteral("^([a-z]+):\\s*(.*)$"));
    for (; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty())
            break;
        const QRegularExpressionMatch match = keyValue.match(line);
        if (!match.hasMatch())
            break;
        m.head.insert(match.captured(1), match.captured(2));
    }
    // Every line from i on is rejoined with the same separator the text was split on.
    m.markdown = lines.mid(i).join(QLatin1Char('\n'));
    return m;
}

bool writeManualPdf(const ManualSource &source, const QString &imageFolder, const QString &pdfFile,
    const QString &version, QString *error)
{
    QPdfWriter writer(pdfFile);
    writer.setResolution(Dpi);
    // The page layout has no margins, so the margins are applied only through geometry().
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    const QString title = source.value(QStringLiteral("title"), QStringLiteral("Quorvane 6"));
    writer.setTitle(title + QLatin1Char(' ') + source.value(QStringLiteral("subtitle"), QString()));
    writer.setCreator(QStringLiteral("Quorvane 6 manual-pdf"));
    const PageGeometry g = geometry(writer);

    // owner is the parent of both documents, so they are deleted on every return, including the
    // early ones.
    QObject owner;
    QTextDocument *body = newDocument(writer, g, &owner);
    body->setMarkdown(source.markdown, QTextDocument::MarkdownDialectGitHub);
    if (!styleBody(*body, imageFolder, g.body.width(), error))
        return false;
    // This runs before the page count and the heading pages are read, because it can move headings
    // and so add pages.
    keepHeadingsWithTheirText(*body, g.body.height());
    const int bodyPages = body->pageCount();
    const std::vector<Heading> headings = headingsOf(*body, g.body.height());

    // The contents take as many pages with the final numbers as with these.
    const QString contents = source.value(QStringLiteral("contents"), QStringLiteral("Contents"));
    QTextDocument *toc = newDocument(writer, g, &owner);
    // Three digits are assumed to be as wide as any real page number.
    fillContents(*toc, contents, headings, 999);
    const int tocPages = toc->pageCount();
    // Page 1 is the title page and the contents follow it, so one page of contents puts the body
    // at page 3.
    const int firstBodyPage = 2 + tocPages;
    // Filling the contents again with the real numbers must give the same length, or every number
    // in them would be off.
    toc->clear();
    fillContents(*toc, contents, headings, firstBodyPage);
    if (toc->pageCount() != tocPages) {
        *error = QStringLiteral("the table of contents changed its length");
        return false;
    }

    QPainter p;
    // Painting starts only after every layout is settled.
    if (!p.begin(&writer)) {
        *error = QStringLiteral("cannot write %1").arg(pdfFile);
        return false;
    }
    // Pictures of the window without loss: as JPEG their small captions blur.
    p.setRenderHint(QPainter::LosslessImageRendering);
    const QString pageWord = source.value(QStringLiteral("page"), QStringLiteral("Page"));
    const QString footerLeft = title + QStringLiteral(" \u2013 ") + source.value(QStringLiteral("subtitle"), QString());
    // Page numbers are 1-based. The lambda captures page by reference, so each footer shows the
    // current count.
    int page = 1;
    const auto footer = [&] { drawFooter(p, g, footerLeft, pageWord + QLatin1Char(' ') + QString::number(page)); };
    drawTitlePage(p, g, source, version, imageFolder);
    footer();
    for (int i = 0; i < tocPages; ++i) {
        // The title page is drawn on the first page. Each later page is opened before it is drawn.
        writer.newPage();
        ++page;
        drawDocumentPage(p, g, *toc, i);
        footer();
    }
    for (int i = 0; i < bodyPages; ++i) {
        writer.newPage();
        ++page;
        drawDocumentPage(p, g, *body, i);
        footer();
    }
    // end() finishes the PDF file, and its failure is reported as an error.
    if (!p.end()) {
        *error = QStringLiteral("cannot finish %1").arg(pdfFile);
        return false;
    }
    return true;
}

} // namespace qv::manual
