/*
 * Keeps the note of the last stored end report per point both in a table and in a fixed array of
 * slots. has, isRepeat, write and forget call load first, which reads the table once; after that
 * the array is kept in step in memory. write adds the row to the caller's transaction, stored
 * copies it into memory afterwards, and forget clears both.
 */
#include "device/StoredEndReports.h"

#include "db/SchemaUpgrade.h"
#include "db/SqlQuery.h"

#include <cmath>

namespace qv::device {

namespace {
const QString TableName = QStringLiteral("STOREDENDREPORT");
// A note is cleared, not deleted: the point's row stays, so the next store
// there updates it in place and the commit writes no index page for it.
const QString ClearNote = QStringLiteral("UPDATE STOREDENDREPORT SET ORDERNUMBER = NULL, ORDERPOSITION = NULL, "
                                          "USERNUMBER = NULL, QUANTITY = NULL, DISPENSING = NULL "
                                          "WHERE VRK = :VRK AND POINT = :POINT");
} // namespace

StoredEndReports::Entry StoredEndReports::entryOf(const PointReport &report)
{
    // The operator is compared as an integer, so "07" and "7" count as one operator; a text that
    // is no number becomes 0.
    return Entry{report.orderNumber, report.orderPosition, report.operatorNumber.toInt(), report.quantity};
}

void StoredEndReports::load()
{
    if (m_loaded)
        return;
    // A database the start-up check could not extend gets the table here,
    // before the first dispensing depends on it.
    for (const qv::db::SchemaUpgrade::Table &table : qv::db::SchemaUpgrade::addedTables())
        if (table.name == TableName)
            qv::db::SchemaUpgrade::ensureTable(m_db, table);

    qv::db::SqlQuery q(m_db, QStringLiteral("SELECT VRK, POINT, ORDERNUMBER, ORDERPOSITION, USERNUMBER, QUANTITY "
                                            "FROM STOREDENDREPORT"));
    q.exec();
    // Starts from empty slots; only rows with an order and a valid place then fill their slot.
    m_entries.fill(std::nullopt);
    while (q.next()) {
        const int address = q.value(0).toInt();
        const int point = q.value(1).toInt();
        // A point whose note was cleared keeps its row, without an order.
        if (address < 0 || address >= VrkCount || point < 1 || point > PointCount || q.value(2).isNull())
            continue;
        at(address, point) =
            Entry{q.value(2).toString(), q.value(3).toString(), q.value(4).toInt(), q.value(5).toDouble()};
    }
    m_loaded = true;
}

bool StoredEndReports::has(int addressIndex, int point)
{
    load();
    return at(addressIndex, point).has_value();
}

bool StoredEndReports::isRepeat(const PointReport &report)
{
    load();
    const std::optional<Entry> &entry = at(report.addressIndex, report.point);
    if (!entry)
        return false;
    const Entry now = entryOf(report);
    // Example: a stored 12.34 and a reported 12.35 differ by 0.01, which is within 0.011, so this
    // is a repeat; 12.36 differs by 0.02 and is not.
    return entry->orderNumber == now.orderNumber && entry->orderPosition == now.orderPosition
        && entry->operatorNumber == now.operatorNumber
        && std::abs(entry->quantity - now.quantity) <= QuantityTolerance;
}

void StoredEndReports::write(qv::db::FbTransaction &tra, const PointReport &report, qint64 dispensing)
{
    load();
    const Entry entry = entryOf(report);
    // MATCHING on VRK and POINT keeps one row per point, so a new end there overwrites the old
    // note.
    qv::db::SqlQuery q(m_db,
        QStringList{
            QStringLiteral("UPDATE OR INSERT INTO STOREDENDREPORT ( VRK, POINT, ORDERNUMBER, ORDERPOSITION,"),
            QStringLiteral("  USERNUMBER, QUANTITY, DISPENSING, STOREDDATETIME )"),
            QStringLiteral("VALUES ( :VRK, :POINT, :ORDERNUMBER, :ORDERPOSITION, :USERNUMBER, :QUANTITY,"),
            QStringLiteral("  :DISPENSING, CURRENT_TIMESTAMP )"),
            QStringLiteral("MATCHING ( VRK, POINT )"),
        });
    q.bind(QStringLiteral("VRK"), report.addressIndex)
        .bind(QStringLiteral("POINT"), report.point)
        .bind(QStringLiteral("ORDERNUMBER"), entry.orderNumber)
        .bind(QStringLiteral("ORDERPOSITION"), entry.orderPosition)
        .bind(QStringLiteral("USERNUMBER"), entry.operatorNumber)
        .bind(QStringLiteral("QUANTITY"), entry.quantity)
        .bind(QStringLiteral("DISPENSING"), dispensing);
    // Not committed here, and the memory is left unchanged until stored() is called.
    q.exec(tra);
}

void StoredEndReports::stored(const PointReport &report)
{
    at(report.addressIndex, report.point) = entryOf(report);
}

void StoredEndReports::forget(int addressIndex, int point)
{
    // A point without a note needs no database update when it asks for a release.
    if (!has(addressIndex, point))
        return;
    qv::db::SqlQuery q(m_db, ClearNote);
    q.bind(QStringLiteral("VRK"), addressIndex).bind(QStringLiteral("POINT"), point);
    q.exec();
    // Reset only after the update ran; if exec throws, the note stays in memory as well.
    at(addressIndex, point).reset();
}

} // namespace qv::device
