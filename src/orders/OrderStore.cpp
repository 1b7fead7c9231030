#include "orders/OrderStore.h"

#include "db/SqlQuery.h"

#include <QSet>

namespace qv::orders {

using qv::db::SqlQuery;

bool CheckOrderExists(qv::db::FbConnection &db, const QString &orderNumber, const QString &position)
{
    SqlQuery q(db,
        QStringList{
            QStringLiteral("SELECT"),
            QStringLiteral("  DISPENSINGDATA.ORDERNUMBER,"),
            QStringLiteral("  DISPENSINGDATA.ORDERPOSITION,"),
            QStringLiteral("  DISPENSINGDATA.STATUS"),
            QStringLiteral("FROM"),
            QStringLiteral("  DISPENSINGDATA"),
            QStringLiteral("WHERE"),
            QStringLiteral("  DISPENSINGDATA.ORDERNUMBER = :ORDERNUMBER AND"),
            QStringLiteral("  DISPENSINGDATA.ORDERPOSITION = :ORDERPOSITION AND"),
            QStringLiteral("  DISPENSINGDATA.STATUS <= :LASTOPEN"),
        });
    q.bind(QStringLiteral("ORDERNUMBER"), orderNumber)
        .bind(QStringLiteral("ORDERPOSITION"), position)
        .bind(QStringLiteral("LASTOPEN"), qv::db::statusValue(qv::db::DispensingStatus::Interrupted));
    q.exec();
    return !q.isEmpty();
}

qint64 InsertOrder(qv::db::FbConnection &db, const NewOrder &order)
{
    SqlQuery q(db,
        QStringList{
            QStringLiteral("INSERT INTO DISPENSINGDATA ("),
            QStringLiteral(" ORDERNUMBER, ORDERPOSITION, QUALITY, ADDITIONAL, SOLL, DISPENSINGDATETIME)"),
            QStringLiteral("VALUES ("),
            QStringLiteral(" :ORDERNUMBER, :ORDERPOSITION, :QUALITY, :ADDITIONAL, :SOLL, :DISPENSINGDATETIME)"),
            QStringLiteral("RETURNING DISPENSING"),
        });
    q.bind(QStringLiteral("ORDERNUMBER"), order.orderNumber)
        .bind(QStringLiteral("ORDERPOSITION"), order.position)
        .bind(QStringLiteral("QUALITY"), order.quality)
        .bind(QStringLiteral("ADDITIONAL"), order.additional)
        .bind(QStringLiteral("SOLL"), order.soll)
        .bind(QStringLiteral("DISPENSINGDATETIME"), order.created);
    q.exec();
    q.next();
    return q.value(0).toLongLong();
}

void SetOrderStatus(qv::db::FbConnection &db, qint64 dispensing, qv::db::DispensingStatus status)
{
    SqlQuery q(db, QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = :STATUS WHERE DISPENSING = :DISPENSING"));
    q.bind(QStringLiteral("STATUS"), qv::db::statusValue(status)).bind(QStringLiteral("DISPENSING"), dispensing);
    q.exec();
}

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
        entries.insert(QLatin1Char('0') + quality.at(1) + QLatin1Char('0'));
    }
    QStringList list(entries.begin(), entries.end());
    list.sort();
    return list;
}

void DeleteOrder(qv::db::FbConnection &db, qint64 dispensing)
{
    SqlQuery q(db, QStringLiteral("DELETE FROM DISPENSINGDATA WHERE DISPENSING = :DISPENSING"));
    q.bind(QStringLiteral("DISPENSING"), dispensing);
    q.exec();
}

void DeleteAllNewOrders(qv::db::FbConnection &db)
{
    SqlQuery q(db, QStringLiteral("DELETE FROM DISPENSINGDATA WHERE STATUS = :STATUS"));
    q.bind(QStringLiteral("STATUS"), qv::db::statusValue(qv::db::DispensingStatus::New));
    q.exec();
}

} // namespace qv::orders
