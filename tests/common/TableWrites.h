#pragma once

// Counts the rows written to a table, by whichever connection: a trigger in
// the database file itself adds every inserted, updated or deleted row to a
// sequence. Comparing the values afterwards cannot tell "nothing written"
// from "the same values written back"; the count can.

#include "DbTest.h"

namespace qv::test {

// Starts counting the writes to table at 0. Run it on a connection of the
// test's own before the program under test opens the file.
inline void countWrites(db::FbConnection &connection, const QString &table)
{
    connection.executeImmediate(QStringLiteral("CREATE SEQUENCE %1_WRITES").arg(table));
    connection.executeImmediate(
        QStringLiteral("CREATE TRIGGER %1_COUNT_WRITES FOR %1 ACTIVE AFTER INSERT OR UPDATE OR DELETE AS "
                       "DECLARE n BIGINT; BEGIN n = GEN_ID(%1_WRITES, 1); END")
            .arg(table));
}

// The rows written to table since countWrites. A sequence is not rolled
// back, so a write that was undone afterwards still counts.
inline qint64 writesCounted(db::FbConnection &connection, const QString &table)
{
    return scalar(connection, QStringLiteral("SELECT GEN_ID(%1_WRITES, 0) FROM RDB$DATABASE").arg(table)).toLongLong();
}

} // namespace qv::test
