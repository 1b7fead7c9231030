/*
 * Each method fetches the data module's connection at the moment of the call and hands it to the
 * free tank functions, so the store itself holds no database state. Reads pass their results back
 * unchanged. Writes return what the free function returned and then emit tankChanged(quality). The
 * one piece of state kept here is the warning memory, which the warning-level save and the warning
 * look share.
 */
#include "tanks/TankStore.h"

#include "db/TDatenmodul.h"
#include "masterdata/ProductNames.h"

namespace qv::tanks {

// Only a reference is kept, so the data module must outlive the store.
TankStore::TankStore(qv::db::TDatenmodul &db, QObject *parent) : QObject(parent), m_db(db)
{ }

bool TankStore::isConnected() const
{
    return m_db.isConnected();
}

QStringList TankStore::qualities()
{
    return TankQualityList(m_db.connection());
}

QString TankStore::productName(const QString &quality)
{
    return qv::masterdata::GetQualitynameForNumber(m_db.connection(), quality);
}

TankDisplay TankStore::show(const QString &quality, const qv::db::TUmrechnungsEinheit &unit)
{
    return ShowTankData(m_db.connection(), quality, unit);
}

std::optional<double> TankStore::warnLevel(const QString &quality, const qv::db::TUmrechnungsEinheit &unit)
{
    return ReadWarnLevel(m_db.connection(), quality, unit);
}

FirstRefillPreview TankStore::previewFirstFilling(const QString &quality, double refill, const QDateTime &refillTime,
    double capacity, const qv::db::TUmrechnungsEinheit &unit)
{
    return PreviewFirstTankFilling(m_db.connection(), quality, refill, refillTime, capacity, unit);
}

BookingCheck TankStore::checkBooking(const QString &quality, double quantity, const qv::db::TUmrechnungsEinheit &unit,
    std::optional<double> capacity, const QDateTime &refillTime)
{
    return CheckTankBooking(m_db.connection(), quality, quantity, unit, capacity, refillTime);
}

double TankStore::book(const QString &quality, double quantity, const QDateTime &refillTime, double capacity,
    const qv::db::TUmrechnungsEinheit &unit)
{
    const double level = SaveTankRefill(m_db.connection(), quality, quantity, refillTime, capacity, unit);
    // Emitted only after the save has returned, so a listener that reads the tank again sees the
    // new level. If the save throws, the signal is never reached.
    emit tankChanged(quality);
    return level;
}

bool TankStore::changeCapacity(const QString &quality, double capacity, const qv::db::TUmrechnungsEinheit &unit)
{
    const bool changed = ChangeTankCapacity(m_db.connection(), quality, capacity, unit);
    // Emitted even when ChangeTankCapacity returns false because the product has no tank.
    emit tankChanged(quality);
    return changed;
}

void TankStore::remove(const QString &quality)
{
    DeleteTank(m_db.connection(), quality);
    emit tankChanged(quality);
}

bool TankStore::saveWarnLevel(
    const QString &quality, std::optional<double> level, const qv::db::TUmrechnungsEinheit &unit)
{
    const bool saved = SaveWarnLevel(m_db.connection(), quality, level, unit);
    // The product is forgotten before the signal, so a look started by it treats the tank as not
    // low before. It is then reported as crossed again if it is at or under the new level. This
    // happens even when nothing was saved.
    m_warning.forget(quality);
    emit tankChanged(quality);
    return saved;
}

TankWarning::Look TankStore::lookAtWarnings(const qv::db::TUmrechnungsEinheit &unit)
{
    return m_warning.look(m_db.connection(), unit);
}

} // namespace qv::tanks
