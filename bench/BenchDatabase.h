#pragma once

// Database helpers of the benchmarks that fill the orders table.

#include <QString>

#include <functional>

namespace qv::db {
class FbConnection;
class FbStatement;
} // namespace qv::db

namespace qv::bench {

// Inserts `total` rows through one prepared statement, `batch` rows a
// transaction; bind sets the statement's parameters for row i.
void fillRows(qv::db::FbConnection &c, const QString &insertSql, int total, int batch,
    const std::function<void(qv::db::FbStatement &st, int i)> &bind);

// The schema check the program runs at its next start, on the filled table:
// it counts the indexes' selectivity anew, and the engine's choice of index
// depends on that. Prints what it logged and its time.
void runStartUpSchemaCheck(qv::db::FbConnection &c);

} // namespace qv::bench
