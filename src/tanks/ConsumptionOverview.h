#pragma once

#include "db/TUsername.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVector>

namespace qv::db {
class FbConnection;
class WorkContext;
}

namespace qv::tanks {

// What was dispensed in a period, per product name and per operator, with
// the number of dispensings and the total. Only ended dispensings count (a
// row gets its operator number when it ends); their status is not looked at.
// Quantities are in the display unit, converted and rounded by the database.

struct ProductConsumption {
    QString name;
    double quantity = 0;
};

struct OperatorConsumption {
    QString number; // as stored, not widened
    QString name;
    double quantity = 0;
};

struct ConsumptionOverview {
    QDate from;
    QDate upTo;
    // Products by name, operators by number. A product or operator without
    // a name row has no row here, but its dispensings are in count and total.
    QVector<ProductConsumption> products;
    QVector<OperatorConsumption> operators;
    qint64 count = 0;
    double total = 0;
};

// The period's bounds: the start of its first day and the last millisecond
// of its last day (the program writes dispensing times in milliseconds).
QDateTime PeriodStart(const QDate &from);
QDateTime PeriodEnd(const QDate &upTo);

// The three statements with the unit's factor and decimals written in; each
// takes DATE1 and DATE2. Quantities are added up exactly and converted
// once, so that the shown digits do not depend on the order the engine
// adds them in.
struct ConsumptionStatements {
    QString products;
    QString operators;
    QString totals;
};
// Over the rows of the orders table: every dispensing of the period is read.
ConsumptionStatements ConsumptionOverviewStatements(const qv::db::TUmrechnungsEinheit &unit);
// Over the daily sums kept beside it (qv::db::DispensingSums): a few rows a
// day. Both give the same figures, lines and order.
ConsumptionStatements ConsumptionSumStatements(const qv::db::TUmrechnungsEinheit &unit);

// Folds the sums' changes (giving up quietly should another workstation
// fold at the same moment), then runs the three statements in one snapshot:
// over the daily sums, or over the rows while a database has no filled sums
// yet. Database errors come out as qv::db::FbError.
ConsumptionOverview ReadConsumptionOverview(
    qv::db::FbConnection &db, const QDate &from, const QDate &upTo, const qv::db::TUmrechnungsEinheit &unit);

// What an overview is read for, gathered where it is asked for.
struct ConsumptionRequest {
    QDate from;
    QDate upTo;
    qv::db::TUmrechnungsEinheit unit;
};
// The same on a worker, through the worker's own attachment.
ConsumptionOverview ReadConsumptionOverview(qv::db::WorkContext &work, ConsumptionRequest request);

// The captions of the output, in the display language.
struct ConsumptionHeadings {
    QString product; // 7020
    QString quantity; // 3050
    QString operatorNumber; // 3060
    QString operatorName; // 3070
    QString count; // 3080
    QString total; // 3090
};

// One line of the output as pieces, each with how it stands out.
struct OverviewSpan {
    enum class Style { Plain, Heading, Figure };
    QString text;
    Style style = Style::Plain;
};
using OverviewLine = QVector<OverviewSpan>;

// The output line by line: the period, the product section, the operator
// section, then the count and the total. Headings are to be shown bold and
// underlined, count and total bold in red; everything else plain.
QVector<OverviewLine> ConsumptionOverviewLines(const ConsumptionOverview &overview,
    const ConsumptionHeadings &headings, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

// The same as plain text, lines joined by "\n": what the copy button puts on
// the clipboard.
QString ConsumptionOverviewText(const ConsumptionOverview &overview, const ConsumptionHeadings &headings,
    const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

// One bar of the overview's charts: a product or an operator, what it took
// and that quantity as the text writes it.
struct ConsumptionBar {
    QString name;
    double quantity = 0;
    QString value; // in the display unit's format
};

// The charts' bars, largest quantity first; equal quantities keep the
// text's order (products by name, operators by number). Names are shown
// without their padding blanks; an operator without a name is told by the
// number.
QVector<ConsumptionBar> ProductBars(
    const ConsumptionOverview &overview, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());
QVector<ConsumptionBar> OperatorBars(
    const ConsumptionOverview &overview, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

} // namespace qv::tanks
