/*
 * Reads the quantities dispensed in a period, per product, per operator and in total, and turns
 * them into text lines and bar data. ReadConsumptionOverview first folds pending changes into the
 * day sums. Then, in one read-only snapshot, it chooses between statements over the day-sum rows
 * and statements that add up the raw dispensing rows, binds the period and collects the three
 * result sets. ConsumptionOverviewLines lays the overview out as styled spans and
 * ConsumptionOverviewText flattens them, while ProductBars and OperatorBars sort the same figures
 * largest first for the chart.
 */
#include "tanks/ConsumptionOverview.h"

#include "db/BackgroundWork.h"
#include "db/DispensingSums.h"
#include "db/DisplayFormats.h"
#include "db/SnapshotTransaction.h"
#include "masterdata/DisplayUnit.h"

#include <algorithm>

namespace qv::tanks {

using qv::db::FbConnection;
using qv::db::SnapshotTransaction;
using qv::db::TUmrechnungsEinheit;
namespace DispensingSums = qv::db::DispensingSums;

namespace {

double number(const QVariant &value)
{
    // A SUM over no rows yields NULL, which counts here as 0.
    return value.isNull() ? 0.0 : value.toDouble();
}

// An exact sum of quantities (see DispensingSums), converted and rounded
// as a double, which is what the display unit's factor is applied to.
QString quantityColumn(const QString &exactSum, const TUmrechnungsEinheit &unit)
{
    return qv::masterdata::QuantityExpression(
               QStringLiteral("CAST(") + exactSum + QStringLiteral(" AS DOUBLE PRECISION)"), unit)
        + QStringLiteral(" AS IST");
}

OverviewSpan plain(const QString &text)
{
    return {text, OverviewSpan::Style::Plain};
}

// Largest first; std::stable_sort keeps the statement's order among equals.
QVector<ConsumptionBar> largestFirst(QVector<ConsumptionBar> bars)
{
    // Sorts a copy; because the sort is stable, bars with equal quantities keep the statements'
    // order, which is by name for products and by number for operators.
    std::stable_sort(bars.begin(), bars.end(),
        [](const ConsumptionBar &a, const ConsumptionBar &b) { return a.quantity > b.quantity; });
    return bars;
}

} // namespace

QDateTime PeriodStart(const QDate &from)
{
    return QDateTime(from, QTime(0, 0));
}

QDateTime PeriodEnd(const QDate &upTo)
{
    // The bounds are used with >= and <=, so the end is the last millisecond of upTo and the whole
    // last day counts.
    return QDateTime(upTo, QTime(23, 59, 59, 999));
}

ConsumptionStatements ConsumptionOverviewStatements(const TUmrechnungsEinheit &unit)
{
    // One IST expression serves all three statements, so each section sums and converts in the
    // same way.
    const QString ist = quantityColumn(
        QStringLiteral("SUM(") + DispensingSums::ExactQuantity(QStringLiteral("DISPENSINGDATA.IST")) + QLatin1Char(')'),
        unit);
    const QLatin1Char nl('\n');
    ConsumptionStatements s;
    // Only dispensings with an operator count; the INNER JOIN also leaves out dispensings whose
    // quality has no name row, while totals has no join.
    s.products = QStringList{
        QStringLiteral("SELECT QUALITYNAME.QUALITYNAME, ") + ist,
        QStringLiteral("FROM DISPENSINGDATA"),
        QStringLiteral("INNER JOIN QUALITYNAME ON QUALITYNAME.QUALITY = DISPENSINGDATA.QUALITY"),
        QStringLiteral("WHERE DISPENSINGDATA.DISPENSINGDATETIME >= :DATE1 AND"),
        QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME <= :DATE2 AND"),
        QStringLiteral("DISPENSINGDATA.USERNUMBER IS NOT NULL"),
        QStringLiteral("GROUP BY QUALITYNAME.QUALITYNAME"),
        QStringLiteral("ORDER BY QUALITYNAME.QUALITYNAME"),
    }.join(nl);
    // Grouped by number and name together; the INNER JOIN leaves out dispensings whose operator
    // number has no USERNAME row.
    s.operators = QStringList{
        QStringLiteral("SELECT DISPENSINGDATA.USERNUMBER, USERNAME.USERNAME,"),
        ist,
        QStringLiteral("FROM DISPENSINGDATA"),
        QStringLiteral("INNER JOIN USERNAME ON USERNAME.USERNUMBER = DISPENSINGDATA.USERNUMBER"),
        QStringLiteral("WHERE DISPENSINGDATA.USERNUMBER IS NOT NULL AND"),
        QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME >= :DATE1 AND"),
        QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME <= :DATE2"),
        QStringLiteral("GROUP BY DISPENSINGDATA.USERNUMBER, USERNAME.USERNAME"),
        QStringLiteral("ORDER BY DISPENSINGDATA.USERNUMBER, USERNAME.USERNAME"),
    }.join(nl);
    // COUNT of DISPENSING counts only the rows where that column is not NULL.
    s.totals = QStringList{
        QStringLiteral("SELECT COUNT(DISPENSINGDATA.DISPENSING) AS ANZAHL,"),
        ist,
        QStringLiteral("FROM DISPENSINGDATA"),
        QStringLiteral("WHERE DISPENSINGDATA.USERNUMBER IS NOT NULL AND"),
        QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME >= :DATE1 AND"),
        QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME <= :DATE2"),
    }.join(nl);
    return s;
}

ConsumptionStatements ConsumptionSumStatements(const TUmrechnungsEinheit &unit)
{
    using DispensingSums::Rows;
    const QString ist = quantityColumn(QStringLiteral("SUM(S.IST)"), unit);
    const QLatin1Char nl('\n');
    // A key whose dispensings all moved elsewhere within the period adds
    // up to none: no line, as no row of it would be found.
    ConsumptionStatements s;
    s.products = QStringList{
        QStringLiteral("SELECT QUALITYNAME.QUALITYNAME, ") + ist,
        QStringLiteral("FROM ") + Rows({DispensingSums::ProductDay}, true) + QStringLiteral(" S"),
        QStringLiteral("INNER JOIN QUALITYNAME ON QUALITYNAME.QUALITY = S.QUALITY"),
        QStringLiteral("GROUP BY QUALITYNAME.QUALITYNAME"),
        QStringLiteral("HAVING SUM(S.DISPENSINGS) > 0"),
        QStringLiteral("ORDER BY QUALITYNAME.QUALITYNAME"),
    }.join(nl);
    s.operators = QStringList{
        QStringLiteral("SELECT S.USERNUMBER, USERNAME.USERNAME,"),
        ist,
        QStringLiteral("FROM ") + Rows({DispensingSums::OperatorDay}, true) + QStringLiteral(" S"),
        QStringLiteral("INNER JOIN USERNAME ON USERNAME.USERNUMBER = S.USERNUMBER"),
        QStringLiteral("GROUP BY S.USERNUMBER, USERNAME.USERNAME"),
        QStringLiteral("HAVING SUM(S.DISPENSINGS) > 0"),
        QStringLiteral("ORDER BY S.USERNUMBER, USERNAME.USERNAME"),
    }.join(nl);
    // Totals read the same product-day rows as the product section, but without its join to the
    // names.
    s.totals = QStringList{
        QStringLiteral("SELECT SUM(S.DISPENSINGS) AS ANZAHL,"),
        ist,
        QStringLiteral("FROM ") + Rows({DispensingSums::ProductDay}, true) + QStringLiteral(" S"),
    }.join(nl);
    return s;
}

ConsumptionOverview ReadConsumptionOverview(
    FbConnection &db, const QDate &from, const QDate &upTo, const TUmrechnungsEinheit &unit)
{
    // Fold the changes since the last time first, so that the read adds up
    // few of them; should another workstation fold at the same moment, the
    // read is right all the same.
    DispensingSums::fold(db);

    // The three statements read one snapshot: the sums and their changes as
    // one moment left them, and the sections agree with each other.
    SnapshotTransaction read(db, SnapshotTransaction::Access::ReadOnly);
    // ready is asked inside the snapshot, so the choice and the three reads see the same state;
    // when it is false, the raw dispensing rows are summed instead.
    const ConsumptionStatements statements
        = DispensingSums::ready(read) ? ConsumptionSumStatements(unit) : ConsumptionOverviewStatements(unit);
    // Both statement sets get the same two parameters, and from and upTo are whole days.
    const SnapshotTransaction::Parameters period{
        {QStringLiteral("DATE1"), PeriodStart(from)}, {QStringLiteral("DATE2"), PeriodEnd(upTo)}};
    ConsumptionOverview o;
    o.from = from;
    o.upTo = upTo;
    for (const SnapshotTransaction::Row &row : read.select(statements.products, period))
        o.products.append({row.at(0).toString(), number(row.at(1))});
    for (const SnapshotTransaction::Row &row : read.select(statements.operators, period))
        o.operators.append({row.at(0).toString(), row.at(1).toString(), number(row.at(2))});
    const QVector<SnapshotTransaction::Row> totals = read.select(statements.totals, period);
    // An aggregate without GROUP BY returns one row; if none comes back, count and total stay as
    // ConsumptionOverview sets them by default.
    if (!totals.isEmpty()) {
        // A NULL count, such as SUM(S.DISPENSINGS) over no rows, reads as 0 through QVariant.
        o.count = totals.first().at(0).toLongLong();
        o.total = number(totals.first().at(1));
    }
    // Ends the read-only snapshot; nothing was written.
    read.commit();
    return o;
}

ConsumptionOverview ReadConsumptionOverview(qv::db::WorkContext &work, ConsumptionRequest request)
{
    return ReadConsumptionOverview(work.attachment(), request.from, request.upTo, request.unit);
}

QVector<OverviewLine> ConsumptionOverviewLines(const ConsumptionOverview &overview,
    const ConsumptionHeadings &headings, const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    const QString tab(QLatin1Char('\t'));
    // Example: the heading "Quantity" with the unit "l" gives "Quantity (l)".
    const QString quantityHeading = headings.quantity + QStringLiteral(" (") + unit.Einheit + QLatin1Char(')');
    const auto heading = [](const QString &text) { return OverviewSpan{text, OverviewSpan::Style::Heading}; };
    const auto figure = [](const QString &text) { return OverviewSpan{text, OverviewSpan::Style::Figure}; };
    const auto quantity = [&](double value) { return qv::masterdata::FormatDisplayValue(value, unit, locale); };

    QVector<OverviewLine> lines;
    // The text begins with an empty line, the period and another empty line; each section below is
    // set off by empty lines in the same way.
    lines.append(OverviewLine());
    lines.append(OverviewLine{plain(qv::db::shortDateText(locale, overview.from) + QStringLiteral(" - ")
        + qv::db::shortDateText(locale, overview.upTo))});
    lines.append(OverviewLine());

    lines.append(OverviewLine());
    // Product names are padded to 12 characters before the tab; longer names are not cut, since
    // leftJustified does not truncate by default.
    lines.append(OverviewLine{heading(headings.product.leftJustified(12) + tab + quantityHeading)});
    for (const ProductConsumption &p : overview.products)
        lines.append(OverviewLine{plain(p.name.leftJustified(12) + tab + quantity(p.quantity))});

    lines.append(OverviewLine());
    lines.append(OverviewLine());
    lines.append(OverviewLine{heading(headings.operatorNumber + tab + headings.operatorName + tab + quantityHeading)});
    for (const OperatorConsumption &o : overview.operators)
        lines.append(OverviewLine{plain(o.number + tab + o.name + tab + tab + quantity(o.quantity))});

    lines.append(OverviewLine());
    // The count and the total are each split into a plain label and a Figure span, so the figure
    // can be styled on its own.
    lines.append(OverviewLine{plain(headings.count + QStringLiteral(": ")), figure(QString::number(overview.count))});
    lines.append(OverviewLine());
    lines.append(OverviewLine{plain(headings.total + QStringLiteral(": ")), figure(quantity(overview.total))});
    return lines;
}

QString ConsumptionOverviewText(const ConsumptionOverview &overview, const ConsumptionHeadings &headings,
    const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    QStringList text;
    for (const OverviewLine &line : ConsumptionOverviewLines(overview, headings, unit, locale)) {
        QString joined;
        // Spans are joined without separators, and their styles are dropped.
        for (const OverviewSpan &span : line)
            joined += span.text;
        text << joined;
    }
    return text.join(QLatin1Char('\n'));
}

QVector<ConsumptionBar> ProductBars(
    const ConsumptionOverview &overview, const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    QVector<ConsumptionBar> bars;
    for (const ProductConsumption &p : overview.products)
        bars.append({p.name.trimmed(), p.quantity, qv::masterdata::FormatDisplayValue(p.quantity, unit, locale)});
    return largestFirst(std::move(bars));
}

QVector<ConsumptionBar> OperatorBars(
    const ConsumptionOverview &overview, const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    QVector<ConsumptionBar> bars;
    for (const OperatorConsumption &o : overview.operators) {
        const QString name = o.name.trimmed();
        // An operator without a name is shown by number: number "12" with a blank name becomes a
        // bar labelled "12".
        bars.append({name.isEmpty() ? o.number : name, o.quantity,
            qv::masterdata::FormatDisplayValue(o.quantity, unit, locale)});
    }
    return largestFirst(std::move(bars));
}

} // namespace qv::tanks
