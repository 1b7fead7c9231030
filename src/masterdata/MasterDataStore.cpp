/*
 * Gives the pages the free master-data functions, fetching the data module's connection at each
 * call instead of keeping one. A successful name save is announced with productRenamed or
 * operatorRenamed. Saves pass no transaction, so each uses its function's default.
 */
#include "masterdata/MasterDataStore.h"

#include "db/TDatenmodul.h"
#include "masterdata/ProductNames.h"

namespace qv::masterdata {

MasterDataStore::MasterDataStore(qv::db::TDatenmodul &db, QObject *parent) : QObject(parent), m_db(db)
{ }

std::array<QString, PointsPerController> MasterDataStore::pointProducts(const QString &address)
{
    return ReadPointProducts(m_db.connection(), address);
}

void MasterDataStore::savePointProduct(const QString &address, int point, const QString &product)
{
    SavePointProduct(m_db.connection(), address, point, product);
}

QString MasterDataStore::productName(const QString &product)
{
    return GetQualitynameForNumber(m_db.connection(), product);
}

QString MasterDataStore::storedProductName(const QString &product)
{
    return StoredQualityName(m_db.connection(), product);
}

bool MasterDataStore::saveProductName(const QString &product, const QString &name)
{
    // A name with nothing left after trimming returns here, so no signal announces a save that
    // never happened.
    if (!SaveProductName(m_db.connection(), product, name))
        return false;
    emit productRenamed(product);
    return true;
}

QString MasterDataStore::operatorName(int number)
{
    // The operator name comes from the data module's own lookup, not from a function of this
    // module.
    return m_db.GetUsernameForNumber(number);
}

bool MasterDataStore::saveOperatorName(int number, const QString &name)
{
    if (!SaveOperatorName(m_db.connection(), number, name))
        return false;
    emit operatorRenamed(number);
    return true;
}

QStringList MasterDataStore::operatorsWithDispensings()
{
    return OperatorsWithDispensings(m_db.connection());
}

QStringList MasterDataStore::orderProducts()
{
    return OrderQualityList(m_db.connection());
}

} // namespace qv::masterdata
