// The printing schedule and settings on a real database: keys, saving,
// deleting by the key read back as a number, the list with its day names,
// the check for a time; the ticker that decides when a slot has come; the
// printing options and which rows a printout marks.

#include "DbTest.h"

#include "db/DispensingTable.h"
#include "results/PrintingSchedule.h"
#include "results/PrintingStore.h"

#include <QTest>

#include <stdexcept>

using namespace qv;
using namespace qv::results;

namespace {

// Each test builds its own Fixture, so every test function starts on a freshly attached database
// file. Because dir is declared before db, it is built first and destroyed last, so the connection
// is gone before the folder holding its file.
struct Fixture {
    test::ProgramDataDir dir;
    db::FbConnection db;

    Fixture() { test::attachFile(db, dir.databaseFile()); }

    // Renders every INTERVALL row as "ID=day/hour/minute" in ID order, so a test can compare the
    // whole table at once; Wednesday 12:05 reads back as "31205=3/12/5".
    QStringList keys()
    {
        db::SqlQuery q(db, QStringLiteral("SELECT ID, DAY_VALUE, HOUR_VALUE, MINUTE_VALUE FROM INTERVALL ORDER BY ID"));
        q.exec();
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1=%2/%3/%4")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString());
        return out;
    }

    // Adds one dispensing with order number '1', quality '011', quantity 2 and the given status (6
    // unless told otherwise) at an ISO moment such as "2026-03-03T10:00:00", and returns the key
    // that RETURNING hands back.
    qint64 insert(const char *moment, int status = 6)
    {
        db::SqlQuery q(db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, IST, "
                           "DISPENSINGDATETIME) VALUES ('1', '011', :S, 2, :T) RETURNING DISPENSING"));
        q.bind(QStringLiteral("S"), status);
        q.bind(QStringLiteral("T"), QDateTime::fromString(QString::fromLatin1(moment), Qt::ISODate));
        q.exec();
        // With RETURNING the single result row must be fetched before value(0) can be read.
        q.next();
        return q.value(0).toLongLong();
    }

    // Keys marked PRINTED = 1, in ascending key order, independent of any statement's own
    // ordering.
    QList<qint64> printed()
    {
        db::SqlQuery q(db, QStringLiteral("SELECT DISPENSING FROM DISPENSINGDATA WHERE PRINTED = 1 ORDER BY 1"));
        q.exec();
        QList<qint64> out;
        while (q.next())
            out << q.value(0).toLongLong();
        return out;
    }

    // Runs a generated ResultStatement with all of its named parameters bound and collects the
    // DISPENSING column by name, keeping the statement's own row order, so the tests below check
    // its ORDER BY as well as its WHERE.
    QList<qint64> selected(const ResultStatement &statement)
    {
        db::SqlQuery q(db, statement.sql);
        for (const auto &[name, value] : statement.parameters)
            q.bind(name, value);
        q.exec();
        QList<qint64> out;
        while (q.next())
            out << q.value(QStringLiteral("DISPENSING")).toLongLong();
        return out;
    }
};

// "12:05:30" on 2 March 2026 (a Monday), "+00:00:05" the day after.
QDateTime moment(const QString &text)
{
    // A leading '+' moves the time from 2 to 3 March and is stripped before parsing.
    const bool nextDay = text.startsWith(QLatin1Char('+'));
    const QString time = nextDay ? text.mid(1) : text;
    // The format is chosen by length: "12:05:59.900" has 12 characters and takes milliseconds,
    // "12:05:30" has 8 and does not; a malformed time yields an invalid QDateTime.
    return QDateTime(QDate(2026, 3, nextDay ? 3 : 2),
        QTime::fromString(time, time.size() > 8 ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss")));
}

} // namespace

class TestPrintSchedule : public QObject {
    Q_OBJECT
private slots:
    // listAndDeleteByTheKeyReadBack switches the default locale to German; resetting to C after
    // each test keeps later tests from seeing German day names or number formats.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Keys are the day digit followed by two-digit hour and minute. Days 0 to 7 are accepted, with
    // 0 meaning every day. The rows expect hour 24, minute 60, day 8 and minute 3 to be refused,
    // while minutes 0, 5 and 55 are accepted.
    void keys_data()
    {
        QTest::addColumn<int>("day");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<QString>("key"); // empty: refused

        QTest::newRow("Wednesday 12:05") << 3 << 12 << 5 << "31205";
        QTest::newRow("every day at midnight") << 0 << 0 << 0 << "00000";
        QTest::newRow("every day 08:00") << 0 << 8 << 0 << "00800";
        QTest::newRow("Sunday 23:55") << 7 << 23 << 55 << "72355";
        QTest::newRow("12:03 is no slot") << 0 << 12 << 3 << "";
        QTest::newRow("no day 8") << 8 << 12 << 0 << "";
        QTest::newRow("no hour 24") << 0 << 24 << 0 << "";
        QTest::newRow("no minute 60") << 0 << 12 << 60 << "";
    }
    void keys()
    {
        QFETCH(int, day);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(QString, key);

        Fixture f;
        // A refused time must throw invalid_argument and leave INTERVALL empty, so no partial row
        // is written.
        if (key.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, SavePrintingScheduleEntry(f.db, day, hour, minute));
            QCOMPARE(f.keys(), QStringList());
            return;
        }
        // Both overloads must give the same five-digit text; "00800".toLongLong() is 800, so the
        // numeric overload has to pad 800 back to "00800".
        QCOMPARE(ScheduleKey(day, hour, minute), key);
        QCOMPARE(ScheduleKey(key.toLongLong()), key);
        SavePrintingScheduleEntry(f.db, day, hour, minute);
        // Saving the same time again changes nothing.
        SavePrintingScheduleEntry(f.db, day, hour, minute);
        // A single row after two saves, and its ID read as text equals the padded key, so the
        // column keeps the leading zeros.
        QCOMPARE(f.keys(), QStringList{QStringLiteral("%1=%2/%3/%4").arg(key).arg(day).arg(hour).arg(minute)});
    }

    void listAndDeleteByTheKeyReadBack()
    {
        // LongDayNames follows the default locale, which is why Montag and Sonntag are expected
        // below.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Fixture f;
        SavePrintingScheduleEntry(f.db, 3, 12, 5);
        SavePrintingScheduleEntry(f.db, 7, 23, 55);
        SavePrintingScheduleEntry(f.db, 0, 8, 0);
        SavePrintingScheduleEntry(f.db, 4, 0, 0);

        // Monday comes first and Sunday last, matching day values 1 to 7.
        const QStringList days = LongDayNames();
        QCOMPARE(days.first(), QStringLiteral("Montag"));
        QCOMPARE(days.last(), QStringLiteral("Sonntag"));
        // "Täglich" labels the day-0 entries.
        QList<ScheduleLine> lines = FillPrintingSchedule(f.db, QString::fromUtf8("Täglich"), days);
        QStringList texts;
        QList<qint64> ids;
        for (const ScheduleLine &l : std::as_const(lines)) {
            texts << l.text;
            ids << l.id;
        }
        // Ordered by key; names of different lengths come back without padding.
        QCOMPARE(texts,
            (QStringList{QString::fromUtf8("Täglich 08:00"), "Mittwoch 12:05", "Donnerstag 00:00", "Sonntag 23:55"}));
        // The ids come back as numbers, so "00800" appears as 800. Key order therefore puts
        // every-day entries first.
        QCOMPARE(ids, (QList<qint64>{800, 31205, 40000, 72355}));

        // The list keeps 800; the table holds "00800".
        DeletePrintingScheduleEntry(f.db, lines.first().id);
        // Deleting by the numeric 800 must still hit the row stored as "00800"; only the other
        // three remain, in key order.
        QCOMPARE(f.keys(), (QStringList{"31205=3/12/5", "40000=4/0/0", "72355=7/23/55"}));
    }

    void dayNamesAreQuotedInTheStatement()
    {
        Fixture f;
        SavePrintingScheduleEntry(f.db, 0, 6, 30);
        const QStringList days{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
        // The statement maps DAY_VALUE through a CASE: 0 to the every-day label, 1 to 6 to the
        // first six names and ELSE to the seventh. Single quotes are doubled as in SQL literals,
        // so "Every day's" becomes 'Every day''s'.
        const QString sql = FillPrintingScheduleStatement(QStringLiteral("Every day's"), days);
        QCOMPARE(sql,
            QStringLiteral("SELECT ID, DAY_VALUE, HOUR_VALUE, MINUTE_VALUE,\n"
                           "CASE DAY_VALUE\n"
                           "  WHEN 0 THEN 'Every day''s'\n"
                           "  WHEN 1 THEN 'Mon'\n"
                           "  WHEN 2 THEN 'Tue'\n"
                           "  WHEN 3 THEN 'Wed'\n"
                           "  WHEN 4 THEN 'Thu'\n"
                           "  WHEN 5 THEN 'Fri'\n"
                           "  WHEN 6 THEN 'Sat'\n"
                           "  ELSE  'Sun'\n"
                           "END AS WOCHENTAG\n"
                           "FROM INTERVALL\n"
                           "ORDER BY ID"));
        // The quoted label survives the round trip through the database unchanged.
        const QList<ScheduleLine> lines = FillPrintingSchedule(f.db, QStringLiteral("Every day's"), days);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().text, QStringLiteral("Every day's 06:30"));
        // A name list with only one entry is refused before any SQL is built.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, FillPrintingScheduleStatement(QStringLiteral("x"), {"Mon"}));
    }

    // check() saves Monday 07:00, every day 07:00, Wednesday 12:05 and Sunday 23:55. A time is due
    // only when hour and minute match an entry for today's weekday or for day 0.
    void check_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("hour");
        QTest::addColumn<int>("minute");
        QTest::addColumn<bool>("due");

        const QDate monday(2026, 3, 2);
        QTest::newRow("Monday 07:00: the weekday and the every-day entry") << monday << 7 << 0 << true;
        QTest::newRow("Tuesday 07:00: the every-day entry") << monday.addDays(1) << 7 << 0 << true;
        QTest::newRow("Wednesday 12:05") << monday.addDays(2) << 12 << 5 << true;
        QTest::newRow("Thursday 12:05: not that day") << monday.addDays(3) << 12 << 5 << false;
        // QDate::dayOfWeek gives 7 for Sunday 1 March 2026, matching the stored day value 7 rather
        // than 0.
        QTest::newRow("Sunday counts 7") << QDate(2026, 3, 1) << 23 << 55 << true;
        QTest::newRow("Monday 23:55: Sunday's only") << monday << 23 << 55 << false;
        QTest::newRow("Monday 07:05: another minute") << monday << 7 << 5 << false;
        QTest::newRow("Monday 19:00: another hour") << monday << 19 << 0 << false;
    }
    void check()
    {
        QFETCH(QDate, today);
        QFETCH(int, hour);
        QFETCH(int, minute);
        QFETCH(bool, due);

        Fixture f;
        SavePrintingScheduleEntry(f.db, 1, 7, 0);
        SavePrintingScheduleEntry(f.db, 0, 7, 0);
        SavePrintingScheduleEntry(f.db, 3, 12, 5);
        SavePrintingScheduleEntry(f.db, 7, 23, 55);
        // Entries are saved in an arbitrary order, so the result may not depend on which row comes
        // first.
        QCOMPARE(CheckPrintingSchedule(f.db, today, hour, minute), due);
    }

    void ticker_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("ticks");
        // Each row starts a ticker, feeds it ticks and expects the slots it reports; slots lie on
        // five-minute marks such as 11:55 and 12:00.
        QTest::addColumn<QStringList>("fired"); // "HH:mm", "+HH:mm" the next day

        QTest::newRow("on time") << "11:59:58" << QStringList{"11:59:59", "12:00:00", "12:00:01"}
                                 << QStringList{"12:00"};
        // The tick at 11:59:59.500 fires nothing; 12:00:20 is the first tick past 12:00 and still
        // reports it.
        QTest::newRow("a tick 20 s late still fires")
            << "11:59:30" << QStringList{"11:59:59.500", "12:00:20", "12:00:21"} << QStringList{"12:00"};
        QTest::newRow("two ticks in the same minute fire once")
            << "11:59:30" << QStringList{"12:00:00", "12:00:00.500", "12:00:30", "12:00:59.900"}
            << QStringList{"12:00"};
        // Traced: 11:55:10 fires 11:55, 11:58:00 nothing, 12:00:45 fires 12:00, 12:04:59 nothing,
        // 12:05:59.900 fires 12:05 and 12:10:00 fires 12:10.
        QTest::newRow("skipped ticks, each slot once")
            << "11:54:00" << QStringList{"11:55:10", "11:58:00", "12:00:45", "12:04:59", "12:05:59.900", "12:10:00"}
            << QStringList{"11:55", "12:00", "12:05", "12:10"};
        // 12:01:00.001 is one millisecond more than a minute after 12:00, so 12:00 is dropped; the
        // next row shows that exactly one minute still counts.
        QTest::newRow("more than a minute late: dropped")
            << "11:59:30" << QStringList{"12:01:00.001", "12:02:00", "12:05:00"} << QStringList{"12:05"};
        QTest::newRow("exactly a minute late: still") << "11:59:30" << QStringList{"12:01:00"} << QStringList{"12:00"};
        // After the gap, 13:02:30 and 13:03:00 fire nothing, so no missed slot between 12:00 and
        // 13:00 is caught up; 13:05:01 fires 13:05.
        QTest::newRow("waking after an hour: nothing of the past")
            << "11:59:00" << QStringList{"11:59:59", "13:02:30", "13:03:00", "13:05:01"} << QStringList{"13:05"};
        // 12:00 lies before a start of 12:00:00.400 and never fires; the next row fires a slot
        // equal to the start.
        QTest::newRow("a slot before the start does not fire")
            << "12:00:00.400" << QStringList{"12:00:01", "12:00:30"} << QStringList{};
        QTest::newRow("a slot at the start does") << "12:00:00" << QStringList{"12:00:00.900"} << QStringList{"12:00"};
        // The tick on 3 March reports a slot dated 3 March, shown here with '+'.
        QTest::newRow("over midnight") << "23:59:50" << QStringList{"23:59:59", "+00:00:04"} << QStringList{"+00:00"};
        // After 12:30 has fired, the clock goes back to 11:59:59; the tick at 12:00:02 fires 12:00
        // again, counted from the new time.
        QTest::newRow("the clock set back: on from there")
            << "11:59:59" << QStringList{"12:00:00", "12:30:05", "11:59:59", "12:00:02"}
            << QStringList{"12:00", "12:30", "12:00"};
    }
    void ticker()
    {
        QFETCH(QString, start);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, fired);

        // The start moment sets the point before which no slot fires.
        ScheduleTicker ticker(moment(start));
        QStringList got;
        for (const QString &t : std::as_const(ticks)) {
            const QDateTime now = moment(t);
            // Catches a mistyped tick in the data, which would otherwise quietly fire nothing.
            QVERIFY2(now.isValid(), qPrintable(t));
            // tick returns an empty result when no slot is due, or a slot carrying date, hour and
            // minute.
            if (const auto slot = ticker.tick(now)) {
                QString text = QStringLiteral("%1:%2")
                                   .arg(slot->hour, 2, 10, QLatin1Char('0'))
                                   .arg(slot->minute, 2, 10, QLatin1Char('0'));
                if (slot->date == QDate(2026, 3, 3))
                    text.prepend(QLatin1Char('+'));
                got << text;
            }
        }
        QCOMPARE(got, fired);
    }

    void printingOptions()
    {
        Fixture f;
        db::TPrinting printing;
        // The store writes each setting to ADMINISTRATION row 1 and into the TPrinting object it
        // was given; both are read back below.
        PrintingStore store(f.db, printing);
        store.setAutoprinting(true);
        store.setDefaultPrinter(false);
        store.setPrinter(QString::fromUtf8("Büro-Drucker"));
        // setNumberOfPrintings returns the text the field should show.
        QCOMPARE(store.setNumberOfPrintings(QStringLiteral("3")), QStringLiteral("3"));
        db::SqlQuery q(f.db,
            QStringLiteral("SELECT PRINT_EACH, DEFAULT_PRINTER, PRINTER, PRINTINGS FROM ADMINISTRATION "
                           "WHERE ID = 1"));
        q.exec();
        QVERIFY(q.next());
        // Booleans are stored as 1 and 0.
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 0);
        QCOMPARE(q.value(2).toString(), QString::fromUtf8("Büro-Drucker"));
        QCOMPARE(q.value(3).toInt(), 3);
        QVERIFY(printing.Autoprinting);
        QVERIFY(!printing.DefaultPrinter);
        QCOMPARE(printing.Printer, QString::fromUtf8("Büro-Drucker"));
        QCOMPARE(printing.Number, 3);

        // An emptied field shows 1 and stores 1; switching back stores 0.
        QCOMPARE(store.setNumberOfPrintings(QStringLiteral(" ")), QStringLiteral("1"));
        store.setAutoprinting(false);
        store.setDefaultPrinter(true);
        QCOMPARE(test::scalar(f.db, QStringLiteral("SELECT PRINTINGS FROM ADMINISTRATION WHERE ID = 1")).toInt(), 1);
        QCOMPARE(test::scalar(f.db, QStringLiteral("SELECT PRINT_EACH FROM ADMINISTRATION WHERE ID = 1")).toInt(), 0);
        QCOMPARE(
            test::scalar(f.db, QStringLiteral("SELECT DEFAULT_PRINTER FROM ADMINISTRATION WHERE ID = 1")).toInt(), 1);
        QCOMPARE(printing.Number, 1);
        QVERIFY(!printing.Autoprinting);
        QVERIFY(printing.DefaultPrinter);
    }

    // The shown text and the stored number can differ: blank gives "1" and 1, "0" stays 0, and "x"
    // is kept as typed while 1 is stored.
    void numberOfPrintings_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("number");
        QTest::newRow("empty") << ""
                               << "1" << 1;
        QTest::newRow("blank") << "  "
                               << "1" << 1;
        QTest::newRow("a digit") << "4"
                                 << "4" << 4;
        QTest::newRow("zero is left to the printer") << "0"
                                                     << "0" << 0;
        QTest::newRow("no number") << "x"
                                   << "x" << 1;
    }
    void numberOfPrintings()
    {
        QFETCH(QString, field);
        QFETCH(QString, shown);
        QFETCH(int, number);
        // Both are static and need no database, so this test builds no Fixture.
        QCOMPARE(PrintingStore::NumberOfPrintingsText(field), shown);
        QCOMPARE(PrintingStore::NumberOfPrintings(field), number);
    }

    void theSelections()
    {
        Fixture f;
        // Each row has quantity 2. February and March have ended (status 6), released has status
        // 1, and printedBefore is marked printed just below.
        const qint64 february = f.insert("2026-02-20T10:00:00");
        const qint64 released = f.insert("2026-03-02T09:00:00", 1);
        const qint64 march = f.insert("2026-03-03T10:00:00");
        const qint64 printedBefore = f.insert("2026-03-04T10:00:00");
        test::run(
            f.db, QStringLiteral("UPDATE DISPENSINGDATA SET PRINTED = 1 WHERE DISPENSING = %1").arg(printedBefore));

        // A unit of gallons with three decimals: the statement multiplies IST by 0.264172052 and
        // rounds it, so 2 becomes 0.528344104, which rounds to 0.528.
        db::TUmrechnungsEinheit gallons;
        gallons.setUnit(QStringLiteral("gal"));
        gallons.setDecimals(3);
        const ResultStatement unprinted = PrintDispensingsStatement(PrintSelection::Unprinted, gallons);
        QCOMPARE(unprinted.sql,
            QStringLiteral("SELECT DISPENSING, ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, "
                           "VRK, POINT,\n"
                           "USERNUMBER, USERNAME, ADDITIONAL, STATUS, SOLL,\n"
                           "ROUND(DISPENSINGDATA.IST * 0.264172052, 3) AS IST,\n"
                           "ACTUAL, DISPENSINGDATETIME, CREATEDATETIME, PRINTED\n"
                           "FROM DISPENSINGDATA\n"
                           "WHERE PRINTED = 0\n"
                           "AND STATUS BETWEEN 3 AND 6\n"
                           "ORDER BY DISPENSINGDATETIME DESC"));
        QVERIFY(unprinted.parameters.isEmpty());
        // Ended dispensings only, newest first; 2 litres are 0.528 gallons.
        // The released order has no quantity yet: it is printed when it ends.
        QCOMPARE(f.selected(unprinted), (QList<qint64>{march, february}));
        // The first row in descending time order is March's, whose IST is checked.
        db::SqlQuery ist(f.db, unprinted.sql);
        ist.exec();
        ist.next();
        QCOMPARE(ist.value(QStringLiteral("IST")).toDouble(), 0.528);

        // The period is bound as :START and :ENDE, from 1 March 00:00 to 5 March 23:59:59.999.
        const ResultStatement period = PrintDispensingsStatement(PrintSelection::Period, gallons,
            QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 999)));
        QVERIFY(period.sql.endsWith(QStringLiteral("FROM DISPENSINGDATA\n"
                                                   "WHERE DISPENSINGDATETIME >= :START\n"
                                                   "AND DISPENSINGDATETIME <= :ENDE\n"
                                                   "ORDER BY DISPENSINGDATETIME DESC")));
        // Printed or not, in the period.
        const QList<qint64> inPeriod = f.selected(period);
        // Newest first, with neither a status nor a printed filter; February lies outside.
        QCOMPARE(inPeriod, (QList<qint64>{printedBefore, march, released}));

        // Marking what the printout held leaves February's smaller key alone.
        db::DispensingTable(f.db).markPrinted(inPeriod);
        // Keys were handed out in insert order, so ascending order reads released, march,
        // printedBefore.
        QCOMPARE(f.printed(), (QList<qint64>{released, march, printedBefore}));
        QCOMPARE(f.selected(unprinted), QList<qint64>{february});

        // Marks made inside a transaction that is rolled back are gone.
        {
            // markPrinted is given the transaction, so its update belongs to it and is undone by
            // rollback.
            db::FbTransaction tra(f.db, db::FbTransaction::Kind::Write);
            db::DispensingTable(f.db).markPrinted({february}, &tra);
            tra.rollback();
        }
        QCOMPARE(f.selected(unprinted), QList<qint64>{february});
    }

    void markExactlyTheGivenKeys()
    {
        Fixture f;
        f.db.executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 1200) DO BEGIN "
                           "INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS) VALUES (:I, '011', 6); "
                           "I = I + 1; END END"));
        // The loop below relies on the 1200 keys running consecutively from this minimum.
        const qint64 first
            = test::scalar(f.db, QStringLiteral("SELECT MIN(DISPENSING) FROM DISPENSINGDATA")).toLongLong();
        // Every key but the first and the 601st, in more than one statement's worth.
        QList<qint64> keys;
        // From first+1 to first+1199, leaving out first+600: 1198 keys; first and first+600 stay
        // unprinted, hence the count of 2.
        for (qint64 k = first + 1; k < first + 1200; ++k)
            if (k != first + 600)
                keys << k;
        db::DispensingTable(f.db).markPrinted(keys);
        // Exactly the given keys are marked, neither more nor fewer.
        QCOMPARE(f.printed(), keys);
        QCOMPARE(test::count(f.db, QStringLiteral("DISPENSINGDATA WHERE PRINTED = 0")), 2);

        db::DispensingTable(f.db).markPrinted({}); // nothing to mark is no error
        QCOMPARE(test::count(f.db, QStringLiteral("DISPENSINGDATA WHERE PRINTED = 0")), 2);
    }
};

QTEST_GUILESS_MAIN(TestPrintSchedule)
#include "tst_printschedule.moc"
