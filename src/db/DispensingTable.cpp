/*
 * Reads and writes the rows of DISPENSINGDATA for the order list, the release at a dispensing
 * point, the recording of what a point reports, the results, the printed mark and the taking over
 * of an older file's rows, each method one or a few SQL statements on the held connection. The
 * order methods and the result deletions emit ordersChanged or resultsChanged themselves;
 * assignToPoint, the recording methods, markPrinted and the import methods emit nothing, and their
 * caller tells listeners afterwards through announceLinkChange or announceImport. Methods that
 * take an FbTransaction run in the caller's transaction and never commit it, so a caller can store
 * several rows of one report and commit once. The import methods prepare their statements on first
 * use and keep them in members for every later row.
 */
#include "db/DispensingTable.h"

#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "db/SqlQuery.h"
#include "db/TankMovements.h"

#include <optional>

namespace qv::db {

namespace {

// Keys per statement when rows are marked printed: short enough for the
// engine's limits on an IN list and on the statement text, long enough that
// a thousand rows cost a handful of statements.
constexpr qsizetype KeysPerStatement = 500;

// Ended rows of a period; open orders stay whatever their date.
QStringList periodCondition()
{
    // The lines follow a FROM clause, so the first one opens the WHERE; a query built with them
    // must bind START, ENDE and FIRSTENDED, as bindPeriod does.
    return {
        QStringLiteral("WHERE DISPENSINGDATA.DISPENSINGDATETIME >= :START"),
        QStringLiteral("AND DISPENSINGDATA.DISPENSINGDATETIME <= :ENDE"),
        QStringLiteral("AND DISPENSINGDATA.STATUS >= :FIRSTENDED"),
    };
}

// FIRSTENDED is Interrupted (3), so a row of the period with status 3, 4, 5 or 6 counts, while a
// row at 0, 1 or 2 stays even when its time lies inside the period.
void bindPeriod(SqlQuery &q, const QDateTime &start, const QDateTime &end)
{
    q.bind(QStringLiteral("START"), start)
        .bind(QStringLiteral("ENDE"), end)
        .bind(QStringLiteral("FIRSTENDED"), statusValue(DispensingStatus::Interrupted));
}

} // namespace

// Keeps the connection every statement of this object runs on; nothing is prepared until a method
// needs it.
DispensingTable::DispensingTable(FbConnection &db, QObject *parent) : QObject(parent), m_db(db)
{ }

// The cached import statements go with the object; the destructor is defaulted in this file, where
// FbStatement's header is included.
DispensingTable::~DispensingTable() = default;

// --- Orders ----------------------------------------------------------------------

bool DispensingTable::isOrderOpen(const QString &orderNumber, const QString &position)
{
    // STATUS <= 3 takes New, Released, Running and Interrupted as open; for order "4711", position
    // "0010" with one row at 6 and one at 3, the answer is true.
    SqlQuery q(m_db,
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
        .bind(QStringLiteral("LASTOPEN"), statusValue(DispensingStatus::Interrupted));
    q.exec();
    // Only whether a row came back matters; the selected columns are not read.
    return !q.isEmpty();
}

qint64 DispensingTable::insertOrder(const NewOrder &order)
{
    // STATUS is not written, and DISPENSINGDATETIME holds the creation moment until a point starts
    // the dispensing.
    SqlQuery q(m_db,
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
    // The new row's key comes from the single row of the RETURNING clause.
    const qint64 key = q.value(0).toLongLong();
    emit ordersChanged();
    return key;
}

// A status change can move a row between the open orders and the results (Finished leaves the
// first and ends in the second), so both views are told.
void DispensingTable::setStatus(qint64 dispensing, DispensingStatus status)
{
    SqlQuery q(m_db, QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = :STATUS WHERE DISPENSING = :DISPENSING"));
    q.bind(QStringLiteral("STATUS"), statusValue(status)).bind(QStringLiteral("DISPENSING"), dispensing);
    q.exec();
    emit ordersChanged();
    emit resultsChanged();
}

// Shared by deleteOrder and deleteResultRow and emits nothing, so each of them emits the signal of
// its own view; a key with no row deletes nothing.
void DispensingTable::deleteRow(qint64 dispensing)
{
    SqlQuery q(m_db, QStringLiteral("DELETE FROM DISPENSINGDATA WHERE DISPENSING = :DISPENSING"));
    q.bind(QStringLiteral("DISPENSING"), dispensing);
    q.exec();
}

void DispensingTable::deleteOrder(qint64 dispensing)
{
    deleteRow(dispensing);
    emit ordersChanged();
}

void DispensingTable::deleteAllNewOrders()
{
    // Only rows still at New (0) go; released, running or ended rows stay.
    SqlQuery q(m_db, QStringLiteral("DELETE FROM DISPENSINGDATA WHERE STATUS = :STATUS"));
    q.bind(QStringLiteral("STATUS"), statusValue(DispensingStatus::New));
    q.exec();
    emit ordersChanged();
}

double DispensingTable::presetQuantity(qint64 dispensing)
{
    SqlQuery q(m_db, QStringLiteral("SELECT SOLL FROM DISPENSINGDATA WHERE DISPENSING = :DISPENSING"));
    q.bind(QStringLiteral("DISPENSING"), dispensing);
    q.exec();
    return q.next() ? q.value(0).toDouble() : 0;
}

// --- Release -------------------------------------------------------------------------

QList<ReleasableOrder> DispensingTable::releasableOrders(const QString &orderNumber, const QString &position)
{
    QStringList sql{
        QStringLiteral("SELECT DISPENSINGDATA.DISPENSING, DISPENSINGDATA.ORDERNUMBER,"),
        QStringLiteral("  DISPENSINGDATA.ORDERPOSITION, DISPENSINGDATA.QUALITY, DISPENSINGDATA.STATUS,"),
        QStringLiteral("  DISPENSINGDATA.SOLL, DISPENSINGDATA.IST"),
        QStringLiteral("FROM DISPENSINGDATA"),
        QStringLiteral("WHERE DISPENSINGDATA.ORDERNUMBER = :ORDERNUMBER AND"),
    };
    // Position "0000" stands for every position of the order number: its condition is left out of
    // the text and its parameter is not bound.
    const bool withPosition = position != QLatin1String("0000");
    if (withPosition)
        sql << QStringLiteral("  DISPENSINGDATA.ORDERPOSITION = :ORDERPOSITION AND");
    // New, released, interrupted or under half a litre: an order that may be
    // keyed in (again).
    sql << QStringLiteral("  DISPENSINGDATA.STATUS IN (:NEW, :RELEASED, :INTERRUPTED, :UNDERHALF)");
    // Running, Cancelled and Finished rows are left out by the status list.
    SqlQuery q(m_db, sql);
    q.bind(QStringLiteral("ORDERNUMBER"), orderNumber);
    if (withPosition)
        q.bind(QStringLiteral("ORDERPOSITION"), position);
    q.bind(QStringLiteral("NEW"), statusValue(DispensingStatus::New))
        .bind(QStringLiteral("RELEASED"), statusValue(DispensingStatus::Released))
        .bind(QStringLiteral("INTERRUPTED"), statusValue(DispensingStatus::Interrupted))
        .bind(QStringLiteral("UNDERHALF"), statusValue(DispensingStatus::UnderHalfLitre));
    q.exec();
    // Each row becomes a ReleasableOrder from its key, its product as the raw value (null stays
    // null), its preset and its quantity; the other selected columns are not read.
    QList<ReleasableOrder> rows;
    while (q.next())
        rows.append({q.value(QStringLiteral("DISPENSING")).toLongLong(), q.value(QStringLiteral("QUALITY")),
            q.value(QStringLiteral("SOLL")).toDouble(), q.value(QStringLiteral("IST")).toDouble()});
    return rows;
}

void DispensingTable::assignToPoint(qint64 dispensing, int addressIndex, int point)
{
    // Setting VRK moves the row in the running sums from the never-released to the released kind
    // (the sums trigger keys on VRK being null), and ACTUAL starts again at 0 for this point.
    SqlQuery q(m_db,
        QStringLiteral("UPDATE DISPENSINGDATA SET VRK = :VRK, POINT = :POINT, STATUS = :STATUS, "
                       "ACTUAL = 0 WHERE DISPENSING = :DISPENSING"));
    q.bind(QStringLiteral("STATUS"), statusValue(DispensingStatus::Released))
        .bind(QStringLiteral("VRK"), addressIndex)
        .bind(QStringLiteral("POINT"), point)
        .bind(QStringLiteral("DISPENSING"), dispensing);
    q.exec();
}

// --- Recording -----------------------------------------------------------------------

void DispensingTable::markRunning(const QString &orderNumber, int addressIndex, int point, double actual,
    const QString &productName, const QDateTime &when)
{
    // Only rows of the order at that controller and point that are still New or Released and whose
    // ACTUAL equals the reported value start running; a row already running or ended is not
    // matched, and an update matching no row changes nothing without an error.
    SqlQuery q(m_db,
        QStringList{
            QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = :RUNNING, QUALITYNAME = :QUALITYNAME,"),
            QStringLiteral("  DISPENSINGDATETIME = :DISPENSINGDATETIME"),
            QStringLiteral("WHERE ORDERNUMBER = :ORDERNUMBER AND VRK = :VRK AND POINT = :POINT"),
            QStringLiteral("  AND STATUS <= :RELEASED AND ACTUAL = :ACTUAL"),
        });
    q.bind(QStringLiteral("RUNNING"), statusValue(DispensingStatus::Running))
        .bind(QStringLiteral("RELEASED"), statusValue(DispensingStatus::Released))
        .bind(QStringLiteral("QUALITYNAME"), productName)
        .bind(QStringLiteral("DISPENSINGDATETIME"), when)
        .bind(QStringLiteral("ORDERNUMBER"), orderNumber)
        .bind(QStringLiteral("VRK"), addressIndex)
        .bind(QStringLiteral("POINT"), point)
        .bind(QStringLiteral("ACTUAL"), actual);
    q.exec();
}

void DispensingTable::storeProgress(
    const QString &orderNumber, int addressIndex, int point, double actual, const QDateTime &when)
{
    // STATUS <= 2 limits the update to rows not yet ended, so a progress report for an Interrupted
    // or later row leaves it as it is.
    SqlQuery q(m_db,
        QStringList{
            QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = :RUNNING, ACTUAL = :ACTUAL,"),
            QStringLiteral("  DISPENSINGDATETIME = :DISPENSINGDATETIME"),
            QStringLiteral("WHERE ORDERNUMBER = :ORDERNUMBER AND VRK = :VRK AND POINT = :POINT"),
            QStringLiteral("  AND STATUS <= :RUNNING"),
        });
    q.bind(QStringLiteral("RUNNING"), statusValue(DispensingStatus::Running))
        .bind(QStringLiteral("ACTUAL"), actual)
        .bind(QStringLiteral("DISPENSINGDATETIME"), when)
        .bind(QStringLiteral("ORDERNUMBER"), orderNumber)
        .bind(QStringLiteral("VRK"), addressIndex)
        .bind(QStringLiteral("POINT"), point);
    q.exec();
}

QList<RunningOrder> DispensingTable::openRowsAtPoint(
    const QString &orderNumber, int addressIndex, int point, FbTransaction &tra)
{
    // Statuses 0 to 3 at that order, controller and point, read in the caller's transaction so
    // that the rows it then ends are the rows it saw.
    SqlQuery q(m_db,
        QStringList{
            QStringLiteral("SELECT DISPENSINGDATA.DISPENSING, DISPENSINGDATA.ORDERNUMBER,"),
            QStringLiteral("  DISPENSINGDATA.VRK, DISPENSINGDATA.POINT, DISPENSINGDATA.STATUS,"),
            QStringLiteral("  DISPENSINGDATA.SOLL, DISPENSINGDATA.IST"),
            QStringLiteral("FROM DISPENSINGDATA"),
            QStringLiteral("WHERE DISPENSINGDATA.ORDERNUMBER = :ORDERNUMBER AND"),
            QStringLiteral("  DISPENSINGDATA.VRK = :VRK AND DISPENSINGDATA.POINT = :POINT AND"),
            QStringLiteral("  DISPENSINGDATA.STATUS <= :LASTOPEN"),
        });
    q.bind(QStringLiteral("ORDERNUMBER"), orderNumber)
        .bind(QStringLiteral("VRK"), addressIndex)
        .bind(QStringLiteral("POINT"), point)
        .bind(QStringLiteral("LASTOPEN"), statusValue(DispensingStatus::Interrupted));
    q.exec(tra);
    QList<RunningOrder> rows;
    while (q.next())
        rows.append({q.value(QStringLiteral("DISPENSING")).toLongLong(), q.value(QStringLiteral("STATUS")).toInt(),
            q.value(QStringLiteral("SOLL")).toDouble(), q.value(QStringLiteral("IST")).toDouble()});
    return rows;
}

void DispensingTable::finishRow(qint64 dispensing, const EndedDispensing &ended, FbTransaction &tra)
{
    // The tank counts what the link stores in the order of storing, not by
    // the controller's clock.
    TankMovements::markLinkStore(m_db, tra);
    // Setting USERNUMBER and DISPENSINGDATETIME makes the row an ended dispensing for the sums
    // trigger, which moves it from the whole-table sums into the daily ones as well; ACTUAL goes
    // back to 0.
    SqlQuery q(m_db,
        QStringList{
            QStringLiteral("UPDATE DISPENSINGDATA SET QUALITY = :QUALITY, QUALITYNAME = :QUALITYNAME,"),
            QStringLiteral("  USERNUMBER = :USERNUMBER, USERNAME = :USERNAME, STATUS = :STATUS,"),
            QStringLiteral("  IST = :IST, ACTUAL = 0, DISPENSINGDATETIME = :DISPENSINGDATETIME,"),
            // An order released again after an earlier end is printed again
            // with its new total.
            QStringLiteral("  PRINTED = 0"),
            QStringLiteral("WHERE DISPENSING = :DISPENSING"),
        });
    q.bind(QStringLiteral("QUALITY"), ended.productNumber)
        .bind(QStringLiteral("QUALITYNAME"), ended.productName)
        .bind(QStringLiteral("USERNUMBER"), ended.operatorNumber)
        .bind(QStringLiteral("USERNAME"), ended.operatorName)
        .bind(QStringLiteral("STATUS"), statusValue(ended.status))
        .bind(QStringLiteral("IST"), ended.ist)
        .bind(QStringLiteral("DISPENSINGDATETIME"), ended.when)
        .bind(QStringLiteral("DISPENSING"), dispensing);
    // Runs in the caller's transaction; the tank mark above and this update are committed together
    // or not at all.
    q.exec(tra);
}

qint64 DispensingTable::insertEnded(const EndedDispensing &ended, FbTransaction &tra)
{
    TankMovements::markLinkStore(m_db, tra);
    // A stored dispensing with no order row of its own: the row is made from the report, with
    // ADDITIONAL "auto stored value", a preset of 0 and ACTUAL 0.
    SqlQuery q(m_db,
        QStringList{
            QStringLiteral("INSERT INTO DISPENSINGDATA ( ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK,"),
            QStringLiteral("  POINT, USERNUMBER, USERNAME, ADDITIONAL, STATUS, SOLL, IST, ACTUAL,"),
            QStringLiteral("  DISPENSINGDATETIME )"),
            QStringLiteral("VALUES ( :ORDERNUMBER, :ORDERPOSITION, :QUALITY, :QUALITYNAME, :VRK, :POINT,"),
            QStringLiteral("  :USERNUMBER, :USERNAME, :ADDITIONAL, :STATUS, :SOLL, :IST, 0, :DISPENSINGDATETIME )"),
            QStringLiteral("RETURNING DISPENSING"),
        });
    q.bind(QStringLiteral("ORDERNUMBER"), ended.orderNumber)
        .bind(QStringLiteral("ORDERPOSITION"), ended.orderPosition)
        .bind(QStringLiteral("QUALITY"), ended.productNumber)
        .bind(QStringLiteral("QUALITYNAME"), ended.productName)
        .bind(QStringLiteral("VRK"), ended.addressIndex)
        .bind(QStringLiteral("POINT"), ended.point)
        .bind(QStringLiteral("USERNUMBER"), ended.operatorNumber)
        .bind(QStringLiteral("USERNAME"), ended.operatorName)
        .bind(QStringLiteral("ADDITIONAL"), QStringLiteral("auto stored value"))
        .bind(QStringLiteral("STATUS"), statusValue(ended.status))
        .bind(QStringLiteral("SOLL"), 0.0)
        .bind(QStringLiteral("IST"), ended.ist)
        .bind(QStringLiteral("DISPENSINGDATETIME"), ended.when);
    q.exec(tra);
    return q.value(0).toLongLong();
}

// --- Results ---------------------------------------------------------------------------

int DispensingTable::countResultsInPeriod(const QDateTime &start, const QDateTime &end)
{
    // Counts the rows deleteResultsInPeriod would remove; for a period from the first 00:00 to the
    // last 23:59:59.999 that is every row with status 3 or higher whose time lies in it, and 0
    // when the query returns no row.
    SqlQuery q(
        m_db, QStringList{QStringLiteral("SELECT COUNT(*) AS ANZAHL"), QStringLiteral("FROM DISPENSINGDATA")} + periodCondition());
    bindPeriod(q, start, end);
    q.exec();
    return q.next() ? q.value(0).toInt() : 0;
}

void DispensingTable::deleteResultsInPeriod(const QDateTime &start, const QDateTime &end)
{
    // The same condition and bindings as countResultsInPeriod, so a count taken just before names
    // the rows removed here unless the table changes in between.
    SqlQuery q(m_db, QStringList{QStringLiteral("DELETE FROM DISPENSINGDATA")} + periodCondition());
    bindPeriod(q, start, end);
    q.exec();
    emit resultsChanged();
}

void DispensingTable::deleteResultRow(qint64 dispensing)
{
    deleteRow(dispensing);
    emit resultsChanged();
}

// --- Printing --------------------------------------------------------------------------

void DispensingTable::markPrinted(const QList<qint64> &keys, FbTransaction *outer)
{
    // An empty list opens no transaction and runs no statement.
    if (keys.isEmpty())
        return;
    // A transaction of its own only when the caller gives none, and committed only then; with an
    // outer transaction the caller commits.
    std::optional<FbTransaction> own;
    if (!outer)
        own.emplace(m_db, FbTransaction::Kind::Write);
    FbTransaction &tra = outer ? *outer : *own;
    // Batches of 500: 1200 keys run as three statements, for keys 0 to 499, 500 to 999 and 1000 to
    // 1199.
    for (qsizetype first = 0; first < keys.size(); first += KeysPerStatement) {
        const qsizetype last = std::min(keys.size(), first + KeysPerStatement);
        // Keys are numbers, written into the text as such; a parameter per
        // key would make each batch a statement of its own shape anyway.
        QStringList list;
        list.reserve(last - first);
        for (qsizetype i = first; i < last; ++i)
            list << QString::number(keys[i]);
        // PRINTED = 0 in the condition leaves rows already marked untouched, so a key given twice
        // is updated once.
        SqlQuery q(m_db,
            QStringList{
                QStringLiteral("UPDATE DISPENSINGDATA"),
                QStringLiteral("SET PRINTED = 1"),
                QStringLiteral("WHERE DISPENSING IN (") + list.join(QStringLiteral(", ")) + ')',
                QStringLiteral("AND PRINTED = 0"),
            });
        q.exec(tra);
    }
    if (own)
        own->commit();
}

// --- Taking over the previous generation's rows -----------------------------------------

bool DispensingTable::hasImportedTwin(const ImportedDispensing &row, FbTransaction &tra)
{
    // A twin is the same dispensing: the same order, position, product,
    // status and quantity at the same moment, controller and point. Less
    // than that loses real dispensings: a workshop's auto-stored rows share
    // order "0", position and product, and the same quantity recurs
    // (5.0 l on Monday and 5.0 l on Tuesday are two dispensings).
    //
    // A dispensed row is found by its moment: the time's index gives the
    // few rows of that second, however many rows share the order number
    // (thousands of auto-stored "0" made the order number's index walk them
    // all for every row). An order never dispensed has no moment; the
    // order number's index finds its few rows. The other columns are
    // compared as expressions (a NULL stays NULL) on those rows only, so
    // that the engine walks no second index: the product's holds a large
    // share of the table and made each check several times slower. A NULL
    // in the old file matches a NULL stored from it, so a second import of
    // the same file finds every row it stored the first time.
    const bool timed = !row.when.isNull();
    // Two cached statements, one per shape of the query, each prepared with the transaction of its
    // first call and reused with the transactions of later calls.
    std::unique_ptr<FbStatement> &statement = timed ? m_importTwinAt : m_importTwin;
    if (!statement) {
        // The "|| ''" on ORDERNUMBER in the timed shape and the "+ 0" on the time in the untimed
        // one turn those columns into expressions, so the engine uses only the time's index or
        // only the order number's.
        statement = std::make_unique<FbStatement>(m_db, tra,
            QStringList{
                QStringLiteral("SELECT FIRST 1 DISPENSINGDATA.DISPENSING"),
                QStringLiteral("FROM DISPENSINGDATA"),
                timed ? QStringLiteral("WHERE DISPENSINGDATA.DISPENSINGDATETIME = :DISPENSINGDATETIME AND")
                      : QStringLiteral("WHERE DISPENSINGDATA.DISPENSINGDATETIME + 0 IS NULL AND"),
                timed ? QStringLiteral("  DISPENSINGDATA.ORDERNUMBER || '' IS NOT DISTINCT FROM :ORDERNUMBER AND")
                      : QStringLiteral("  DISPENSINGDATA.ORDERNUMBER IS NOT DISTINCT FROM :ORDERNUMBER AND"),
                QStringLiteral("  DISPENSINGDATA.ORDERPOSITION IS NOT DISTINCT FROM :ORDERPOSITION AND"),
                QStringLiteral("  DISPENSINGDATA.QUALITY || '' IS NOT DISTINCT FROM :QUALITY AND"),
                QStringLiteral("  DISPENSINGDATA.STATUS IS NOT DISTINCT FROM :STATUS AND"),
                QStringLiteral("  DISPENSINGDATA.IST IS NOT DISTINCT FROM :IST AND"),
                QStringLiteral("  DISPENSINGDATA.VRK IS NOT DISTINCT FROM :VRK AND"),
                QStringLiteral("  DISPENSINGDATA.POINT IS NOT DISTINCT FROM :POINT"),
            }
                .join(QLatin1Char('\n')));
    }
    FbStatement &st = *statement;
    st.bind(QStringLiteral("ORDERNUMBER"), row.orderNumber);
    st.bind(QStringLiteral("ORDERPOSITION"), row.position);
    st.bind(QStringLiteral("QUALITY"), row.quality);
    st.bind(QStringLiteral("STATUS"), row.status);
    st.bind(QStringLiteral("IST"), row.ist);
    // Only the timed shape has the time as a parameter; the untimed one tests for a null time in
    // its text.
    if (timed)
        st.bind(QStringLiteral("DISPENSINGDATETIME"), row.when);
    st.bind(QStringLiteral("VRK"), row.vrk);
    st.bind(QStringLiteral("POINT"), row.point);
    // One row is enough; the cursor is closed again so the same statement can be opened for the
    // next row.
    st.open(tra);
    const bool found = st.next();
    st.close();
    return found;
}

void DispensingTable::insertImported(const ImportedDispensing &row, FbTransaction &tra)
{
    // The check for the PRINTED column runs once per object, with the first call's transaction:
    // the statement's shape is fixed for every later row.
    if (!m_importInsert) {
        // The rows taken over count as printed, as the rows a database held
        // before it could print do: the next scheduled printout prints what
        // is dispensed from now on, not the previous generation's history.
        // A database the program has not upgraded yet has no printed mark.
        SqlQuery printedColumn(m_db,
            QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'DISPENSINGDATA' "
                           "AND RDB$FIELD_NAME = 'PRINTED'"));
        printedColumn.exec(tra);
        const bool printed = printedColumn.next() && printedColumn.value(0).toInt() > 0;
        m_importInsert = std::make_unique<FbStatement>(m_db, tra,
            QStringList{
                QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, VRK, POINT,"),
                QStringLiteral("  USERNUMBER, USERNAME, ADDITIONAL, STATUS, SOLL, IST, DISPENSINGDATETIME")
                    + (printed ? QStringLiteral(", PRINTED)") : QStringLiteral(")")),
                QStringLiteral("VALUES (:ORDERNUMBER, :ORDERPOSITION, :QUALITY, :VRK, :POINT,"),
                QStringLiteral("  :USERNUMBER, :USERNAME, :ADDITIONAL, :STATUS, :SOLL, :IST, :DISPENSINGDATETIME")
                    + (printed ? QStringLiteral(", 1)") : QStringLiteral(")")),
            }
                .join(QLatin1Char('\n')));
    }
    FbStatement &st = *m_importInsert;
    st.bind(QStringLiteral("ORDERNUMBER"), row.orderNumber);
    st.bind(QStringLiteral("ORDERPOSITION"), row.position);
    st.bind(QStringLiteral("QUALITY"), row.quality);
    st.bind(QStringLiteral("VRK"), row.vrk);
    st.bind(QStringLiteral("POINT"), row.point);
    st.bind(QStringLiteral("USERNUMBER"), row.userNumber);
    st.bind(QStringLiteral("USERNAME"), row.userName);
    st.bind(QStringLiteral("ADDITIONAL"), row.additional);
    st.bind(QStringLiteral("STATUS"), row.status);
    st.bind(QStringLiteral("SOLL"), row.soll);
    st.bind(QStringLiteral("IST"), row.ist);
    st.bind(QStringLiteral("DISPENSINGDATETIME"), row.when);
    // Runs in the caller's transaction and returns no key; duplicates are the caller's to skip
    // through hasImportedTwin first.
    st.execute(tra);
}

// --- What the link changed ---------------------------------------------------------------

void DispensingTable::announceImport()
{
    // Imported rows may be open orders as well as results, so both views are told.
    emit ordersChanged();
    emit resultsChanged();
}

// ordersChanged follows whenever open orders changed; then dispensingStored when a result was
// stored, otherwise orderReleased when only open orders changed. (true, true) emits ordersChanged
// and dispensingStored, (false, false) emits nothing.
void DispensingTable::announceLinkChange(bool openOrders, bool stored)
{
    if (openOrders)
        emit ordersChanged();
    if (stored)
        emit dispensingStored();
    else if (openOrders)
        emit orderReleased();
}

} // namespace qv::db
