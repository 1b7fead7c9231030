#pragma once

// Holds the simulator's journal against DISPENSINGDATA when order numbers
// repeat. The simulator's own mechanics key in random numbers, so one number
// can be dispensed several times, at one point or at several; the number
// alone does not say which dispensing a row carries. A dispensing without an
// order is a row of its own ("auto stored value") that names its controller,
// point, order number and position, so those four identify it, and among the
// dispensings that share them the quantities are matched one to one. An
// order created for the run (its number is in the list of created orders,
// never one the mechanics pick) is dispensed once; its order row, finished,
// or a row of its own (when it was released without the order check)
// carries it.

#include "SoakCheck.h"

#include <QSet>

namespace qv::soak {

struct CrashCheckResult {
    qint64 completed = 0; // journal lines
    qint64 stored = 0; // rows that carry a dispensing
    qint64 lost = 0;
    qint64 doubled = 0;
    qint64 overThousandths = 0; // stored more than dispensed, summed over the identities
    qint64 underThousandths = 0; // stored less than dispensed, as a positive figure
    qint64 otherFields = 0; // the quantity right, another operator, product, time or position
    qint64 strayRows = 0; // rows of neither kind
    qint64 unfinishedOrders = 0; // created orders left released or running
    qint64 repeatedIdentities = 0; // identities that more than one dispensing shares
    // Created orders dispensed, carried by their finished order row (released
    // under the order check) or by a row of their own (allowing all).
    qint64 onOrderRow = 0;
    qint64 onOwnRow = 0;

    struct Finding {
        QString identity;
        QString verdict;
        QList<CompletedDispensing> journal;
        QList<StoredRow> rows;
    };
    QList<Finding> findings;

    bool passed() const
    {
        return lost == 0 && doubled == 0 && overThousandths == 0 && underThousandths == 0 && otherFields == 0
            && strayRows == 0;
    }
};

// orderNumbers: the numbers of the orders created for the run (their rows
// carry OrderMarker in ADDITIONAL).
CrashCheckResult MatchDispensings(const QList<CompletedDispensing> &journal, const QList<StoredRow> &rows,
    const PointProducts &products, const QSet<QString> &orderNumbers);

} // namespace qv::soak
