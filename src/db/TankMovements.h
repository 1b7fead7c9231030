#pragma once

#include <QString>

#include <functional>

namespace qv::db {

class FbConnection;

// What went into and out of the product tanks, one row a movement, in
// litres (negative: taken out). A dispensing's movement is written by a
// trigger on the orders table in the same transaction as the quantity it
// stores, one per run: an order dispensed again after an earlier end moves
// only what the new run took, at the new run's time. Deleting result rows
// moves nothing, and neither does a write made with the context variable
// NoTankMovementVariable set in its transaction. Rows taken over from the
// previous generation move their tanks at their own dispensing time, so a
// level set before them goes down by them, as it did in the old program,
// and one set after them does not.
namespace TankMovements {

inline const QString Table = QStringLiteral("TANKMOVEMENT");
inline const QString Trigger = QStringLiteral("DISPENSINGDATA_TANKMOVEMENT");
inline const QString NoTankMovementVariable = QStringLiteral("QV_NO_TANK_MOVEMENT");

// KIND of a movement.
enum Kind { Dispensing = 1, Booking = 2 };

using ErrorLog = std::function<void(const QString &line)>;

// Adds the table, its index and the trigger to a database that lacks them.
// A database of an older version starts its movements from its rows as
// they are, in the transaction that makes the trigger, so the tank levels
// shown stay what they were. A failure is logged, and the next start tries
// again.
void ensure(FbConnection &connection, const ErrorLog &errorLog);

} // namespace TankMovements

} // namespace qv::db
