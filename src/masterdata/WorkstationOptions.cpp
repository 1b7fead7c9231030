/*
 * Stores each workstation option in the workstation's SETTINGS row, keyed by IDENTIFICATIONNUMBER,
 * and then emits changed() with that option. Unit and decimals go into the shared settings record
 * first, and the record's value is what gets written. The order check is written first and only
 * then taken into the record. The gateway flag is only written.
 */
#include "masterdata/WorkstationOptions.h"

#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"

namespace qv::masterdata {

namespace {
const QString Settings = QStringLiteral("SETTINGS");
const QString KeyColumn = QStringLiteral("IDENTIFICATIONNUMBER");
} // namespace

void WorkstationOptions::storeUnit(const QString &unit)
{
    // Einheit is read back after setUnit, so the database receives the form the record holds.
    m_username.Einheit.setUnit(unit);
    m_db.UpdateOneTableDataRecord(Settings, QStringLiteral("UNIT"), m_username.Einheit.Einheit, KeyColumn,
                                  m_username.WorkstationKey);
    emit changed(Option::Unit);
}

void WorkstationOptions::storeDecimals(int decimals)
{
    m_username.Einheit.setDecimals(decimals);
    m_db.UpdateOneTableDataRecord(Settings, QStringLiteral("DECIMALPLACE"), qint64(decimals), KeyColumn,
                                  m_username.WorkstationKey);
    emit changed(Option::Decimals);
}

void WorkstationOptions::storeOrderCheck(int mode)
{
    qv::db::SqlQuery q(m_db.connection(), QStringLiteral("UPDATE SETTINGS SET ORDERCHECK = :ORDERCHECK WHERE "
                                                         "IDENTIFICATIONNUMBER = :IDENTIFICATIONNUMBER"));
    q.bind(QStringLiteral("ORDERCHECK"), mode).bind(QStringLiteral("IDENTIFICATIONNUMBER"), m_username.WorkstationKey);
    q.exec();
    m_username.OrderCheckValue = mode;
    emit changed(Option::OrderCheck);
}

void WorkstationOptions::storeGateway(bool gateway)
{
    // The flag is stored as 1 or 0, and the running record is left unchanged.
    m_db.UpdateOneTableDataRecord(Settings, QStringLiteral("PELVOR"), qint64(gateway ? 1 : 0), KeyColumn,
                                  m_username.WorkstationKey);
    emit changed(Option::Gateway);
}

} // namespace qv::masterdata
