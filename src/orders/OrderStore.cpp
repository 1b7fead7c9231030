/*
 * Reads the distinct product numbers from QUALITY and returns them sorted, together with a group
 * entry built from each one's second character.
 */
#include "orders/OrderStore.h"

#include "db/SqlQuery.h"

#include <QSet>

namespace qv::orders {

using qv::db::SqlQuery;

QStringList OrderQualityList(qv::db::FbConnection &db)
{
    SqlQuery q(db, QStringLiteral("SELECT DISTINCT QUALITY FROM QUALITY"));
    q.exec();
    QSet<QString> entries;
    while (q.next()) {
        const QString quality = q.value(0).toString();
        if (quality.size() < 2)
            continue; // not a product number; no group to derive
        entries.insert(quality);
        // For "123" this adds "020"; the set keeps a single group entry when several products
        // share that character.
        entries.insert(QLatin1Char('0') + quality.at(1) + QLatin1Char('0'));
    }
    QStringList list(entries.begin(), entries.end());
    list.sort();
    return list;
}

} // namespace qv::orders
