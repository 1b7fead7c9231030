#include "tanks/ConsumptionOverview.h"

#include "db/DisplayFormats.h"
#include "db/SqlQuery.h"
#include "masterdata/DisplayUnit.h"

namespace qv::tanks {

using qv::db::FbConnection;
using qv::db::SqlQuery;
using qv::db::TUmrechnungsEinheit;

namespace {

double number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

QString quantityColumn(const TUmrechnungsEinheit &unit)
{
    return qv::masterdata::QuantityExpression(QStringLiteral("SUM(DISPENSINGDATA.IST)"), unit)
        + QStringLiteral(" AS IST");
}

void bindPeriod(SqlQuery &q, const QDate &from, const QDate &upTo)
{
    q.bind(QStringLiteral("DATE1"), PeriodStart(from));
    q.bind(QStringLiteral("DATE2"), PeriodEnd(upTo));
}

OverviewSpan plain(const QString &text)
{
    return {text, OverviewSpan::Style::Plain};
}

} // namespace

QDateTime PeriodStart(const QDate &from)
{
    return QDateTime(from, QTime(0, 0));
}

QDateTime PeriodEnd(const QDate &upTo)
{
    return QDateTime(upTo, QTime(23, 59, 59, 999));
}

ConsumptionStatements ConsumptionOverviewStatements(const TUmrechnungsEinheit &unit)
{
    const QString ist = quantityColumn(unit);
    const QLatin1Char nl('\n');
    ConsumptionStatements s;
    s.products = QStringList{
        QStringLiteral("SELECT QUALITYNAME.QUALITYNAME, ") + ist,
        QStringLiteral("FROM DISPENSINGDATA"),
        QStringLiteral("INNER JOIN QUALITYNAME ON QUALITYNAME.QUALITY = DISPENSINGDATA.QUALITY"),
        QStringLiteral("WHERE DISPENSINGDATA.DISPENSINGDATETIME >= :DATE1 AND"),
        QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME <= :DATE2 AND"),
        QStringLiteral("DISPENSINGDATA.USERNUMBER IS NOT NULL"),
        QStringLiteral("GROUP BY QUALITYNAME.QUALITYNAME"),
    }.join(nl);
    s.operators = QStringList{
        QStringLiteral("SELECT DISPENSINGDATA.USERNUMBER, USERNAME.USERNAME,"),
        ist,
        QStringLiteral("FROM DISPENSINGDATA"),
        QStringLiteral("INNER JOIN USERNAME ON USERNAME.USERNUMBER = DISPENSINGDATA.USERNUMBER"),
        QStringLiteral("WHERE DISPENSINGDATA.USERNUMBER IS NOT NULL AND"),
        QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME >= :DATE1 AND"),
        QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME <= :DATE2"),
        QStringLiteral("GROUP BY DISPENSINGDATA.USERNUMBER, USERNAME.USERNAME"),
    }.join(nl);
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

ConsumptionOverview ReadConsumptionOverview(
    FbConnection &db, const QDate &from, const QDate &upTo, const TUmrechnungsEinheit &unit)
{
    const ConsumptionStatements statements = ConsumptionOverviewStatements(unit);
    ConsumptionOverview o;
    o.from = from;
    o.upTo = upTo;

    // SqlQuery reads a select in a read-only transaction of its own.
    SqlQuery products(db, statements.products);
    bindPeriod(products, from, upTo);
    products.exec();
    while (products.next())
        o.products.append({products.value(0).toString(), number(products.value(1))});

    SqlQuery operators(db, statements.operators);
    bindPeriod(operators, from, upTo);
    operators.exec();
    while (operators.next())
        o.operators.append({operators.value(0).toString(), operators.value(1).toString(), number(operators.value(2))});

    SqlQuery totals(db, statements.totals);
    bindPeriod(totals, from, upTo);
    totals.exec();
    if (totals.next()) {
        o.count = totals.value(0).toLongLong();
        o.total = number(totals.value(1));
    }
    return o;
}

QVector<OverviewLine> ConsumptionOverviewLines(const ConsumptionOverview &overview,
    const ConsumptionHeadings &headings, const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    const QString tab(QLatin1Char('\t'));
    const QString quantityHeading = headings.quantity + QStringLiteral(" (") + unit.Einheit + QLatin1Char(')');
    const auto heading = [](const QString &text) { return OverviewSpan{text, OverviewSpan::Style::Heading}; };
    const auto figure = [](const QString &text) { return OverviewSpan{text, OverviewSpan::Style::Figure}; };
    const auto quantity = [&](double value) { return qv::masterdata::FormatDisplayValue(value, unit, locale); };

    QVector<OverviewLine> lines;
    lines.append(OverviewLine());
    lines.append(OverviewLine{plain(qv::db::shortDateText(locale, overview.from) + QStringLiteral(" - ")
        + qv::db::shortDateText(locale, overview.upTo))});
    lines.append(OverviewLine());

    lines.append(OverviewLine());
    lines.append(OverviewLine{heading(headings.product.leftJustified(12) + tab + quantityHeading)});
    for (const ProductConsumption &p : overview.products)
        lines.append(OverviewLine{plain(p.name.leftJustified(12) + tab + quantity(p.quantity))});

    lines.append(OverviewLine());
    lines.append(OverviewLine());
    lines.append(OverviewLine{heading(headings.operatorNumber + tab + headings.operatorName + tab + quantityHeading)});
    for (const OperatorConsumption &o : overview.operators)
        lines.append(OverviewLine{plain(o.number + tab + o.name + tab + tab + quantity(o.quantity))});

    lines.append(OverviewLine());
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
        for (const OverviewSpan &span : line)
            joined += span.text;
        text << joined;
    }
    return text.join(QLatin1Char('\n'));
}

} // namespace qv::tanks
