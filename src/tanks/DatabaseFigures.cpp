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

double ReadDatabaseFigure(qv::db::FbConnection &db, DatabaseFigure figure, const qv::db::TUmrechnungsEinheit &unit)
{
    switch (figure) {
    case DatabaseFigure::OpenOrders:
        return double(
            single(db, QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE VRK IS NULL")).toLongLong());
    case DatabaseFigure::Released:
        return double(single(db, QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE VRK IS NOT NULL"))
                          .toLongLong());
    case DatabaseFigure::InFuture:
        // 'Now' is the database's clock, which on a server may differ from ours.
        return double(
            single(db, QStringLiteral("SELECT COUNT(*) AS ANZAHL FROM DISPENSINGDATA WHERE DISPENSINGDATETIME > 'Now'"))
                .toLongLong());
    case DatabaseFigure::TotalQuantity: {
        const QVariant total = single(db,
            QStringLiteral("SELECT ")
                + qv::masterdata::QuantityExpression(QStringLiteral("SUM(DISPENSINGDATA.IST)"), unit)
                + QStringLiteral(" AS GESAMT FROM DISPENSINGDATA"));
        // An empty table sums to null.
        return total.isNull() ? 0.0 : total.toDouble();
    }
    }
    return 0;
}

DatabaseFigures ReadDatabaseFigures(qv::db::FbConnection &db, const qv::db::TUmrechnungsEinheit &unit)
{
    DatabaseFigures f;
    f.openOrders = qint64(ReadDatabaseFigure(db, DatabaseFigure::OpenOrders, unit));
    f.released = qint64(ReadDatabaseFigure(db, DatabaseFigure::Released, unit));
    f.inFuture = qint64(ReadDatabaseFigure(db, DatabaseFigure::InFuture, unit));
    f.totalQuantity = ReadDatabaseFigure(db, DatabaseFigure::TotalQuantity, unit);
    return f;
}

QString TotalQuantityText(double total, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale)
{
    return qv::masterdata::FormatDisplayValue(total, unit, locale) + QStringLiteral("  ") + unit.Einheit;
}

} // namespace qv::tanks
