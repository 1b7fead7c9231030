#pragma once

#include "db/TUsername.h"

#include <QLocale>
#include <QString>

namespace qv::db {
class FbConnection;
class WorkContext;
}

namespace qv::tanks {

// Four figures over the whole orders table, as the database tab shows them.
struct DatabaseFigures {
    qint64 openOrders = 0; // never released to a dispensing point (no controller)
    qint64 released = 0; // released at least once
    qint64 inFuture = 0; // dated after the database's own current time
    double totalQuantity = 0; // everything dispensed, whatever the status, in the display unit
};

// Each figure is read by a statement of its own. Database errors come out as
// qv::db::FbError.
DatabaseFigures ReadDatabaseFigures(qv::db::FbConnection &db, const qv::db::TUmrechnungsEinheit &unit);

// One figure at a time, so that a page can show each as it comes: the
// count, or the total in the display unit. The counts of open and released
// orders and the total come from the running sums of the orders table
// (qv::db::DispensingSums, folded first), or from its rows while a database
// has no filled sums yet; the orders dated ahead through the time index.
enum class DatabaseFigure { OpenOrders, Released, InFuture, TotalQuantity };
inline constexpr int DatabaseFigureCount = 4;
double ReadDatabaseFigure(
    qv::db::FbConnection &db, DatabaseFigure figure, const qv::db::TUmrechnungsEinheit &unit);
// The same on a worker, through the worker's own attachment.
struct DatabaseFigureRequest {
    DatabaseFigure figure = DatabaseFigure::OpenOrders;
    qv::db::TUmrechnungsEinheit unit;
};
double ReadDatabaseFigure(qv::db::WorkContext &work, DatabaseFigureRequest request);

// The statement of one figure, over the sums or over the rows; both give
// the same value (the total adds up exactly, then converts).
QString DatabaseFigureStatement(DatabaseFigure figure, const qv::db::TUmrechnungsEinheit &unit, bool fromSums);

// The total as the tab shows it: the formatted quantity, two blanks, the
// unit's name.
QString TotalQuantityText(double total, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

} // namespace qv::tanks
