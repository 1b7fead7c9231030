#pragma once

#include "db/DispensingTable.h"
#include "masterdata/MasterData.h"

namespace qv::orders {

// The order rows themselves are written through qv::db::DispensingTable;
// NewOrder is its row as the order entry gives it.
using qv::db::NewOrder;

// The products an order may name come from the master data.
using qv::masterdata::OrderQualityList;

} // namespace qv::orders
