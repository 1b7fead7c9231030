// The open-orders statements run on a real database: the unfiltered view in
// the display unit, the search with its status choices, substring and
// period, and which status allows which action.

#include "DbTest.h"

#include "db/GridModel.h"
#include "db/StatementPlan.h"
#include "db/TDatenmodul.h"
#include "orders/OpenOrdersQuery.h"
#include "results/ResultDataQuery.h"

#include <QTest>

using namespace qv;
using namespace qv::orders;

namespace {

// Each test that needs rows builds its own Fixture, with a connection and the same eight rows. dir
// is declared before db, so the connection is destroyed before the directory that holds its
// database file.
struct Fixture {
    test::ProgramDataDir dir;
    db::FbConnection db;

    Fixture()
    {
        // The connection is attached before the loop below, which inserts through it.
        test::attachFile(db, dir.databaseFile());
        // number, status, created; 099 has a name, XYZ has none.
        const struct {
            const char *number;
            int status;
            // The times straddle the midnights around 2026-03-01. 45 falls one second before it,
            // 312 on its last second and 1203 on the next midnight, which is what the period rows
            // of search_data probe.
            const char *created;
            const char *quality;
        } rows[] = {
            {"45", 3, "2026-02-28 23:59:59", "011"},
            {"12", 0, "2026-03-01 00:00:00", "011"},
            {"312", 1, "2026-03-01 23:59:59", "012"},
            {"1203", 2, "2026-03-02 00:00:00", "013"},
            {"46", 4, "2026-01-10 10:00:00", "011"},
            {"47", 5, "2026-01-11 10:00:00", "011"},
            {"48", 6, "2026-01-12 10:00:00", "099"},
            {"1212", 0, "2026-03-01 12:00:00", "XYZ"},
        };
        // The placeholders fill in order: the first arg call takes %1 and %2, the next %3, the
        // last %4. Every row gets position 0000, SOLL 1 and IST 2.6, the values the display-unit
        // test converts. The expected lists in this file never contain 1212, the row whose quality
        // has no name, and list the others in reverse of this insertion order, not by created
        // time.
        for (const auto &r : rows)
            test::run(db,
                QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, "
                               "SOLL, IST, ACTUAL, DISPENSINGDATETIME) VALUES ('%1', '0000', '%2', %3, 1, "
                               "2.6, 0, '%4')")
                    .arg(QLatin1String(r.number), QLatin1String(r.quality))
                    .arg(r.status)
                    .arg(QLatin1String(r.created)));
    }

    // The order numbers the statement lists, in its order.
    QStringList numbers(const GridStatement &statement)
    {
        // Passes the whole statement rather than its SQL alone, since the search's SQL names
        // parameters such as :ORDERNUMBER, :START and :ENDE.
        return test::columnOf(db, statement, QStringLiteral("ORDERNUMBER"));
    }
};

// Cuts out the text between the WHERE line and the ORDER BY line without trimming, which is why
// every expected WHERE in search_data keeps its two leading blanks and its trailing blank.
// Example: "...\nWHERE\n  A <> -1 \nORDER BY X" gives "  A <> -1 ".
QString whereOf(const QString &sql)
{
    const qsizetype where = sql.indexOf(QStringLiteral("\nWHERE\n"));
    // 7 is the length of the "\nWHERE\n" marker, so the cut starts right after it and ends before
    // the newline that opens ORDER BY.
    return sql.mid(where + 7, sql.indexOf(QStringLiteral("\nORDER BY")) - where - 7);
}

} // namespace

class TestOpenOrders : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before each test function. theViewInTheDisplayUnit switches the default
    // locale to German, and resetting it here keeps that from reaching the tests after it.
    void init() { QLocale::setDefault(QLocale::c()); }

    void search_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("from"); // invalid: without period
        QTest::addColumn<QDate>("upTo");
        // The exact WHERE text the statement builds, compared character for character, line breaks
        // and blanks included.
        QTest::addColumn<QString>("where");
        QTest::addColumn<QStringList>("listed");

        // A default QDate is invalid, and search() turns an invalid from into withoutPeriod.
        const QDate none;
        const QDate march1(2026, 3, 1);
        // Seven of the eight rows: 1212 is absent. 48, 47 and 46, inserted last, lead although
        // they were created in January.
        QTest::newRow("all, no text, no period: every row with a name")
            << int(StatusChoice::All) << "" << none << none << "  DISPENSINGDATA.STATUS <> -1 "
            << QStringList{"48", "47", "46", "1203", "312", "12", "45"};
        // The blanks around 12 do not narrow the result. The three rows whose number contains 12
        // are listed, 1212 again absent, and 45, 46, 47 and 48 are dropped.
        QTest::newRow("substring anywhere")
            << int(StatusChoice::All) << " 12 " << none << none
            << "  DISPENSINGDATA.STATUS <> -1 AND\n  DISPENSINGDATA.ORDERNUMBER LIKE :ORDERNUMBER "
            << QStringList{"1203", "312", "12"};
        // The four choices before finished compare IIF(STATUS <= 3, STATUS, NULL) rather than
        // STATUS itself. They are exactly the searches that
        // aStatusBeforeFinishedIsFoundThroughItsIndex expects to use IDX_DISPENSING_UNFINISHED.
        QTest::newRow("new") << int(StatusChoice::New) << "" << none << none
                             << "  IIF(DISPENSINGDATA.STATUS <= 3, DISPENSINGDATA.STATUS, NULL) = 0 "
                             << QStringList{"12"};
        QTest::newRow("released") << int(StatusChoice::Released) << "" << none << none
                                  << "  IIF(DISPENSINGDATA.STATUS <= 3, DISPENSINGDATA.STATUS, NULL) = 1 "
                                  << QStringList{"312"};
        QTest::newRow("running") << int(StatusChoice::Running) << "" << none << none
                                 << "  IIF(DISPENSINGDATA.STATUS <= 3, DISPENSINGDATA.STATUS, NULL) = 2 "
                                 << QStringList{"1203"};
        QTest::newRow("interrupted") << int(StatusChoice::Interrupted) << "" << none << none
                                     << "  IIF(DISPENSINGDATA.STATUS <= 3, DISPENSINGDATA.STATUS, NULL) = 3 "
                                     << QStringList{"45"};
        // One comparison covers statuses 4, 5 and 6, which 46, 47 and 48 hold.
        QTest::newRow("finished: 4, 5 and 6") << int(StatusChoice::Finished) << "" << none << none
                                              << "  DISPENSINGDATA.STATUS >= 4 " << QStringList{"48", "47", "46"};
        // From and up to the same day spans the whole day. 12 at 00:00:00 and 312 at 23:59:59 are
        // in, while 45 at 2026-02-28 23:59:59 and 1203 at 2026-03-02 00:00:00 fall outside by one
        // second each.
        QTest::newRow("one day: all of it")
            << int(StatusChoice::All) << "" << march1 << march1
            << "  DISPENSINGDATA.STATUS <> -1 AND\n  DISPENSINGDATA.DISPENSINGDATETIME >= :START AND \n"
               "  DISPENSINGDATA.DISPENSINGDATETIME <= :ENDE "
            << QStringList{"312", "12"};
        // Of the numbers containing 3, 45 is cut by the start. 1203, created at the midnight that
        // begins 2 March, is in because the end day is 2 March.
        QTest::newRow("text and period")
            << int(StatusChoice::All) << "3" << march1 << QDate(2026, 3, 2)
            << "  DISPENSINGDATA.STATUS <> -1 AND\n  DISPENSINGDATA.ORDERNUMBER LIKE :ORDERNUMBER AND\n"
               "  DISPENSINGDATA.DISPENSINGDATETIME >= :START AND \n  DISPENSINGDATA.DISPENSINGDATETIME <= :ENDE "
            << QStringList{"1203", "312"};
    }
    void search()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(QDate, from);
        QFETCH(QDate, upTo);
        QFETCH(QString, where);
        QFETCH(QStringList, listed);

        Fixture f;
        OrderSearch s;
        s.status = StatusChoice(status);
        s.text = text;
        // Only from decides whether a period applies; upTo is copied whether valid or not.
        s.withoutPeriod = !from.isValid();
        s.from = from;
        s.upTo = upTo;
        const GridStatement statement = SearchOpenOrdersStatement(s, db::TUmrechnungsEinheit());
        // The WHERE text is compared before the rows, so a wrong statement shows as a SQL
        // difference rather than as a wrong list.
        QCOMPARE(whereOf(statement.sql), where);
        QCOMPARE(f.numbers(statement), listed);
    }

    // A search for one status before finished walks the newest-first key
    // index and checks it against the index of those statuses; the other
    // searches and the unfiltered view are not drawn to that index.
    void aStatusBeforeFinishedIsFoundThroughItsIndex_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("throughIt");
        QTest::newRow("new") << int(StatusChoice::New) << true;
        QTest::newRow("released") << int(StatusChoice::Released) << true;
        QTest::newRow("running") << int(StatusChoice::Running) << true;
        QTest::newRow("interrupted") << int(StatusChoice::Interrupted) << true;
        QTest::newRow("finished") << int(StatusChoice::Finished) << false;
        QTest::newRow("all") << int(StatusChoice::All) << false;
    }
    void aStatusBeforeFinishedIsFoundThroughItsIndex()
    {
        QFETCH(int, status);
        QFETCH(bool, throughIt);
        Fixture f;
        OrderSearch s;
        s.status = StatusChoice(status);
        // Every choice also carries the substring 12, so each plan is that of a search with text.
        s.text = QStringLiteral("12");
        const QString plan = db::StatementPlan(f.db, SearchOpenOrdersStatement(s, db::TUmrechnungsEinheit()).sql);
        // Every search, whatever its status choice, is to order through IDX_DISPENSING_DESC; the
        // plan is printed as the failure message.
        QVERIFY2(plan.contains(QStringLiteral("ORDER IDX_DISPENSING_DESC")), qPrintable(plan));
        // The unfinished index is to appear exactly when throughIt is set: for new, released,
        // running and interrupted, not for finished or all.
        QVERIFY2(plan.contains(QStringLiteral("IDX_DISPENSING_UNFINISHED")) == throughIt, qPrintable(plan));
        // The unfiltered view's plan must not name the unfinished index either, checked again for
        // every data row.
        QVERIFY(!db::StatementPlan(f.db, ShowOpenOrdersStatement(db::TUmrechnungsEinheit()))
                     .contains(QStringLiteral("IDX_DISPENSING_UNFINISHED")));
    }

    void theViewInTheDisplayUnit()
    {
        Fixture f;
        db::TUmrechnungsEinheit gallons;
        gallons.setUnit(QStringLiteral("gal"));
        // Gallons at two decimals: the view multiplies SOLL by 0.264172052 and rounds to 2 in SQL.
        gallons.setDecimals(2);
        const QString open = ShowOpenOrdersStatement(gallons);
        // simplified() folds line breaks and runs of blanks into single blanks, so the check does
        // not depend on how the statement is laid out. The results statement must carry the same
        // expression.
        QVERIFY(open.simplified().contains(QStringLiteral("ROUND(DISPENSINGDATA.SOLL * 0.264172052, 2) AS SOLL")));
        QVERIFY(qv::results::ShowResultDataStatement(gallons).contains(
            QStringLiteral("ROUND(DISPENSINGDATA.SOLL * 0.264172052, 2) AS SOLL")));

        // Status 4 at most, newest first; a stored litre shows as 0.26 gal.
        db::GridModel grid;
        grid.setStatement(open);
        grid.open(f.db);
        QStringList numbers;
        for (int row = 0; row < grid.rowCount(); ++row)
            numbers << grid.rawValue(row, QStringLiteral("ORDERNUMBER")).toString();
        // 46 with status 4 is kept, and 47 and 48 with 5 and 6 are not. 1212 is absent, as in the
        // searches.
        QCOMPARE(numbers, (QStringList{"46", "1203", "312", "12", "45"}));
        grid.setFieldFormat(QStringLiteral("SOLL"), db::ColumnFormat::fromDisplayFormat(gallons.Ausgabeformat));
        QLocale::setDefault(QLocale(QLocale::German));
        // Row 0 is 46. Its SOLL of 1 litre times 0.264172052 is 0.2642, rounded to 0.26 by the
        // database, and the German default locale writes it with a comma.
        QCOMPARE(grid.displayText(0, grid.fieldIndex(QStringLiteral("SOLL"))), QStringLiteral("0,26"));

        // Litres without decimals: 2.6 becomes 3 in the database's rounding.
        db::TUmrechnungsEinheit litres;
        litres.setDecimals(0);
        grid.setStatement(ShowOpenOrdersStatement(litres));
        grid.open(f.db);
        // IST is formatted this time. Row 0 is 46 again, whose IST is 2.6 like every row's.
        grid.setFieldFormat(QStringLiteral("IST"), db::ColumnFormat::fromDisplayFormat(litres.Ausgabeformat));
        QCOMPARE(grid.displayText(0, grid.fieldIndex(QStringLiteral("IST"))), QStringLiteral("3"));
    }

    // The grid keeps the three columns it is told to show, by name, whichever of them the
    // statement lacks.
    void fixedColumnsStayWhateverTheStatementDelivers()
    {
        Fixture f;
        db::GridModel grid;
        grid.setDisplayColumns({QStringLiteral("ORDERNUMBER"), QStringLiteral("ADDITIONAL"), QStringLiteral("VRK")});
        grid.setStatement(ShowOpenOrdersStatement(db::TUmrechnungsEinheit()));
        grid.open(f.db);
        // Three columns, although the view has no VRK.
        QCOMPARE(grid.columnCount(), 3);
        // Column 0 is ORDERNUMBER; row 0 is 46, the first row the view lists.
        QCOMPARE(grid.data(grid.index(0, 0)).toString(), QStringLiteral("46"));
        // The unfiltered view has no VRK: an empty column, not a shifted one.
        QCOMPARE(grid.data(grid.index(0, 2)).toString(), QString());
        // A default OrderSearch, its fields left at their own defaults.
        const GridStatement search = SearchOpenOrdersStatement(OrderSearch(), db::TUmrechnungsEinheit());
        grid.setStatement(search.sql);
        grid.open(f.db);
        QCOMPARE(grid.columnCount(), 3);
        // ... and the search has no additional text.
        QCOMPARE(grid.data(grid.index(0, 1)).toString(), QString());
        // The header keeps the given name after the statement changes.
        QCOMPARE(grid.headerData(2, Qt::Horizontal).toString(), QStringLiteral("VRK"));
    }

    void actionsByStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("action");
        QTest::newRow("0 new: delete") << 0 << int(StatusAction::DeleteOrder);
        // Released and running both go back to new.
        QTest::newRow("1 released: back to new") << 1 << int(StatusAction::SetNew);
        QTest::newRow("2 running: back to new") << 2 << int(StatusAction::SetNew);
        QTest::newRow("3 interrupted: finish") << 3 << int(StatusAction::SetFinished);
        // Statuses 3 and 4 both lead to finishing; 5 and 6 offer no action.
        QTest::newRow("4 under 0.5 l: finish") << 4 << int(StatusAction::SetFinished);
        QTest::newRow("5: none") << 5 << int(StatusAction::None);
        QTest::newRow("6 finished: none") << 6 << int(StatusAction::None);
    }
    void actionsByStatus()
    {
        QFETCH(int, status);
        QFETCH(int, action);
        // Both sides are compared as int, the form the data column holds.
        QCOMPARE(int(ActionForStatus(status)), action);
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestOpenOrders)
#include "tst_openorders.moc"
