#include "db/DispensingSums.h"

#include "db/FbConnection.h"
#include "db/SnapshotTransaction.h"
#include "db/SqlQuery.h"

#include <QStringList>
#include <QThread>
#include <QVector>

namespace qv::db::DispensingSums {

namespace {

// Four decimals, 18 digits: sums up to about 9 * 10^14 litres.
const QString QuantityType = QStringLiteral("NUMERIC(18,4)");

QString sumColumns()
{
    return QStringLiteral("  KIND SMALLINT NOT NULL,\n"
                          "  DAYSTART TIMESTAMP,\n"
                          "  QUALITY VARCHAR(3),\n"
                          "  USERNUMBER INTEGER,\n"
                          "  DISPENSINGS BIGINT NOT NULL,\n"
                          "  IST ")
        + QuantityType + QStringLiteral(" NOT NULL");
}

// Each table with what it is made with. The change rows need no key: they
// are inserted, added up and deleted as a whole, and every index would cost
// each store a page more.
struct TableStatements {
    QString name;
    QStringList statements;
};

QVector<TableStatements> tableStatements()
{
    return {
        {Table,
            {QStringLiteral("CREATE TABLE DISPENSINGSUM (\n") + sumColumns() + QLatin1Char(')'),
                QStringLiteral("CREATE INDEX IDX_DISPENSINGSUM_KIND_DAY ON DISPENSINGSUM (KIND, DAYSTART)")}},
        {ChangeTable, {QStringLiteral("CREATE TABLE DISPENSINGSUMCHANGE (\n") + sumColumns() + QLatin1Char(')')}},
        {FilledTable,
            {QStringLiteral("CREATE TABLE DISPENSINGSUMFILLED (\n"
                            "  ID INTEGER NOT NULL PRIMARY KEY,\n"
                            "  FILLEDDATETIME TIMESTAMP)")}},
    };
}

// A change row carries the whole key of the row it comes from: released
// or not (KIND 3 or 4), and for an ended dispensing its day, product and
// operator (null for one not ended). One row serves every sum: the fold and
// the readers pick the columns each sum is kept by. A store writes one
// change row, a change that moves a row two, one that keeps it under the
// same key the difference of its quantity, and one that touches nothing
// summed (a status, the printed mark, an open order's product) none.
//
// In a trigger for several actions OLD reads null while inserting and NEW
// while deleting.
QString triggerSql()
{
    const auto side = [](const QString &prefix, const QString &row) {
        return QStringLiteral("    %1KIND = IIF(%2.VRK IS NULL, 4, 3);\n"
                              "    %1IST = %3;\n"
                              "    IF (%2.USERNUMBER IS NOT NULL AND %2.DISPENSINGDATETIME IS NOT NULL) THEN\n"
                              "    BEGIN\n"
                              "      %1DAY = %4;\n"
                              "      %1QUALITY = %2.QUALITY;\n"
                              "      %1USER = %2.USERNUMBER;\n"
                              "    END\n")
            .arg(prefix, row, ExactQuantity(row + QStringLiteral(".IST")),
                DayOf(row + QStringLiteral(".DISPENSINGDATETIME")));
    };
    return QStringLiteral(
        "CREATE TRIGGER DISPENSINGDATA_SUMS FOR DISPENSINGDATA\n"
        "ACTIVE AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS\n"
        "DECLARE OLDKIND SMALLINT;\n"
        "DECLARE NEWKIND SMALLINT;\n"
        "DECLARE OLDDAY TIMESTAMP;\n"
        "DECLARE NEWDAY TIMESTAMP;\n"
        "DECLARE OLDQUALITY VARCHAR(3);\n"
        "DECLARE NEWQUALITY VARCHAR(3);\n"
        "DECLARE OLDUSER INTEGER;\n"
        "DECLARE NEWUSER INTEGER;\n"
        "DECLARE OLDIST %1;\n"
        "DECLARE NEWIST %1;\n"
        "BEGIN\n"
        "  IF (NOT INSERTING) THEN\n"
        "  BEGIN\n"
        "%2"
        "  END\n"
        "  IF (NOT DELETING) THEN\n"
        "  BEGIN\n"
        "%3"
        "  END\n"
        "  IF (OLDKIND = NEWKIND AND OLDDAY IS NOT DISTINCT FROM NEWDAY\n"
        "      AND OLDQUALITY IS NOT DISTINCT FROM NEWQUALITY AND OLDUSER IS NOT DISTINCT FROM NEWUSER) THEN\n"
        "  BEGIN\n"
        "    IF (NEWIST <> OLDIST) THEN\n"
        "      INSERT INTO DISPENSINGSUMCHANGE (KIND, DAYSTART, QUALITY, USERNUMBER, DISPENSINGS, IST)\n"
        "        VALUES (:NEWKIND, :NEWDAY, :NEWQUALITY, :NEWUSER, 0, :NEWIST - :OLDIST);\n"
        "  END\n"
        "  ELSE\n"
        "  BEGIN\n"
        "    IF (OLDKIND IS NOT NULL) THEN\n"
        "      INSERT INTO DISPENSINGSUMCHANGE (KIND, DAYSTART, QUALITY, USERNUMBER, DISPENSINGS, IST)\n"
        "        VALUES (:OLDKIND, :OLDDAY, :OLDQUALITY, :OLDUSER, -1, -:OLDIST);\n"
        "    IF (NEWKIND IS NOT NULL) THEN\n"
        "      INSERT INTO DISPENSINGSUMCHANGE (KIND, DAYSTART, QUALITY, USERNUMBER, DISPENSINGS, IST)\n"
        "        VALUES (:NEWKIND, :NEWDAY, :NEWQUALITY, :NEWUSER, 1, :NEWIST);\n"
        "  END\n"
        "END")
        .arg(QuantityType, side(QStringLiteral("OLD"), QStringLiteral("OLD")),
            side(QStringLiteral("NEW"), QStringLiteral("NEW")));
}

// The sums of the rows the snapshot sees, kind by kind.
QStringList fillStatements()
{
    const QString ist = ExactQuantity(QStringLiteral("IST"));
    const QString ended
        = QStringLiteral("  FROM DISPENSINGDATA WHERE USERNUMBER IS NOT NULL AND DISPENSINGDATETIME IS NOT NULL)\n");
    const QString insert
        = QStringLiteral("INSERT INTO DISPENSINGSUM (KIND, DAYSTART, QUALITY, USERNUMBER, DISPENSINGS, IST)\n");
    return {
        insert + QStringLiteral("SELECT 1, DAYSTART, QUALITY, NULL, COUNT(*), SUM(IST) FROM (\n  SELECT ")
            + DayOf(QStringLiteral("DISPENSINGDATETIME")) + QStringLiteral(" AS DAYSTART, QUALITY, ") + ist
            + QStringLiteral(" AS IST\n") + ended + QStringLiteral("GROUP BY DAYSTART, QUALITY"),
        insert + QStringLiteral("SELECT 2, DAYSTART, NULL, USERNUMBER, COUNT(*), SUM(IST) FROM (\n  SELECT ")
            + DayOf(QStringLiteral("DISPENSINGDATETIME")) + QStringLiteral(" AS DAYSTART, USERNUMBER, ") + ist
            + QStringLiteral(" AS IST\n") + ended + QStringLiteral("GROUP BY DAYSTART, USERNUMBER"),
        insert + QStringLiteral("SELECT IIF(VRK IS NULL, 4, 3), NULL, NULL, NULL, COUNT(*), SUM(") + ist
            + QStringLiteral(")\nFROM DISPENSINGDATA GROUP BY 1"),
    };
}

// The change rows as the sums are kept: per day and product and per day
// and operator those of ended dispensings, over the whole table all of
// them by KIND.
const QString ChangesBySum = QStringLiteral(
    "SELECT CAST(1 AS SMALLINT), DAYSTART, QUALITY, CAST(NULL AS INTEGER), SUM(DISPENSINGS), SUM(IST)\n"
    "      FROM DISPENSINGSUMCHANGE WHERE USERNUMBER IS NOT NULL GROUP BY DAYSTART, QUALITY\n"
    "    UNION ALL\n"
    "    SELECT CAST(2 AS SMALLINT), DAYSTART, CAST(NULL AS VARCHAR(3)), USERNUMBER, SUM(DISPENSINGS), SUM(IST)\n"
    "      FROM DISPENSINGSUMCHANGE WHERE USERNUMBER IS NOT NULL GROUP BY DAYSTART, USERNUMBER\n"
    "    UNION ALL\n"
    "    SELECT KIND, CAST(NULL AS TIMESTAMP), CAST(NULL AS VARCHAR(3)), CAST(NULL AS INTEGER), SUM(DISPENSINGS),\n"
    "      SUM(IST) FROM DISPENSINGSUMCHANGE GROUP BY KIND");

// Each (kind, day, key) with change rows becomes one sum row: the old sum
// rows of that key (one, or none) and the changes, added up. Then the
// change rows the snapshot sees are deleted, and those only.
const QString FoldBlock = QStringLiteral("EXECUTE BLOCK AS\n"
                                         "DECLARE K SMALLINT;\n"
                                         "DECLARE D TIMESTAMP;\n"
                                         "DECLARE Q VARCHAR(3);\n"
                                         "DECLARE U INTEGER;\n"
                                         "DECLARE N BIGINT;\n"
                                         "DECLARE I NUMERIC(18,4);\n"
                                         "BEGIN\n"
                                         "  FOR ")
    + ChangesBySum
    + QStringLiteral("\n"
                     "      INTO :K, :D, :Q, :U, :N, :I DO\n"
                     "  BEGIN\n"
                     "    SELECT :N + COALESCE(SUM(DISPENSINGS), 0), :I + COALESCE(SUM(IST), 0) FROM DISPENSINGSUM\n"
                     "      WHERE KIND = :K AND DAYSTART IS NOT DISTINCT FROM :D AND QUALITY IS NOT DISTINCT FROM :Q\n"
                     "        AND USERNUMBER IS NOT DISTINCT FROM :U\n"
                     "      INTO :N, :I;\n"
                     "    DELETE FROM DISPENSINGSUM\n"
                     "      WHERE KIND = :K AND DAYSTART IS NOT DISTINCT FROM :D AND QUALITY IS NOT DISTINCT FROM :Q\n"
                     "        AND USERNUMBER IS NOT DISTINCT FROM :U;\n"
                     // A key whose rows all left keeps no row.
                     "    IF (N <> 0 OR I <> 0) THEN\n"
                     "      INSERT INTO DISPENSINGSUM (KIND, DAYSTART, QUALITY, USERNUMBER, DISPENSINGS, IST)\n"
                     "        VALUES (:K, :D, :Q, :U, :N, :I);\n"
                     "  END\n"
                     "  DELETE FROM DISPENSINGSUMCHANGE;\n"
                     "END");

bool exists(FbConnection &connection, const QString &sql, const QString &name)
{
    SqlQuery q(connection, sql);
    q.bind(QStringLiteral("NAME"), name);
    q.exec();
    return q.next() && q.value(0).toInt() > 0;
}

bool tableExists(FbConnection &connection, const QString &name)
{
    return exists(
        connection, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"), name);
}

// Waits until every transaction that began before this moment has ended:
// one that began before the trigger was committed may store rows without
// it, and the fill must see what such a transaction commits. Transactions
// that begin later have the trigger. A store is short; something holding a
// transaction open for seconds makes the fill wait for another start.
void waitForEarlierWriters(FbConnection &connection)
{
    constexpr int Attempts = 100;
    SqlQuery now(connection, QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));
    now.exec();
    const qint64 first = now.next() ? now.value(0).toLongLong() : 0;
    for (int attempt = 0;; ++attempt) {
        SqlQuery q(connection,
            QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS WHERE MON$READ_ONLY = 0 "
                           "AND MON$TRANSACTION_ID < :FIRST"));
        q.bind(QStringLiteral("FIRST"), first);
        q.exec();
        if (!q.next() || q.value(0).toInt() == 0)
            return;
        if (attempt == Attempts)
            throw FbError(QStringLiteral("the sums of the orders table wait for a transaction that stays open; "
                                         "the next start fills them"));
        QThread::msleep(50);
    }
}

void fill(FbConnection &connection)
{
    waitForEarlierWriters(connection);
    SnapshotTransaction tra(connection, SnapshotTransaction::Access::ReadWrite);
    // Changes the snapshot sees are in the rows it sums; those it does not
    // see stay, to be added on top.
    tra.execute(QStringLiteral("DELETE FROM DISPENSINGSUMCHANGE"));
    tra.execute(QStringLiteral("DELETE FROM DISPENSINGSUM"));
    for (const QString &sql : fillStatements())
        tra.execute(sql);
    // Two workstations filling at once: the second fails on this key.
    tra.execute(QStringLiteral("INSERT INTO DISPENSINGSUMFILLED (ID, FILLEDDATETIME) VALUES (1, CURRENT_TIMESTAMP)"));
    tra.commit();
}

} // namespace

QString ExactQuantity(const QString &column)
{
    return QStringLiteral("CAST(COALESCE(") + column + QStringLiteral(", 0) AS ") + QuantityType + QLatin1Char(')');
}

QString DayOf(const QString &moment)
{
    return QStringLiteral("CASE WHEN CAST(%1 AS TIME) > TIME '23:59:59.999' THEN %1 "
                          "ELSE CAST(CAST(%1 AS DATE) AS TIMESTAMP) END")
        .arg(moment);
}

QString Rows(std::initializer_list<Kind> kinds, bool inPeriod)
{
    QStringList numbers;
    bool perDay = false;
    for (Kind k : kinds) {
        numbers << QString::number(k);
        perDay = perDay || k == ProductDay || k == OperatorDay;
    }
    const QString period = inPeriod ? QStringLiteral(" AND DAYSTART >= :DATE1 AND DAYSTART <= :DATE2") : QString();
    const QString columns = QStringLiteral("SELECT QUALITY, USERNUMBER, DISPENSINGS, IST FROM ");
    // A change row belongs to a daily sum when it has an operator (it is
    // an ended dispensing's), and to the whole table's by its KIND.
    const QString changes = perDay
        ? QStringLiteral(" WHERE USERNUMBER IS NOT NULL")
        : QStringLiteral(" WHERE KIND IN (") + numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
    return QStringLiteral("(") + columns + Table + QStringLiteral(" WHERE KIND IN (")
        + numbers.join(QStringLiteral(", ")) + QLatin1Char(')') + period + QStringLiteral("\n  UNION ALL ") + columns
        + ChangeTable + changes + period + QLatin1Char(')');
}

bool ready(SnapshotTransaction &transaction)
{
    const QString filled = QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '")
        + FilledTable + QStringLiteral("'");
    if (transaction.scalar(filled).toInt() == 0)
        return false;
    return transaction.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + FilledTable).toInt() > 0;
}

void ensure(FbConnection &connection, const ErrorLog &errorLog)
{
    try {
        for (const TableStatements &table : tableStatements()) {
            if (!tableExists(connection, table.name)) {
                for (const QString &sql : table.statements)
                    connection.executeImmediate(sql);
            }
        }
        if (!exists(connection, QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = :NAME"),
                Trigger))
            connection.executeImmediate(triggerSql());
        {
            SnapshotTransaction probe(connection, SnapshotTransaction::Access::ReadOnly);
            const bool filled = ready(probe);
            probe.commit();
            if (!filled)
                fill(connection);
        }
        fold(connection);
    } catch (const FbError &e) {
        // Another workstation starting at the same moment fills them.
        if (errorLog && !IsConflict(e))
            errorLog(QStringLiteral("CREATE # ") + e.message());
    } catch (const std::exception &e) {
        if (errorLog)
            errorLog(QStringLiteral("CREATE # ") + QString::fromUtf8(e.what()));
    }
}

Folding fold(FbConnection &connection)
{
    try {
        SnapshotTransaction tra(connection, SnapshotTransaction::Access::ReadWrite);
        // Before the sums are filled the fill takes the changes; a fold
        // then would add them to sums the fill is about to replace.
        if (!ready(tra)
            || tra.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT FIRST 1 KIND FROM DISPENSINGSUMCHANGE)")).toInt()
                == 0)
            return Folding::NothingToFold;
        tra.execute(FoldBlock);
        tra.commit();
        return Folding::Folded;
    } catch (const FbError &e) {
        if (IsConflict(e))
            return Folding::GaveUp;
        throw;
    }
}

} // namespace qv::db::DispensingSums
