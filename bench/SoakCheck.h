#pragma once

// Holds what the controllers completed (the simulator's journal) against
// what the PC stored (DISPENSINGDATA), order number by order number. Every
// dispensing of the soak run has an order number of its own, so each number
// must carry exactly its one dispensing with exactly its quantity:
// - without an order row (allow all), the dispensing is a row of its own,
//   marked "auto stored value", IST = the quantity;
// - with the order row the soak created (order check), that row is finished
//   (status 3..6) and IST holds the quantity; a dispensing the PC could not
//   put on it (ended before the release) is a row of its own as above.
// The row that carries a dispensing must also say what the controller said
// of it: its controller and point, its operator, the product connected at
// that point, its end time (the minute of the report it was stored from),
// and for status telegram 3 its order position.

#include "Journal.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <map>

namespace qv::db {
class FbConnection;
}

namespace qv::soak {

using sim::CompletedDispensing;
using sim::JournalLine;

// The text the soak's order rows carry in ADDITIONAL.
inline const QString OrderMarker = QStringLiteral("soak order");
inline const QString AutoStored = QStringLiteral("auto stored value");

struct StoredRow {
    qint64 dispensing = 0;
    QString number;
    QString position;
    QString additional;
    int vrk = -1;
    int point = -1;
    int status = 0;
    double ist = 0;
    double actual = 0;
    QString quality;
    QString userNumber;
    QDateTime dispensingTime;

    qint64 thousandths() const;
    QString describe() const;
};

QList<StoredRow> ReadStoredRows(qv::db::FbConnection &db);

struct CheckResult {
    qint64 completed = 0; // journal lines
    qint64 stored = 0; // dispensings found in the rows
    qint64 lost = 0;
    qint64 doubled = 0;
    qint64 strayRows = 0; // rows of no dispensing and no soak order
    qint64 otherFields = 0; // stored, but with another point, operator, product, time or position
    qint64 netThousandths = 0; // stored minus completed
    qint64 absThousandths = 0; // the differences without their signs
    qint64 unfinishedRows = 0; // soak order rows left released or running

    // Per order number that does not add up: what the journal and the rows say.
    struct Finding {
        QString number;
        QString verdict; // "lost", "double", ...
        QList<CompletedDispensing> journal;
        QList<StoredRow> rows;
    };
    QList<Finding> findings;

    bool passed() const
    {
        return lost == 0 && doubled == 0 && strayRows == 0 && absThousandths == 0 && otherFields == 0;
    }
};

// The product connected at (controller index, point); a point missing here has none.
using PointProducts = std::map<std::pair<int, int>, QString>;

CheckResult Compare(
    const QList<CompletedDispensing> &journal, const QList<StoredRow> &rows, const PointProducts &products);

// The fields in which a stored row differs from the dispensing it carries;
// empty when it says all the controller said.
QStringList DifferingFields(const CompletedDispensing &d, const StoredRow &row, const PointProducts &products);

// The journal file as written; lines that are not journal lines are counted.
QList<CompletedDispensing> ReadJournal(const QString &path, int *badLines);

} // namespace qv::soak
