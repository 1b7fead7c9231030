// The result view's filter and the deletions run on a real database: the
// filtered view with its substring and period, the count of the deletion
// period, and what the two deletions leave.

#include "DbTest.h"

#include "db/DispensingTable.h"
#include "results/ResultDataQuery.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::results;

namespace {

// One row to insert: ORDERNUMBER, STATUS and the DISPENSINGDATETIME as an ISO timestamp with
// milliseconds.
struct Row {
    const char *number;
    int status;
    const char *moment;
};

struct Fixture {
    // dir is declared before db, so the data directory is created before the connection and
    // destroyed after it.
    test::ProgramDataDir dir;
    db::FbConnection db;

    Fixture() { test::attachFile(db, dir.databaseFile()); }

    // Inserts the rows in order, so that their keys rise in that order.
    QList<qint64> insert(std::initializer_list<Row> rows)
    {
        QList<qint64> keys;
        for (const Row &r : rows) {
            // Apart from number, status and moment, every row gets the same position, quality and
            // quantities of 1; RETURNING hands back the new key.
            db::SqlQuery q(db,
                QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, "
                               "STATUS, SOLL, IST, DISPENSINGDATETIME) VALUES (:N, '0000', '011', "
                               ":S, 1, 1, :T) RETURNING DISPENSING"));
            q.bind(QStringLiteral("N"), QString::fromLatin1(r.number));
            q.bind(QStringLiteral("S"), r.status);
            q.bind(QStringLiteral("T"), QDateTime::fromString(QString::fromLatin1(r.moment), Qt::ISODateWithMs));
            q.exec();
            // next() moves onto the returned row so that value(0) can read the key.
            q.next();
            keys << q.value(0).toLongLong();
        }
        return keys;
    }

    // "number/status" of every row left, by key.
    QStringList remaining()
    {
        // Ordering by DISPENSING lists the rows in insertion order, which is how the expected
        // lists are written.
        db::SqlQuery q(db, QStringLiteral("SELECT ORDERNUMBER, STATUS FROM DISPENSINGDATA ORDER BY DISPENSING"));
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
        return out;
    }

    QStringList numbers(const ResultStatement &statement)
    {
        return test::columnOf(db, statement, QStringLiteral("ORDERNUMBER"));
    }
};

QString afterWhere(const QString &sql)
{
    // "\nWHERE\n" is 7 characters long, so +7 starts right after it; without a match indexOf gives
    // -1 and the text from index 6 is returned, which makes the comparison fail.
    return sql.mid(sql.indexOf(QStringLiteral("\nWHERE\n")) + 7);
}

QDateTime at(const char *iso)
{
    // A string that does not parse yields an invalid QDateTime.
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

} // namespace

class TestResultData : public QObject {
    Q_OBJECT
private slots:
    void search_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("tail"); // the statement from its condition on
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QStringList>("listed");

        // The tail expected when the trimmed text is empty: only the status and the period are in
        // the condition.
        const QString periodOnly = QStringLiteral("  DISPENSINGDATA.STATUS >= 3 AND\n"
                                                  "  DISPENSINGDATA.DISPENSINGDATETIME >= :START AND\n"
                                                  "  DISPENSINGDATA.DISPENSINGDATETIME <= :ENDE\n"
                                                  "ORDER BY\n"
                                                  "  DISPENSINGDATA.DISPENSING DESC");
        const QString withNumber = QStringLiteral("  DISPENSINGDATA.STATUS >= 3 AND\n"
                                                  "  DISPENSINGDATA.DISPENSINGDATETIME >= :START AND\n"
                                                  "  DISPENSINGDATA.DISPENSINGDATETIME <= :ENDE\n"
                                                  "  AND DISPENSINGDATA.ORDERNUMBER LIKE :ORDERNUMBER\n"
                                                  "ORDER BY\n"
                                                  "  DISPENSINGDATA.DISPENSING DESC");
        // These bounds include every row that is inserted.
        const QDateTime always = at("2000-01-01T00:00:00");
        const QDateTime never = at("2099-12-31T23:59:59.999");
        const QStringList period{"START", "ENDE"};
        const QStringList all{"START", "ENDE", "ORDERNUMBER"};

        // Newest key first; the open order "12" (status 0) never shows.
        QTest::newRow("\"12\" anywhere in the number")
            << "12" << always << never << withNumber << all << QStringList{"1203", "312", "12"};
        QTest::newRow("blanks around the text do not count")
            << "  12 " << always << never << withNumber << all << QStringList{"1203", "312", "12"};
        QTest::newRow("a blank text filters nothing")
            << "   " << always << never << periodOnly << period << QStringList{"77", "1203", "312", "12", "45"};
        // 45 at 02-28 23:59:59.999 and 1203 at 03-02 00:00 fall just outside; 12 at 08:00 and 312
        // at the last millisecond are inside.
        QTest::newRow("one day, both ends inclusive")
            << "" << at("2026-03-01T00:00:00") << at("2026-03-01T23:59:59.999") << periodOnly << period
            << QStringList{"312", "12"};
        // Starting one second after 08:00 drops the status-3 "12"; the inclusive end at midnight
        // keeps 1203.
        QTest::newRow("the period's times of day count") << "" << at("2026-03-01T08:00:01") << at("2026-03-02T00:00:00")
                                                         << periodOnly << period << QStringList{"1203", "312"};
        // Only 312 and 1203 contain a 3 within 03-01 to 03-02; 77 on 03-03 would contain no 3
        // anyway.
        QTest::newRow("number and period") << "3" << at("2026-03-01T00:00:00") << at("2026-03-02T23:59:59.999")
                                           << withNumber << all << QStringList{"1203", "312"};
    }
    void search()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, tail);
        QFETCH(QStringList, parameters);
        QFETCH(QStringList, listed);

        Fixture f;
        f.insert({
            {"45", 3, "2026-02-28T23:59:59.999"},
            {"12", 3, "2026-03-01T08:00:00"},
            {"312", 4, "2026-03-01T23:59:59.999"},
            {"1203", 6, "2026-03-02T00:00:00"},
            {"12", 0, "2026-03-01T09:00:00"},
            {"77", 5, "2026-03-03T00:00:00"},
        });
        ResultFilter filter;
        filter.orderNumber = text;
        filter.start = start;
        filter.end = end;
        // The default-constructed unit is used both here and in the unfiltered view, so the two
        // prefixes can match.
        const ResultStatement statement = SearchResultDataStatement(filter, db::TUmrechnungsEinheit());

        // Up to its condition the filtered view selects what the unfiltered one does.
        const QString shown = ShowResultDataStatement(db::TUmrechnungsEinheit());
        QCOMPARE(statement.sql.left(statement.sql.indexOf(QStringLiteral("\nWHERE\n"))),
            shown.left(shown.indexOf(QStringLiteral("\nWHERE\n"))));
        QCOMPARE(afterWhere(statement.sql), tail);
        QStringList names;
        for (const auto &p : statement.parameters)
            names << p.first;
        QCOMPARE(names, parameters);
        if (parameters.contains(QStringLiteral("ORDERNUMBER")))
            QCOMPARE(
                statement.parameters.last().second.toString(), QLatin1Char('%') + text.trimmed() + QLatin1Char('%'));
        // The statement also runs on the database, and its order numbers must come back in the
        // listed order.
        QCOMPARE(f.numbers(statement), listed);
    }

    // A sorted view orders by the column asked for, the key breaking ties;
    // a field that is no column of the view (or anything else written into
    // the request) leaves the view's own order.
    void sortedViews_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("orderBy");
        QTest::newRow("order number up") << "ORDERNUMBER" << false << "DISPENSINGDATA.ORDERNUMBER ASC, DISPENSINGDATA.DISPENSING DESC";
        // The field "label" maps to the STATUS table's LABEL column.
        QTest::newRow("status label down") << "label" << true << "STATUS.LABEL DESC, DISPENSINGDATA.DISPENSING DESC";
        QTest::newRow("quantity") << "IST" << true << "DISPENSINGDATA.IST DESC, DISPENSINGDATA.DISPENSING DESC";
        QTest::newRow("no such column") << "Q1" << false << "DISPENSINGDATA.DISPENSING DESC";
        // Text that is no column, even one carrying a statement, must fall back to the plain key
        // order.
        QTest::newRow("text that is no column") << "ORDERNUMBER; DELETE FROM STATUS" << false
                                                << "DISPENSINGDATA.DISPENSING DESC";
    }
    void sortedViews()
    {
        QFETCH(QString, field);
        QFETCH(bool, descending);
        QFETCH(QString, orderBy);
        db::TUmrechnungsEinheit unit;
        const ResultStatement search = SearchResultDataStatement(
            {QString(), at("2000-01-01T00:00:00"), at("2030-01-01T00:00:00")}, unit, {field, descending});
        QVERIFY2(search.sql.endsWith(QStringLiteral("ORDER BY\n  ") + orderBy), qPrintable(search.sql));
        // The statement runs.
        Fixture f;
        // The result is discarded: the call only checks that the sorted statement executes.
        f.numbers(search);
        const QString shown = ShowResultDataStatement(unit, {field, descending});
        // Where the search falls back to DISPENSING DESC, the unfiltered view is expected to fall
        // back to DISPENSINGDATETIME DESC; any other order is the same in both.
        const QString viewOrder = orderBy.startsWith(QLatin1String("DISPENSINGDATA.DISPENSING DESC"))
            ? QStringLiteral("DISPENSINGDATA.DISPENSINGDATETIME DESC")
            : orderBy;
        QVERIFY2(shown.endsWith(QStringLiteral("ORDER BY\n  ") + viewOrder), qPrintable(shown));
    }

    void countAndDeleteByPeriod_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("upTo");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("left");

        const QStringList openOrders{"a/0", "b/1", "c/2"};
        // Only first, mid and last lie on 2000-01-01 with status 3 or higher, so 3 rows are
        // deleted and before and after remain.
        QTest::newRow("the start-up period: that one day")
            << QDate(2000, 1, 1) << QDate(2000, 1, 1) << 3 << openOrders + QStringList{"before/3", "after/4"};
        // Widening by a day on each side takes in before and after too: 5 rows.
        QTest::newRow("three days: the neighbours too") << QDate(1999, 12, 31) << QDate(2000, 1, 2) << 5 << openOrders;
        QTest::newRow("an empty period") << QDate(2001, 1, 1) << QDate(2001, 1, 31) << 0
                                         << openOrders
                + QStringList{"first/3", "mid/4", "last/6", "before/3", "after/4"};
        // A start after the end matches no row, so nothing is deleted.
        QTest::newRow("from after up to: nothing")
            << QDate(2000, 1, 2) << QDate(2000, 1, 1) << 0
            << openOrders + QStringList{"first/3", "mid/4", "last/6", "before/3", "after/4"};
    }
    void countAndDeleteByPeriod()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, upTo);
        QFETCH(int, count);
        QFETCH(QStringList, left);

        Fixture f;
        f.insert({
            // Open orders of the day itself: never deleted here.
            {"a", 0, "2000-01-01T10:00:00"},
            {"b", 1, "2000-01-01T11:00:00"},
            {"c", 2, "2000-01-01T12:00:00"},
            // Results at the day's first and last moment and in between.
            {"first", 3, "2000-01-01T00:00:00"},
            {"mid", 4, "2000-01-01T12:30:00"},
            {"last", 6, "2000-01-01T23:59:59.999"},
            // Just outside it.
            {"before", 3, "1999-12-31T23:59:59.999"},
            {"after", 4, "2000-01-02T00:00:00"},
        });
        db::DispensingTable table(f.db);
        // resultsChanged must fire exactly once per deletion, even in the rows where no row is
        // deleted.
        QSignalSpy changed(&table, &db::DispensingTable::resultsChanged);
        // The moments from these dates must take in the day's first moment and its last
        // millisecond, and nothing of the neighbouring days, as the rows above show.
        const QDateTime start = DeletionPeriodStart(from);
        const QDateTime end = DeletionPeriodEnd(upTo);
        QCOMPARE(table.countResultsInPeriod(start, end), count);
        table.deleteResultsInPeriod(start, end);
        QCOMPARE(f.remaining(), left);
        // Once deleted, the same period counts nothing.
        QCOMPARE(table.countResultsInPeriod(start, end), 0);
        QCOMPARE(changed.count(), 1);
    }

    void deleteOneRowLeavesItsNamesakes()
    {
        Fixture f;
        // All three rows share the number "12", so only the key can tell them apart.
        const QList<qint64> keys = f.insert({
            {"12", 3, "2026-03-01T08:00:00"},
            {"12", 4, "2026-03-01T09:00:00"},
            {"12", 0, "2026-03-01T10:00:00"},
        });
        db::DispensingTable table(f.db);
        // keys[1] is the status-4 row; the rows before and after it must stay.
        table.deleteResultRow(keys[1]);
        QCOMPARE(f.remaining(), (QStringList{"12/3", "12/0"}));
        // The helper counts with a table name followed by a condition, here the deleted key.
        QCOMPARE(test::count(f.db, QStringLiteral("DISPENSINGDATA WHERE DISPENSING = %1").arg(keys[1])), 0);
        // A key that is gone already deletes nothing and is no error.
        table.deleteResultRow(keys[1]);
        QCOMPARE(f.remaining().size(), 2);
    }
};

// No widgets are made here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestResultData)
#include "tst_resultdata.moc"
