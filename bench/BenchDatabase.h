#pragma once

// Database helpers of the benchmarks that fill the orders table.

#include <QDateTime>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>

namespace qv::db {
class FbConnection;
class FbStatement;
} // namespace qv::db

namespace qv::bench {

// A statement's named parameters, bound in turn.
using Parameters = QVector<QPair<QString, QVariant>>;

// The time line of a filled orders table: results from three years ago up to
// three days ago, the open orders in the three days since, up to a minute
// before the full hour that is "now".
struct OrdersTimeLine {
    int openOrders = 0;
    QDateTime now = QDateTime(QDate::currentDate(), QTime(QTime::currentTime().hour(), 0));
    QDateTime resultsFrom = now.addDays(-3 * 365);
    QDateTime resultsUpTo = now.addDays(-3);

    QDateTime result(int i, int rows) const
    {
        return resultsFrom.addMSecs(resultsFrom.msecsTo(resultsUpTo) / rows * i);
    }
    QDateTime openOrder(int k) const
    {
        return resultsUpTo.addMSecs(resultsUpTo.msecsTo(now.addSecs(-60)) / openOrders * (k + 1));
    }
};

// Inserts `total` rows through one prepared statement, `batch` rows a
// transaction; bind sets the statement's parameters for row i.
void fillRows(qv::db::FbConnection &c, const QString &insertSql, int total, int batch,
    const std::function<void(qv::db::FbStatement &st, int i)> &bind);

// The schema check the program runs at its next start, on the filled table:
// it counts the indexes' selectivity anew, and the engine's choice of index
// depends on that. Prints what it logged and its time.
void runStartUpSchemaCheck(qv::db::FbConnection &c);

} // namespace qv::bench
