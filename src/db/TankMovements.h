#pragma once

#include <QString>

#include <functional>

namespace qv::db {

class FbConnection;
class FbTransaction;

// What went into and out of the product tanks, one row a movement, in
// litres (negative: taken out). A dispensing's movement is written by a
// trigger on the orders table in the same transaction as the quantity it
// stores, one per run: an order dispensed again after an earlier end moves
// only what the new run took. Deleting result rows moves nothing, and
// neither does a write made with the context variable
// NoTankMovementVariable set in its transaction.
//
// Two kinds of dispensing movement, counted against a tank's level in two
// ways:
// - StoredDispensing: what the device link stores (it marks its store
//   transaction with markLinkStore). Its time is the controller's telegram
//   time, which carries only the minute and the controller's own clock, so
//   it says nothing about whether the dispensing came before or after a
//   level was set. Such a movement counts against the tank until a level
//   takes it in: the booking that sets a level marks every one it has seen
//   (LEVELDATETIME, the moment of that level) in the same transaction as the
//   level, and the ones it did not see count against the new level.
// - Dispensing: every other write, above all the rows taken over from the
//   previous generation and the rows a database held before it kept
//   movements. These are history and count by their own dispensing time: a
//   level set before them goes down by them, one set after them does not.
// The line never waits for a booking: the trigger only inserts, and the
// booking changes no row the store touches.
namespace TankMovements {

inline const QString Table = QStringLiteral("TANKMOVEMENT");
inline const QString Trigger = QStringLiteral("DISPENSINGDATA_TANKMOVEMENT");
inline const QString NoTankMovementVariable = QStringLiteral("QV_NO_TANK_MOVEMENT");
inline const QString LinkStoreVariable = QStringLiteral("QV_LINK_STORE");

// KIND of a movement.
enum Kind { Dispensing = 1, Booking = 2, StoredDispensing = 3 };

using ErrorLog = std::function<void(const QString &line)>;

// Adds the table, its indexes and the trigger to a database that lacks
// them, and brings those of an older version up to date. A database of an
// older version starts its movements from its rows as they are, in the
// transaction that makes the trigger; those and the movements it kept
// already count by their time, as they did, so the tank levels shown stay
// what they were. A failure is logged, and the next start tries again.
void ensure(FbConnection &connection, const ErrorLog &errorLog);

// The dispensings tra writes are the device link's stores: their
// movements count in the order of storing.
void markLinkStore(FbConnection &connection, FbTransaction &tra);

} // namespace TankMovements

} // namespace qv::db
