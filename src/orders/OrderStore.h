#pragma once

#include "db/DispensingTable.h"

#include <QStringList>

namespace qv::db {
class FbConnection;
}

namespace qv::orders {

// The order rows themselves are written through qv::db::DispensingTable;
// NewOrder is its row as the order entry gives it.
using qv::db::NewOrder;

// The products an order may name: every product assigned to a dispensing
// point and its group entry, sorted, without duplicates.
QStringList OrderQualityList(qv::db::FbConnection &db);

} // namespace qv::orders
