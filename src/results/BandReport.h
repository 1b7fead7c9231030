#pragma once

#include <QColor>
#include <QLineF>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include <stdexcept>
#include <vector>

namespace qv::results {

// A layout that cannot be laid out: an expression that names nothing, a
// number format that is no number format, bands higher than a page. These are
// mistakes in a layout, found the first time it is laid out, not user errors.
class ReportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Font of a memo. The sizes are pixels on a 96 dpi screen, the unit the
// layouts were drawn in; printers and PDFs get the same physical size.
struct ReportFont {
    QString family = QStringLiteral("Arial");
    int pixelSize = 11;
    bool bold = false;
};

// A text box. Its text may hold square-bracket expressions ([Variable],
// [<DataSet."FIELD">], [SUM(...)], [PAGE#], ...) that are replaced when the
// report is laid out; numbers that come out of an expression are written
// with numberFormat (printf style, "%2.3f") when one is set.
struct ReportMemo {
    QString name;
    QRectF rect; // millimetres from the band's top left corner (the left margin)
    QString text;
    ReportFont font;
    QColor color = Qt::black;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    QString numberFormat;
    // The memo grows to the width of its text, away from the edge it is
    // aligned to (right-aligned numbers grow to the left, so they stay under
    // their heading). A memo that does not grow cuts its text at its edges.
    bool autoWidth = false;
};

struct ReportLine {
    QLineF line; // millimetres within the band
    QColor color = Qt::black;
    double width = 0.2; // millimetres
};

// A rectangle, filled and/or framed on all four sides (an invalid colour
// leaves that part out).
struct ReportRect {
    QRectF rect; // millimetres within the band
    QColor fill;
    QColor frame;
    double frameWidth = 0.2; // millimetres
};

// Where and how often a band prints: the title once at the top of the first
// page, the page header and footer on every page (the footer at the bottom),
// the data band once per row of its data set, the summary once after the last
// row.
enum class BandKind { Title, PageHeader, Data, Summary, PageFooter };

struct ReportBand {
    BandKind kind = BandKind::Data;
    QString name; // what COUNT() and SUM() name, e.g. "MasterData1"
    double height{}; // millimetres; bands never stretch
    QString dataSet; // the data band's data set, e.g. "frxDBDatasetData"
    // Drawn in this order: rectangles under lines under texts.
    QVector<ReportRect> rects;
    QVector<ReportLine> lines;
    QVector<ReportMemo> memos;

    ReportMemo &addMemo(const QString &name, const QRectF &rect, const QString &text);
};

struct ReportPageSetup {
    QPageSize::PageSizeId size = QPageSize::A4;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{10, 10, 10, 10}; // millimetres

    QPageLayout pageLayout() const;
    QSizeF paperSize() const; // millimetres, oriented
    QSizeF contentSize() const; // the paper less the margins
};

// A report layout: page, bands and variables. At most one band of each kind;
// the bands print in the order their kinds describe, whatever order they were
// added in.
class BandReport {
public:
    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    ReportPageSetup &page() { return m_page; }
    const ReportPageSetup &page() const { return m_page; }

    // Adds a band of a kind the layout does not have yet. The reference stays
    // valid until the next band is added.
    ReportBand &addBand(BandKind kind, const QString &name, double height);
    ReportBand *band(BandKind kind);
    const ReportBand *band(BandKind kind) const;
    const std::vector<ReportBand> &bands() const { return m_bands; }

    // A memo by name, in whichever band; nullptr when there is none.
    ReportMemo *findMemo(const QString &name);
    const ReportMemo *findMemo(const QString &name) const;
    // The same, for code that fills a layout it built itself: a missing memo
    // is a mistake in that code, so it throws ReportError.
    ReportMemo &memo(const QString &name);

    // Variables hold text, shown as it is (a variable's value is not read for
    // expressions again). Names compare without regard to case.
    bool hasVariable(const QString &name) const;
    QString variable(const QString &name) const;
    // Sets an existing variable or adds a new one at the end.
    void setVariable(const QString &name, const QString &value);
    QStringList variableNames() const;

private:
    int variableIndex(const QString &name) const;

    QString m_name;
    ReportPageSetup m_page;
    std::vector<ReportBand> m_bands;
    QVector<QPair<QString, QString>> m_variables;
};

} // namespace qv::results
