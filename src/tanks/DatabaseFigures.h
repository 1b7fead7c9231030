#pragma once

#include "db/TUsername.h"

#include <QLocale>
#include <QString>

namespace qv::db {
class FbConnection;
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

// One figure at a time, so that a page can show each as it comes (most of
// them read the whole table): the count, or the total in the display unit.
enum class DatabaseFigure { OpenOrders, Released, InFuture, TotalQuantity };
inline constexpr int DatabaseFigureCount = 4;
double ReadDatabaseFigure(
    qv::db::FbConnection &db, DatabaseFigure figure, const qv::db::TUmrechnungsEinheit &unit);

// The total as the tab shows it: the formatted quantity, two blanks, the
// unit's name.
QString TotalQuantityText(double total, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

} // namespace qv::tanks
