#pragma once

#include "maintenance/Gen5Database.h"

#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace qv::db {
class FbConnection;
class WorkContext;
}

namespace qv::maintenance {

// Taking over the data of the previous generation's SQLite database into
// this program's database. The old file is only read. Five kinds of data,
// always taken in this order, each only when asked for:
//   DispensingData     T_DISPENSING_DATA -> DISPENSINGDATA (new rows; a row
//                      stored already, or earlier in the same file, is
//                      skipped: same order, position, product, status,
//                      quantity, time, controller and point)
//   UserNames          T_USER -> USERNAME (operators named other than their number)
//   QualityNames       T_QUALITYNAME -> QUALITYNAME (products named other than their number)
//   QualityAssignment  T_QUALITY -> QUALITY (the product at each point)
//   TankData           T_TANK -> TANK (capacity, level, last refill; a tank
//                      the database lacks is added)
// The names and the products at the points change only rows that exist.
enum class Gen5Kind { DispensingData, UserNames, QualityNames, QualityAssignment, TankData };

// All five, in the order they run.
QList<Gen5Kind> AllGen5Kinds();
// The kind's table in the old file.
QString Gen5TableName(Gen5Kind kind);
// A short English name of the kind for messages ("dispensing data").
QString Gen5KindName(Gen5Kind kind);

// How far a kind has come. total is the number of rows of its source table
// it reads; the dispensing data count those stored (imported) and those
// found stored already (skipped), the other kinds what they wrote
// (imported: every row they ran their statement for, also where the
// database has no row of that number) and the rows they left as this
// database has them because they were changed here (kept; see
// FindGen5Conflicts). A row skipped as unreadable counts in none (see
// Gen5ImportResult::unreadable).
struct Gen5Counters {
    qint64 imported = 0;
    qint64 skipped = 0;
    qint64 kept = 0;
    qint64 total = 0;
};

struct Gen5Progress {
    Gen5Kind kind = Gen5Kind::DispensingData;
    Gen5Counters counters;
    bool kindEnded = false; // the kind's last report: its final counters
};

// The text the import shows for a kind: the caption and the counters,
// "Dispensing data (120/3/500)" (imported/skipped/total) for the dispensing
// data, "Operator names (4/12)" (done/total, a kept row being done too) for
// the others.
QString Gen5ProgressText(const QString &caption, Gen5Kind kind, const Gen5Counters &counters);

struct Gen5ImportResult {
    // Every kind that ran, in order, with its last counters (one that
    // failed or was stopped included).
    QList<QPair<Gen5Kind, Gen5Counters>> done;
    // false when an error or the stop request ended the import early.
    bool complete = true;
    // Where it ended: the kind, and the 1-based row of its source table
    // (in the order it is read) that failed, or 0 when the table itself
    // could not be read (missing, or a column missing).
    std::optional<Gen5Kind> failedKind;
    qint64 failedRow = 0;
    // Why, readable: the database's message, "T_USER has no column
    // Username", or "stopped".
    QString error;
    // Rows skipped as unreadable, the import going on without them: a
    // dispensed row (or a tank) whose date or time is neither ISO text nor
    // a day number, a dispensed row whose controller is neither an index
    // 0 to 35 nor an address letter. The first ones named with their ID,
    // the values as the file holds them and what is wrong with them.
    qint64 unreadable = 0;
    QStringList unreadableRows;
    // Rows of all kinds kept as this database has them.
    qint64 kept() const;
};

// How many unreadable rows a result names at most.
inline constexpr int MaxNamedUnreadable = 20;

// Checks that the file exists, is an SQLite database and holds
// T_DISPENSING_DATA or one of the other four tables; throws Gen5Error with
// a readable message otherwise. Opens the file read-only and never writes
// or creates it.
void CheckGen5Database(const QString &path);

using Gen5ProgressCallback = std::function<void(const Gen5Progress &)>;
using Gen5StopRequest = std::function<bool()>;

// Takes the asked kinds from the file at path into target, in the fixed
// order whatever the order asked. A row this database has changed since it
// was delivered (FindGen5Conflicts) is overwritten only for the kinds in
// replace; for the others it is kept as it is, and counted as kept. Writes go in transactions of up to
// 20,000 rows, each committed, and the last at the end of each kind.
//
// An error (a table or column missing, a value the database refuses, a
// database error) ends the whole import there: the rows before it stay
// written, later kinds do not run, and the result names the kind, the row
// and why. A stop request, asked between rows, ends it the same way with
// the error "stopped".
//
// progress is called on the calling thread at most about every 50 ms while
// a kind runs, and once at its end with its final counters, so that a
// worker can pass it on to the window without flooding it. Either callback
// may be empty.
//
// Throws Gen5Error when the file cannot be used at all (as
// CheckGen5Database); nothing is written then.
Gen5ImportResult ImportGen5(const QString &path, qv::db::FbConnection &target, QList<Gen5Kind> kinds,
    const QList<Gen5Kind> &replace, const Gen5ProgressCallback &progress, const Gen5StopRequest &stop = {});

// An import as the database tab asks for it on its own thread.
struct Gen5ImportRequest {
    QString path;
    QList<Gen5Kind> kinds;
    QList<Gen5Kind> replace;
};
// The same on a worker, through the worker's own attachment: each progress
// goes to the worker's owner as a Gen5Progress (WorkContext::report), and
// the import stops when the worker goes.
Gen5ImportResult ImportGen5(qv::db::WorkContext &work, Gen5ImportRequest request);

} // namespace qv::maintenance

Q_DECLARE_METATYPE(qv::maintenance::Gen5Progress)
