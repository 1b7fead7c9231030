#include "tanks/TankStock.h"

#include "core/Clock.h"
#include "db/SqlQuery.h"
#include "db/TankMovements.h"
#include "masterdata/DisplayUnit.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace qv::tanks {

using qv::db::FbConnection;
using qv::db::FbTransaction;
using qv::db::SqlQuery;
using qv::db::TUmrechnungsEinheit;

namespace {

// A value as it reads back from a label: rounded to the shown decimals.
double asShown(double value, const TUmrechnungsEinheit &unit)
{
    const double scale = std::pow(10.0, qv::masterdata::ShownDecimals(unit));
    return std::round(value * scale) / scale;
}

double number(const QVariant &value)
{
    return value.isNull() ? 0.0 : value.toDouble();
}

} // namespace

double DispensedSince(FbConnection &db, const QString &quality, const QDateTime &since, const TUmrechnungsEinheit &unit)
{
    // What each run of a dispensing took out, as it was stored: an order
    // dispensed again counts only its new run, and deleted results still
    // count.
    SqlQuery q(db,
        QStringList{
            QStringLiteral("SELECT ")
                + qv::masterdata::QuantityExpression(QStringLiteral("-Sum(TANKMOVEMENT.QUANTITY)"), unit)
                + QStringLiteral(" AS LITER"),
            QStringLiteral("FROM TANKMOVEMENT"),
            QStringLiteral("WHERE TANKMOVEMENT.QUALITY = :QUALITY"),
            QStringLiteral("AND TANKMOVEMENT.KIND = :KIND"),
            QStringLiteral("AND TANKMOVEMENT.MOVEDATETIME >= :DATE"),
        });
    q.bind(QStringLiteral("QUALITY"), quality);
    q.bind(QStringLiteral("KIND"), int(qv::db::TankMovements::Dispensing));
    q.bind(QStringLiteral("DATE"), since);
    q.exec();
    // The sum over no rows is one row holding null.
    return q.next() ? number(q.value(0)) : 0.0;
}

TankDisplay ShowTankData(FbConnection &db, const QString &quality, const TUmrechnungsEinheit &unit)
{
    using qv::masterdata::QuantityExpression;
    SqlQuery q(db,
        QStringList{
            QStringLiteral("SELECT TANK.QUALITY,"),
            QStringLiteral("  ROUND(TANK.CAPACITY * ") + unit.Faktor + QStringLiteral(", 0) AS CAPACITY,"),
            QStringLiteral("  ") + QuantityExpression(QStringLiteral("TANK.ACTUALVALUE"), unit)
                + QStringLiteral(" AS ACTUALVALUE,"),
            QStringLiteral("  TANK.ACTUALDATE,"),
            QStringLiteral("  ") + QuantityExpression(QStringLiteral("TANK.FUELLING"), unit)
                + QStringLiteral(" AS FUELLING,"),
            QStringLiteral("  TANK.FUELLINGDATE"),
            QStringLiteral("FROM TANK"),
            QStringLiteral("WHERE TANK.QUALITY = :QUALITY"),
        });
    q.bind(QStringLiteral("QUALITY"), quality);
    q.exec();

    TankDisplay d;
    if (!q.next())
        return d;
    d.hasTank = true;
    d.capacity = number(q.value(QStringLiteral("CAPACITY")));
    d.levelDate = q.value(QStringLiteral("ACTUALDATE")).toDateTime();
    d.lastRefill = number(q.value(QStringLiteral("FUELLING")));
    d.lastRefillDate = q.value(QStringLiteral("FUELLINGDATE")).toDateTime();
    d.dispensed = DispensedSince(db, quality, d.levelDate, unit);
    d.level = number(q.value(QStringLiteral("ACTUALVALUE"))) - d.dispensed;
    d.gaugeMaximum = qRound(d.capacity);
    d.gaugePosition = GaugePosition(d.level, d.gaugeMaximum);
    return d;
}

int GaugePosition(double level, int gaugeMaximum)
{
    return std::clamp(qRound(level), 0, std::max(gaugeMaximum, 0));
}

FirstRefillPreview PreviewFirstTankFilling(FbConnection &db, const QString &quality, double refill,
    const QDateTime &refillTime, double capacity, const TUmrechnungsEinheit &unit)
{
    FirstRefillPreview p;
    p.dispensed = DispensedSince(db, quality, refillTime, unit);
    p.level = qRound(refill - p.dispensed);
    p.gaugePosition = GaugePosition(p.level, qRound(capacity));
    return p;
}

double TypedNumber(const QString &text, const QLocale &locale)
{
    bool ok = false;
    const double value = locale.toDouble(text.trimmed(), &ok);
    return ok ? value : 0.0;
}

std::optional<double> AcceptTankCapacity(const QString &input, const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    const double capacity = TypedNumber(input, locale);
    if (!(capacity > 0) || capacity / unit.FaktorZahl > MaxTankCapacityLitres)
        return std::nullopt;
    return capacity;
}

double SaveTankRefill(FbConnection &db, const QString &quality, double quantity, const QDateTime &refillTime,
    double capacity, const TUmrechnungsEinheit &unit, FbTransaction *tra)
{
    // A tank counts as refilled before when its last refill shows; a row
    // without one (as an import may leave) is treated as a first refill.
    const TankDisplay shown = ShowTankData(db, quality, unit);
    const double level = shown.hasTank && shown.lastRefillDate.isValid()
        ? asShown(shown.level, unit) + quantity
        : quantity - DispensedSince(db, quality, refillTime, unit);

    // The level and the booking's movement are stored together.
    std::optional<FbTransaction> own;
    if (!tra)
        own.emplace(db, FbTransaction::Kind::Write);
    FbTransaction &t = tra ? *tra : *own;
    SqlQuery q(db,
        QStringList{
            QStringLiteral("UPDATE OR INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE, "
                           "FUELLING, FUELLINGDATE)"),
            QStringLiteral("VALUES (:QUALITY, :CAPACITY, :ACTUALVALUE, :ACTUALDATE, :FUELLING, "
                           ":FUELLINGDATE)"),
            QStringLiteral("MATCHING"),
            QStringLiteral("(QUALITY)"),
        });
    q.bind(QStringLiteral("QUALITY"), quality);
    q.bind(QStringLiteral("CAPACITY"), capacity / unit.FaktorZahl);
    q.bind(QStringLiteral("ACTUALVALUE"), level / unit.FaktorZahl);
    q.bind(QStringLiteral("ACTUALDATE"), qv::core::Clock::now());
    q.bind(QStringLiteral("FUELLING"), quantity / unit.FaktorZahl);
    q.bind(QStringLiteral("FUELLINGDATE"), refillTime);
    q.exec(t);
    SqlQuery movement(db,
        QStringLiteral("INSERT INTO TANKMOVEMENT (QUALITY, QUANTITY, MOVEDATETIME, KIND) "
                       "VALUES (:QUALITY, :QUANTITY, :MOVEDATETIME, :KIND)"));
    movement.bind(QStringLiteral("QUALITY"), quality);
    movement.bind(QStringLiteral("QUANTITY"), quantity / unit.FaktorZahl);
    movement.bind(QStringLiteral("MOVEDATETIME"), refillTime);
    movement.bind(QStringLiteral("KIND"), int(qv::db::TankMovements::Booking));
    movement.exec(t);
    if (own)
        own->commit();
    return level;
}

BookingCheck CheckTankBooking(
    FbConnection &db, const QString &quality, double quantity, const TUmrechnungsEinheit &unit)
{
    BookingCheck check;
    const TankDisplay shown = ShowTankData(db, quality, unit);
    check.firstBooking = !(shown.hasTank && shown.lastRefillDate.isValid());
    check.levelAfter = check.firstBooking ? quantity : asShown(shown.level, unit) + quantity;
    check.refused = check.firstBooking && quantity < 0;
    check.belowZero = !check.refused && quantity < 0 && check.levelAfter < 0;
    return check;
}

bool ChangeTankCapacity(FbConnection &db, const QString &quality, double capacity, const TUmrechnungsEinheit &unit)
{
    SqlQuery q(
        db, QStringLiteral("UPDATE TANK SET CAPACITY = :CAPACITY WHERE QUALITY = :QUALITY RETURNING QUALITY"));
    q.bind(QStringLiteral("CAPACITY"), capacity / unit.FaktorZahl);
    q.bind(QStringLiteral("QUALITY"), quality);
    q.exec();
    // Without a row to change the returned value is null.
    return !q.value(0).isNull();
}

void DeleteTank(FbConnection &db, const QString &quality, FbTransaction *tra)
{
    SqlQuery q(db, QStringLiteral("DELETE FROM TANK WHERE QUALITY = :QUALITY"));
    q.bind(QStringLiteral("QUALITY"), quality);
    q.exec(tra);
}

QStringList TankQualityList(FbConnection &db)
{
    SqlQuery q(db,
        QStringList{
            QStringLiteral("SELECT DISTINCT(QUALITY.QUALITY)"),
            QStringLiteral("FROM QUALITY"),
            QStringLiteral("ORDER BY QUALITY.QUALITY"),
        });
    q.exec();
    QStringList list;
    while (q.next()) {
        const QString quality = q.value(0).toString();
        // Group entries such as "010" have no tank of their own.
        if (quality.toInt() % 10 != 0)
            list << quality;
    }
    return list;
}

} // namespace qv::tanks
