/*
 * Builds the SQL text of the open-orders grid line by line from shared pieces: a common head of
 * columns, the FROM clause with its two inner joins, and the three quantity columns converted to
 * the display unit. ShowOpenOrdersStatement and SearchOpenOrdersStatement add their own columns
 * and conditions around these pieces, and the search also collects named parameters to bind.
 * DesignStatementOpenOrders is a fixed text with raw quantities. OpenOrdersAfterOpen sets the
 * display formats once a grid has opened, and ActionForStatus maps a status number to an action of
 * the status page.
 */
#include "orders/OpenOrdersQuery.h"

#include "db/GridModel.h"
#include "db/SchemaUpgrade.h"
#include "masterdata/DisplayUnit.h"

#include <QDateTime>
#include <QStringList>

namespace qv::orders {

using qv::masterdata::QuantityExpression;

namespace {

// Each quantity column is selected through the expression QuantityExpression builds from it and
// the unit, aliased back to its own name, so the grid's fields keep the names SOLL, IST and
// ACTUAL. Every line ends in a comma, so a caller must follow it with another column.
QStringList quantityLines(const qv::db::TUmrechnungsEinheit &unit)
{
    QStringList lines;
    for (const char *column : {"SOLL", "IST", "ACTUAL"}) {
        const QString c = QString::fromLatin1(column);
        lines << QStringLiteral("  ") + QuantityExpression(QStringLiteral("DISPENSINGDATA.") + c, unit)
                + QStringLiteral(" AS ") + c + QStringLiteral(", ");
    }
    return lines;
}

// The columns both views start with.
const QStringList &selectHead()
{
    // Built once on first use; callers copy the list and append to the copy.
    static const QStringList lines{
        QStringLiteral("SELECT"),
        QStringLiteral("  DISPENSINGDATA.DISPENSING,"),
        QStringLiteral("  DISPENSINGDATA.ORDERNUMBER,"),
        QStringLiteral("  DISPENSINGDATA.ORDERPOSITION,"),
        QStringLiteral("  DISPENSINGDATA.STATUS,"),
        QStringLiteral("  DISPENSINGDATA.QUALITY,"),
        QStringLiteral("  QUALITYNAME.QUALITYNAME,"),
    };
    return lines;
}

const QStringList &fromLines()
{
    // Ends with WHERE, so every caller must add at least one condition after it.
    static const QStringList lines{
        QStringLiteral("FROM"),
        QStringLiteral("  DISPENSINGDATA"),
        QStringLiteral("  INNER JOIN STATUS ON STATUS.STATUS = DISPENSINGDATA.STATUS"),
        QStringLiteral("  INNER JOIN QUALITYNAME ON DISPENSINGDATA.QUALITY = QUALITYNAME.QUALITY"),
        QStringLiteral("WHERE"),
    };
    return lines;
}

} // namespace

QString ShowOpenOrdersStatement(const qv::db::TUmrechnungsEinheit &unit)
{
    // Here the quantities follow the status columns: head, TOKEN, LABEL, SOLL, IST, ACTUAL,
    // ADDITIONAL.
    QStringList lines = selectHead();
    lines << QStringLiteral("  STATUS.TOKEN,") << QStringLiteral("  STATUS.LABEL,");
    lines << quantityLines(unit);
    lines << QStringLiteral("  DISPENSINGDATA.ADDITIONAL");
    lines << fromLines();
    lines << QStringLiteral("  DISPENSINGDATA.STATUS <= 4") << QStringLiteral("ORDER BY")
          << QStringLiteral("  DISPENSINGDATA.DISPENSING DESC");
    // Lines are joined with newlines only; each piece carries its own indentation and commas.
    return lines.join(QLatin1Char('\n'));
}

GridStatement SearchOpenOrdersStatement(const OrderSearch &search, const qv::db::TUmrechnungsEinheit &unit)
{
    // Blanks around the text are dropped, so a text of blanks only adds no LIKE condition.
    const QString text = search.text.trimmed();
    // One status before finished is compared through the key of its index
    // (the same rows as STATUS = n): the engine then walks the newest-first
    // key index checking entries against those few rows, instead of reading
    // every row of the table when a status has only a handful of them.
    const auto unfinished = [](int status) {
        return QStringLiteral("  ")
            + qv::db::SchemaUpgrade::unfinishedStatusKey(QStringLiteral("DISPENSINGDATA.STATUS"))
            + QStringLiteral(" = ") + QString::number(status) + QStringLiteral(" AND");
    };
    QString condition;
    switch (search.status) {
    case StatusChoice::All:
        // Every status except -1. Each case leaves a trailing AND for the conditions that follow
        // it.
        condition = QStringLiteral("  DISPENSINGDATA.STATUS <> -1 AND");
        break;
    case StatusChoice::New:
        condition = unfinished(0);
        break;
    case StatusChoice::Released:
        condition = unfinished(1);
        break;
    case StatusChoice::Running:
        condition = unfinished(2);
        break;
    case StatusChoice::Interrupted:
        condition = unfinished(3);
        break;
    case StatusChoice::Finished:
        // Finished takes every status from 4 up, compared directly rather than through the
        // unfinished key.
        condition = QStringLiteral("  DISPENSINGDATA.STATUS >= 4 AND");
        break;
    }

    // The search selects VRK, POINT, USERNUMBER, USERNAME and DISPENSINGDATETIME instead of
    // ADDITIONAL, and places the status columns after the quantities.
    QStringList lines = selectHead();
    lines << QStringLiteral("  DISPENSINGDATA.VRK,") << QStringLiteral("  DISPENSINGDATA.POINT,")
          << QStringLiteral("  DISPENSINGDATA.USERNUMBER,") << QStringLiteral("  DISPENSINGDATA.USERNAME,");
    lines << quantityLines(unit);
    lines << QStringLiteral("  STATUS.TOKEN,") << QStringLiteral("  STATUS.LABEL,")
          << QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME");
    lines << fromLines();
    lines << condition;

    GridStatement statement;
    if (!text.isEmpty()) {
        lines << QStringLiteral("  DISPENSINGDATA.ORDERNUMBER LIKE :ORDERNUMBER AND");
        // The text is bound as a parameter and wrapped in % on both sides, so it matches anywhere
        // in the number: 123 finds 00000123400.
        statement.parameters.append({QStringLiteral("ORDERNUMBER"), QStringLiteral("%") + text + QStringLiteral("%")});
    }
    if (!search.withoutPeriod) {
        lines << QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME >= :START AND ")
              << QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME <= :ENDE ");
        // START is midnight of from and ENDE the last millisecond of upTo, so both whole days are
        // included. The ENDE line carries no AND because the condition list ends there.
        statement.parameters.append({QStringLiteral("START"), QDateTime(search.from, QTime(0, 0))});
        statement.parameters.append({QStringLiteral("ENDE"), QDateTime(search.upTo, QTime(23, 59, 59, 999))});
    } else {
        // No period: the last condition must not leave a dangling AND.
        lines.last().remove(QStringLiteral("AND"), Qt::CaseSensitive);
    }
    lines << QStringLiteral("ORDER BY") << QStringLiteral("  DISPENSINGDATA.DISPENSING DESC");
    statement.sql = lines.join(QLatin1Char('\n'));
    return statement;
}

// Statuses 1 and 2 both give SetNew, and 3 and 4 both give SetFinished. Any other number, negative
// or above 4, allows no action.
StatusAction ActionForStatus(int status)
{
    switch (status) {
    case 0:
        return StatusAction::DeleteOrder;
    case 1:
    case 2:
        return StatusAction::SetNew;
    case 3:
    case 4:
        return StatusAction::SetFinished;
    default:
        return StatusAction::None;
    }
}

QString DesignStatementOpenOrders()
{
    // Unlike the other statements, this one selects SOLL, IST and ACTUAL without unit conversion,
    // and orders by DISPENSINGDATETIME rather than DISPENSING.
    return QStringLiteral("SELECT\n"
                          "  DISPENSINGDATA.DISPENSING,\n"
                          "  DISPENSINGDATA.ORDERNUMBER,\n"
                          "  DISPENSINGDATA.ORDERPOSITION,\n"
                          "  DISPENSINGDATA.QUALITY,\n"
                          "  DISPENSINGDATA.VRK,\n"
                          "  DISPENSINGDATA.POINT,\n"
                          "  DISPENSINGDATA.ADDITIONAL,\n"
                          "  DISPENSINGDATA.STATUS,\n"
                          "  DISPENSINGDATA.SOLL,\n"
                          "  DISPENSINGDATA.IST,\n"
                          "  DISPENSINGDATA.ACTUAL,\n"
                          "  DISPENSINGDATA.DISPENSINGDATETIME,\n"
                          "  STATUS.TOKEN,\n"
                          "  STATUS.LABEL,\n"
                          "  QUALITYNAME.QUALITYNAME\n"
                          "FROM\n"
                          "  DISPENSINGDATA\n"
                          "  INNER JOIN STATUS ON DISPENSINGDATA.STATUS = STATUS.STATUS\n"
                          "  INNER JOIN QUALITYNAME ON DISPENSINGDATA.QUALITY = QUALITYNAME.QUALITY\n"
                          "WHERE\n"
                          "  DISPENSINGDATA.STATUS <= 4\n"
                          "ORDER BY\n"
                          "  DISPENSINGDATA.DISPENSINGDATETIME DESC");
}

void OpenOrdersAfterOpen(qv::db::GridModel &grid, const QString &displayFormat, const qv::db::StatusDisplay &status)
{
    // The format is derived once and applied to all three quantity fields before the status
    // display is applied.
    const qv::db::ColumnFormat f = qv::db::ColumnFormat::fromDisplayFormat(displayFormat);
    for (const char *field : {"SOLL", "IST", "ACTUAL"})
        grid.setFieldFormat(QString::fromLatin1(field), f);
    status.applyTo(grid);
}

} // namespace qv::orders
