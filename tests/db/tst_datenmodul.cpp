// The data module's shared helpers: operator names and the one-column
// update, on a copy of the delivered database.

#include "DbTest.h"

#include "db/FbError.h"
#include "db/TDatenmodul.h"

#include <QtTest>

#include <memory>

using namespace qv::db;
using namespace qv::test;

// Each test function works on a fresh copy. init() connects a new module to a new folder and adds
// three settings rows, and cleanup() drops both again.
class TestDatenmodul : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void usernameForNumber_data();
    void usernameForNumber();

    void updateChangesExactlyTheMatchingRow_data();
    void updateChangesExactlyTheMatchingRow();
    void updateWithoutMatchingRowChangesNothing();
    void updateRefusesConditionThatIsNotDigits_data();
    void updateRefusesConditionThatIsNotDigits();
    void updateNamesStayNames_data();
    void updateNamesStayNames();

private:
    // Every settings row as one text each, to see what an update changed.
    QStringList settingsRows();

    // These are held by pointer so that init() and cleanup() can make and drop them for each test
    // function instead of once per class.
    std::unique_ptr<ProgramDataDir> m_dir;
    std::unique_ptr<TDatenmodul> m_dm;
};

void TestDatenmodul::init()
{
    m_dir = std::make_unique<ProgramDataDir>();
    m_dm = std::make_unique<TDatenmodul>();
    QVERIFY2(m_dm->ConnectToDatabase(QString(), m_dir->databaseFile(), QString(), 3050),
             qPrintable(m_dm->lastConnectError()));
    // Three workstations; their keys differ only in length, so a condition
    // that is not compared as a whole would hit more than one.
    for (const char *key : {"12", "123", "1234"})
        run(m_dm->connection(),
            QStringLiteral("INSERT INTO SETTINGS (IDENTIFICATIONNUMBER, SPEECH) VALUES ('%1', 'DE')").arg(key));
}

void TestDatenmodul::cleanup()
{
    // The module is reset first, so its attachment ends before the folder that holds its database
    // file goes.
    m_dm.reset();
    m_dir.reset();
}

QStringList TestDatenmodul::settingsRows()
{
    // Ordered by the key as text, the rows come as 12, 123, 1234. Index 1 is therefore the row
    // with key 123, which the update tests rely on.
    SqlQuery q(m_dm->connection(), QStringLiteral("SELECT IDENTIFICATIONNUMBER, SPEECH, UNIT, DECIMALPLACE, BARCODE "
                                                  "FROM SETTINGS ORDER BY IDENTIFICATIONNUMBER"));
    q.exec();
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 5; ++i)
            values << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

void TestDatenmodul::usernameForNumber_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("storedName"); // "<keep>": as delivered
    QTest::addColumn<bool>("storeNull");
    QTest::addColumn<QString>("expected");

    // The expected names show the fallback: when the name is empty or NULL, or when there is no
    // row, the number comes back padded to three digits. So 5 gives 005 and 0 gives 000, while
    // 1234 keeps its four digits. The delivered row for 42 also yields 042.
    QTest::newRow("delivered name") << 42 << "<keep>" << false << "042";
    QTest::newRow("empty name") << 5 << "" << false << "005";
    QTest::newRow("null name") << 5 << "" << true << "005";
    QTest::newRow("name") << 7 << "Meier" << false << "Meier";
    QTest::newRow("name with umlaut") << 8 << "Müller" << false << "Müller";
    QTest::newRow("empty name, three digits") << 123 << "" << false << "123";
    QTest::newRow("no row, four digits") << 1234 << "<keep>" << false << "1234";
    // <delete> removes the row first, so the missing-row case is tested even where the delivered
    // data has a row for that number.
    QTest::newRow("no row, one digit") << 0 << "<delete>" << false << "000";
}

void TestDatenmodul::usernameForNumber()
{
    QFETCH(int, number);
    QFETCH(QString, storedName);
    QFETCH(bool, storeNull);
    QFETCH(QString, expected);

    if (storedName == QLatin1String("<delete>")) {
        run(m_dm->connection(), QStringLiteral("DELETE FROM USERNAME WHERE USERNUMBER = %1").arg(number));
    } else if (storedName != QLatin1String("<keep>")) {
        // Binding keeps the NULL a real NULL and stores the umlaut as given.
        SqlQuery q(m_dm->connection(), QStringLiteral("UPDATE USERNAME SET USERNAME = :N WHERE USERNUMBER = :U"));
        q.bind(QStringLiteral("N"), storeNull ? QVariant() : QVariant(storedName));
        q.bind(QStringLiteral("U"), number);
        q.exec();
    }
    QCOMPARE(m_dm->GetUsernameForNumber(number), expected);
}

void TestDatenmodul::updateChangesExactlyTheMatchingRow_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value"); // a string uses the text variant, an integer the other
    QTest::addColumn<QString>("expectedRow");

    // An expected row reads key|SPEECH|UNIT|DECIMALPLACE|BARCODE. Only the updated column differs
    // from DE, ltr, 2 and 0.
    QTest::newRow("text") << "SPEECH" << QVariant(QStringLiteral("FR")) << "123|FR|ltr|2|0";
    // The text 1 written into the integer BARCODE column reads back as 1.
    QTest::newRow("text into an integer column") << "BARCODE" << QVariant(QStringLiteral("1")) << "123|DE|ltr|2|1";
    QTest::newRow("integer") << "DECIMALPLACE" << QVariant(qint64(3)) << "123|DE|ltr|3|0";
    QTest::newRow("empty text") << "UNIT" << QVariant(QString("")) << "123|DE||2|0";
}

void TestDatenmodul::updateChangesExactlyTheMatchingRow()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, expectedRow);

    const QStringList before = settingsRows();
    QCOMPARE(before.size(), 3);
    // The type of the QVariant picks the overload: a QString goes to the text one, anything else
    // goes as qint64.
    if (value.typeId() == QMetaType::QString)
        m_dm->UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), field, value.toString(),
                                       QStringLiteral("IDENTIFICATIONNUMBER"), QStringLiteral("123"));
    else
        m_dm->UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), field, value.toLongLong(),
                                       QStringLiteral("IDENTIFICATIONNUMBER"), QStringLiteral("123"));

    QStringList expected = before;
    // Only index 1, key 123, may change. Rows 12 and 1234 stay as they were only if the key was
    // compared as a whole.
    expected[1] = expectedRow;
    QCOMPARE(settingsRows(), expected);
}

void TestDatenmodul::updateWithoutMatchingRowChangesNothing()
{
    const QStringList before = settingsRows();
    // Key 999 matches no row. Both overloads must then leave every row unchanged and add none.
    m_dm->UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QStringLiteral("SPEECH"), QStringLiteral("FR"),
                                   QStringLiteral("IDENTIFICATIONNUMBER"), QStringLiteral("999"));
    m_dm->UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QStringLiteral("DECIMALPLACE"), qint64(0),
                                   QStringLiteral("IDENTIFICATIONNUMBER"), QStringLiteral("999"));
    QCOMPARE(settingsRows(), before);
    QCOMPARE(count(m_dm->connection(), QStringLiteral("SETTINGS WHERE IDENTIFICATIONNUMBER = '999'")), 0);
}

void TestDatenmodul::updateRefusesConditionThatIsNotDigits_data()
{
    QTest::addColumn<QString>("condition");

    // Each condition differs from plain ASCII digits in one way: operators, nothing at all, a
    // trailing letter, a second statement, quotes, a sign, a leading blank, a trailing line break,
    // or digits from another script.
    QTest::newRow("always true") << "1 OR 1=1";
    QTest::newRow("empty") << "";
    QTest::newRow("letters after digits") << "12a";
    QTest::newRow("second statement") << "1;DROP TABLE SETTINGS";
    QTest::newRow("quoted") << "'123'";
    QTest::newRow("negative") << "-123";
    QTest::newRow("blank around") << " 123";
    QTest::newRow("line break after digits") << "123\n";
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("١٢٣");
}

void TestDatenmodul::updateRefusesConditionThatIsNotDigits()
{
    QFETCH(QString, condition);
    const QStringList before = settingsRows();
    // The text overload must throw FbError, and its message must name the refused target as
    // SETTINGS.SPEECH.
    try {
        m_dm->UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QStringLiteral("SPEECH"), QStringLiteral("FR"),
                                       QStringLiteral("IDENTIFICATIONNUMBER"), condition);
        QFAIL("the update ran");
    } catch (const FbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("SETTINGS.SPEECH")), qPrintable(e.message()));
    }
    // The integer overload must refuse the same conditions.
    QVERIFY_THROWS_EXCEPTION(FbError, m_dm->UpdateOneTableDataRecord(QStringLiteral("SETTINGS"),
                                                                     QStringLiteral("DECIMALPLACE"), qint64(0),
                                                                     QStringLiteral("IDENTIFICATIONNUMBER"),
                                                                     condition));
    // Neither refused call changed a row.
    QCOMPARE(settingsRows(), before);
}

void TestDatenmodul::updateNamesStayNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("conditionColumn");

    QTest::newRow("table with a second assignment")
        << "SETTINGS SET USERPASSWORD = 'x' WHERE 1 = 1 OR SPEECH" << "SPEECH" << "IDENTIFICATIONNUMBER";
    QTest::newRow("field with a second assignment") << "SETTINGS" << "SPEECH = 'XX', USERPASSWORD"
                                                    << "IDENTIFICATIONNUMBER";
    QTest::newRow("condition column widened") << "SETTINGS" << "SPEECH" << "IDENTIFICATIONNUMBER OR 1 = 1 OR UNIT";
    // Even a double quote inside the name does not end the name: the call throws and no row
    // changes.
    QTest::newRow("a quote in the name") << "SETTINGS" << "SPEECH\" = 'XX', \"UNIT" << "IDENTIFICATIONNUMBER";
}

// The names are quoted: whatever text a caller passes names one table or
// column (or none), never a piece of the statement.
void TestDatenmodul::updateNamesStayNames()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, conditionColumn);
    const QStringList before = settingsRows();
    QVERIFY_THROWS_EXCEPTION(
        FbError, m_dm->UpdateOneTableDataRecord(table, field, QStringLiteral("XX"), conditionColumn, QStringLiteral("123")));
    QCOMPARE(settingsRows(), before);

    // Names in small letters still name what they named unquoted.
    m_dm->UpdateOneTableDataRecord(QStringLiteral("settings"), QStringLiteral("speech"), QStringLiteral("FR"),
                                   QStringLiteral("identificationnumber"), QStringLiteral("123"));
    // Index 1 is the row with key 123; only its SPEECH changed to FR.
    QCOMPARE(settingsRows().at(1), QStringLiteral("123|FR|ltr|2|0"));
}

QTEST_GUILESS_MAIN(TestDatenmodul)
#include "tst_datenmodul.moc"
