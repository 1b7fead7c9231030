#pragma once

#include <QString>

namespace qv::db {

class FbConnection;

// The plan the engine chooses for a statement (named parameters allowed),
// prepared on its own read-only transaction; the detailed form where asked.
// A statement that does not prepare gives "(no plan: <reason>)". For
// benchmarks and tests that watch the engine's choice of index.
QString StatementPlan(FbConnection &connection, const QString &sql, bool detailed = false);

} // namespace qv::db
