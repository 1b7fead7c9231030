// The grid model over the data module's grid statements: batches as the view
// scrolls, order, display formats, the joins, and writers while it is open.

#include "DbTest.h"

#include "db/FbStatement.h"
#include "db/GridModel.h"
#include "db/TDatenmodul.h"
#include "orders/OpenOrdersQuery.h"
#include "results/ResultDataQuery.h"

#include <QLocale>
#include <QSet>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace qv::db;
using namespace qv::test;

namespace {

// The grids fetch 256 rows at a time, so the 1000 rows take four batches: 256, 512, 768, then the
// remaining 232.
constexpr int kRows = 1000;
// The newest dispensing; row i is (kRows - 1 - i) seconds older.
const QDateTime kNewest(QDate(2024, 3, 15), QTime(14, 5, 9, 250));

// Calls fetchMore until the grid reports nothing left, leaving every row loaded.
void readAll(GridModel &grid)
{
    while (grid.canFetchMore())
        grid.fetchMore();
}

// Reads the raw ORDERNUMBER of each row loaded so far, in display order; rows not yet fetched are
// not included.
QStringList orderNumbers(const GridModel &grid)
{
    QStringList numbers;
    for (int r = 0; r < grid.rowCount(); ++r)
        numbers << grid.rawValue(r, QStringLiteral("ORDERNUMBER")).toString();
    return numbers;
}

} // namespace

// Each test gets a fresh database in init, with 1000 visible rows and three the grids must hide;
// the grids are set up with their statements but opened only in the tests.
class TestGridModel : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fetchesInBatchesNewestFirst();
    void displayFormats_data();
    void displayFormats();
    void joinsHideRowsWithoutNames_data();
    void joinsHideRowsWithoutNames();
    void statusNamesFollowTheirTexts_data();
    void statusNamesFollowTheirTexts();
    void writersAreNotBlockedWhileOpen();
    void openGridDoesNotHoldBackGarbageCollection();
    void failedRefreshKeepsItsRows_data();
    void failedRefreshKeepsItsRows();

private:
    std::unique_ptr<ProgramDataDir> m_dir;
    // Owns the connection that both grids open on.
    std::unique_ptr<TDatenmodul> m_dm;
    // The two grids' queries as the grids set them up.
    std::unique_ptr<GridModel> m_open;
    std::unique_ptr<GridModel> m_results;
};

// setStatement only records the statement; nothing is read before open.
void TestGridModel::init()
{
    m_dir = std::make_unique<ProgramDataDir>();
    m_dm = std::make_unique<TDatenmodul>();
    QVERIFY2(m_dm->ConnectToDatabase(QString(), m_dir->databaseFile(), QString(), 3050),
        qPrintable(m_dm->lastConnectError()));
    m_open = std::make_unique<GridModel>();
    m_open->setStatement(qv::orders::DesignStatementOpenOrders());
    m_results = std::make_unique<GridModel>();
    m_results->setStatement(qv::results::DesignStatementResultData());

    FbConnection &db = m_dm->connection();
    // One write transaction for all inserts, committed at the end; the statement is prepared once
    // and executed again with new bindings for every row.
    FbTransaction tra(db, FbTransaction::Kind::Write);
    FbStatement insert(db, tra,
        QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, "
                       "IST, DISPENSINGDATETIME) VALUES (:NR, '0000', :Q, :S, 1.5, :IST, :T)"));
    for (int i = 0; i < kRows; ++i) {
        insert.bind(QStringLiteral("NR"), QString::number(i));
        insert.bind(QStringLiteral("Q"), QStringLiteral("011"));
        insert.bind(QStringLiteral("S"), 3);
        // Only the newest row, i = 999, gets IST 1234.5, which the display tests read at row 0.
        insert.bind(QStringLiteral("IST"), i == kRows - 1 ? 1234.5 : 1.0);
        // i = 999 gets kNewest and i = 0 is 999 seconds older, so timestamps are one second apart
        // and order 999 sorts first.
        insert.bind(QStringLiteral("T"), kNewest.addSecs(i - (kRows - 1)));
        insert.execute(tra);
    }
    // Rows the grids must not show, each newer than all others: a product
    // without a name, status codes without a status row, a running order.
    const struct {
        const char *nr;
        const char *quality;
        int status;
    } hidden[] = {{"noname", "123", 3}, {"nostatus-2", "011", -2}, {"nostatus9", "011", 9}};
    for (const auto &h : hidden) {
        insert.bind(QStringLiteral("NR"), QString::fromLatin1(h.nr));
        insert.bind(QStringLiteral("Q"), QString::fromLatin1(h.quality));
        insert.bind(QStringLiteral("S"), h.status);
        insert.bind(QStringLiteral("IST"), 1.0);
        insert.bind(QStringLiteral("T"), kNewest.addDays(1));
        insert.execute(tra);
    }
    tra.commit();
}

// Grids go before the data module whose connection they use; the default locale is restored
// because displayFormats changes it.
void TestGridModel::cleanup()
{
    m_open.reset();
    m_results.reset();
    m_dm.reset();
    m_dir.reset();
    QLocale::setDefault(QLocale::c());
}

// open reads the first batch only, and the grid's cursor keeps one transaction open on the
// connection until the last row is read.
void TestGridModel::fetchesInBatchesNewestFirst()
{
    GridModel &grid = *m_results;
    QCOMPARE(grid.statement(), qv::results::DesignStatementResultData());
    grid.open(m_dm->connection());
    QCOMPARE(grid.rowCount(), 256);
    QVERIFY(grid.canFetchMore());
    QCOMPARE(grid.columnCount(), 17);
    QCOMPARE(grid.fieldIndex(QStringLiteral("Q1")), 16);
    // The grid's cursor holds its transaction while rows are left.
    QCOMPARE(otherOpenTransactions(m_dm->connection()), 1);

    // Each fetchMore must emit exactly one rowsInserted covering only the new rows: the second
    // batch, for example, reports first 256 and last 511.
    QSignalSpy inserted(&grid, &QAbstractItemModel::rowsInserted);
    QList<int> counts;
    while (grid.canFetchMore()) {
        const int before = grid.rowCount();
        grid.fetchMore();
        counts << grid.rowCount();
        QCOMPARE(inserted.size(), 1);
        const QList<QVariant> args = inserted.takeFirst();
        QCOMPARE(args.at(1).toInt(), before);
        QCOMPARE(args.at(2).toInt(), grid.rowCount() - 1);
    }
    QCOMPARE(counts, (QList<int>{512, 768, kRows}));
    // A further fetchMore after the end adds no rows and emits nothing.
    grid.fetchMore();
    QCOMPARE(grid.rowCount(), kRows);
    QCOMPARE(inserted.size(), 0);
    // Everything read: nothing is held open any more.
    QCOMPARE(otherOpenTransactions(m_dm->connection()), 0);

    // Newest first, every row once.
    const QStringList numbers = orderNumbers(grid);
    // Order 999 is first and order 0 last; 1000 distinct numbers mean no row was repeated or
    // skipped across the batch boundaries.
    QCOMPARE(numbers.first(), QString::number(kRows - 1));
    QCOMPARE(numbers.last(), QStringLiteral("0"));
    QCOMPARE(QSet<QString>(numbers.begin(), numbers.end()).size(), kRows);
    for (int r = 1; r < grid.rowCount(); ++r)
        QVERIFY2(grid.rawValue(r - 1, QStringLiteral("DISPENSINGDATETIME")).toDateTime()
                > grid.rawValue(r, QStringLiteral("DISPENSINGDATETIME")).toDateTime(),
            qPrintable(QString::number(r)));
    QCOMPARE(grid.rawValue(0, QStringLiteral("DISPENSINGDATETIME")).toDateTime(), kNewest);

    // Opening again starts over with the first batch.
    grid.open(m_dm->connection());
    QCOMPARE(grid.rowCount(), 256);
    QVERIFY(grid.canFetchMore());
}

void TestGridModel::displayFormats_data()
{
    // Each row sets the default locale, a number format for the quantities, and the texts expected
    // in row 0, which is order 999 with SOLL 1.5 and IST 1234.5.
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("soll");
    QTest::addColumn<QString>("ist");
    QTest::addColumn<QString>("zero");
    QTest::addColumn<QString>("time"); // short date, a blank, the long time without the zone

    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("C, three decimals") << QLocale::c() << "0.000"
                                       << "1.500"
                                       << "1234.500"
                                       << "0.000"
                                       << "15 Mar 2024 14:05:09";
    QTest::newRow("German, three decimals") << german << "0.000"
                                            << "1,500"
                                            << "1234,500"
                                            << "0,000"
                                            << "15.03.2024 14:05:09";
    QTest::newRow("German, one decimal") << german << "0.0"
                                         << "1,5"
                                         << "1234,5"
                                         << "0,0"
                                         << "15.03.2024 14:05:09";
    // With no decimals, halves round up: 1.5 shows as 2 and 1234.5 as 1235. The milliseconds of
    // kNewest are never shown.
    QTest::newRow("US, no decimals") << QLocale(QLocale::English, QLocale::UnitedStates) << "0"
                                     << "2"
                                     << "1235"
                                     << "0"
                                     << "3/15/2024 2:05:09 PM";
}

void TestGridModel::displayFormats()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, format);
    QFETCH(QString, soll);
    QFETCH(QString, ist);
    QFETCH(QString, zero);
    QFETCH(QString, time);

    // The default locale is set before the grid opens and the format is applied after; cleanup
    // sets it back to C.
    QLocale::setDefault(locale);
    GridModel &grid = *m_results;
    grid.open(m_dm->connection());
    qv::results::ResultDataAfterOpen(grid, format);

    auto shown = [&](const char *field) {
        return grid.data(grid.index(0, grid.fieldIndex(QString::fromLatin1(field))), Qt::DisplayRole).toString();
    };
    QCOMPARE(shown("SOLL"), soll);
    QCOMPARE(shown("IST"), ist);
    const QString when = shown("DISPENSINGDATETIME");
    QCOMPARE(when, time);
    // Other columns as they are; the raw value stays a number.
    QCOMPARE(shown("ORDERNUMBER"), QString::number(kRows - 1));
    // Only DisplayRole is formatted; EditRole gives the stored double.
    QCOMPARE(grid.data(grid.index(0, grid.fieldIndex(QStringLiteral("IST"))), Qt::EditRole).toDouble(), 1234.5);

    // The open-orders grid formats its three quantities the same way.
    GridModel &open = *m_open;
    open.open(m_dm->connection());
    qv::orders::OpenOrdersAfterOpen(open, format);
    QCOMPARE(open.displayText(0, open.fieldIndex(QStringLiteral("IST"))), ist);
    QCOMPARE(open.displayText(0, open.fieldIndex(QStringLiteral("SOLL"))), soll);
    // ACTUAL has no value set in the test data; its formatted row-0 text is compared with the zero
    // column.
    QCOMPARE(open.displayText(0, open.fieldIndex(QStringLiteral("ACTUAL"))), zero);
}

void TestGridModel::joinsHideRowsWithoutNames_data()
{
    QTest::addColumn<bool>("openOrders");
    QTest::newRow("open orders") << true;
    QTest::newRow("result data") << false;
}

// Both grids show exactly the 1000 ordinary rows out of 1003: a row whose quality has no name, or
// whose status has no STATUS row, is left out.
void TestGridModel::joinsHideRowsWithoutNames()
{
    QFETCH(bool, openOrders);
    GridModel &grid = openOrders ? *m_open : *m_results;
    grid.open(m_dm->connection());
    readAll(grid);
    QCOMPARE(grid.rowCount(), kRows);
    const QStringList numbers = orderNumbers(grid);
    for (const char *nr : {"noname", "nostatus-2", "nostatus9"})
        QVERIFY2(!numbers.contains(QString::fromLatin1(nr)), nr);

    // Once the product has a name, its row is there, at the top.
    run(m_dm->connection(),
        QStringLiteral("INSERT INTO QUALITYNAME (QUALITY, QUALITYNAME) VALUES ('123', 'Hydraulik')"));
    // The grid shows the row only once it is opened again; dated a day ahead, the named row then
    // comes first, under a column named QUALITYNAME in open orders and Q1 in results.
    grid.open(m_dm->connection());
    QCOMPARE(grid.rawValue(0, QStringLiteral("ORDERNUMBER")).toString(), QStringLiteral("noname"));
    QCOMPARE(grid.rawValue(0, openOrders ? QStringLiteral("QUALITYNAME") : QStringLiteral("Q1")).toString(),
        QStringLiteral("Hydraulik"));
}

void TestGridModel::statusNamesFollowTheirTexts_data()
{
    QTest::addColumn<bool>("openOrders");
    QTest::newRow("open orders") << true;
    QTest::newRow("results") << false;
}

void TestGridModel::statusNamesFollowTheirTexts()
{
    // The grids show a status's name and mark from the display language's
    // texts, by the row's status number; a status the texts lack (a row a
    // workshop added to STATUS) keeps what the table holds.
    QFETCH(bool, openOrders);
    // The STATUS row added for -2 or 9 makes that order visible, but the text functions cover only
    // statuses 0 to 6, so its token and label must come from the table.
    const QString unknown = openOrders ? QStringLiteral("nostatus-2") : QStringLiteral("nostatus9");
    run(m_dm->connection(), QStringLiteral("INSERT INTO STATUS (STATUS, TOKEN, LABEL) VALUES (%1, 'X', 'extra')")
                                .arg(openOrders ? -2 : 9));
    GridModel &grid = openOrders ? *m_open : *m_results;
    grid.open(m_dm->connection());
    QString language = QStringLiteral("de");
    // Both functions capture language by reference, so changing it later changes what they return
    // without building a new StatusDisplay.
    const auto text = [&language](const char *kind) {
        return [&language, kind](int status) {
            return status >= 0 && status <= 6 ? QStringLiteral("%1 %2 %3").arg(language, QLatin1String(kind)).arg(status) : QString();
        };
    };
    const StatusDisplay status{text("label"), text("token")};
    if (openOrders)
        qv::orders::OpenOrdersAfterOpen(grid, QStringLiteral("0.00"), status);
    else
        qv::results::ResultDataAfterOpen(grid, QStringLiteral("0.00"), status);
    readAll(grid);
    const auto shown = [&grid](const QString &order) {
        // indexOf returns -1 for an order not loaded; the cast narrows its qsizetype result.
        const int row = int(orderNumbers(grid).indexOf(order));
        return grid.displayText(row, grid.fieldIndex(QStringLiteral("TOKEN"))) + QLatin1Char('/')
            + grid.displayText(row, grid.fieldIndex(QStringLiteral("LABEL")));
    };
    // Order 0 has status 3, within the text range, so both its token and its label come from the
    // functions.
    QCOMPARE(shown(QStringLiteral("0")), QStringLiteral("de token 3/de label 3"));
    QCOMPARE(shown(unknown), QStringLiteral("X/extra"));
    // The raw values stay what the table holds.
    QCOMPARE(grid.rawValue(int(orderNumbers(grid).indexOf(QStringLiteral("0"))), QStringLiteral("TOKEN")).toString(),
        QStringLiteral("I"));

    // Another language: shown anew without reading the rows again.
    QSignalSpy changed(&grid, &GridModel::dataChanged);
    language = QStringLiteral("en");
    // redisplay re-renders from the rows already held, with a single dataChanged, so the new
    // language shows without another select.
    grid.redisplay();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(grid.data(grid.index(int(orderNumbers(grid).indexOf(QStringLiteral("0"))),
                           grid.fieldIndex(QStringLiteral("LABEL")))).toString(),
        QStringLiteral("en label 3"));
}

// The grid holds its cursor open after the first batch while two attachments update and insert
// rows; each statement must commit without waiting for the grid.
void TestGridModel::writersAreNotBlockedWhileOpen()
{
    GridModel &grid = *m_results;
    grid.open(m_dm->connection());
    QVERIFY(grid.canFetchMore());

    // The program itself and another workstation write rows the grid has not
    // reached yet, and rows it has shown.
    FbConnection other;
    attachFile(other, m_dir->databaseFile());
    run(m_dm->connection(), QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = 6 WHERE ORDERNUMBER = '0'"));
    run(other, QStringLiteral("UPDATE DISPENSINGDATA SET IST = 99 WHERE ORDERNUMBER = '998'"));
    run(other, QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS) VALUES ('new', '011', 0)"));
    // Each connection sees the other's committed change at once.
    QCOMPARE(scalar(other, QStringLiteral("SELECT STATUS FROM DISPENSINGDATA WHERE ORDERNUMBER = '0'")).toInt(), 6);
    QCOMPARE(scalar(m_dm->connection(), QStringLiteral("SELECT IST FROM DISPENSINGDATA WHERE ORDERNUMBER = '998'"))
                 .toDouble(),
        99.0);

    // The grid reads on to the end; what it had shown stays as it was read.
    readAll(grid);
    QCOMPARE(grid.rowCount(), kRows);
    // Row 1 is order 998, read in the first batch before the update, so the grid still holds IST
    // 1.0 for it.
    QCOMPARE(grid.rawValue(1, QStringLiteral("ORDERNUMBER")).toString(), QStringLiteral("998"));
    QCOMPARE(grid.rawValue(1, QStringLiteral("IST")).toDouble(), 1.0);

    // Opened again, it shows the new state.
    grid.open(m_dm->connection());
    readAll(grid);
    // After reopening, order 998 shows the new IST and the last row, order 0, shows status 6.
    QCOMPARE(grid.rawValue(1, QStringLiteral("IST")).toDouble(), 99.0);
    QCOMPARE(grid.rawValue(kRows - 1, QStringLiteral("STATUS")).toInt(), 6);
}

void TestGridModel::openGridDoesNotHoldBackGarbageCollection()
{
    GridModel &grid = *m_results;
    grid.open(m_dm->connection());
    QVERIFY(grid.canFetchMore());
    // Excluding the transaction running this query, the smallest transaction ID still active on
    // this attachment is the one held by the grid's open cursor.
    const qint64 gridTransaction = scalar(m_dm->connection(),
        QStringLiteral("SELECT MIN(MON$TRANSACTION_ID) FROM MON$TRANSACTIONS "
                       "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION "
                       "AND MON$TRANSACTION_ID <> CURRENT_TRANSACTION"))
                                       .toLongLong();
    QVERIFY(gridTransaction > 0);

    FbConnection other;
    attachFile(other, m_dir->databaseFile());
    // Twenty committed updates on one row leave old record versions that garbage collection could
    // remove.
    for (int i = 0; i < 20; ++i)
        run(other, QStringLiteral("UPDATE DISPENSINGDATA SET IST = %1 WHERE ORDERNUMBER = '0'").arg(i));

    // Old record versions may go while the grid stays open: neither the
    // oldest active nor the oldest snapshot transaction waits for it.
    SqlQuery q(other, QStringLiteral("SELECT MON$OLDEST_ACTIVE, MON$OLDEST_SNAPSHOT FROM MON$DATABASE"));
    q.exec();
    QVERIFY(q.next());
    // The oldest active and the oldest snapshot transaction have both moved past the grid's, so
    // its cursor does not keep old versions alive; it still reads on to all rows.
    QVERIFY2(q.value(0).toLongLong() > gridTransaction,
        qPrintable(QStringLiteral("%1 / %2").arg(q.value(0).toLongLong()).arg(gridTransaction)));
    QVERIFY2(q.value(1).toLongLong() > gridTransaction,
        qPrintable(QStringLiteral("%1 / %2").arg(q.value(1).toLongLong()).arg(gridTransaction)));
    QVERIFY(grid.canFetchMore());
    readAll(grid);
    QCOMPARE(grid.rowCount(), kRows);
}

void TestGridModel::failedRefreshKeepsItsRows_data()
{
    // Real causes of a select that fails, and what mends each.
    QTest::addColumn<QStringList>("breakIt");
    QTest::addColumn<QStringList>("mendIt");
    // Both lists run in order; dropping a column the select names makes it fail until the column
    // is added again.
    QTest::newRow("a column it names is dropped")
        << QStringList{QStringLiteral("ALTER TABLE DISPENSINGDATA DROP ACTUAL")}
        << QStringList{QStringLiteral("ALTER TABLE DISPENSINGDATA ADD ACTUAL DOUBLE PRECISION DEFAULT 0")};
    // STATUS is copied to STATUS_KEPT before it is dropped, so the mending step can recreate it
    // with its rows.
    QTest::newRow("a table it joins is dropped")
        << QStringList{QStringLiteral(
                           "CREATE TABLE STATUS_KEPT (STATUS INTEGER, TOKEN VARCHAR(10), LABEL VARCHAR(40))"),
               QStringLiteral("INSERT INTO STATUS_KEPT SELECT STATUS, TOKEN, LABEL FROM STATUS"),
               QStringLiteral("DROP TABLE STATUS")}
        << QStringList{QStringLiteral("CREATE TABLE STATUS (STATUS INTEGER NOT NULL PRIMARY KEY, TOKEN VARCHAR(10), "
                                      "LABEL VARCHAR(40))"),
               QStringLiteral("INSERT INTO STATUS SELECT STATUS, TOKEN, LABEL FROM STATUS_KEPT")};
}

void TestGridModel::failedRefreshKeepsItsRows()
{
    QFETCH(QStringList, breakIt);
    QFETCH(QStringList, mendIt);

    GridModel &grid = *m_open;
    grid.open(m_dm->connection());
    readAll(grid);
    QCOMPARE(grid.rowCount(), kRows);
    const QStringList before = orderNumbers(grid);

    for (const QString &sql : std::as_const(breakIt))
        run(m_dm->connection(), sql);
    QSignalSpy resets(&grid, &QAbstractItemModel::modelAboutToBeReset);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // Two failed refreshes in a row must each leave the grid as it was: no reset, the same
        // rows and raw values, still open, and no transaction left from the failed select.
        QVERIFY_THROWS_EXCEPTION(std::exception, grid.refresh());
        // Everything shown stays, the grid stays open for the next try, and
        // the failed select left no transaction behind.
        QCOMPARE(resets.size(), 0);
        QCOMPARE(orderNumbers(grid), before);
        QCOMPARE(grid.rawValue(0, QStringLiteral("IST")).toDouble(), 1234.5);
        QCOMPARE(grid.rawValue(0, QStringLiteral("LABEL")).toString(), QStringLiteral("interrupted"));
        QVERIFY(grid.isOpen());
        QCOMPARE(otherOpenTransactions(m_dm->connection()), 0);
    }

    // Once the cause is gone, the next refresh shows what is new.
    for (const QString &sql : std::as_const(mendIt))
        run(m_dm->connection(), sql);
    // The new row is dated two days after kNewest, newer than every other row, so after a
    // successful refresh it is at row 0 and the former first row moves to row 1.
    FbTransaction tra(m_dm->connection(), FbTransaction::Kind::Write);
    FbStatement insert(m_dm->connection(), tra,
        QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, DISPENSINGDATETIME) "
                       "VALUES ('after', '011', 0, :T)"));
    insert.bind(QStringLiteral("T"), kNewest.addDays(2));
    insert.execute(tra);
    tra.commit();
    grid.refresh();
    // The successful refresh is the first to reset the model.
    QCOMPARE(resets.size(), 1);
    QCOMPARE(grid.rawValue(0, QStringLiteral("ORDERNUMBER")).toString(), QStringLiteral("after"));
    QCOMPARE(grid.rawValue(1, QStringLiteral("ORDERNUMBER")).toString(), before.first());
}

QTEST_GUILESS_MAIN(TestGridModel)
#include "tst_gridmodel.moc"
