#pragma once

#include "db/GridModel.h"
#include "db/TUsername.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace qv::orders {

// The statements of the open-orders grid: the unfiltered view and the search.

// The open-orders grid's statement before it is first opened: every row up
// to status 4, newest first.
QString DesignStatementOpenOrders();
// The grid's display formats, set each time it opens: SOLL, IST and ACTUAL
// in the display unit's format, the status's name and mark as status says.
void OpenOrdersAfterOpen(
    qv::db::GridModel &grid, const QString &displayFormat, const qv::db::StatusDisplay &status = {});

// Orders with status 0 to 4, newest first, quantities in the display unit.
QString ShowOpenOrdersStatement(const qv::db::TUmrechnungsEinheit &unit);

// The status choice of the search page.
enum class StatusChoice { All, New, Released, Running, Interrupted, Finished };

struct OrderSearch {
    StatusChoice status = StatusChoice::All;
    QString text; // part of an order number; blanks around it do not count
    bool withoutPeriod = true; // no period filter
    QDate from;
    QDate upTo;
};

struct GridStatement {
    QString sql;
    QVector<QPair<QString, QVariant>> parameters;
};

GridStatement SearchOpenOrdersStatement(const OrderSearch &search, const qv::db::TUmrechnungsEinheit &unit);

// Which action of the status page a row's status allows.
enum class StatusAction { None, DeleteOrder, SetNew, SetFinished };
StatusAction ActionForStatus(int status);

} // namespace qv::orders
