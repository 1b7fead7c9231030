// The Firebird layer on a real database file: named parameters, values in
// and out, generated keys, and what happens when a statement fails.

#include "DbTest.h"

#include "db/FbError.h"
#include "db/FbStatement.h"
#include "db/SqlQuery.h"

#include <QtTest>

#include <limits>
#include <memory>

using namespace qv::db;
using namespace qv::test;

using Bindings = QList<QPair<QString, QVariant>>;

namespace {

// Statements the engine holds for this attachment, besides the one asking.
// A statement or cursor handle that is never given back does not show up in
// the leak checker (the client library keeps its objects in memory pools of
// its own), but here it does.
int otherStatements(FbConnection &connection)
{
    // The count includes the monitoring query itself, so subtracting one makes a clean attachment
    // report 0; a cursor that was never given back leaves two rows here, and the function returns
    // 1.
    return scalar(connection,
               QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS "
                              "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"))
               .toInt()
        - 1;
}

} // namespace

// Each test function, and each data row of a data-driven one, runs between init and cleanup, so it
// starts on a freshly created data directory with a new attachment and an empty ROUNDTRIP table.
class TestFbLayer : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parse_data();
    void parse();
    void repeatedNameBindsEveryPlace();

    void roundTrip_data();
    void roundTrip();
    void textReachesTheEngineAsUnicode();
    void timestampKeepsMilliseconds();

    void insertReturningGivesGeneratedKey();

    void bindingErrors_data();
    void bindingErrors();
    void failedStatementLeavesDataAsItWas_data();
    void failedStatementLeavesDataAsItWas();
    void engineErrorCarriesMessageAndCodes_data();
    void engineErrorCarriesMessageAndCodes();

    void columnNamesFollowAliases();

    void textLongerThanColumn_data();
    void textLongerThanColumn();
    void longTextIsNeverCutSilently_data();
    void longTextIsNeverCutSilently();

    void blobIsReadOnlyThroughTheOpenCursor_data();
    void blobIsReadOnlyThroughTheOpenCursor();

private:
    // Holds the database file that m_db attaches to; it is replaced for every test function and
    // data row.
    std::unique_ptr<ProgramDataDir> m_dir;
    std::unique_ptr<FbConnection> m_db;
};

// ROUNDTRIP is created here rather than once per test class, so every row of every test can insert
// with ID 1 without colliding with an earlier row's data.
void TestFbLayer::init()
{
    m_dir = std::make_unique<ProgramDataDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<FbConnection>();
    attachFile(*m_db, m_dir->databaseFile());
    // One column per kind of value the round-trip rows exercise: text up to 40 characters, 32- and
    // 64-bit integers, double, timestamp and a text blob; the primary key is why each test inserts
    // a single row only.
    m_db->executeImmediate(QStringLiteral("CREATE TABLE ROUNDTRIP (ID INTEGER NOT NULL PRIMARY KEY, "
                                          "T VARCHAR(40), I INTEGER, B BIGINT, D DOUBLE PRECISION, TS TIMESTAMP, "
                                          "BT BLOB SUB_TYPE TEXT)"));
}

// The connection is released before the directory that holds its database file.
void TestFbLayer::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

// --- named parameters ------------------------------------------------------

void TestFbLayer::parse_data()
{
    // positional is the SQL with every parameter replaced by a question mark; parameters lists the
    // names in order of appearance, upper-cased, with one entry per place, so a name used twice
    // appears twice.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("positional");
    QTest::addColumn<QStringList>("parameters");

    // Names may mix case and contain digits, underscores and dollar signs; all come back
    // upper-cased.
    QTest::newRow("in order, upper-cased")
        << "SELECT * FROM T WHERE A = :A AND B = :second_1 AND C = :x$y"
        << "SELECT * FROM T WHERE A = ? AND B = ? AND C = ?" << QStringList{"A", "SECOND_1", "X$Y"};
    // A repeated name is a separate positional place each time it occurs: three places, three
    // entries, V listed twice.
    QTest::newRow("repeated name") << "UPDATE T SET X = :V WHERE Y = :V OR Z = :W"
                                   << "UPDATE T SET X = ? WHERE Y = ? OR Z = ?" << QStringList{"V", "V", "W"};
    // A doubled apostrophe inside a literal does not end it, so the second ':NOT' is still inside
    // the string and stays untouched.
    QTest::newRow("name inside a literal") << "SELECT ':NOT', 'it''s :NOT' FROM T WHERE A = :A"
                                           << "SELECT ':NOT', 'it''s :NOT' FROM T WHERE A = ?" << QStringList{"A"};
    // Double-quoted identifiers are skipped like literals, so a colon inside a column name is not
    // a parameter.
    QTest::newRow("name inside an identifier") << "SELECT \"col:NOT\" FROM T WHERE A=:A"
                                               << "SELECT \"col:NOT\" FROM T WHERE A=?" << QStringList{"A"};
    QTest::newRow("time literal") << "SELECT CAST('12:30:00' AS TIME) FROM T"
                                  << "SELECT CAST('12:30:00' AS TIME) FROM T" << QStringList{};
    // A line comment runs to the newline; parsing resumes after it, and a comment with no newline
    // runs to the end of the text.
    QTest::newRow("line comment") << "SELECT 1 -- :NOT here, 'nor' this\nFROM T WHERE A = :A -- :NOT at the end"
                                  << "SELECT 1 -- :NOT here, 'nor' this\nFROM T WHERE A = ? -- :NOT at the end"
                                  << QStringList{"A"};
    // The apostrophe in the comment must not open a literal; if it did, :B on the next line would
    // be swallowed and only A would be found.
    QTest::newRow("quote inside a comment") << "SELECT :A -- don't\nFROM T WHERE B = :B"
                                            << "SELECT ? -- don't\nFROM T WHERE B = ?" << QStringList{"A", "B"};
    // A colon followed by a digit or a blank is not a parameter, so both stay as they are and no
    // name is listed.
    QTest::newRow("colon without a name") << "SELECT a:1, : X FROM T"
                                          << "SELECT a:1, : X FROM T" << QStringList{};
    // An unterminated literal runs to the end of the text without an error; the name before it is
    // still found.
    QTest::newRow("unterminated literal") << "SELECT :A, 'open :NOT"
                                          << "SELECT ?, 'open :NOT" << QStringList{"A"};
}

void TestFbLayer::parse()
{
    QFETCH(QString, sql);
    QFETCH(QString, positional);
    QFETCH(QStringList, parameters);
    const NamedSql parsed = NamedSql::parse(sql);
    QCOMPARE(parsed.positional, positional);
    QCOMPARE(parsed.parameters, parameters);
}

// One bind fills both places :N appears in: with N = 5 the statement matches 5 and 5 + 1, hence
// two rows. The row count is known right after exec, before the first next.
void TestFbLayer::repeatedNameBindsEveryPlace()
{
    SqlQuery q(*m_db,
        QStringLiteral("SELECT USERNUMBER FROM USERNAME WHERE USERNUMBER = :N OR USERNUMBER = :N + 1 "
                       "ORDER BY USERNUMBER"));
    // Binding "n" reaches the parameter written :N, because parsing upper-cases the names.
    q.bind(QStringLiteral("n"), 5); // names are not case-sensitive
    q.exec();
    QCOMPARE(q.rowCount(), 2);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 5);
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 6);
}

// --- values in and out -----------------------------------------------------

void TestFbLayer::roundTrip_data()
{
    // expected also fixes the type the value must come back with, which can differ from the bound
    // one: text "17" into an integer column, or a date into a timestamp column.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    const QString umlauts = QStringLiteral("Grüße, Öl & Maß – ½ ÄÖÜ");
    QTest::newRow("text with umlauts") << "T" << QVariant(umlauts) << QVariant(umlauts);
    // In Qt 6 a QVariant holding an empty QString is not null, so this row tells an empty string
    // apart from NULL on the way in and out.
    QTest::newRow("empty text") << "T" << QVariant(QString("")) << QVariant(QString(""));
    QTest::newRow("null text") << "T" << QVariant() << QVariant();
    QTest::newRow("integer") << "I" << QVariant(42) << QVariant(42);
    QTest::newRow("smallest integer") << "I" << QVariant(std::numeric_limits<int>::min())
                                      << QVariant(std::numeric_limits<int>::min());
    // The text is converted to an integer on the way in and read back as an int, not as a string.
    QTest::newRow("integer given as text") << "I" << QVariant(QStringLiteral("17")) << QVariant(17);
    QTest::newRow("null integer") << "I" << QVariant() << QVariant();
    // A value beyond the int range must come back as qint64 with every digit intact.
    QTest::newRow("bigint") << "B" << QVariant(qint64(9007199254740993LL)) << QVariant(qint64(9007199254740993LL));
    QTest::newRow("double") << "D" << QVariant(1.5) << QVariant(1.5);
    // Compared exactly, so any rounding between the bound double and the one read back fails this
    // row.
    QTest::newRow("double fraction") << "D" << QVariant(0.1) << QVariant(0.1);
    QTest::newRow("negative double") << "D" << QVariant(-12345.678) << QVariant(-12345.678);
    const QDateTime ts(QDate(2024, 3, 15), QTime(14, 5, 9, 123));
    QTest::newRow("timestamp with milliseconds") << "TS" << QVariant(ts) << QVariant(ts);
    // A date bound to a timestamp column comes back as a QDateTime at midnight of that day.
    QTest::newRow("date into timestamp") << "TS" << QVariant(QDate(2023, 12, 31))
                                         << QVariant(QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
    QTest::newRow("null timestamp") << "TS" << QVariant() << QVariant();
}

void TestFbLayer::roundTrip()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    // The column name comes only from the data table; each row starts on a fresh empty ROUNDTRIP,
    // so ID 1 is always free.
    SqlQuery insert(*m_db, QStringLiteral("INSERT INTO ROUNDTRIP (ID, %1) VALUES (1, :V)").arg(column));
    insert.bind(QStringLiteral("V"), value);
    insert.exec();

    // The second column lets the engine itself report NULL, independent of how the layer decodes
    // the first.
    SqlQuery read(*m_db, QStringLiteral("SELECT %1, %1 IS NULL FROM ROUNDTRIP WHERE ID = 1").arg(column));
    read.exec();
    QVERIFY(read.next());
    const QVariant got = read.value(0);
    // What the engine stored, independent of how the layer decodes it.
    QCOMPARE(read.value(1).toBool(), expected.isNull());
    QCOMPARE(got.isNull(), expected.isNull());
    if (!expected.isNull()) {
        // The type is checked separately so that a value that compares equal but arrives with a
        // different type, such as a string "17" for an int, still fails.
        QCOMPARE(got.typeId(), expected.typeId());
        QCOMPARE(got, expected);
    }
}

// "Grüße" has 5 characters; ü and ß take two bytes each in UTF-8, so the engine stores 3 + 2 × 2 =
// 7 bytes. The third column compares the bound value with the same word in the statement text, so
// both must arrive in the same character set.
void TestFbLayer::textReachesTheEngineAsUnicode()
{
    SqlQuery insert(*m_db, QStringLiteral("INSERT INTO ROUNDTRIP (ID, T) VALUES (1, :T)"));
    insert.bind(QStringLiteral("T"), QStringLiteral("Grüße"));
    insert.exec();

    // Characters, not bytes, and equal to the same word written in the text.
    SqlQuery q(*m_db, QStringLiteral("SELECT CHAR_LENGTH(T), OCTET_LENGTH(T), T = 'Grüße' FROM ROUNDTRIP"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 5);
    QCOMPARE(q.value(1).toInt(), 7);
    QCOMPARE(q.value(2).toBool(), true);
}

// EXTRACT checks that the engine stored the 123 milliseconds; the equality checks the whole value;
// the literal in the third column checks the reverse direction, engine to QDateTime, with 789 ms.
void TestFbLayer::timestampKeepsMilliseconds()
{
    SqlQuery insert(*m_db, QStringLiteral("INSERT INTO ROUNDTRIP (ID, TS) VALUES (1, :TS)"));
    insert.bind(QStringLiteral("TS"), QDateTime(QDate(2024, 3, 15), QTime(14, 5, 9, 123)));
    insert.exec();

    SqlQuery q(*m_db,
        QStringLiteral("SELECT EXTRACT(MILLISECOND FROM TS), TS = TIMESTAMP '2024-03-15 14:05:09.123', "
                       "TIMESTAMP '2001-02-03 04:05:06.789' FROM ROUNDTRIP"));
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 123);
    QCOMPARE(q.value(1).toBool(), true);
    QCOMPARE(q.value(2).toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789)));
}

// The lambda reports a wrong result shape or a missing row as -1 instead of using QVERIFY, because
// QVERIFY returns from the enclosing function, which must return void; the QVERIFY2 messages then
// show the value.
void TestFbLayer::insertReturningGivesGeneratedKey()
{
    auto insert = [&](const QString &order) {
        SqlQuery q(*m_db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY) VALUES (:NR, '011') "
                           "RETURNING DISPENSING"));
        q.bind(QStringLiteral("NR"), order);
        q.exec();
        if (q.columnNames() != QStringList{QStringLiteral("DISPENSING")} || !q.next())
            return -1;
        // RETURNING makes the insert yield one row, read like a query result under the column name
        // DISPENSING.
        return q.value(QStringLiteral("DISPENSING")).toInt();
    };
    const int first = insert(QStringLiteral("4711"));
    const int second = insert(QStringLiteral("4712"));
    QVERIFY2(first > 0, qPrintable(QString::number(first)));
    // The second key must be larger than the first, so the generated keys go up from one insert to
    // the next.
    QVERIFY2(second > first, qPrintable(QStringLiteral("%1 then %2").arg(first).arg(second)));

    // Committed at once: another attachment sees the row under its key.
    FbConnection other;
    // A second attachment to the same file sees only committed data, so finding the row here shows
    // that SqlQuery::exec committed the insert.
    attachFile(other, m_dir->databaseFile());
    SqlQuery q(other, QStringLiteral("SELECT ORDERNUMBER, STATUS FROM DISPENSINGDATA WHERE DISPENSING = :D"));
    q.bind(QStringLiteral("D"), second);
    q.exec();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("4712"));
    QCOMPARE(q.value(1).toInt(), 0); // the column default
}

// --- failures --------------------------------------------------------------

void TestFbLayer::bindingErrors_data()
{
    // Every string in messageParts must appear in the error message, so a test row checks both the
    // kind of error and the parameter it names.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Bindings>("bindings");
    QTest::addColumn<QStringList>("messageParts");

    // All the statement's own names are bound; the extra NUMBER alone must make exec fail and be
    // named in the message.
    QTest::newRow("unknown name") << "UPDATE USERNAME SET USERNAME = :NAME WHERE USERNUMBER = :NR"
                                  << Bindings{{"NAME", "Meier"}, {"NR", 5}, {"NUMBER", 5}}
                                  << QStringList{"no parameter", "NUMBER"};
    QTest::newRow("parameter left unbound") << "UPDATE USERNAME SET USERNAME = :NAME WHERE USERNUMBER = :NR"
                                            << Bindings{{"NAME", "Meier"}} << QStringList{"not bound", "NR"};
    // NR bound to NULL counts as bound; only NAME, never bound, is reported.
    QTest::newRow("bound to null is bound") << "UPDATE USERNAME SET USERNAME = :NAME WHERE USERNUMBER = :NR"
                                            << Bindings{{"NR", QVariant()}} << QStringList{"not bound", "NAME"};
}

void TestFbLayer::bindingErrors()
{
    QFETCH(QString, sql);
    QFETCH(Bindings, bindings);
    QFETCH(QStringList, messageParts);

    SqlQuery q(*m_db, sql);
    // The bind calls are outside the try: errors must surface at exec, since an exception thrown
    // here would escape the test.
    for (const auto &[name, value] : bindings)
        q.bind(name, value);
    try {
        q.exec();
        QFAIL("the statement ran");
    } catch (const FbError &e) {
        for (const QString &part : messageParts)
            QVERIFY2(e.message().contains(part), qPrintable(e.message()));
    }
    // Row 5 still holds its seeded name '005', so the update did not run even partly.
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 5")).toString(),
        QStringLiteral("005"));
    // The failed exec must leave neither a transaction nor a statement handle behind on the
    // connection.
    QCOMPARE(otherOpenTransactions(*m_db), 0);
    QCOMPARE(otherStatements(*m_db), 0);
}

void TestFbLayer::failedStatementLeavesDataAsItWas_data()
{
    // setup is an optional statement run first, failing must throw, and changedRows is the FROM
    // and WHERE part passed to count, naming the rows the failing statement would have changed.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("changedRows");

    // Three rows go in before the fourth hits the primary key.
    QTest::newRow("insert hitting the primary key")
        << QString()
        << "INSERT INTO USERNAME (USERNUMBER, USERNAME) SELECT 5000 + MOD(USERNUMBER, 3), 'x' "
           "FROM USERNAME WHERE USERNUMBER < 5"
        << "USERNAME WHERE USERNUMBER >= 5000";
    // Every name but the last one fits; the last fails after the others changed.
    QTest::newRow("update failing on its last row")
        << "UPDATE USERNAME SET USERNAME = '12345678901234567890123456789012345678' WHERE USERNUMBER = 999"
        << "UPDATE USERNAME SET USERNAME = USERNAME || 'xyz'"
        << "USERNAME WHERE USERNAME LIKE '%xyz'";
}

void TestFbLayer::failedStatementLeavesDataAsItWas()
{
    QFETCH(QString, setup);
    QFETCH(QString, failing);
    QFETCH(QString, changedRows);

    if (!setup.isEmpty())
        run(*m_db, setup);
    // The statement throws partway through its rows; all of its changes must be undone, not just
    // those after the failure.
    QVERIFY_THROWS_EXCEPTION(FbError, run(*m_db, failing));
    QCOMPARE(count(*m_db, changedRows), 0);
    // USERNAME keeps its 1000 seeded rows: nothing was added or lost.
    QCOMPARE(count(*m_db, QStringLiteral("USERNAME")), 1000);
    // Nothing stays open, and the connection goes on working.
    QCOMPARE(otherOpenTransactions(*m_db), 0);
    QCOMPARE(otherStatements(*m_db), 0);
    // Row 5000 is free only if the failed insert left nothing behind; the insert also shows that
    // the connection still works.
    run(*m_db, QStringLiteral("INSERT INTO USERNAME (USERNUMBER, USERNAME) VALUES (5000, 'after')"));
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 5000")).toString(),
        QStringLiteral("after"));
}

void TestFbLayer::engineErrorCarriesMessageAndCodes_data()
{
    // gdsCode is read as long, matching the type that FbError::gdsCode is compared against.
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("sqlCode");
    QTest::addColumn<long>("gdsCode");
    QTest::addColumn<QString>("sqlState");
    QTest::addColumn<QString>("messagePart");

    // The missing table, missing column and syntax rows share one gdsCode, so sqlCode and sqlState
    // are what tell them apart.
    QTest::newRow("missing table") << "SELECT * FROM NO_SUCH_TABLE" << -204 << 335544569L << "42S02"
                                   << "NO_SUCH_TABLE";
    QTest::newRow("missing column") << "SELECT NO_SUCH_COLUMN FROM USERNAME" << -206 << 335544569L << "42S22"
                                    << "NO_SUCH_COLUMN";
    // Row 7 exists in the seeded data, so inserting it again breaks the primary key; the message
    // must name the table.
    QTest::newRow("primary key") << "INSERT INTO USERNAME (USERNUMBER, USERNAME) VALUES (7, 'twice')" << -803
                                 << 335544665L << "23000"
                                 << "USERNAME";
    QTest::newRow("syntax") << "SELEC 1 FROM RDB$DATABASE" << -104 << 335544569L << "42000"
                            << "SELEC";
}

void TestFbLayer::engineErrorCarriesMessageAndCodes()
{
    QFETCH(QString, sql);
    QFETCH(int, sqlCode);
    QFETCH(long, gdsCode);
    QFETCH(QString, sqlState);
    QFETCH(QString, messagePart);
    try {
        run(*m_db, sql);
        QFAIL("the statement ran");
    } catch (const FbError &e) {
        QVERIFY2(e.message().contains(messagePart), qPrintable(e.message()));
        // what() carries the same text as message(), UTF-8 encoded, so a handler catching
        // std::exception sees it too.
        QCOMPARE(QString::fromUtf8(e.what()), e.message());
        QCOMPARE(e.sqlCode(), sqlCode);
        QCOMPARE(e.gdsCode(), gdsCode);
        QCOMPARE(e.sqlState(), sqlState);
    }
    QCOMPARE(otherOpenTransactions(*m_db), 0);
    QCOMPARE(otherStatements(*m_db), 0);
}

// Names follow the aliases: NR for USERNUMBER, the quoted alias keeps its mixed case "Name", and
// the expression 1 + 1 gets the engine's name ADD. Lookup by name ignores case, as "nr" shows, and
// the underlying column name USERNUMBER is no longer known, so value() throws for it.
void TestFbLayer::columnNamesFollowAliases()
{
    SqlQuery q(*m_db,
        QStringLiteral("SELECT USERNUMBER AS NR, USERNAME, USERNAME AS \"Name\", 1 + 1 "
                       "FROM USERNAME WHERE USERNUMBER = 7"));
    q.exec();
    QCOMPARE(q.columnNames(), (QStringList{"NR", "USERNAME", "Name", "ADD"}));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("nr")).toInt(), 7);
    QCOMPARE(q.value(QStringLiteral("Name")).toString(), QStringLiteral("007"));
    QVERIFY_THROWS_EXCEPTION(FbError, q.value(QStringLiteral("USERNUMBER")));

    // The same through the statement itself, on a join with an alias.
    FbTransaction tra(*m_db, FbTransaction::Kind::ReadOnlyCommitted);
    FbStatement st(*m_db, tra,
        QStringLiteral("SELECT D.QUALITY, Q.QUALITYNAME AS Q1 FROM QUALITY D "
                       "JOIN QUALITYNAME Q ON Q.QUALITY = D.QUALITY WHERE D.VRK = 0 AND D.POINT = 2"));
    QCOMPARE(st.columnNames(), (QStringList{"QUALITY", "Q1"}));
    QCOMPARE(st.columnIndex(QStringLiteral("q1")), 1);
    QCOMPARE(st.columnIndex(QStringLiteral("QUALITYNAME")), -1);
    st.open(tra);
    QVERIFY(st.next());
    QCOMPARE(st.value(QStringLiteral("Q1")).toString(), QStringLiteral("012"));
    // The join matches exactly one row, so a second next finds none.
    QVERIFY(!st.next());
}

void TestFbLayer::textLongerThanColumn_data()
{
    // fits tells whether the update must succeed and store the text unchanged, or fail with a
    // truncation error.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    // USERNAME.USERNAME holds 40 characters, whatever their size in bytes.
    QTest::newRow("40 letters") << QString(40, QLatin1Char('a')) << true;
    QTest::newRow("41 letters") << QString(41, QLatin1Char('a')) << false;
    // ä takes two bytes in UTF-8, so 40 of them are 80 bytes and still fit: the limit counts
    // characters.
    QTest::newRow("40 umlauts") << QString(40, QChar(0x00E4)) << true;
    QTest::newRow("41 umlauts") << QString(41, QChar(0x00E4)) << false;
    // The euro sign takes three bytes, so 120 bytes of 40 characters still fit.
    QTest::newRow("40 euro signs") << QString(40, QChar(0x20AC)) << true;
}

void TestFbLayer::textLongerThanColumn()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);

    SqlQuery q(*m_db, QStringLiteral("UPDATE USERNAME SET USERNAME = :NAME WHERE USERNUMBER = 7"));
    q.bind(QStringLiteral("NAME"), text);
    if (fits) {
        q.exec();
        QCOMPARE(scalar(*m_db, QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 7")).toString(), text);
        return;
    }
    try {
        q.exec();
        QFAIL("the text went in");
    } catch (const FbError &e) {
        // The error must say truncation and carry SQL code -303, and row 7 keeps its seeded name
        // '007', so nothing was cut and stored.
        QVERIFY2(e.message().contains(QStringLiteral("truncation")), qPrintable(e.message()));
        QCOMPARE(e.sqlCode(), -303);
    }
    QCOMPARE(scalar(*m_db, QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 7")).toString(),
        QStringLiteral("007"));
}

void TestFbLayer::longTextIsNeverCutSilently_data()
{
    // The BT column is a text blob.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");

    // A text column without a declared length takes what a value can carry.
    QTest::newRow("40000 letters") << QString(40000, QLatin1Char('a')) << true;
    QTest::newRow("65535 letters") << QString(65535, QLatin1Char('a')) << true;
    QTest::newRow("65537 letters") << QString(65537, QLatin1Char('a')) << false;
    // Unlike the VARCHAR case, the limit here counts bytes: 40000 plain letters fit, but 40000
    // two-byte ö are 80000 bytes and are refused.
    QTest::newRow("40000 umlauts") << QString(40000, QChar(0x00F6)) << false; // 80000 bytes
}

void TestFbLayer::longTextIsNeverCutSilently()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);

    SqlQuery q(*m_db, QStringLiteral("INSERT INTO ROUNDTRIP (ID, BT) VALUES (1, :BT)"));
    q.bind(QStringLiteral("BT"), text);
    if (fits) {
        q.exec();
        // CHAR_LENGTH equals the QString size here because every row that fits is plain ASCII.
        QCOMPARE(scalar(*m_db, QStringLiteral("SELECT CHAR_LENGTH(BT) FROM ROUNDTRIP")).toInt(), text.size());
        QCOMPARE(scalar(*m_db, QStringLiteral("SELECT BT FROM ROUNDTRIP")).toString(), text);
        return;
    }
    try {
        q.exec();
        QFAIL("the text went in");
    } catch (const FbError &e) {
        // The error names the parameter :BT, and no row is inserted.
        QVERIFY2(e.message().contains(QStringLiteral(":BT")), qPrintable(e.message()));
    }
    QCOMPARE(count(*m_db, QStringLiteral("ROUNDTRIP")), 0);
    QCOMPARE(otherOpenTransactions(*m_db), 0);
    QCOMPARE(otherStatements(*m_db), 0);
}

// --- blobs and the cursor's transaction -----------------------------------

void TestFbLayer::blobIsReadOnlyThroughTheOpenCursor_data()
{
    // closeFirst chooses whether the cursor is closed before the transaction commits or the commit
    // happens under the open cursor.
    QTest::addColumn<bool>("closeFirst");

    // The statement closes its cursor, then the transaction goes: the blob of
    // the row still held must not be read through the transaction that is gone.
    QTest::newRow("cursor closed, transaction gone") << true;
    // The transaction ends under the open cursor: the engine drops the cursor,
    // whose close then fails and whose handle is only released.
    QTest::newRow("transaction ended under the cursor") << false;
}

// The text has no apostrophe, so splicing it into the SQL literal keeps the statement valid; its
// non-ASCII characters test the blob's decoding.
void TestFbLayer::blobIsReadOnlyThroughTheOpenCursor()
{
    QFETCH(bool, closeFirst);
    const QString text = QStringLiteral("Ölstand über 80 %");
    run(*m_db, QStringLiteral("INSERT INTO ROUNDTRIP (ID, BT) VALUES (1, '%1')").arg(text));

    {
        // The transaction is held in a unique_ptr so the close-first branch can destroy it while
        // the statement lives on.
        auto tra = std::make_unique<FbTransaction>(*m_db, FbTransaction::Kind::ReadOnlyCommitted);
        FbStatement st(*m_db, *tra, QStringLiteral("SELECT BT FROM ROUNDTRIP"));
        st.open(*tra);
        QVERIFY(st.next());
        QCOMPARE(st.value(0).toString(), text);
        if (closeFirst) {
            // close() called a second time on an already closed cursor must not throw.
            st.close();
            st.close(); // twice does no harm
            tra->commit();
            tra.reset();
        } else {
            tra->commit();
        }
        // In both branches the row's blob is no longer readable once its transaction is gone, and
        // value() throws instead of reading through it.
        QVERIFY_THROWS_EXCEPTION(FbError, st.value(0));

        // The statement goes on working in a new transaction.
        FbTransaction again(*m_db, FbTransaction::Kind::ReadOnlyCommitted);
        // The statement is opened again under a new transaction and reads the same single row;
        // past the last row, value() throws as well.
        st.open(again);
        QVERIFY(st.next());
        QCOMPARE(st.value(0).toString(), text);
        QVERIFY(!st.next());
        QVERIFY_THROWS_EXCEPTION(FbError, st.value(0));
        // Committed inside the block, so that after the statement goes out of scope no transaction
        // or statement handle is left open.
        again.commit();
    }
    QCOMPARE(otherOpenTransactions(*m_db), 0);
    QCOMPARE(otherStatements(*m_db), 0);
}

QTEST_GUILESS_MAIN(TestFbLayer)
#include "tst_fblayer.moc"
