#include "tanks/TankStock.h"

#include "core/Clock.h"
#include "db/SnapshotTransaction.h"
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

using qv::db::TankMovements::Booking;
using qv::db::TankMovements::Dispensing;
using qv::db::TankMovements::StoredDispensing;

// What the movements chosen by `which` took out of the product's tank, in
// the display unit. `which` may use :HISTORY, :STORED and :DATE.
double takenOut(FbConnection &db, const QString &quality, const QStringList &which, const QDateTime &date,
    const TUmrechnungsEinheit &unit, FbTransaction *tra)
{
    SqlQuery q(db,
        QStringList{
            QStringLiteral("SELECT ")
                + qv::masterdata::QuantityExpression(QStringLiteral("-Sum(TANKMOVEMENT.QUANTITY)"), unit)
                + QStringLiteral(" AS LITER"),
            QStringLiteral("FROM TANKMOVEMENT"),
            QStringLiteral("WHERE TANKMOVEMENT.QUALITY = :QUALITY"),
        } + which);
    q.bind(QStringLiteral("QUALITY"), quality);
    q.bind(QStringLiteral("HISTORY"), int(Dispensing));
    q.bind(QStringLiteral("STORED"), int(StoredDispensing));
    q.bind(QStringLiteral("DATE"), date);
    q.exec(tra);
    // The sum over no rows is one row holding null.
    return q.next() ? number(q.value(0)) : 0.0;
}

// What each run of a dispensing took out, as it was stored: an order
// dispensed again counts only its new run, and deleted results still
// count.
double dispensedSince(FbConnection &db, const QString &quality, const QDateTime &since, const TUmrechnungsEinheit &unit,
    FbTransaction *tra)
{
    return takenOut(db, quality,
        {
            QStringLiteral("AND TANKMOVEMENT.KIND IN (:HISTORY, :STORED)"),
            QStringLiteral("AND TANKMOVEMENT.MOVEDATETIME >= :DATE"),
        },
        since, unit, tra);
}

// What counts against a level set at levelDate: the history from its time
// on, and every dispensing the link stored that no level has taken in.
double dispensedSinceLevel(FbConnection &db, const QString &quality, const QDateTime &levelDate,
    const TUmrechnungsEinheit &unit, FbTransaction *tra)
{
    return takenOut(db, quality,
        {
            QStringLiteral("AND (TANKMOVEMENT.KIND = :HISTORY AND TANKMOVEMENT.MOVEDATETIME >= :DATE"),
            QStringLiteral("  OR TANKMOVEMENT.KIND = :STORED AND TANKMOVEMENT.LEVELDATETIME IS NULL)"),
        },
        levelDate, unit, tra);
}

TankDisplay readTank(FbConnection &db, const QString &quality, const TUmrechnungsEinheit &unit, FbTransaction *tra)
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
    q.exec(tra);

    TankDisplay d;
    if (!q.next())
        return d;
    d.hasTank = true;
    d.capacity = number(q.value(QStringLiteral("CAPACITY")));
    d.levelDate = q.value(QStringLiteral("ACTUALDATE")).toDateTime();
    d.lastRefill = number(q.value(QStringLiteral("FUELLING")));
    d.lastRefillDate = q.value(QStringLiteral("FUELLINGDATE")).toDateTime();
    d.dispensed = dispensedSinceLevel(db, quality, d.levelDate, unit, tra);
    d.level = number(q.value(QStringLiteral("ACTUALVALUE"))) - d.dispensed;
    d.gaugeMaximum = qRound(d.capacity);
    d.gaugePosition = GaugePosition(d.level, d.gaugeMaximum);
    return d;
}

// A tank counts as refilled before when its last refill shows; a row
// without one (as an import may leave) is treated as a first refill.
bool isFirstBooking(const TankDisplay &shown)
{
    return !(shown.hasTank && shown.lastRefillDate.isValid());
}

// One attempt of SaveTankRefill, inside the snapshot tra.
double bookInSnapshot(FbConnection &db, FbTransaction &tra, const QString &quality, double quantity,
    const QDateTime &refillTime, double capacity, const TUmrechnungsEinheit &unit)
{
    const QDateTime now = qv::core::Clock::now();
    const TankDisplay shown = readTank(db, quality, unit, &tra);
    const double level = isFirstBooking(shown) ? quantity - dispensedSince(db, quality, refillTime, unit, &tra)
                                               : asShown(shown.level, unit) + quantity;

    // Every stored dispensing this snapshot holds is in the new level now:
    // for a tank that exists in its current level, for a first refill in
    // what was dispensed since the refill time, or before it and no
    // concern of the new tank.
    SqlQuery taken(db,
        QStringLiteral("UPDATE TANKMOVEMENT SET LEVELDATETIME = :LEVELDATETIME "
                       "WHERE QUALITY = :QUALITY AND KIND = :STORED AND LEVELDATETIME IS NULL"));
    taken.bind(QStringLiteral("LEVELDATETIME"), now);
    taken.bind(QStringLiteral("QUALITY"), quality);
    taken.bind(QStringLiteral("STORED"), int(StoredDispensing));
    taken.exec(tra);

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
    q.bind(QStringLiteral("ACTUALDATE"), now);
    q.bind(QStringLiteral("FUELLING"), quantity / unit.FaktorZahl);
    q.bind(QStringLiteral("FUELLINGDATE"), refillTime);
    q.exec(tra);
    SqlQuery movement(db,
        QStringLiteral("INSERT INTO TANKMOVEMENT (QUALITY, QUANTITY, MOVEDATETIME, KIND) "
                       "VALUES (:QUALITY, :QUANTITY, :MOVEDATETIME, :KIND)"));
    movement.bind(QStringLiteral("QUALITY"), quality);
    movement.bind(QStringLiteral("QUANTITY"), quantity / unit.FaktorZahl);
    movement.bind(QStringLiteral("MOVEDATETIME"), refillTime);
    movement.bind(QStringLiteral("KIND"), int(Booking));
    movement.exec(tra);
    return level;
}

// A typed number: the locale's decimal mark or a dot.
std::optional<double> typedValue(const QString &input, const QLocale &locale)
{
    return qv::masterdata::ParseTypedQuantity(input, locale, true);
}

} // namespace

double DispensedSince(FbConnection &db, const QString &quality, const QDateTime &since, const TUmrechnungsEinheit &unit)
{
    return dispensedSince(db, quality, since, unit, nullptr);
}

TankDisplay ShowTankData(FbConnection &db, const QString &quality, const TUmrechnungsEinheit &unit)
{
    return readTank(db, quality, unit, nullptr);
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
    return typedValue(text, locale).value_or(0.0);
}

TankInput ParseTankBooking(const QString &input, const QLocale &locale)
{
    TankInput result;
    result.value = typedValue(input, locale);
    if (!result.value)
        result.error = TankInputError::NotAQuantity;
    return result;
}

TankInput ParseTankCapacity(const QString &input, const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    TankInput result;
    const std::optional<double> capacity = typedValue(input, locale);
    if (!capacity)
        result.error = TankInputError::NotAQuantity;
    else if (!(*capacity > 0) || *capacity / unit.FaktorZahl > MaxTankCapacityLitres)
        result.error = TankInputError::OutOfRange;
    else
        result.value = capacity;
    return result;
}

std::optional<double> AcceptTankCapacity(const QString &input, const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    return ParseTankCapacity(input, unit, locale).value;
}

double MaxTankCapacity(const TUmrechnungsEinheit &unit)
{
    return std::floor(MaxTankCapacityLitres * unit.FaktorZahl);
}

double SaveTankRefill(FbConnection &db, const QString &quality, double quantity, const QDateTime &refillTime,
    double capacity, const TUmrechnungsEinheit &unit)
{
    // A snapshot never waits: when another booking of this tank came first,
    // its level is the one to build on, so start again from it.
    constexpr int Attempts = 3;
    for (int attempt = 1;; ++attempt) {
        try {
            FbTransaction tra(db, FbTransaction::Kind::SnapshotWrite);
            const double level = bookInSnapshot(db, tra, quality, quantity, refillTime, capacity, unit);
            tra.commit();
            return level;
        } catch (const qv::db::FbError &e) {
            if (attempt == Attempts || !qv::db::IsConflict(e))
                throw;
        }
    }
}

BookingCheck CheckTankBooking(FbConnection &db, const QString &quality, double quantity,
    const TUmrechnungsEinheit &unit, std::optional<double> capacity, const QDateTime &refillTime)
{
    BookingCheck check;
    const TankDisplay shown = ShowTankData(db, quality, unit);
    check.firstBooking = isFirstBooking(shown);
    if (!check.firstBooking)
        check.levelAfter = asShown(shown.level, unit) + quantity;
    else if (refillTime.isValid())
        check.levelAfter = quantity - DispensedSince(db, quality, refillTime, unit);
    else
        check.levelAfter = quantity;
    check.capacity = capacity.value_or(shown.capacity);
    check.refused = check.firstBooking && quantity < 0;
    check.belowZero = !check.refused && quantity < 0 && check.levelAfter < 0;
    check.aboveCapacity = quantity > 0 && check.levelAfter > check.capacity;
    return check;
}

bool ChangeTankCapacity(FbConnection &db, const QString &quality, double capacity, const TUmrechnungsEinheit &unit)
{
    SqlQuery q(db, QStringLiteral("UPDATE TANK SET CAPACITY = :CAPACITY WHERE QUALITY = :QUALITY RETURNING QUALITY"));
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
