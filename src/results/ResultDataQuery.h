#pragma once

#include "db/TUsername.h"

#include <QString>

namespace qv::results {

// The unfiltered result view: every ended dispensing (status 3 and higher),
// newest first, with the quantities in the display unit.
QString ShowResultDataStatement(const qv::db::TUmrechnungsEinheit &unit);

} // namespace qv::results
