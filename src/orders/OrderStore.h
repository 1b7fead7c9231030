#pragma once

#include "db/DispensingStatus.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace qv::db {
class FbConnection;
}

namespace qv::orders {

// The order rows in DISPENSINGDATA and the product look-ups of the order
// entry page. Every call is one short statement that commits at once.

struct NewOrder {
    QString orderNumber; // without leading zeros
    QString position = QStringLiteral("0000");
    QString quality = QStringLiteral("000");
    QString additional;
    double soll = 0; // litres; 0 = no preset
    QDateTime created;
};

// Whether an order with this number and position is still open (status 0 to
// 3); finished ones (4 and higher) do not block a new one.
bool CheckOrderExists(qv::db::FbConnection &db, const QString &orderNumber, const QString &position);

// Stores a new order (status 0) and returns its generated key.
qint64 InsertOrder(qv::db::FbConnection &db, const NewOrder &order);

// The products an order may name: every product assigned to a dispensing
// point and its group entry, sorted, without duplicates.
QStringList OrderQualityList(qv::db::FbConnection &db);

// Sets an order's status by hand (back to new, or finished).
void SetOrderStatus(qv::db::FbConnection &db, qint64 dispensing, qv::db::DispensingStatus status);

// Removes one order row.
void DeleteOrder(qv::db::FbConnection &db, qint64 dispensing);
// Removes every new order (status 0).
void DeleteAllNewOrders(qv::db::FbConnection &db);

} // namespace qv::orders
