#pragma once

#include <QColor>
#include <QFont>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace qv::results {

// How an item of a laid-out page is drawn. Items share styles: ten thousand
// rows of the same memo carry one style, not ten thousand fonts.
struct ReportStyle {
    QFont font;
    QColor color; // text, line or frame
    QColor fill; // rectangles; invalid: not filled
    double lineWidth = 0.2; // millimetres
    Qt::Alignment alignment; // texts
    bool autoWidth = false; // texts: grow instead of cutting
};

// One thing on a laid-out page, in millimetres from the top left corner of
// the page's content (inside the margins). A line runs from the rectangle's
// top left to its bottom right corner.
struct ReportItem {
    enum class Kind : quint8 { Text, Line, Rect };
    Kind kind = Kind::Text;
    int style = 0;
    QRectF rect;
    QString text;
};

struct ReportPage {
    QVector<ReportItem> items;
};

// A data memo's value in one row, for the exports: the text the page shows,
// and for a memo that is one numeric expression the number itself with the
// decimals its number format shows (-1: as many as it has).
struct ReportCell {
    QString text;
    bool isNumber = false;
    double number = 0;
    int decimals = -1;
};

// The data band's memos, left to right, are the columns of the exports.
struct ReportColumn {
    QString memo;
    double left = 0;
    double right = 0;
    Qt::Alignment alignment;
};

// A report laid out into pages with every expression evaluated: what the
// preview shows, the printer and the PDF writer paint, and the CSV, text and
// spreadsheet exports write. It holds no reference to its layout or its data.
struct ReportDocument {
    QString name;
    QPageLayout pageLayout;
    QVector<ReportStyle> styles;
    QVector<ReportPage> pages;

    QVector<ReportColumn> columns;
    // The title band's texts, left to right.
    QStringList title;
    // The first page header's texts, each under the column it stands over
    // (see columnAt); several in one column are joined with a blank.
    QStringList headings;
    QVector<QVector<ReportCell>> rows;
    // The summary's texts, placed into columns like the headings.
    QStringList summary;

    int pageCount() const { return int(pages.size()); }
    // The column a memo of another band belongs to: the one whose span holds
    // the edge the memo is aligned to (its right edge when right-aligned, its
    // middle when centred, else its left edge), otherwise the nearest one; -1
    // when there are no columns.
    int columnAt(const QRectF &rect, Qt::Alignment alignment) const;
};

} // namespace qv::results
