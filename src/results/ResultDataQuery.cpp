/*
 * Builds the SQL text and named parameters behind the result grid, plus the grid's display formats
 * and the whole-day bounds of the deletion period. Both view statements start from the column list
 * of selectUpToWhere, add their own WHERE condition, and end with orderLines, which lets only
 * known column names into the ORDER BY. ResultViewStatement chooses between the two by the view's
 * automatic flag. ResultDataAfterOpen is applied after the grid opens, so that quantities, the
 * moment and the controller show formatted.
 */
#include "results/ResultDataQuery.h"

#include "db/GridModel.h"
#include "db/SqlQuery.h"
#include "device/Telegram.h"
#include "masterdata/DisplayUnit.h"

#include <QStringList>

namespace qv::results {

namespace {

// Both views select the same columns from the same tables; they differ only
// in their condition and order.
QStringList selectUpToWhere(const qv::db::TUmrechnungsEinheit &unit)
{
    using qv::masterdata::QuantityExpression;
    // The list ends with "WHERE", so every caller must append a condition. The thirteen columns up
    // to DISPENSINGDATETIME come first, then DISPENSING, Q1 and STATUS. SOLL and IST are converted
    // into the display unit and aliased back to their own names, so the grid finds them under the
    // same names.
    return {
        QStringLiteral("SELECT"),
        QStringLiteral("  DISPENSINGDATA.ORDERNUMBER,"),
        QStringLiteral("  DISPENSINGDATA.ORDERPOSITION,"),
        QStringLiteral("  DISPENSINGDATA.QUALITY,"),
        QStringLiteral("  DISPENSINGDATA.QUALITYNAME,"),
        QStringLiteral("  DISPENSINGDATA.VRK,"),
        QStringLiteral("  DISPENSINGDATA.POINT,"),
        QStringLiteral("  DISPENSINGDATA.USERNUMBER,"),
        QStringLiteral("  DISPENSINGDATA.USERNAME,"),
        QStringLiteral("  ") + QuantityExpression(QStringLiteral("DISPENSINGDATA.SOLL"), unit)
            + QStringLiteral(" AS SOLL, "),
        QStringLiteral("  ") + QuantityExpression(QStringLiteral("DISPENSINGDATA.IST"), unit)
            + QStringLiteral(" AS IST, "),
        QStringLiteral("  STATUS.TOKEN,"),
        QStringLiteral("  STATUS.LABEL,"),
        QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME,"),
        QStringLiteral("  DISPENSINGDATA.DISPENSING,"),
        QStringLiteral("  QUALITYNAME.QUALITYNAME AS Q1,"),
        // Hidden, after the exported columns: the grid shows the status's
        // name and mark by it.
        QStringLiteral("  DISPENSINGDATA.STATUS"),
        QStringLiteral("FROM"),
        QStringLiteral("  DISPENSINGDATA"),
        QStringLiteral("  INNER JOIN STATUS ON STATUS.STATUS = DISPENSINGDATA.STATUS"),
        QStringLiteral("  INNER JOIN QUALITYNAME ON DISPENSINGDATA.QUALITY = QUALITYNAME.QUALITY"),
        QStringLiteral("WHERE"),
    };
}

// The period condition the count and the deletion share, so that the
// number shown is the number deleted.
// The ORDER BY lines: the sorted column, or the view's own order. Only the
// result statement's own columns can be named (the field is written into
// the statement), and the key breaks ties so that equal values keep one
// order across refreshes.
QStringList orderLines(const ResultOrder &order, const QString &viewOrder)
{
    // A whitelist, because the field is spliced into the SQL text, not bound. Example: a field of
    // " soll " becomes "SOLL" and gives "DISPENSINGDATA.SOLL ASC, DISPENSINGDATA.DISPENSING DESC".
    static const QStringList sortable{QStringLiteral("ORDERNUMBER"), QStringLiteral("ORDERPOSITION"),
        QStringLiteral("QUALITY"), QStringLiteral("QUALITYNAME"), QStringLiteral("VRK"), QStringLiteral("POINT"),
        QStringLiteral("USERNUMBER"), QStringLiteral("USERNAME"), QStringLiteral("SOLL"), QStringLiteral("IST"),
        QStringLiteral("DISPENSINGDATETIME"), QStringLiteral("DISPENSING")};
    const QString field = order.field.trimmed().toUpper();
    QString column;
    if (sortable.contains(field))
        column = QStringLiteral("DISPENSINGDATA.") + field;
    else if (field == QLatin1String("TOKEN") || field == QLatin1String("LABEL"))
        column = QStringLiteral("STATUS.") + field;
    // An empty field, or any name outside the whitelist and the two STATUS columns, falls back to
    // the view's order.
    if (column.isEmpty())
        return {QStringLiteral("ORDER BY"), viewOrder};
    return {QStringLiteral("ORDER BY"),
        QStringLiteral("  ") + column + (order.descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"))
            + QStringLiteral(", DISPENSINGDATA.DISPENSING DESC")};
}

} // namespace

// The automatic view has no parameters, which is why ResultViewStatement pairs it with an empty
// list.
QString ShowResultDataStatement(const qv::db::TUmrechnungsEinheit &unit, const ResultOrder &order)
{
    QStringList lines = selectUpToWhere(unit);
    lines << QStringLiteral("  DISPENSINGDATA.STATUS >= 3")
          << orderLines(order, QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME DESC"));
    return lines.join(QLatin1Char('\n'));
}

ResultStatement SearchResultDataStatement(
    const ResultFilter &filter, const qv::db::TUmrechnungsEinheit &unit, const ResultOrder &order)
{
    ResultStatement statement;
    QStringList lines = selectUpToWhere(unit);
    // Both ends are inclusive, and each condition carries its own trailing AND, so the optional
    // order-number line has to begin with AND.
    lines << QStringLiteral("  DISPENSINGDATA.STATUS >= 3 AND")
          << QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME >= :START AND")
          << QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME <= :ENDE");
    statement.parameters.append({QStringLiteral("START"), filter.start});
    statement.parameters.append({QStringLiteral("ENDE"), filter.end});
    const QString number = filter.orderNumber.trimmed();
    if (!number.isEmpty()) {
        lines << QStringLiteral("  AND DISPENSINGDATA.ORDERNUMBER LIKE :ORDERNUMBER");
        // The typed text is trimmed and bound, not spliced; "12" is bound as "%12%".
        statement.parameters.append({QStringLiteral("ORDERNUMBER"), QLatin1Char('%') + number + QLatin1Char('%')});
    }
    // Unlike the automatic view, which is newest by dispensing time, this view orders by the key
    // DISPENSING, newest first.
    lines << orderLines(order, QStringLiteral("  DISPENSINGDATA.DISPENSING DESC"));
    statement.sql = lines.join(QLatin1Char('\n'));
    return statement;
}

// In the automatic view the filter is ignored, and the order still applies.
ResultStatement ResultViewStatement(const ResultView &view, const qv::db::TUmrechnungsEinheit &unit)
{
    if (view.automatic)
        return {ShowResultDataStatement(unit, view.order), {}};
    return SearchResultDataStatement(view.filter, unit, view.order);
}

// Example: a stored value the variant cannot turn into an integer, or a negative one, comes back
// as its own text; only an index below VrkCount is mapped through AddressChar.
QString ControllerAddressText(const QVariant &index)
{
    bool ok = false;
    const int i = index.toInt(&ok);
    // A stored value that names no controller is shown as it is.
    if (!ok || i < 0 || i >= qv::device::VrkCount)
        return index.toString();
    return QString(qv::device::AddressChar(i));
}

QDateTime DeletionPeriodStart(const QDate &from)
{
    // Midnight, the first moment of the day, for the statement's >= comparison.
    return QDateTime(from, QTime(0, 0));
}

QDateTime DeletionPeriodEnd(const QDate &upTo)
{
    // The last millisecond of the day, so that a <= comparison takes in the whole of upTo.
    return QDateTime(upTo, QTime(23, 59, 59, 999));
}

QString DesignStatementResultData()
{
    // The quantities here are the stored SOLL and IST, unconverted, and the column set and order
    // differ from the view statements (ADDITIONAL and STATUS sit among the data columns).
    return QStringLiteral("SELECT\n"
                          "  DISPENSINGDATA.ORDERNUMBER,\n"
                          "  DISPENSINGDATA.ORDERPOSITION,\n"
                          "  DISPENSINGDATA.QUALITY,\n"
                          "  DISPENSINGDATA.QUALITYNAME,\n"
                          "  DISPENSINGDATA.VRK,\n"
                          "  DISPENSINGDATA.POINT,\n"
                          "  DISPENSINGDATA.USERNUMBER,\n"
                          "  DISPENSINGDATA.USERNAME,\n"
                          "  DISPENSINGDATA.ADDITIONAL,\n"
                          "  DISPENSINGDATA.STATUS,\n"
                          "  DISPENSINGDATA.SOLL,\n"
                          "  DISPENSINGDATA.IST,\n"
                          "  DISPENSINGDATA.DISPENSINGDATETIME,\n"
                          "  DISPENSINGDATA.DISPENSING,\n"
                          "  STATUS.TOKEN,\n"
                          "  STATUS.LABEL,\n"
                          "  QUALITYNAME.QUALITYNAME AS Q1\n"
                          "FROM\n"
                          "  DISPENSINGDATA\n"
                          "  INNER JOIN STATUS ON DISPENSINGDATA.STATUS = STATUS.STATUS\n"
                          "  INNER JOIN QUALITYNAME ON DISPENSINGDATA.QUALITY = QUALITYNAME.QUALITY\n"
                          "WHERE\n"
                          "  DISPENSINGDATA.STATUS >= 3\n"
                          "ORDER BY\n"
                          "  DISPENSINGDATA.DISPENSINGDATETIME DESC");
}

void ResultDataAfterOpen(qv::db::GridModel &grid, const QString &displayFormat, const qv::db::StatusDisplay &status)
{
    // SOLL and IST share the one format derived from the display format, so both show the same
    // number of decimals.
    const qv::db::ColumnFormat f = qv::db::ColumnFormat::fromDisplayFormat(displayFormat);
    for (const char *field : {"SOLL", "IST"})
        grid.setFieldFormat(QString::fromLatin1(field), f);
    grid.setFieldFormat(QStringLiteral("DISPENSINGDATETIME"), qv::db::ColumnFormat::dateTime());
    // The controller as it shows itself ("A"), not its stored index (10);
    // the export keeps the index, which other programs read.
    grid.setFieldFormat(QStringLiteral("VRK"), qv::db::ColumnFormat::mapped(&ControllerAddressText));
    // The status display is applied last, after the column formats.
    status.applyTo(grid);
}

} // namespace qv::results
