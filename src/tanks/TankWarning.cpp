/*
 * Turns the warning levels stored in TANK into low and not-low changes that are reported once.
 * look takes WatchedTanks, whose levels come from ShowTankData, runs each tank through update, and
 * then replaces the memory with only the tanks it saw. The read, save and parse functions convert
 * between the display unit and stored litres with unit.FaktorZahl.
 */
#include "tanks/TankWarning.h"

#include "db/SqlQuery.h"
#include "masterdata/DisplayUnit.h"
#include "tanks/TankStock.h"

#include <QStringList>

namespace qv::tanks {

using qv::db::FbConnection;
using qv::db::SqlQuery;
using qv::db::TUmrechnungsEinheit;

namespace {

TankWarning::Change changeOf(bool wasLow, bool isLow)
{
    // Only a switch between the two states counts; the same state on both sides gives None.
    if (!wasLow && isLow)
        return TankWarning::Change::Crossed;
    if (wasLow && !isLow)
        return TankWarning::Change::Cleared;
    return TankWarning::Change::None;
}

} // namespace

TankWarning::Change TankWarning::check(double before, double after, std::optional<double> warnLevel)
{
    if (!warnLevel)
        return Change::None;
    // Example: with a warning level of 100, a change from 120 to 100 gives not low, then low (at
    // or below), which is Crossed.
    return changeOf(before <= *warnLevel, after <= *warnLevel);
}

TankWarning::Change TankWarning::update(const QString &quality, double level, std::optional<double> warnLevel)
{
    if (!warnLevel) {
        // Dropping the product means a warning level set later is reported again if the tank is
        // already low.
        m_low.remove(quality);
        return Change::None;
    }
    const bool isLow = level <= *warnLevel;
    // A product not yet in the memory counts as not low, so a tank that is low at its first look
    // yields Crossed.
    const Change change = changeOf(m_low.value(quality, false), isLow);
    m_low.insert(quality, isLow);
    return change;
}

TankWarning::Look TankWarning::look(FbConnection &db, const TUmrechnungsEinheit &unit)
{
    Look found;
    QHash<QString, bool> watched;
    for (const WatchedTank &tank : WatchedTanks(db, unit)) {
        if (update(tank.quality, tank.level, tank.warnLevel) == Change::Crossed)
            found.crossed.append(tank);
        if (tank.isLow())
            found.low.append(tank);
        watched.insert(tank.quality, tank.isLow());
    }
    // A deleted tank or a removed warning level is no longer followed.
    m_low = watched;
    return found;
}

std::optional<double> ReadWarnLevel(FbConnection &db, const QString &quality, const TUmrechnungsEinheit &unit)
{
    SqlQuery q(db,
        QStringLiteral("SELECT ") + qv::masterdata::QuantityExpression(QStringLiteral("WARNLEVEL"), unit)
            + QStringLiteral(" AS WARNLEVEL FROM TANK WHERE QUALITY = :QUALITY"));
    q.bind(QStringLiteral("QUALITY"), quality);
    q.exec();
    // A missing tank row and a null WARNLEVEL both give nullopt.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toDouble();
}

bool SaveWarnLevel(FbConnection &db, const QString &quality, std::optional<double> level,
    const TUmrechnungsEinheit &unit, qv::db::FbTransaction *tra)
{
    // UPDATE has no row count here, so ask first; the tank row is the one
    // that holds the level, a product without a tank has nothing to warn of.
    SqlQuery exists(db, QStringLiteral("SELECT COUNT(*) FROM TANK WHERE QUALITY = :QUALITY"));
    exists.bind(QStringLiteral("QUALITY"), quality);
    // Both statements run in tra when one is given, so the check and the update see the same row.
    exists.exec(tra);
    if (!exists.next() || exists.value(0).toInt() == 0)
        return false;

    SqlQuery q(db, QStringLiteral("UPDATE TANK SET WARNLEVEL = :WARNLEVEL WHERE QUALITY = :QUALITY"));
    // The display value is divided by FaktorZahl to store litres; with a factor of 2, a typed 50
    // is stored as 25. A null QVariant clears the level.
    q.bind(QStringLiteral("WARNLEVEL"), level ? QVariant(*level / unit.FaktorZahl) : QVariant());
    q.bind(QStringLiteral("QUALITY"), quality);
    q.exec(tra);
    return true;
}

WarnLevelInput ParseWarnLevel(const QString &input, const TUmrechnungsEinheit &unit, const QLocale &locale)
{
    WarnLevelInput result;
    // A field holding only spaces counts as empty and removes the level.
    const QString text = input.trimmed();
    if (text.isEmpty()) {
        result.accepted = true;
        return result;
    }
    // A typo must not silently become a level of 0.
    const std::optional<double> level = qv::masterdata::ParseTypedQuantity(text, locale, true);
    if (!level) {
        result.error = TankInputError::NotAQuantity;
        return result;
    }
    // The limit is checked in litres, the same one as for capacity, but 0 is accepted here. With a
    // factor of 2, a typed 20000000 is 10000000 litres, above 9999999, so it is OutOfRange.
    if (*level < 0 || *level / unit.FaktorZahl > MaxTankCapacityLitres) {
        result.error = TankInputError::OutOfRange;
        return result;
    }
    result.accepted = true;
    result.level = level;
    return result;
}

QVector<WatchedTank> WatchedTanks(FbConnection &db, const TUmrechnungsEinheit &unit)
{
    SqlQuery q(db,
        QStringLiteral("SELECT QUALITY, ") + qv::masterdata::QuantityExpression(QStringLiteral("WARNLEVEL"), unit)
            + QStringLiteral(" AS WARNLEVEL FROM TANK WHERE WARNLEVEL IS NOT NULL ORDER BY QUALITY"));
    q.exec();
    QVector<WatchedTank> tanks;
    while (q.next()) {
        const QString quality = q.value(0).toString();
        // Never null here, because the query keeps only rows with a WARNLEVEL.
        const double warnLevel = q.value(1).toDouble();
        // The level exactly as the tank group computes it, so the warning
        // and the gauge never disagree about a tank.
        tanks.append({quality, ShowTankData(db, quality, unit).level, warnLevel});
    }
    return tanks;
}

} // namespace qv::tanks
