// The schema upgrade at start-up on real databases of each version, with
// and without the printing objects already in place.

#include "DbTest.h"

#include "db/SchemaUpgrade.h"
#include "db/StatementPlan.h"

#include <QtTest>

using namespace qv::db;
using namespace qv::test;

namespace {

// One expected row of the SPEECH table: TAG, the DE_ text and the EN_ text. The strings are UTF-8
// and are turned into QString with fromUtf8 before each comparison.
struct PrintingText {
    int tag;
    const char *german;
    const char *english;
};

// The texts the printing feature brings, as the translators gave them.
const PrintingText kTexts[] = {
    {10000, "Nach jeder Abgabe drucken", "Print after each dispensing"},
    {10010, "Stunde", "Hour"},
    {10020, "Minute", "Minute"},
    {10030, "Anzeige drucken", "Print display"},
    {10040, "Auswahl löschen", "Delete selection"},
    {10050, "Standarddrucker", "Default printer"},
    {10060, "Ausdrucke", "Number of prints"},
    {10070, "Drucken", "Printing"},
    {10080, "Täglich", "Daily"},
};

} // namespace

// Each test attaches its own database file from a ProgramDataDir and sets up the state it needs.
// Most tests then run SchemaUpgrade::checkSchemaVersion with a callback that collects log lines in
// a QStringList. An empty log means no step failed; a non-empty log lists the failed steps. Each
// _data slot feeds rows to the slot of the same name through QFETCH.
class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private slots:
    void upgradeAddsThePrintingObjects_data();
    void upgradeAddsThePrintingObjects();
    void upgradeOverExistingObjectsIsLoggedAndGoesOn();
    void newerVersionsChangeOnlyTheNumber_data();
    void newerVersionsChangeOnlyTheNumber();
    void furtherLanguageColumnsGetTheEnglishText();
    void aMissingSpeedIndexIsAddedAtStart();
    void theIndexStatisticsFollowTheTable();
    void theStoredEndReportTableIsAddedAtStart();
    void theTankWarnLevelColumnIsAddedAtStart_data();
    void theTankWarnLevelColumnIsAddedAtStart();
    void theLanguageTextsAreAddedAtStart_data();
    void theLanguageTextsAreAddedAtStart();
    void textInsertQuotesTexts_data();
    void textInsertQuotesTexts();

private:
    // Adds one complete order (status 6, an amount and a time) and one with only order number,
    // quality and status 0. Both are expected to count as printed after the upgrade.
    static void insertTwoOrders(FbConnection &db);
    static QVariant version(FbConnection &db);
};

void TestSchemaUpgrade::insertTwoOrders(FbConnection &db)
{
    run(db, QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, IST, DISPENSINGDATETIME) "
                           "VALUES ('100', '011', 6, 12.5, TIMESTAMP '2023-05-02 08:00:00')"));
    run(db, QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS) VALUES ('101', '012', 0)"));
}

// Returns a QVariant, so a NULL version stays a NULL. Callers compare it with toInt.
QVariant TestSchemaUpgrade::version(FbConnection &db)
{
    return scalar(db, QStringLiteral("SELECT PROGRAMMVERSION FROM ADMINISTRATION WHERE ID = 1"));
}

void TestSchemaUpgrade::upgradeAddsThePrintingObjects_data()
{
    QTest::addColumn<QString>("storedVersion");
    QTest::newRow("601") << "601";
    QTest::newRow("no version") << "NULL";
}

void TestSchemaUpgrade::upgradeAddsThePrintingObjects()
{
    QFETCH(QString, storedVersion);
    ProgramDataDir dir(ProgramDataDir::Database::Version601);
    FbConnection db;
    attachFile(db, dir.databaseFile());
    insertTwoOrders(db);
    run(db, QStringLiteral("UPDATE ADMINISTRATION SET PROGRAMMVERSION = %1").arg(storedVersion));
    QCOMPARE(count(db, QStringLiteral("SPEECH WHERE TAG BETWEEN 10000 AND 10080")), 0);

    QStringList log;
    SchemaUpgrade upgrade(db, [&](const QString &line) { log << line; });
    upgrade.checkSchemaVersion();

    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    // Both a stored 601 and a NULL version end at 603.
    QCOMPARE(version(db).toInt(), 603);

    // The rows from before count as printed; a new row is not printed yet.
    QCOMPARE(count(db, QStringLiteral("DISPENSINGDATA WHERE PRINTED = 1")), 2);
    // PRINTED is left out of the insert, so what is checked is the value the column gets by
    // itself.
    run(db, QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY) VALUES ('102', '013')"));
    QCOMPARE(scalar(db, QStringLiteral("SELECT PRINTED FROM DISPENSINGDATA WHERE ORDERNUMBER = '102'")).toInt(), 0);

    // The upgraded ADMINISTRATION has exactly one row with PRINT_EACH 0, DEFAULT_PRINTER 1, no
    // PRINTER and PRINTINGS 1.
    SqlQuery admin(db, QStringLiteral("SELECT PRINT_EACH, DEFAULT_PRINTER, PRINTER, PRINTINGS FROM ADMINISTRATION"));
    admin.exec();
    QCOMPARE(admin.rowCount(), 1);
    QVERIFY(admin.next());
    QCOMPARE(admin.value(0).toInt(), 0);
    QCOMPARE(admin.value(1).toInt(), 1);
    QVERIFY(admin.value(2).isNull());
    QCOMPARE(admin.value(3).toInt(), 1);
    // The name with an umlaut checks that PRINTER stores and returns non-ASCII text unchanged.
    run(db, QStringLiteral("UPDATE ADMINISTRATION SET PRINTER = 'Werkstatt Laser Ä'"));
    QCOMPARE(scalar(db, QStringLiteral("SELECT PRINTER FROM ADMINISTRATION")).toString(),
             QStringLiteral("Werkstatt Laser Ä"));

    // The schedule table with its key.
    run(db, QStringLiteral("INSERT INTO INTERVALL (ID, DAY_VALUE, HOUR_VALUE, MINUTE_VALUE) "
                           "VALUES ('01205', 0, 12, 5)"));
    // A second row with the same ID must be refused, so ID is a key.
    QVERIFY_THROWS_EXCEPTION(FbError, run(db, QStringLiteral("INSERT INTO INTERVALL (ID) VALUES ('01205')")));
    // An ID one character longer than the five of '01205' must be refused as well.
    QVERIFY_THROWS_EXCEPTION(FbError, run(db, QStringLiteral("INSERT INTO INTERVALL (ID) VALUES ('012050')")));

    // The range reaches 10099, past the last printing tag 10080, so any extra text in that block
    // would break the row count.
    SqlQuery texts(db, QStringLiteral("SELECT TAG, DE_, EN_ FROM SPEECH WHERE TAG BETWEEN 10000 AND 10099 ORDER BY TAG"));
    texts.exec();
    QCOMPARE(texts.rowCount(), int(std::size(kTexts)));
    for (const PrintingText &t : kTexts) {
        QVERIFY(texts.next());
        QCOMPARE(texts.value(0).toInt(), t.tag);
        QCOMPARE(texts.value(1).toString(), QString::fromUtf8(t.german));
        QCOMPARE(texts.value(2).toString(), QString::fromUtf8(t.english));
    }

    // The next start finds version 603 and leaves everything alone.
    run(db, QStringLiteral("UPDATE DISPENSINGDATA SET PRINTED = 0"));
    upgrade.checkSchemaVersion();
    QVERIFY(log.isEmpty());
    QCOMPARE(count(db, QStringLiteral("DISPENSINGDATA WHERE PRINTED = 0")), 3);
}

// A current database whose version is forced back to 601. Every step meets objects that already
// exist; each failure is logged and the run goes on to the end.
void TestSchemaUpgrade::upgradeOverExistingObjectsIsLoggedAndGoesOn()
{
    // A current database whose version number was left at 601.
    ProgramDataDir dir;
    FbConnection db;
    attachFile(db, dir.databaseFile());
    insertTwoOrders(db);
    run(db, QStringLiteral("UPDATE DISPENSINGDATA SET PRINTED = 0"));
    run(db, QStringLiteral("UPDATE ADMINISTRATION SET PROGRAMMVERSION = 601, PRINT_EACH = 1, DEFAULT_PRINTER = 0, "
                           "PRINTINGS = 4, PRINTER = 'Laser'"));
    run(db, QStringLiteral("UPDATE SPEECH SET DE_ = 'Std.' WHERE TAG = 10010"));

    QStringList log;
    SchemaUpgrade upgrade(db, [&](const QString &line) { log << line; });
    // An exception is turned into a test failure that carries its message, so it does not abort
    // the whole test run.
    try {
        upgrade.checkSchemaVersion();
    } catch (const std::exception &e) {
        QFAIL(e.what());
    }

    // Steps 1, 3 to 6 and 8 fail on what exists, then each text row.
    const QStringList expectedStart = {"ALTER # ", "ALTER # ", "ALTER # ", "ALTER # ", "ALTER # ", "CREATE # "};
    // Log line i starts with expectedStart[i] and names expectedObject[i]. The remaining lines
    // start with "INSERT # " and name SPEECH. That gives 6 + 9 = 15 lines in all.
    const QStringList expectedObject = {"DISPENSINGDATA", "ADMINISTRATION", "ADMINISTRATION",
                                        "ADMINISTRATION", "ADMINISTRATION", "INTERVALL"};
    QCOMPARE(log.size(), expectedStart.size() + int(std::size(kTexts)));
    for (int i = 0; i < log.size(); ++i) {
        const QString prefix = i < expectedStart.size() ? expectedStart[i] : QStringLiteral("INSERT # ");
        QVERIFY2(log[i].startsWith(prefix), qPrintable(log[i]));
        // More than ten characters after the prefix means the database engine's error text was
        // logged, not just the statement kind.
        QVERIFY2(log[i].size() > prefix.size() + 10, qPrintable(log[i])); // the engine's message follows
        if (i < expectedObject.size())
            QVERIFY2(log[i].contains(expectedObject[i]), qPrintable(log[i]));
        else
            QVERIFY2(log[i].contains(QStringLiteral("SPEECH")), qPrintable(log[i]));
    }

    // Steps 2 and 7 ran anyway; the printer name is not theirs.
    QCOMPARE(count(db, QStringLiteral("DISPENSINGDATA WHERE PRINTED = 1")), 2);
    SqlQuery admin(db, QStringLiteral("SELECT PRINT_EACH, DEFAULT_PRINTER, PRINTINGS, PRINTER FROM ADMINISTRATION"));
    admin.exec();
    QVERIFY(admin.next());
    QCOMPARE(admin.value(0).toInt(), 0);
    QCOMPARE(admin.value(1).toInt(), 1);
    QCOMPARE(admin.value(2).toInt(), 1);
    QCOMPARE(admin.value(3).toString(), QStringLiteral("Laser"));

    // Existing texts are kept as they are, none twice.
    QCOMPARE(count(db, QStringLiteral("SPEECH WHERE TAG BETWEEN 10000 AND 10080")), int(std::size(kTexts)));
    QCOMPARE(scalar(db, QStringLiteral("SELECT DE_ FROM SPEECH WHERE TAG = 10010")).toString(), QStringLiteral("Std."));
    QCOMPARE(version(db).toInt(), 603);
    // None of the failed steps may leave a transaction open on the connection.
    QCOMPARE(otherOpenTransactions(db), 0);
}

// Pairs of stored and expected version: 602 becomes 603, 603 stays, and 700 stays 700, so a higher
// number is never lowered.
void TestSchemaUpgrade::newerVersionsChangeOnlyTheNumber_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("602") << 602 << 603;
    QTest::newRow("603") << 603 << 603;
    QTest::newRow("newer program's database") << 700 << 700;
}

void TestSchemaUpgrade::newerVersionsChangeOnlyTheNumber()
{
    QFETCH(int, stored);
    QFETCH(int, expected);
    ProgramDataDir dir;
    FbConnection db;
    attachFile(db, dir.databaseFile());
    insertTwoOrders(db);
    run(db, QStringLiteral("UPDATE DISPENSINGDATA SET PRINTED = 0"));
    run(db, QStringLiteral("UPDATE ADMINISTRATION SET PROGRAMMVERSION = %1, PRINT_EACH = 1, DEFAULT_PRINTER = 0, "
                           "PRINTINGS = 4")
                .arg(stored));
    run(db, QStringLiteral("DELETE FROM SPEECH WHERE TAG = 10040"));

    QStringList log;
    SchemaUpgrade upgrade(db, [&](const QString &line) { log << line; });
    upgrade.checkSchemaVersion();

    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(version(db).toInt(), expected);
    QCOMPARE(count(db, QStringLiteral("DISPENSINGDATA WHERE PRINTED = 0")), 2);
    QCOMPARE(count(db, QStringLiteral("ADMINISTRATION WHERE PRINT_EACH = 1 AND DEFAULT_PRINTER = 0 AND PRINTINGS = 4")),
             1);
    QCOMPARE(count(db, QStringLiteral("SPEECH WHERE TAG = 10040")), 0);
}

void TestSchemaUpgrade::aMissingSpeedIndexIsAddedAtStart()
{
    // A current database made before the indexes, with rows in the table.
    ProgramDataDir dir;
    FbConnection db;
    attachFile(db, dir.databaseFile());
    insertTwoOrders(db);
    // Counts the index by name in the system table RDB$INDICES; the result is 0 or 1.
    const auto indexCount = [&](const QString &name) {
        return count(db, QStringLiteral("RDB$INDICES WHERE RDB$INDEX_NAME = '%1'").arg(name));
    };
    QVERIFY(!SchemaUpgrade::speedIndexes().isEmpty());
    for (const SchemaUpgrade::Index &index : SchemaUpgrade::speedIndexes()) {
        db.executeImmediate(QStringLiteral("DROP INDEX ") + index.name);
        QCOMPARE(indexCount(index.name), 0);
    }

    QStringList log;
    // A temporary SchemaUpgrade is enough here because checkSchemaVersion is called only once on
    // it.
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    for (const SchemaUpgrade::Index &index : SchemaUpgrade::speedIndexes())
        QCOMPARE(indexCount(index.name), 1);
    QCOMPARE(version(db).toInt(), SchemaUpgrade::CurrentVersion);
    // Adding the indexes leaves the two orders in place.
    QCOMPARE(count(db, QStringLiteral("DISPENSINGDATA")), 2);
}

// The delivered indexes are made on an empty table. Once it has grown, the
// start-up counts them anew, and a product's sum since a moment runs on the
// product's own rows instead of every product's.
void TestSchemaUpgrade::theIndexStatisticsFollowTheTable()
{
    ProgramDataDir dir;
    FbConnection db;
    attachFile(db, dir.databaseFile());
    // Inserts 2000 rows. Quality cycles through '011' to '015' (1 + MOD(i, 5)), so each quality
    // gets 400 rows, and each row is one minute earlier than the one before. Example: i = 7 gives
    // '013' at 11:53.
    db.executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < 2000) DO BEGIN "
        "INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, IST, DISPENSINGDATETIME) "
        "VALUES ('1', '01' || (1 + MOD(:i, 5)), 6, 5, DATEADD(-:i MINUTE TO TIMESTAMP '2026-05-04 12:00')); "
        "i = i + 1; END END"));
    const QString sum = QStringLiteral("SELECT SUM(IST) FROM DISPENSINGDATA WHERE DISPENSINGDATA.QUALITY = :QUALITY "
                                       "AND DISPENSINGDATA.DISPENSINGDATETIME >= :DATE");
    const QString selectivity
        = QStringLiteral("SELECT RDB$STATISTICS FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_DISPENSING_QUALITY_TIME'");
    // RDB$STATISTICS holds the index selectivity. It is still 0.0 at this point, and the plan for
    // the sum does not use the index.
    QCOMPARE(scalar(db, selectivity).toDouble(), 0.0);
    QVERIFY(!StatementPlan(db, sum).contains(QStringLiteral("IDX_DISPENSING_QUALITY_TIME")));

    QStringList log;
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    // After start-up the selectivity has been counted anew. The plan must then be exactly the
    // single index on DISPENSINGDATA.
    QVERIFY(scalar(db, selectivity).toDouble() > 0.0);
    QCOMPARE(StatementPlan(db, sum), QStringLiteral("PLAN (DISPENSINGDATA INDEX (IDX_DISPENSING_QUALITY_TIME))"));
}

void TestSchemaUpgrade::theStoredEndReportTableIsAddedAtStart()
{
    // A database made before the table gets it; one that has it (with a row
    // in it) keeps what it holds.
    ProgramDataDir dir;
    FbConnection db;
    attachFile(db, dir.databaseFile());
    // Dropping the table copies a database made before STOREDENDREPORT existed.
    db.executeImmediate(QStringLiteral("DROP TABLE STOREDENDREPORT"));
    const QString table = QStringLiteral("RDB$RELATIONS WHERE RDB$RELATION_NAME = 'STOREDENDREPORT'");
    QCOMPARE(count(db, table), 0);

    QStringList log;
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(count(db, table), 1);

    // A row in the table; the second run must neither log a failure nor change or lose this row.
    run(db, QStringLiteral("INSERT INTO STOREDENDREPORT (VRK, POINT, ORDERNUMBER, ORDERPOSITION, USERNUMBER, QUANTITY) "
                           "VALUES (3, 2, '12345', '0000', 7, 2.5)"));
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(count(db, QStringLiteral("STOREDENDREPORT WHERE VRK = 3 AND POINT = 2 AND QUANTITY = 2.5")), 1);
}

void TestSchemaUpgrade::theTankWarnLevelColumnIsAddedAtStart_data()
{
    QTest::addColumn<bool>("version601");
    QTest::newRow("current database") << false;
    QTest::newRow("601, upgraded in the same start") << true;
}

void TestSchemaUpgrade::theTankWarnLevelColumnIsAddedAtStart()
{
    // A database made before the column, with a tank in it, gets the column
    // and keeps the tank; the next start finds it and changes nothing.
    QFETCH(bool, version601);
    // With the 601 database, the printing upgrade and the column addition both happen in one call
    // of checkSchemaVersion.
    ProgramDataDir dir(version601 ? ProgramDataDir::Database::Version601 : ProgramDataDir::Database::Current);
    FbConnection db;
    attachFile(db, dir.databaseFile());
    run(db, QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE) VALUES ('011', 5000, 1200)"));
    // The tank row is inserted before the column is dropped, so the column is added to a table
    // that already holds data.
    db.executeImmediate(QStringLiteral("ALTER TABLE TANK DROP WARNLEVEL"));
    // Captions 10100 and 10110 are removed as well, since they are expected to come back with the
    // column.
    run(db, QStringLiteral("DELETE FROM SPEECH WHERE TAG IN (10100, 10110)"));
    const QString column = QStringLiteral("RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'TANK' "
                                          "AND RDB$FIELD_NAME = 'WARNLEVEL'");
    QCOMPARE(count(db, column), 0);

    QStringList log;
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(count(db, column), 1);
    // The existing tank keeps its values, and the new WARNLEVEL is NULL for it.
    QCOMPARE(count(db,
                 QStringLiteral("TANK WHERE QUALITY = '011' AND CAPACITY = 5000 AND ACTUALVALUE = 1200 "
                                "AND WARNLEVEL IS NULL")),
        1);
    QCOMPARE(version(db).toInt(), SchemaUpgrade::CurrentVersion);
    // Its captions come with it, in the wording a new database has.
    QCOMPARE(scalar(db, QStringLiteral("SELECT DE_ || '/' || EN_ FROM SPEECH WHERE TAG = 10100")).toString(),
        QStringLiteral("Warnstand/Warning level"));
    QCOMPARE(count(db, QStringLiteral("SPEECH WHERE TAG = 10110")), 1);

    // A warn level and a reworded caption are set before the next start; that start must keep both
    // and add neither a second column nor a second caption.
    run(db, QStringLiteral("UPDATE TANK SET WARNLEVEL = 250.5 WHERE QUALITY = '011'"));
    run(db, QStringLiteral("UPDATE SPEECH SET EN_ = 'Low tank' WHERE TAG = 10110"));
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(count(db, column), 1);
    QCOMPARE(scalar(db, QStringLiteral("SELECT WARNLEVEL FROM TANK WHERE QUALITY = '011'")).toDouble(), 250.5);
    // A text that is there stays as the workshop worded it.
    QCOMPARE(scalar(db, QStringLiteral("SELECT EN_ FROM SPEECH WHERE TAG = 10110")).toString(), QStringLiteral("Low tank"));
    QCOMPARE(count(db, QStringLiteral("SPEECH WHERE TAG = 10110")), 1);
}

void TestSchemaUpgrade::theLanguageTextsAreAddedAtStart_data()
{
    QTest::addColumn<bool>("version601");
    QTest::newRow("current database") << false;
    QTest::newRow("601, upgraded in the same start") << true;
}

void TestSchemaUpgrade::theLanguageTextsAreAddedAtStart()
{
    // A database from before the link's status texts, the grids' status
    // names and the messages were in the text table: it has none of them,
    // except one the workshop already keyed in with its own wording.
    QFETCH(bool, version601);
    ProgramDataDir dir(version601 ? ProgramDataDir::Database::Version601 : ProgramDataDir::Database::Current);
    FbConnection db;
    attachFile(db, dir.databaseFile());
    run(db, QStringLiteral("DELETE FROM SPEECH WHERE TAG = 2285 OR (TAG >= 10200 AND TAG <> 10330)"));
    run(db, QStringLiteral("UPDATE SPEECH SET DE_ = 'Pause', EN_ = 'Paused' WHERE TAG = 10330"));
    QCOMPARE(count(db, QStringLiteral("SPEECH WHERE TAG = 10240")), 0);

    QStringList log;
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    const auto texts = [&db](int tag) {
        return scalar(db, QStringLiteral("SELECT DE_ || '/' || EN_ FROM SPEECH WHERE TAG = %1").arg(tag)).toString();
    };
    // Every text a new database has, in its wording; the one there stays.
    for (const SchemaUpgrade::Text &t : SchemaUpgrade::addedTexts()) {
        const QString expected = t.tag == 10330 ? QStringLiteral("Pause/Paused") : t.german + QLatin1Char('/') + t.english;
        QCOMPARE(texts(t.tag), expected);
    }
    // Fixed strings that do not come from addedTexts, including the %1/%2 placeholders and quote
    // characters.
    QCOMPARE(texts(10240), QStringLiteral("Abgabe/dispense"));
    QCOMPARE(texts(10500), QStringLiteral("%1 Zeilen in „%2“ geschrieben./%1 rows written to \"%2\"."));

    // The next start adds nothing twice.
    const int rows = count(db, QStringLiteral("SPEECH"));
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QCOMPARE(count(db, QStringLiteral("SPEECH")), rows);
}

// A 601 database with extra FR_ and PL_ columns. The printing texts are expected in both extra
// columns with their English wording.
void TestSchemaUpgrade::furtherLanguageColumnsGetTheEnglishText()
{
    ProgramDataDir dir(ProgramDataDir::Database::Version601);
    FbConnection db;
    attachFile(db, dir.databaseFile());
    db.executeImmediate(QStringLiteral("ALTER TABLE SPEECH ADD FR_ VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE"));
    db.executeImmediate(QStringLiteral("ALTER TABLE SPEECH ADD PL_ VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE"));

    QStringList log;
    SchemaUpgrade(db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));

    SqlQuery texts(db, QStringLiteral("SELECT TAG, DE_, EN_, FR_, PL_ FROM SPEECH WHERE TAG BETWEEN 10000 AND 10099 ORDER BY TAG"));
    texts.exec();
    QCOMPARE(texts.rowCount(), int(std::size(kTexts)));
    for (const PrintingText &t : kTexts) {
        QVERIFY(texts.next());
        QCOMPARE(texts.value(0).toInt(), t.tag);
        QCOMPARE(texts.value(1).toString(), QString::fromUtf8(t.german));
        QCOMPARE(texts.value(2).toString(), QString::fromUtf8(t.english));
        QCOMPARE(texts.value(3).toString(), QString::fromUtf8(t.english));
        QCOMPARE(texts.value(4).toString(), QString::fromUtf8(t.english));
    }
}

// Texts with apostrophes, with only quotes, empty texts, and texts that look like a parameter or a
// comment. Each must be stored exactly as given.
void TestSchemaUpgrade::textInsertQuotesTexts_data()
{
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("english");
    QTest::newRow("apostrophes") << "Kunde's Öl" << "O'Brien's 'best' oil";
    QTest::newRow("only a quote") << "'" << "''";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("looks like a parameter") << "Zeit :STUNDE" << "-- not a comment";
}

void TestSchemaUpgrade::textInsertQuotesTexts()
{
    QFETCH(QString, german);
    QFETCH(QString, english);
    ProgramDataDir dir;
    FbConnection db;
    attachFile(db, dir.databaseFile());
    db.executeImmediate(QStringLiteral("ALTER TABLE SPEECH ADD FR_ VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE"));

    // Tag 99990 lies outside every range the other tests use.
    const SchemaUpgrade::Text text{99990, german, english};
    run(db, SchemaUpgrade::textInsert({QStringLiteral("DE_"), QStringLiteral("EN_"), QStringLiteral("FR_")}, text));

    SqlQuery q(db, QStringLiteral("SELECT DE_, EN_, FR_ FROM SPEECH WHERE TAG = 99990"));
    q.exec();
    QCOMPARE(q.rowCount(), 1);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), german);
    QCOMPARE(q.value(1).toString(), english);
    QCOMPARE(q.value(2).toString(), english);
}

// Qt Test main without a GUI application. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
