#include "tanks/DatabaseFigures.h"

#include "db/SqlQuery.h"
#include "masterdata/DisplayUnit.h"
#include "tanks/ConsumptionOverview.h"

namespace qv::tanks {

namespace {

QVariant single(qv::db::FbConnection &db, const QString &sql)
{
    qv::db::SqlQuery q(db, sql);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

} // namespace

DatabaseFigures ReadDatabaseFigures(qv::db::FbConnection &db, const qv::db::TUmrechnungsEinheit &unit)
{
    DatabaseFigures f;
    f.openOrders
        = single(db, QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE VRK IS NULL")).toLongLong();
    f.released
        = single(db, QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE VRK IS NOT NULL"))
              .toLongLong();
    // 'Now' is the database's clock, which on a server may differ from ours.
    f.inFuture
        = single(db, QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE DISPENSINGDATETIME > 'Now'"))
              .toLongLong();
    const QVariant total = single(db,
        QStringLiteral("SELECT ")
            + qv::masterdata::QuantityExpression(QStringLiteral("SUM(DISPENSINGDATA.IST)"), unit)
            + QStringLiteral(" AS GESAMT FROM DISPENSINGDATA"));
    // An empty table sums to null.
    f.totalQuantity = total.isNull() ? 0.0 : total.toDouble();
    return f;
}

QString TotalQuantityText(double total, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale)
{
    return qv::masterdata::FormatDisplayValue(total, unit, locale) + QStringLiteral("  ") + unit.Einheit;
}

} // namespace qv::tanks
