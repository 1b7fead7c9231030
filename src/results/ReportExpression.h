#pragma once

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <QVector>

namespace qv::results {

class BandReport;
class ReportDataSet;

// A printf-style number format with exactly one numeric conversion (f, F, e,
// E, g, G, d or i), optionally with text around it ("%2.3f", "%d", "%8.2f l").
// Checked once when a layout is laid out, so that a user-supplied format can
// never reach printf with the wrong arguments. The decimal point is the
// locale's, as everywhere else the program shows a number.
class NumberFormat {
public:
    NumberFormat() = default;
    // An empty text gives an empty format; anything that is not a format of
    // the kind above throws ReportError.
    static NumberFormat parse(const QString &format);

    bool isEmpty() const { return m_conversion == 0; }
    // Digits after the point the format shows: its precision for f and e
    // (6 when it gives none, as printf), 0 for d and i, -1 for g.
    int decimals() const { return m_decimals; }
    QString apply(double value, const QLocale &locale) const;

private:
    QByteArray m_format; // validated; for d and i rewritten to %lld
    char m_conversion = 0;
    int m_decimals = -1;
};

// One square-bracket expression of a memo text, with every name already
// resolved, so that laying out ten thousand rows looks nothing up by name.
struct ReportExpression {
    enum class Kind { Constant, Field, Count, Sum, Page, TotalPages, Date, Time };
    Kind kind = Kind::Constant;
    QString constant; // a variable's value
    int field = -1; // Field, Sum
    // Sum and Count over every row so far instead of the band's own range
    // (the flag 2 of SUM(...,Band,2)).
    bool running = false;
};

// A memo text cut into literal text and expressions.
struct CompiledText {
    struct Segment {
        QString literal;
        bool isExpression = false;
        ReportExpression expression;
    };
    QVector<Segment> segments;

    // The text is one expression and nothing else: its value is the memo's
    // value, which an export may keep as a number.
    bool isSingleExpression() const { return segments.size() == 1 && segments[0].isExpression; }
};

// What the expressions of a layout may name: the layout's variables, the
// data band's data set and fields, and the data band itself in COUNT and SUM.
struct ExpressionNames {
    const BandReport *report = nullptr;
    const ReportDataSet *data = nullptr;
    QString dataBand;
};

// Throws ReportError naming the expression that names nothing.
CompiledText CompileText(const QString &text, const ExpressionNames &names);

// Sums of the data set's numeric fields over ranges of rows, from prefix sums
// made the first time a field is summed: a page footer's sum then costs the
// same on page 1 and on page 250.
class ReportSums {
public:
    explicit ReportSums(const ReportDataSet &data) : m_data(data) { }
    double sum(int field, int first, int end);

private:
    const ReportDataSet &m_data;
    QHash<int, QVector<double>> m_prefix;
};

// Where an expression is evaluated. Aggregates cover the rows
// [rangeFirst, rangeEnd), or [0, runningEnd) when running.
struct ExpressionContext {
    const ReportDataSet *data = nullptr;
    ReportSums *sums = nullptr;
    int row = -1; // the current row; -1: none
    int rangeFirst = 0;
    int rangeEnd = 0;
    int runningEnd = 0;
    int page = 0; // 1-based
    int totalPages = 0;
    QDateTime runTime;
    QLocale locale;
};

QVariant Evaluate(const ReportExpression &expression, const ExpressionContext &context);

// A value as a memo shows it: numbers with the number format when there is
// one (else without needless digits and without grouping), date and time as
// the grids show them, text as it is, NULL as nothing.
QString FormatValue(const QVariant &value, const NumberFormat &format, const QLocale &locale);
bool IsNumber(const QVariant &value);

// The memo's text with its expressions replaced. When the text is a single
// expression, its raw value is put into *single (if given).
QString EvaluateText(
    const CompiledText &text, const NumberFormat &format, const ExpressionContext &context, QVariant *single = nullptr);

} // namespace qv::results
