#include "results/ResultDataQuery.h"

#include "masterdata/DisplayUnit.h"

#include <QStringList>

namespace qv::results {

QString ShowResultDataStatement(const qv::db::TUmrechnungsEinheit &unit)
{
    using qv::masterdata::QuantityExpression;
    return QStringList{
        QStringLiteral("SELECT"),
        QStringLiteral("  DISPENSINGDATA.ORDERNUMBER,"),
        QStringLiteral("  DISPENSINGDATA.ORDERPOSITION,"),
        QStringLiteral("  DISPENSINGDATA.QUALITY,"),
        QStringLiteral("  DISPENSINGDATA.QUALITYNAME,"),
        QStringLiteral("  DISPENSINGDATA.VRK,"),
        QStringLiteral("  DISPENSINGDATA.POINT,"),
        QStringLiteral("  DISPENSINGDATA.USERNUMBER,"),
        QStringLiteral("  DISPENSINGDATA.USERNAME,"),
        QStringLiteral("  ") + QuantityExpression(QStringLiteral("DISPENSINGDATA.SOLL"), unit)
            + QStringLiteral(" AS SOLL, "),
        QStringLiteral("  ") + QuantityExpression(QStringLiteral("DISPENSINGDATA.IST"), unit)
            + QStringLiteral(" AS IST, "),
        QStringLiteral("  STATUS.TOKEN,"),
        QStringLiteral("  STATUS.LABEL,"),
        QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME,"),
        QStringLiteral("  DISPENSINGDATA.DISPENSING,"),
        QStringLiteral("  QUALITYNAME.QUALITYNAME AS Q1"),
        QStringLiteral("FROM"),
        QStringLiteral("  DISPENSINGDATA"),
        QStringLiteral("  INNER JOIN STATUS ON STATUS.STATUS = DISPENSINGDATA.STATUS"),
        QStringLiteral("  INNER JOIN QUALITYNAME ON DISPENSINGDATA.QUALITY = QUALITYNAME.QUALITY"),
        QStringLiteral("WHERE"),
        QStringLiteral("  DISPENSINGDATA.STATUS >= 3"),
        QStringLiteral("ORDER BY"),
        QStringLiteral("  DISPENSINGDATA.DISPENSINGDATETIME DESC"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace qv::results
