#pragma once

#include <QString>

#include <functional>
#include <initializer_list>

namespace qv::db {

class FbConnection;
class SnapshotTransaction;

// Running sums of the orders table, so that the consumption overview and
// the database figures add up a few rows a day instead of every dispensing:
//
// - per day and product, and per day and operator: the ended dispensings
//   (those with an operator number and a dispensing time), their number and
//   their quantity;
// - over the whole table, released rows (a controller is set) and rows
//   never released: their number and their quantity.
//
// A trigger on the orders table writes what each insert, update and delete
// changes, as change rows: -1 and the old quantity where a row leaves a key,
// +1 and the new one where it enters one. It only ever inserts, into a table
// nobody updates, so a store never waits for another transaction's lock and
// never fails on a conflict, however many attachments (the device link, the
// window, other workstations) write at once. The change rows are folded
// into the sums table now and then (Fold); a reader adds up both.
//
// Quantities are added up in an exact type: IST is a double, and a sum of
// doubles depends on the order of its terms, so a sum of daily sums would
// now and then round the shown last digit differently from a sum of the
// same rows. Each IST is taken to four decimals (the controllers report
// three), and the sums of those are exact whatever their grouping.
namespace DispensingSums {

inline const QString Table = QStringLiteral("DISPENSINGSUM");
inline const QString ChangeTable = QStringLiteral("DISPENSINGSUMCHANGE");
// One row once the sums were filled from the table's rows; until then the
// readers add up the orders table itself.
inline const QString FilledTable = QStringLiteral("DISPENSINGSUMFILLED");
inline const QString Trigger = QStringLiteral("DISPENSINGDATA_SUMS");

// KIND of a sum row.
enum Kind {
    ProductDay = 1, // DAYSTART, QUALITY
    OperatorDay = 2, // DAYSTART, USERNUMBER
    Released = 3, // the whole table, VRK set
    NeverReleased = 4, // the whole table, VRK null
};

// A quantity column in the exact type the sums keep (null counts as 0).
QString ExactQuantity(const QString &column);

// The day a dispensing time is summed under: the start of its day. A time
// after the day's last whole millisecond (23:59:59.999, where a period's
// end lies) keeps its own time, so that it stays out of a period that ends
// that day, as it does when the rows are read.
QString DayOf(const QString &moment);

// The sum rows of the given kinds as a derived table with the columns
// QUALITY, USERNUMBER, DISPENSINGS, IST: the folded sums and the changes
// not folded yet. Either one of the daily kinds alone, or whole-table
// kinds. With a period, only the days from :DATE1 to :DATE2 (the start of
// the first day, the last millisecond of the last).
QString Rows(std::initializer_list<Kind> kinds, bool inPeriod);

using ErrorLog = std::function<void(const QString &line)>;

// Adds the tables, the trigger, and sums of the rows a database holds
// already, to a database that lacks them; then folds the changes. The sums
// of an older database are filled once the trigger is in place and every
// transaction that may have written without it has ended, in one snapshot
// that also drops the changes the snapshot sees, so that a store another
// workstation commits meanwhile is counted exactly once. A failure is
// logged, the readers then add up the rows, and the next start tries again.
void ensure(FbConnection &connection, const ErrorLog &errorLog);

// Whether the sums are there and filled, as the transaction sees it.
bool ready(SnapshotTransaction &transaction);

enum class Folding {
    Folded,
    NothingToFold, // no change rows, or no sums yet
    GaveUp, // another transaction folded or filled at the same time
};

// Folds the change rows into the sums, each (kind, day, key) into one row,
// in a snapshot transaction of its own: what it adds up is exactly what it
// deletes. Meeting another transaction that folds at the same moment, it
// gives up and leaves everything as it was; the readers are right either
// way. Other database errors come out as FbError.
Folding fold(FbConnection &connection);

} // namespace DispensingSums

} // namespace qv::db
