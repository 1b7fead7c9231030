/*
 * Writes each option the user changes to its store and announces it. Options of the workstation's
 * SETTINGS row go through TDatenmodul's one-column update, keyed by the workstation key. The
 * shared ADMINISTRATION row is addressed by ID 1. Time stamps go through their own SqlQuery,
 * because the one-column update takes only text or integers. Two flags live in settings.ini. Each
 * database write runs and commits on its own. A throwing write leaves changed() unsent.
 */
#include "db/WorkstationOptions.h"

#include "core/IniFile.h"
#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"

namespace qv::db {

namespace {
const QString Settings = QStringLiteral("SETTINGS");
const QString KeyColumn = QStringLiteral("IDENTIFICATIONNUMBER");
} // namespace

void WorkstationOptions::storeColumn(const QString &column, qint64 value)
{
    // updateOne refuses a key that is not all digits, so such a key makes every one of these
    // stores throw before anything is written.
    m_db.UpdateOneTableDataRecord(Settings, column, value, KeyColumn, m_username.WorkstationKey);
}

void WorkstationOptions::storeColumn(const QString &column, const QString &value)
{
    m_db.UpdateOneTableDataRecord(Settings, column, value, KeyColumn, m_username.WorkstationKey);
}

void WorkstationOptions::storeDailyBackup(bool on, const QString &folder)
{
    const QString Administration = QStringLiteral("ADMINISTRATION");
    // Two separate updates, each committed on its own. If the directory update throws, the active
    // flag is already stored and no signal goes out.
    m_db.UpdateOneTableDataRecord(
        Administration, QStringLiteral("BACKUP_ACTIVE"), qint64(on ? 1 : 0), QStringLiteral("ID"), QStringLiteral("1"));
    m_username.Backup.ActiveBackup = on;
    // Switching off leaves the stored and running folder as they were.
    if (on) {
        m_db.UpdateOneTableDataRecord(
            Administration, QStringLiteral("BACKUP_DIRECTORY"), folder, QStringLiteral("ID"), QStringLiteral("1"));
        m_username.Backup.BackupDirectory = folder;
    }
    emit changed(Option::DailyBackup);
}

void WorkstationOptions::storeLastBackup(const QDateTime &when)
{
    // Unlike the other stores, no changed() signal follows.
    qv::db::SqlQuery q(
        m_db.connection(), QStringLiteral("UPDATE ADMINISTRATION SET BACKUP_DATE = :BACKUP_DATE WHERE ID = 1"));
    q.bind(QStringLiteral("BACKUP_DATE"), when);
    q.exec();
    m_username.Backup.LastBackup = when;
}

void WorkstationOptions::storeUnit(const QString &unit)
{
    // setUnit runs before the store, so an unknown name such as "xyz" is stored as the unit the
    // record falls back to. The running record already holds the new unit even if the store then
    // throws.
    m_username.Einheit.setUnit(unit);
    storeColumn(QStringLiteral("UNIT"), m_username.Einheit.Einheit);
    emit changed(Option::Unit);
}

void WorkstationOptions::storeDecimals(int decimals)
{
    m_username.Einheit.setDecimals(decimals);
    // The number is stored as given, even outside 0 to 3. setDecimals alone decides the display,
    // so 5 is stored but shows "0.00".
    storeColumn(QStringLiteral("DECIMALPLACE"), qint64(decimals));
    emit changed(Option::Decimals);
}

void WorkstationOptions::storeOrderCheck(int mode)
{
    qv::db::SqlQuery q(m_db.connection(),
        QStringLiteral("UPDATE SETTINGS SET ORDERCHECK = :ORDERCHECK WHERE "
                       "IDENTIFICATIONNUMBER = :IDENTIFICATIONNUMBER"));
    q.bind(QStringLiteral("ORDERCHECK"), mode).bind(QStringLiteral("IDENTIFICATIONNUMBER"), m_username.WorkstationKey);
    q.exec();
    // The record is set only after exec() returns without throwing.
    m_username.OrderCheckValue = mode;
    emit changed(Option::OrderCheck);
}

void WorkstationOptions::storeGateway(bool gateway)
{
    // The flag is stored in the PELVOR column as 1 or 0.
    storeColumn(QStringLiteral("PELVOR"), qint64(gateway ? 1 : 0));
    m_username.Gateway = gateway;
    emit changed(Option::Gateway);
}

QString WorkstationOptions::columnOf(OrderEntryOption option)
{
    switch (option) {
    case OrderEntryOption::Blanks:
        return QStringLiteral("ORDERNUMBERZERO");
    case OrderEntryOption::Position:
        return QStringLiteral("ORDERPOSITION");
    case OrderEntryOption::Preset:
        return QStringLiteral("ORDERPRESELECTION");
    case OrderEntryOption::Additional:
        return QStringLiteral("ORDERTEXT");
    case OrderEntryOption::Product:
        return QStringLiteral("ORDERQUALITY");
    }
    // A value outside the five enumerators gives an empty column name.
    return {};
}

void WorkstationOptions::storeOrderEntryOption(OrderEntryOption option, bool on)
{
    storeColumn(columnOf(option), qint64(on ? 1 : 0));
    emit changed(Option::OrderEntry);
}

void WorkstationOptions::storeLabelModel(bool twoLine)
{
    // Stored as text, as the column has always held it.
    storeColumn(QStringLiteral("BARCODE"), twoLine ? QStringLiteral("1") : QStringLiteral("0"));
    emit changed(Option::LabelModel);
}

void WorkstationOptions::storeExportHeadline(bool headline)
{
    storeColumn(QStringLiteral("EXPORTHEADLINE"), qint64(headline ? 1 : 0));
    emit changed(Option::ExportHeadline);
}

void WorkstationOptions::storeExportSeparator(int index)
{
    // The index is stored as given, unchecked.
    storeColumn(QStringLiteral("EXPORTSEPARATOR"), qint64(index));
    emit changed(Option::ExportSeparator);
}

void WorkstationOptions::storeSpeech(const QString &code)
{
    // The record takes the code before the store, so it keeps it even if the store throws.
    m_username.Speech = code;
    storeColumn(QStringLiteral("SPEECH"), code);
    emit changed(Option::Speech);
}

void WorkstationOptions::storeUpdateCheck(bool on)
{
    storeColumn(QStringLiteral("UPDATECHECK"), qint64(on ? 1 : 0));
    emit changed(Option::UpdateCheck);
}

void WorkstationOptions::storeUpdateInterval(int days)
{
    // Any value but 31 is stored as 7: for example, 30 stores 7.
    storeColumn(QStringLiteral("UPDATEINTERVALL"), qint64(days == 31 ? 31 : 7));
    emit changed(Option::UpdateInterval);
}

void WorkstationOptions::storeLastUpdateCheck(const QDateTime &when)
{
    // Like storeLastBackup, this only records the time and sends no signal.
    qv::db::SqlQuery q(m_db.connection(),
        QStringLiteral(
            "UPDATE SETTINGS SET UPDATEDATE = :UPDATEDATE WHERE IDENTIFICATIONNUMBER = :IDENTIFICATIONNUMBER"));
    q.bind(QStringLiteral("UPDATEDATE"), when).bind(QStringLiteral("IDENTIFICATIONNUMBER"), m_username.WorkstationKey);
    q.exec();
    m_username.LastUpdateCheck = when;
}

bool WorkstationOptions::startMinimised() const
{
    // The PROGRAM/Visible key holds the start-minimised flag itself. It reads true when absent.
    return qv::core::IniReadBool(m_settingsIniFile, QStringLiteral("PROGRAM"), QStringLiteral("Visible"), true);
}

void WorkstationOptions::storeStartMinimised(bool minimised)
{
    qv::core::IniWriteBool(m_settingsIniFile, QStringLiteral("PROGRAM"), QStringLiteral("Visible"), minimised);
    emit changed(Option::StartMinimised);
}

bool WorkstationOptions::communicationLog() const
{
    // This reads false when the key is absent.
    return qv::core::IniReadBool(m_settingsIniFile, QStringLiteral("FILE"), QStringLiteral("Log"), false);
}

void WorkstationOptions::storeCommunicationLog(bool on)
{
    qv::core::IniWriteBool(m_settingsIniFile, QStringLiteral("FILE"), QStringLiteral("Log"), on);
    emit changed(Option::CommunicationLog);
}

} // namespace qv::db
