#pragma once

#include "db/GridModel.h"
#include "db/TUsername.h"

#include <QDate>
#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace qv::db {
class FbConnection;
} // namespace qv::db

namespace qv::results {

// A statement for a grid together with the parameters it needs, bound by name.
struct ResultStatement {
    QString sql;
    QVector<QPair<QString, QVariant>> parameters;
};

// A column the user sorted the result grid by (a click on its header);
// empty: the view's own order.
struct ResultOrder {
    QString field; // a field of the result statement, such as "ORDERNUMBER"
    bool descending = false;
};

// The result grid's statement before it is first opened: every ended
// dispensing, newest first.
QString DesignStatementResultData();
// The grid's display formats, set each time it opens: SOLL and IST in the
// display unit's format, the date and time in the system's, the controller
// as it shows its address, the status's name and mark as status says.
void ResultDataAfterOpen(
    qv::db::GridModel &grid, const QString &displayFormat, const qv::db::StatusDisplay &status = {});

// The unfiltered result view: every ended dispensing (status 3 and higher),
// newest first (or as sorted), with the quantities in the display unit.
QString ShowResultDataStatement(const qv::db::TUmrechnungsEinheit &unit, const ResultOrder &order = {});

// What the filtered view is asked for on the "Anzeigen" page.
struct ResultFilter {
    QString orderNumber; // part of an order number as typed; blanks around it do not count
    QDateTime start; // the "vom" date with the time of day of its time picker
    QDateTime end; // the "bis zum" date with the time of day of its time picker
};

// The filtered result view: results between start and end, newest key
// first, and when an order number is given only those whose number holds it
// anywhere ("12" finds 12, 312 and 1203). Parameters START, ENDE and, only
// with a number, ORDERNUMBER.
ResultStatement SearchResultDataStatement(
    const ResultFilter &filter, const qv::db::TUmrechnungsEinheit &unit, const ResultOrder &order = {});

// What the result grid shows: the automatic or the filtered view, its
// filter and the column it is sorted by.
struct ResultView {
    bool automatic = true;
    ResultFilter filter; // only in the filtered view
    ResultOrder order;
};

// The statement of a view: the grid opens it, and the export and the report
// read the same rows again on their own statement, on a worker.
ResultStatement ResultViewStatement(const ResultView &view, const qv::db::TUmrechnungsEinheit &unit);

// A controller's stored index (0..35) as the controller shows its address
// ("0".."9", "A".."Z"); anything else as it is. The grid and the report
// show it so; the export keeps the index, which other programs read.
QString ControllerAddressText(const QVariant &index);

// The deletion page works on whole days: from the first moment of from up
// to the last millisecond of upTo.
QDateTime DeletionPeriodStart(const QDate &from);
QDateTime DeletionPeriodEnd(const QDate &upTo);

} // namespace qv::results
