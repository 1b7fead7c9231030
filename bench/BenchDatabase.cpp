/*
 * Fills a table through one prepared insert statement, committing one write transaction per batch,
 * and times the program's start-up schema check on the filled database.
 */
#include "BenchDatabase.h"

#include "BenchSupport.h"

#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "db/SchemaUpgrade.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace qv::bench {

void fillRows(db::FbConnection &c, const QString &insertSql, int total, int batch,
    const std::function<void(db::FbStatement &st, int i)> &bind)
{
    std::unique_ptr<db::FbStatement> st;
    // With total 2500 and batch 1000 this commits 1000, 1000 and 500 rows; batch must be positive,
    // since with 0 first never advances.
    for (int first = 0; first < total; first += batch) {
        db::FbTransaction tra(c, db::FbTransaction::Kind::Write);
        if (!st)
            st = std::make_unique<db::FbStatement>(c, tra, insertSql);
        for (int i = first; i < std::min(total, first + batch); ++i) {
            bind(*st, i);
            st->execute(tra);
        }
        tra.commit();
    }
}

void runStartUpSchemaCheck(db::FbConnection &c)
{
    const std::int64_t t0 = nowNs();
    db::SchemaUpgrade(c, [](const QString &line) {
        std::printf("start-up check: %s\n", qPrintable(line));
    }).checkSchemaVersion();
    std::printf("start-up schema check with the index statistics counted: %.0f ms\n", double(nowNs() - t0) / 1e6);
}

} // namespace qv::bench
