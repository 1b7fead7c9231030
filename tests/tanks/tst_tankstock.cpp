// The computed tank stock on a real database: the level the tank group shows,
// saving refills (first and later ones, litres and gallons), the capacity
// rules, the product arrows and list, and the warning level.

#include "DbTest.h"

#include "core/Clock.h"
#include "db/DispensingTable.h"
#include "db/SchemaUpgrade.h"
#include "db/SqlQuery.h"
#include "db/TankMovements.h"
#include "tanks/TankStock.h"
#include "tanks/TankWarning.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

using namespace qv;
using namespace qv::tanks;

namespace {

// The one day every test builds its times on. Tests that save a refill or a booking pin "now" to
// an hour of this day with a FixedClock, so the stored level date and the dispensings fall on the
// same day and compare by hour alone.
const QDate kToday(2026, 3, 10);

// The minute defaults to 0, so today(8) is 08:00 sharp and seconds are always zero. Where a second
// matters, as with the level set at 10:05:20, the test builds the QDateTime itself.
QDateTime today(int hour, int minute = 0)
{
    return QDateTime(kToday, QTime(hour, minute));
}

// Used for dispensings and refill times before the 08:00 level, so a test can show which earlier
// rows are left out. For example, yesterday 13:00 falls before a refill dated yesterday 14:00, and
// yesterday 15:00 falls after it.
QDateTime yesterday(int hour, int minute = 0)
{
    return QDateTime(kToday.addDays(-1), QTime(hour, minute));
}

// Only the name and two decimals are set, with no factor. The gallon expectations in the tests
// (1000 l shown as 264.17 gal) therefore rest on the code under test converting by the name "gal".
db::TUmrechnungsEinheit unitNamed(const QString &name)
{
    db::TUmrechnungsEinheit unit;
    unit.setUnit(name);
    unit.setDecimals(2);
    return unit;
}

// Each test makes its own Fixture, so it gets a fresh program data directory with its own database
// and no tank or dispensing leaks from one test into the next.
struct Fixture {
    test::ProgramDataDir dir;
    db::FbConnection db;

    // The version picks which database the directory is created with: the current schema by
    // default, or Version601 for the upgrade test, which starts without TANKMOVEMENT.
    explicit Fixture(test::ProgramDataDir::Database version = test::ProgramDataDir::Database::Current) : dir(version)
    {
        test::attachFile(db, dir.databaseFile());
    }

    // One run of an order's dispensing as the recorder stores it: its
    // quantity added to the row's IST, its time the run's end.
    void rerun(qint64 dispensing, double litres, const QDateTime &when)
    {
        // The quantity is added to IST rather than replacing it, so after a second run the row
        // holds the sum of both runs. The level tests expect only the added part to leave the
        // tank, not the row's whole IST at its new time.
        db::SqlQuery q(db,
            QStringLiteral("UPDATE DISPENSINGDATA SET IST = IST + :IST, DISPENSINGDATETIME = :T, STATUS = 3 "
                           "WHERE DISPENSING = :D"));
        q.bind(QStringLiteral("IST"), litres);
        q.bind(QStringLiteral("T"), when);
        q.bind(QStringLiteral("D"), dispensing);
        q.exec();
    }
    // Taken as the key of the row just inserted. This holds only because nothing else inserts on
    // this database between the insert and this call.
    qint64 lastDispensing()
    {
        return test::scalar(db, QStringLiteral("SELECT MAX(DISPENSING) FROM DISPENSINGDATA")).toLongLong();
    }

    // Inserts an ended row (STATUS 6) with only an order number, product, quantity and time,
    // outside any explicit transaction. The tests expect the tank level to follow such a row as it
    // follows a program store.
    void dispense(const QString &quality, double litres, const QDateTime &when)
    {
        db::SqlQuery q(db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, IST, "
                           "DISPENSINGDATETIME) VALUES ('1', :Q, 6, :IST, :T)"));
        q.bind(QStringLiteral("Q"), quality);
        q.bind(QStringLiteral("IST"), litres);
        q.bind(QStringLiteral("T"), when);
        q.exec();
    }

    // "011 30 09:00" per entry: product, litres, time of day today.
    void dispense(const QStringList &entries)
    {
        for (const QString &e : entries) {
            // Each entry must have exactly three fields separated by single blanks: product,
            // litres and hh:mm. The time is taken on kToday only.
            const QStringList f = e.split(QLatin1Char(' '));
            dispense(f[0], f[1].toDouble(), QDateTime(kToday, QTime::fromString(f[2], QStringLiteral("hh:mm"))));
        }
    }

    // Writes the TANK row directly rather than through SaveTankRefill. The default refill of 300 l
    // at 07:30 is why showTankData expects a last refill of 300 dated 07:30 in every row.
    void setTank(const QString &quality, double capacity, double level, const QDateTime &levelDate, double refill = 300,
        const QDateTime &refillDate = today(7, 30))
    {
        // All values go in as litres. ACTUALVALUE with ACTUALDATE is the level and its moment;
        // FUELLING with FUELLINGDATE is the last refill and its moment. Dispensings are counted
        // against the level only from ACTUALDATE on.
        db::SqlQuery q(db,
            QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE, FUELLING, "
                           "FUELLINGDATE) VALUES (:Q, :C, :A, :AD, :F, :FD)"));
        q.bind(QStringLiteral("Q"), quality);
        q.bind(QStringLiteral("C"), capacity);
        q.bind(QStringLiteral("A"), level);
        q.bind(QStringLiteral("AD"), levelDate);
        q.bind(QStringLiteral("F"), refill);
        q.bind(QStringLiteral("FD"), refillDate);
        q.exec();
    }

    // A dispensing stored as the device link stores it ("link"), or taken
    // over from the previous generation ("import"), on its own attachment
    // when one is given; committed unless tra is handed back open.
    static void store(db::FbConnection &on, db::FbTransaction &tra, const QString &how, const QString &quality,
        double litres, const QDateTime &when)
    {
        // The table works on the given attachment, so a second connection can store as the link
        // while the fixture's own connection books.
        db::DispensingTable table(on);
        // Any value of how other than "link" must be "import". The QVERIFY there only leaves this
        // helper on failure, and the caller goes on.
        if (how == QLatin1String("link")) {
            // The order, position, point and operator are fixed, and the product name repeats its
            // number; only product, quantity and time vary between the tests.
            db::EndedDispensing ended;
            ended.orderNumber = QStringLiteral("4711");
            ended.orderPosition = QStringLiteral("0000");
            ended.point = 1;
            ended.productNumber = quality;
            ended.productName = quality;
            ended.operatorNumber = QStringLiteral("001");
            ended.ist = litres;
            ended.when = when;
            // Written in the caller's transaction and not committed here, so
            // aStoreCommittedWhileTheBookingRunsCountsOnce can keep the store open while the
            // office books.
            table.insertEnded(ended, tra);
        } else {
            QVERIFY(how == QLatin1String("import"));
            // A row taken over from the previous generation. whatCountsAgainstALevel expects such
            // rows to count by their own time against the level, not by when they were stored.
            db::ImportedDispensing row;
            row.orderNumber = QStringLiteral("4711");
            row.quality = quality;
            row.status = 6;
            row.ist = litres;
            row.when = when;
            table.insertImported(row, tra);
        }
    }
    // "link 30 10:05:00" per entry: how, litres, time of day today.
    void store(const QStringList &entries)
    {
        // Every entry is stored and committed in its own transaction, always for product 011, with
        // a time to the second. Each store is therefore a separate commit that a level set in
        // between can see or miss.
        for (const QString &e : entries) {
            const QStringList f = e.split(QLatin1Char(' '));
            db::FbTransaction tra(db, db::FbTransaction::Kind::Write);
            store(db, tra, f[0], QStringLiteral("011"), f[1].toDouble(),
                QDateTime(kToday, QTime::fromString(f[2], QStringLiteral("hh:mm:ss"))));
            tra.commit();
        }
    }

    // The column and product are pasted into the statement text, so both must be plain literals
    // from the test.
    double stored(const QString &column, const QString &quality = QStringLiteral("011"))
    {
        return test::scalar(db, QStringLiteral("SELECT %1 FROM TANK WHERE QUALITY = '%2'").arg(column, quality))
            .toDouble();
    }
};

// The tolerance is just over half a hundredth. A figure the database rounded to two decimals
// therefore matches the exact expectation: for example 73.58 against 73.5828, or the litre value
// worked back from it.
bool near(double actual, double expected)
{
    return std::abs(actual - expected) < 0.006;
}

// Each side is evaluated once: a side may be a call that writes.
#define QCOMPARE_NEAR(actual, expected)                                                                                \
    do {                                                                                                               \
        const double actual_ = (actual);                                                                               \
        const double expected_ = (expected);                                                                           \
        QVERIFY2(near(actual_, expected_),                                                                             \
            qPrintable(QStringLiteral("%1 is %2, expected %3")                                                         \
                           .arg(QStringLiteral(#actual))                                                               \
                           .arg(actual_, 0, 'f', 4)                                                                    \
                           .arg(expected_, 0, 'f', 4)));                                                               \
    } while (false)

} // namespace

using Change = TankWarning::Change;
// QTest data columns and QFETCH need a registered metatype, so the warning change and the input
// error can be used as row values.
Q_DECLARE_METATYPE(TankWarning::Change)
Q_DECLARE_METATYPE(qv::tanks::TankInputError)

class TestTankStock : public QObject {
    Q_OBJECT
private slots:
    // Each _data slot fills a table of rows, and Qt Test runs the slot of the same name once per
    // row, with QFETCH reading that row's values.
    void showTankData_data();
    void showTankData();
    void aProductWithoutTankShowsNothingAndDeletionRemovesOnlyItsTank();
    void saveRefill_data();
    void saveRefill();
    void firstRefillPreview_data();
    void firstRefillPreview();
    void capacityRules_data();
    void capacityRules();
    void productListLeavesOutGroups();
    void warningCrossings_data();
    void warningCrossings();
    void warningFollowsDispensingsAndRefills();
    void tanksAtWarningLevelAtStartUp();
    void oneLookAtEveryWatchedTank();
    void warnLevelIsStoredInLitres();
    void warnLevelInput_data();
    void warnLevelInput();
    void levelCountsWhatEachRunTookOut();
    void bookingsAndCapacity();
    void anUpgradeKeepsTheLevelShown();
    void whatCountsAgainstALevel_data();
    void whatCountsAgainstALevel();
    void aStoreCommittedWhileTheBookingRunsCountsOnce();
    void anUpgradeOfTheMovementsKeepsTheLevels();
    void typedQuantities_data();
    void typedQuantities();
    void bookingsOutsideTheTank();
};

// The inputs are in litres and the expectations in the display unit. The gauge is a whole number,
// while the other figures are compared within the rounding tolerance.
void TestTankStock::showTankData_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<double>("capacityLitres");
    QTest::addColumn<double>("levelLitres"); // stored, at 08:00 today
    QTest::addColumn<QStringList>("dispensings");
    QTest::addColumn<double>("capacity");
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("dispensed");
    QTest::addColumn<double>("lastRefill");
    QTest::addColumn<int>("gauge");

    // Before 08:00 and of another product: neither counts.
    const QStringList others{"011 7 07:59", "012 15 09:30"};
    // 1000 l set at 08:00, less 30 and 20 of 011 since, gives 950, with 50 dispensed. The 07:59
    // row is before the level and 012 is another product. The next row shows a dispensing at
    // exactly 08:00 counting: 987.5, shown on the gauge as 988.
    QTest::newRow("1000 less 30 and 20") << "ltr" << 5000.0 << 1000.0
                                         << (others + QStringList{"011 30 09:00", "011 20 10:00"}) << 5000.0 << 950.0
                                         << 50.0 << 300.0 << 950;
    // The moment the level was set belongs to the time after it.
    QTest::newRow("a dispensing at the moment the level was set")
        << "ltr" << 5000.0 << 1000.0 << (others + QStringList{"011 12.5 08:00"}) << 5000.0 << 987.5 << 12.5 << 300.0
        << 988;
    // Only rows outside the count: the level stays as stored and the dispensed figure is 0.
    QTest::newRow("nothing dispensed since")
        << "ltr" << 5000.0 << 1000.0 << others << 5000.0 << 1000.0 << 0.0 << 300.0 << 1000;
    // 50 less 80 is -30. The level is shown negative, while the gauge stops at 0.
    QTest::newRow("more dispensed than stocked: gauge at 0")
        << "ltr" << 5000.0 << 50.0 << QStringList{"011 80 09:00"} << 5000.0 << -30.0 << 80.0 << 300.0 << 0;
    // A level of 800 above a capacity of 500 is shown as it is, while the gauge stops at its
    // maximum of 500. In the gallon row that follows, 1000 l are 264.17 gal, 30 l are 7.93 and 300
    // l are 79.25; the capacity of 10000 l is 2641.72, shown as 2642.
    QTest::newRow("above the capacity: gauge full")
        << "ltr" << 500.0 << 800.0 << others << 500.0 << 800.0 << 0.0 << 300.0 << 500;
    // Each value is converted and rounded by the database on its own:
    // 264.17 - 7.93; the capacity to whole gallons.
    QTest::newRow("gallons") << "gal" << 10000.0 << 1000.0 << QStringList{"011 30 09:00"} << 2642.0 << 256.24 << 7.93
                             << 79.25 << 256;
}

void TestTankStock::showTankData()
{
    QFETCH(QString, unit);
    QFETCH(double, capacityLitres);
    QFETCH(double, levelLitres);
    QFETCH(QStringList, dispensings);
    Fixture f;
    // The level is dated 08:00, so the 07:59 dispensing of each row falls before it.
    f.setTank(QStringLiteral("011"), capacityLitres, levelLitres, today(8));
    f.dispense(dispensings);

    const TankDisplay d = ShowTankData(f.db, QStringLiteral("011"), unitNamed(unit));
    QVERIFY(d.hasTank);
    QFETCH(double, capacity);
    QFETCH(double, level);
    QFETCH(double, dispensed);
    QFETCH(double, lastRefill);
    QFETCH(int, gauge);
    QCOMPARE_NEAR(d.capacity, capacity);
    QCOMPARE_NEAR(d.level, level);
    QCOMPARE_NEAR(d.dispensed, dispensed);
    QCOMPARE_NEAR(d.lastRefill, lastRefill);
    // The level and refill dates come back as stored, whatever the unit.
    QCOMPARE(d.levelDate, today(8));
    QCOMPARE(d.lastRefillDate, today(7, 30));
    QCOMPARE(d.gaugePosition, gauge);
    // The gauge maximum is the shown capacity rounded. In gallons this is 2642, which is why the
    // gallon row expects a gauge of 256 for 256.24.
    QCOMPARE(d.gaugeMaximum, qRound(d.capacity));
}

void TestTankStock::aProductWithoutTankShowsNothingAndDeletionRemovesOnlyItsTank()
{
    Fixture f;
    const auto unit = unitNamed(QStringLiteral("ltr"));
    f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
    f.setTank(QStringLiteral("012"), 2000, 700, today(8));
    f.dispense(QStringLiteral("013"), 40, today(9));

    // 013 has a dispensing of 40 l but no tank. The display still reports nothing dispensed, zero
    // gauge values and no level date.
    const TankDisplay none = ShowTankData(f.db, QStringLiteral("013"), unit);
    QVERIFY(!none.hasTank);
    QCOMPARE(none.gaugePosition, 0);
    QCOMPARE(none.gaugeMaximum, 0);
    QCOMPARE(none.dispensed, 0.0);
    QVERIFY(!none.levelDate.isValid());

    // Deleting 011's tank must leave 012's row as it was. 012 had no dispensings, so its level is
    // still exactly 700.
    DeleteTank(f.db, QStringLiteral("011"));
    QVERIFY(!ShowTankData(f.db, QStringLiteral("011"), unit).hasTank);
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("012"), unit).level, 700.0);
}

void TestTankStock::saveRefill_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("existingTank"); // 5000 l, 1000 l at 08:00 today
    QTest::addColumn<double>("quantity"); // display unit
    QTest::addColumn<QDateTime>("refillTime");
    QTest::addColumn<double>("capacity"); // display unit, as shown or entered
    QTest::addColumn<double>("level"); // returned, display unit
    QTest::addColumn<double>("storedLevel");
    QTest::addColumn<double>("storedRefill");
    QTest::addColumn<double>("storedCapacity");

    // Of 011: 25 l yesterday 13:00, then 50 l yesterday 15:00 and 30 + 20 l
    // this morning (100 l since yesterday 14:00, 50 l since 08:00). Now is
    // 11:00.
    QTest::newRow("500 l on a level of 950")
        << "ltr" << true << 500.0 << today(11) << 5000.0 << 1450.0 << 1450.0 << 500.0 << 5000.0;
    // For an existing tank a refill dated before the level still lands on the current 950, not on
    // a count reopened from yesterday 14:00: 950 plus 500 gives 1450.
    QTest::newRow("an earlier refill time adds to the current level")
        << "ltr" << true << 500.0 << yesterday(14) << 5000.0 << 1450.0 << 1450.0 << 500.0 << 5000.0;
    // A first refill counts what was dispensed since its time. 50 l yesterday at 15:00 plus 30 and
    // 20 today make 100 l; the 25 l at 13:00 is earlier and the 99 l are 012. So 2000 less 100
    // gives 1900.
    QTest::newRow("first refill dated yesterday 14:00")
        << "ltr" << false << 2000.0 << yesterday(14) << 8000.0 << 1900.0 << 1900.0 << 2000.0 << 8000.0;
    // Dated now, nothing is after it, so the level is the full 2000. In the first gallon row, 100
    // l since yesterday 14:00 are 26.42 gal, giving 73.58 gal shown; 100 gal are 378.54 l, and
    // 2641 gal are 9997.27 l.
    QTest::newRow("first refill now") << "ltr" << false << 2000.0 << today(11) << 8000.0 << 2000.0 << 2000.0 << 2000.0
                                      << 8000.0;
    // 100 l since yesterday 14:00 show as 26.42 gal.
    QTest::newRow("gallons, first refill: 2641 gal capacity")
        << "gal" << false << 100.0 << yesterday(14) << 2641.0 << 73.58 << 73.58 / 0.264172052 << 378.54 << 9997.27;
    // 264.17 - 13.21 shown, plus 100; the capacity as shown, 1321 gal.
    QTest::newRow("gallons, existing tank") << "gal" << true << 100.0 << today(11) << 1321.0 << 350.96
                                            << 350.96 / 0.264172052 << 378.54 << 1321 / 0.264172052;
}

// Whatever the refill time, the level's date becomes the clock's now. A second display therefore
// shows nothing dispensed since. In the second gallon row, 264.17 less 13.21 (50 l) plus 100 gives
// 350.96, and 5000 l are shown as 1321 whole gallons.
void TestTankStock::saveRefill()
{
    QFETCH(QString, unit);
    QFETCH(bool, existingTank);
    QFETCH(double, quantity);
    QFETCH(QDateTime, refillTime);
    QFETCH(double, capacity);
    QFETCH(double, level);
    QFETCH(double, storedLevel);
    QFETCH(double, storedRefill);
    QFETCH(double, storedCapacity);

    Fixture f;
    // Pins now at 11:00, which is what ACTUALDATE must hold after the save.
    core::FixedClock clock(today(11));
    f.dispense(QStringLiteral("011"), 25, yesterday(13));
    f.dispense(QStringLiteral("011"), 50, yesterday(15));
    f.dispense(QStringLiteral("012"), 99, yesterday(16));
    f.dispense({"011 30 09:00", "011 20 10:00"});
    // Without this row the save is a first refill and has to create the tank.
    if (existingTank)
        f.setTank(QStringLiteral("011"), 5000, 1000, today(8));

    const auto u = unitNamed(unit);
    // The returned level is in the display unit, while the stored columns checked next are in
    // litres.
    QCOMPARE_NEAR(SaveTankRefill(f.db, QStringLiteral("011"), quantity, refillTime, capacity, u), level);
    QCOMPARE_NEAR(f.stored(QStringLiteral("ACTUALVALUE")), storedLevel);
    QCOMPARE_NEAR(f.stored(QStringLiteral("FUELLING")), storedRefill);
    QCOMPARE_NEAR(f.stored(QStringLiteral("CAPACITY")), storedCapacity);
    QCOMPARE(test::scalar(f.db, QStringLiteral("SELECT ACTUALDATE FROM TANK")).toDateTime(), today(11));
    QCOMPARE(test::scalar(f.db, QStringLiteral("SELECT FUELLINGDATE FROM TANK")).toDateTime(), refillTime);
    // Exactly one row remains, so a refill of an existing tank updates it rather than adding a
    // second row.
    QCOMPARE(test::count(f.db, QStringLiteral("TANK")), 1);

    // Shown again: the level starts afresh from now.
    const TankDisplay d = ShowTankData(f.db, QStringLiteral("011"), u);
    // The new level is dated 11:00 and every dispensing was earlier, so nothing is dispensed since
    // and the level shows as returned.
    QCOMPARE_NEAR(d.level, level);
    QCOMPARE(d.dispensed, 0.0);
    QCOMPARE_NEAR(d.lastRefill, quantity);
    QCOMPARE(d.levelDate, today(11));
}

void TestTankStock::firstRefillPreview_data()
{
    QTest::addColumn<double>("refill");
    QTest::addColumn<QDateTime>("refillTime");
    QTest::addColumn<double>("capacity");
    QTest::addColumn<double>("dispensed");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("gauge");

    // 100.4 l of 011 since yesterday 14:00.
    QTest::newRow("dated yesterday 14:00") << 2000.0 << yesterday(14) << 8000.0 << 100.4 << 1900 << 1900;
    // In the first row 2000 less 100.4 (60.4 yesterday 15:00 plus 40 today; the 25 l at 13:00 are
    // earlier) gives 1899.6, shown as 1900. Dated 10:30, the refill is after every dispensing, so
    // nothing is taken off.
    QTest::newRow("dated after the dispensings") << 2000.0 << today(10, 30) << 8000.0 << 0.0 << 2000 << 2000;
    // 60 less 100.4 is -40.4, shown as -40 with the gauge at 0.
    QTest::newRow("less than dispensed: gauge at 0") << 60.0 << yesterday(14) << 8000.0 << 100.4 << -40 << 0;
    // The level of 1900 stays as it is, while the gauge stops at the entered capacity of 1000.
    QTest::newRow("more than the capacity: gauge full") << 2000.0 << yesterday(14) << 1000.0 << 100.4 << 1900 << 1000;
}

void TestTankStock::firstRefillPreview()
{
    QFETCH(double, refill);
    QFETCH(QDateTime, refillTime);
    QFETCH(double, capacity);
    QFETCH(double, dispensed);
    QFETCH(int, level);
    QFETCH(int, gauge);
    Fixture f;
    // The rows are inserted out of time order, so the 100.4 expected depends on the times, not on
    // the order of insertion.
    f.dispense(QStringLiteral("011"), 60.4, yesterday(15));
    f.dispense(QStringLiteral("011"), 40, today(9));
    f.dispense(QStringLiteral("011"), 25, yesterday(13));
    f.dispense(QStringLiteral("012"), 25, today(9));

    const FirstRefillPreview p = PreviewFirstTankFilling(
        f.db, QStringLiteral("011"), refill, refillTime, capacity, unitNamed(QStringLiteral("ltr")));
    QCOMPARE_NEAR(p.dispensed, dispensed);
    QCOMPARE(p.level, level);
    QCOMPARE(p.gaugePosition, gauge);
    // The preview only reads: no tank row may be created.
    QCOMPARE(test::count(f.db, QStringLiteral("TANK")), 0);
}

void TestTankStock::capacityRules_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("capacity");

    // Zero, text, empty and negative input are all refused.
    QTest::newRow("0") << "0"
                       << "ltr"
                       << "en" << false << 0.0;
    QTest::newRow("text") << "viel"
                          << "ltr"
                          << "en" << false << 0.0;
    QTest::newRow("empty") << ""
                           << "ltr"
                           << "en" << false << 0.0;
    QTest::newRow("negative") << "-5"
                              << "ltr"
                              << "en" << false << 0.0;
    // The limit is 9,999,999 litres: that value is accepted, and one more litre is refused.
    QTest::newRow("largest") << "9999999"
                             << "ltr"
                             << "en" << true << 9999999.0;
    QTest::newRow("above 9,999,999 l") << "10000000"
                                       << "ltr"
                                       << "en" << false << 0.0;
    // The decimal mark follows the locale, so the German comma reads as 1500.5.
    QTest::newRow("decimal comma") << "1500,5"
                                   << "ltr"
                                   << "de" << true << 1500.5;
    QTest::newRow("2641 gal") << "2641"
                              << "gal"
                              << "en" << true << 2641.0;
    // 2,641,000 gal are 9,997,272 l; 2,641,819 gal are 10,000,373 l.
    QTest::newRow("gallons just under the limit") << "2641000"
                                                  << "gal"
                                                  << "en" << true << 2641000.0;
    // 2,641,819 gal are about 10,000,373 l. This is refused although the number typed is below
    // 9,999,999, because the limit is checked in litres.
    QTest::newRow("gallons over the limit in litres") << "2641819"
                                                      << "gal"
                                                      << "en" << false << 0.0;
}

void TestTankStock::capacityRules()
{
    QFETCH(QString, input);
    QFETCH(QString, unit);
    QFETCH(QString, locale);
    QFETCH(bool, accepted);
    QFETCH(double, capacity);
    // The locale is built from the short names "en" and "de". An accepted capacity comes back in
    // the unit it was typed in, as 2641 gal stays 2641.
    const std::optional<double> result = AcceptTankCapacity(input, unitNamed(unit), QLocale(locale));
    QCOMPARE(result.has_value(), accepted);
    if (accepted)
        QCOMPARE(*result, capacity);
}

void TestTankStock::productListLeavesOutGroups()
{
    Fixture f;
    // The QUALITY table is emptied first, so the list is built only from the rows inserted next.
    test::run(f.db, QStringLiteral("DELETE FROM QUALITY"));
    // 011 is inserted twice. The expected list is sorted, holds 011 once, and leaves out 010, 020
    // and 100.
    for (const char *q : {"019", "010", "011", "011", "100", "099", "020"})
        test::run(f.db, QStringLiteral("INSERT INTO QUALITY (VRK, POINT, QUALITY) VALUES (1, 1, '%1')").arg(q));
    QCOMPARE(TankQualityList(f.db), (QStringList{"011", "019", "099"}));
}

void TestTankStock::warningCrossings_data()
{
    QTest::addColumn<double>("before");
    QTest::addColumn<double>("after");
    QTest::addColumn<QVariant>("warnLevel");
    QTest::addColumn<Change>("change");
    const QVariant warn(500.0);
    // Crossed means going from above the warning level to at or below it, so landing exactly on
    // 500 counts.
    QTest::newRow("crosses downwards") << 520.0 << 480.0 << warn << Change::Crossed;
    QTest::newRow("lands on the level") << 520.0 << 500.0 << warn << Change::Crossed;
    QTest::newRow("stays above") << 900.0 << 501.0 << warn << Change::None;
    QTest::newRow("stays low") << 480.0 << 430.0 << warn << Change::None;
    // A refill that reaches exactly 500 is still at the level, so nothing clears; Cleared needs a
    // level above it.
    QTest::newRow("refill still low") << 430.0 << 500.0 << warn << Change::None;
    QTest::newRow("refill lifts it above") << 430.0 << 1430.0 << warn << Change::Cleared;
    // Without a warning level no change is ever reported, even for a level below zero.
    QTest::newRow("no warning level") << 520.0 << -40.0 << QVariant() << Change::None;
}

void TestTankStock::warningCrossings()
{
    QFETCH(double, before);
    QFETCH(double, after);
    QFETCH(QVariant, warnLevel);
    QFETCH(Change, change);
    // An invalid QVariant in the row stands for a tank without a warning level, which the check
    // receives as nullopt.
    const std::optional<double> level = warnLevel.isValid() ? std::optional(warnLevel.toDouble()) : std::nullopt;
    QCOMPARE(TankWarning::check(before, after, level), change);
}

void TestTankStock::warningFollowsDispensingsAndRefills()
{
    // Each dispensing refreshes the tanks, as the views do after every
    // result; the warnings are what the workshop would be told.
    Fixture f;
    // Refills made later in this test are dated by this clock, which moves to 10:00 before the
    // refill.
    core::FixedClock clock(today(8));
    const auto unit = unitNamed(QStringLiteral("ltr"));
    f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
    f.setTank(QStringLiteral("012"), 5000, 100, today(8));
    // Only 011 is watched, with a level of 900. 012 has none and must never be reported, however
    // low it goes.
    QVERIFY(SaveWarnLevel(f.db, QStringLiteral("011"), 900.0, unit));

    // One TankWarning is kept across all refreshes, so each update is weighed against the level it
    // saw the time before.
    TankWarning warning;
    QStringList told;
    const auto refresh = [&] {
        for (const QString &q : {QStringLiteral("011"), QStringLiteral("012")}) {
            const Change c = warning.update(q, ShowTankData(f.db, q, unit).level, ReadWarnLevel(f.db, q, unit));
            if (c != Change::None)
                told << q + (c == Change::Crossed ? QStringLiteral(" low") : QStringLiteral(" cleared"));
        }
    };
    // The first refresh sees 011 at 1000, above 900, so nothing is told.
    refresh();
    // For 011, 1000 less 50 is 950, then less 60 is 890, which crosses at 09:10; less 10 is 880,
    // which stays low. 012 drops to -10 unreported.
    const QStringList steps{"011 50 09:00", "011 60 09:10", "012 90 09:15", "011 10 09:20", "012 20 09:25"};
    for (const QString &s : steps) {
        f.dispense({s});
        refresh();
    }
    QCOMPARE(told, (QStringList{"011 low"}));

    // The refill of 500 lifts 011 from 880 to 1380 and clears it. Less 100 gives 1280, still
    // above. Less 400 gives 880, low again.
    clock.set(today(10));
    SaveTankRefill(f.db, QStringLiteral("011"), 500, today(10), 5000, unit);
    refresh();
    f.dispense(QStringLiteral("011"), 100, today(10, 30));
    refresh();
    f.dispense(QStringLiteral("011"), 400, today(10, 40));
    refresh();
    QCOMPARE(told, (QStringList{"011 low", "011 cleared", "011 low"}));
}

void TestTankStock::tanksAtWarningLevelAtStartUp()
{
    Fixture f;
    const auto unit = unitNamed(QStringLiteral("ltr"));
    f.setTank(QStringLiteral("011"), 5000, 1000, today(8)); // 880 against 900
    f.setTank(QStringLiteral("012"), 5000, 100, today(8)); // -5, but no warning level
    f.setTank(QStringLiteral("013"), 5000, 600, today(8)); // exactly 500
    f.setTank(QStringLiteral("014"), 5000, 400, today(8)); // well above 100
    // The warning levels are written straight into TANK in litres, without SaveWarnLevel.
    test::run(f.db, QStringLiteral("UPDATE TANK SET WARNLEVEL = 900 WHERE QUALITY = '011'"));
    test::run(f.db, QStringLiteral("UPDATE TANK SET WARNLEVEL = 500 WHERE QUALITY = '013'"));
    test::run(f.db, QStringLiteral("UPDATE TANK SET WARNLEVEL = 100 WHERE QUALITY = '014'"));
    // 011: 1000 less 120 is 880, at or below 900. 012: -5, but it has no level. 013: 600 less 100
    // is exactly 500, so it is low. 014: its 07:00 row is before the level, so it stays at 400.
    f.dispense({"011 120 09:00", "012 105 09:00", "013 100 09:00", "014 20 07:00"});

    // The start-up's look: every low tank, by product number.
    const QVector<WatchedTank> low = TankWarning().look(f.db, unit).low;
    // Only 011 and 013 are low, in the order of their product numbers.
    QCOMPARE(low.size(), 2);
    QCOMPARE(low[0].quality, QStringLiteral("011"));
    QCOMPARE_NEAR(low[0].level, 880.0);
    QCOMPARE_NEAR(low[0].warnLevel, 900.0);
    QCOMPARE(low[1].quality, QStringLiteral("013"));
    QCOMPARE_NEAR(low[1].level, 500.0);
}

// What the window hears after each dispensing: the first look (start-up)
// tells every low tank, later looks only the ones that went low since; a
// changed warning level is told again, a removed one no longer watched.
void TestTankStock::oneLookAtEveryWatchedTank()
{
    Fixture f;
    // Pins now at 12:00, after all the dispensings of the test.
    core::FixedClock clock(today(12));
    const auto unit = unitNamed(QStringLiteral("ltr"));
    f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
    f.setTank(QStringLiteral("012"), 5000, 100, today(8));
    // 013 has no warning level, so it must not appear in any list even when it loses more.
    f.setTank(QStringLiteral("013"), 5000, 100, today(8)); // low, but nobody watches it
    QVERIFY(SaveWarnLevel(f.db, QStringLiteral("011"), 900.0, unit));
    QVERIFY(SaveWarnLevel(f.db, QStringLiteral("012"), 150.0, unit));

    // Reduces a list of tanks to their product numbers for comparison.
    const auto qualities = [](const QVector<WatchedTank> &tanks) {
        QStringList out;
        for (const WatchedTank &t : tanks)
            out << t.quality;
        return out;
    };
    TankWarning warning;
    // The first look reports 012, already below 150 at 100, as crossed as well as low.
    TankWarning::Look look = warning.look(f.db, unit);
    QCOMPARE(qualities(look.crossed), QStringList{"012"});
    QCOMPARE(qualities(look.low), QStringList{"012"});

    // 011 goes from 1000 to 850 and crosses 900. 013's dispensing changes nothing in the lists.
    f.dispense({"011 150 09:00", "013 10 09:00"});
    look = warning.look(f.db, unit);
    QCOMPARE(qualities(look.crossed), QStringList{"011"});
    QCOMPARE_NEAR(look.crossed[0].level, 850.0);
    QCOMPARE(qualities(look.low), (QStringList{"011", "012"}));

    // 011 sinks to 840 but was already low, so nothing new is crossed.
    f.dispense({"011 10 10:00"});
    QVERIFY(warning.look(f.db, unit).crossed.isEmpty());

    // 012 with a lower level that it still undercuts: told again.
    QVERIFY(SaveWarnLevel(f.db, QStringLiteral("012"), 120.0, unit));
    // The test calls forget after changing 012's level, so the next look treats 012 as new. Its
    // 100 is still at or below 120, so it is reported again.
    warning.forget(QStringLiteral("012"));
    QCOMPARE(qualities(warning.look(f.db, unit).crossed), QStringList{"012"});

    // Without a warning level 011 is not followed; a new one is told.
    QVERIFY(SaveWarnLevel(f.db, QStringLiteral("011"), std::nullopt, unit));
    // With its warning level removed, 011 leaves the low list although its level is still 840.
    look = warning.look(f.db, unit);
    QCOMPARE(qualities(look.low), QStringList{"012"});
    // A new level of 900 for 011 makes it watched again. 840 is below it, so the next look reports
    // it as crossed.
    QVERIFY(SaveWarnLevel(f.db, QStringLiteral("011"), 900.0, unit));
    QCOMPARE(qualities(warning.look(f.db, unit).crossed), QStringList{"011"});
}

void TestTankStock::warnLevelIsStoredInLitres()
{
    Fixture f;
    const auto gal = unitNamed(QStringLiteral("gal"));
    // Without a tank the warning level cannot be saved, and saving must not create a tank row.
    QVERIFY(!SaveWarnLevel(f.db, QStringLiteral("011"), 100.0, gal));
    QCOMPARE(test::count(f.db, QStringLiteral("TANK")), 0);

    f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
    QVERIFY(SaveWarnLevel(f.db, QStringLiteral("011"), 100.0, gal));
    // 100 gal are stored as 378.54 l. Reading back converts into whichever unit is asked for.
    QCOMPARE_NEAR(f.stored(QStringLiteral("WARNLEVEL")), 378.54);
    QCOMPARE_NEAR(*ReadWarnLevel(f.db, QStringLiteral("011"), gal), 100.0);
    QCOMPARE_NEAR(*ReadWarnLevel(f.db, QStringLiteral("011"), unitNamed(QStringLiteral("ltr"))), 378.54);

    // Saving nullopt clears the column to NULL, and reading then gives no value.
    QVERIFY(SaveWarnLevel(f.db, QStringLiteral("011"), std::nullopt, gal));
    QVERIFY(!ReadWarnLevel(f.db, QStringLiteral("011"), gal).has_value());
    QVERIFY(test::scalar(f.db, QStringLiteral("SELECT WARNLEVEL FROM TANK")).isNull());
}

void TestTankStock::warnLevelInput_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("level");
    // Input of blanks only is accepted and means no warning level, unlike text, which is refused
    // rather than read as 0.
    QTest::newRow("empty removes it") << "  "
                                      << "ltr" << true << QVariant();
    QTest::newRow("a number") << "250"
                              << "ltr" << true << QVariant(250.0);
    QTest::newRow("0") << "0"
                       << "ltr" << true << QVariant(0.0);
    QTest::newRow("text is no 0") << "wenig"
                                  << "ltr" << false << QVariant();
    QTest::newRow("negative") << "-1"
                              << "ltr" << false << QVariant();
    // The same litre limit as for a capacity: 2,641,819 gal are over 9,999,999 l.
    QTest::newRow("above the largest tank") << "2641819"
                                            << "gal" << false << QVariant();
}

void TestTankStock::warnLevelInput()
{
    QFETCH(QString, input);
    QFETCH(QString, unit);
    QFETCH(bool, accepted);
    QFETCH(QVariant, level);
    const WarnLevelInput r = ParseWarnLevel(input, unitNamed(unit), QLocale(QLocale::English));
    QCOMPARE(r.accepted, accepted);
    // Accepted without a value means the level is removed. Refused input also carries no value.
    QCOMPARE(r.level.has_value(), level.isValid());
    if (level.isValid())
        QCOMPARE(*r.level, level.toDouble());
}

// What a tank loses is what each run of a dispensing took out, as it was
// stored: an order dispensed again counts only its new run, deleting
// results gives nothing back, and rows written as the previous
// generation's import (the context variable set) move nothing.
void TestTankStock::levelCountsWhatEachRunTookOut()
{
    const auto unit = unitNamed(QStringLiteral("ltr"));
    {
        // Three blocks, each with a fresh database. Here the order's first 30 l run is before the
        // level. The rerun adds 20 at 09:00, making IST 50, yet only 20 leaves the tank: 1000 less
        // 20 is 980.
        Fixture f;
        f.dispense(QStringLiteral("011"), 30, yesterday(15)); // the first run, before the level was set
        const qint64 order = f.lastDispensing();
        f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
        f.rerun(order, 20, today(9));
        const TankDisplay d = ShowTankData(f.db, QStringLiteral("011"), unit);
        QCOMPARE_NEAR(d.dispensed, 20.0);
        QCOMPARE_NEAR(d.level, 980.0);
    }
    {
        // The 50 l of 011 dispensed since the level stay taken out after every row is deleted.
        Fixture f;
        f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
        f.dispense({"011 30 09:00", "011 20 10:00", "012 5 10:00"});
        test::run(f.db, QStringLiteral("DELETE FROM DISPENSINGDATA"));
        QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 950.0);
    }
    {
        Fixture f;
        f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
        db::FbTransaction tra(f.db, db::FbTransaction::Kind::Write);
        // The variable is set in the USER_TRANSACTION context, which lives only until this
        // transaction ends. The insert in the same transaction moves no tank.
        db::SqlQuery mark(f.db,
            QStringLiteral("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', '%1', '1') FROM RDB$DATABASE")
                .arg(db::TankMovements::NoTankMovementVariable));
        mark.exec(tra);
        db::SqlQuery q(f.db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, IST, DISPENSINGDATETIME) "
                           "VALUES ('1', '011', 6, 40, :T)"));
        q.bind(QStringLiteral("T"), today(9));
        q.exec(tra);
        // Committing ends the transaction and with it the variable. The later dispense on the same
        // connection therefore counts: 1000 less 5 is 995.
        tra.commit();
        QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 1000.0);
        // The next write of this connection moves the tank again.
        f.dispense({"011 5 09:30"});
        QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 995.0);
    }
}

// A withdrawal or a correction is a negative booking: the level falls, the
// booking is kept as a movement, and one that leaves the tank below zero is
// told before it is saved. A tank without a level cannot give anything. The
// capacity changes alone.
void TestTankStock::bookingsAndCapacity()
{
    Fixture f;
    // Pins now at 11:00, so the booking dated 10:45 and the 09:00 dispensing are both before the
    // level it writes.
    core::FixedClock clock(today(11));
    const auto unit = unitNamed(QStringLiteral("ltr"));
    f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
    // The current level is 1000 less 100, that is 900.
    f.dispense({"011 100 09:00"});

    // 900 less 150 gives 750 with nothing to ask about: the tank exists, is not below zero and the
    // booking is not refused.
    BookingCheck check = CheckTankBooking(f.db, QStringLiteral("011"), -150, unit);
    QVERIFY(!check.firstBooking && !check.refused && !check.belowZero);
    QCOMPARE_NEAR(check.levelAfter, 750.0);
    // The booking is saved like a refill of -150, which is why the display's last refill shows
    // -150.
    QCOMPARE_NEAR(SaveTankRefill(f.db, QStringLiteral("011"), -150, today(10, 45), 5000, unit), 750.0);
    TankDisplay d = ShowTankData(f.db, QStringLiteral("011"), unit);
    QCOMPARE_NEAR(d.level, 750.0);
    QCOMPARE_NEAR(d.lastRefill, -150.0);
    // The quantity is compared as text, so the exact rendering of the stored numeric is part of
    // what is checked, along with KIND 2.
    QCOMPARE(test::scalar(f.db, QStringLiteral("SELECT QUANTITY || ' ' || KIND FROM TANKMOVEMENT WHERE KIND = 2"))
                 .toString(),
        QStringLiteral("-150.0000000000000 2"));

    // 750 less 800 is -50: below zero is reported but not refused. Adding 800 gives 1550, which
    // raises nothing.
    check = CheckTankBooking(f.db, QStringLiteral("011"), -800, unit);
    QVERIFY(check.belowZero && !check.refused);
    QCOMPARE_NEAR(check.levelAfter, -50.0);
    QVERIFY(!CheckTankBooking(f.db, QStringLiteral("011"), 800, unit).belowZero);

    // A product without a tank: a first booking fills it, it cannot take out.
    QVERIFY(CheckTankBooking(f.db, QStringLiteral("012"), -5, unit).refused);
    // For a product without a tank a positive booking is allowed as the first one, while the -5
    // before it is refused.
    check = CheckTankBooking(f.db, QStringLiteral("012"), 5, unit);
    QVERIFY(check.firstBooking && !check.refused && !check.belowZero);

    // Gallons in, litres stored; the level stays what it was.
    QVERIFY(ChangeTankCapacity(f.db, QStringLiteral("011"), 1000, unitNamed(QStringLiteral("gal"))));
    // The expected 3785, rather than 3785.41, holds only because the shown capacity is rounded to
    // whole units, as with 2642 gal in showTankData.
    d = ShowTankData(f.db, QStringLiteral("011"), unit);
    QCOMPARE_NEAR(d.capacity, 3785.0); // 1000 gal are 3785.41 l
    QCOMPARE_NEAR(d.level, 750.0);
    // Changing the capacity of a product without a tank fails and creates no row.
    QVERIFY(!ChangeTankCapacity(f.db, QStringLiteral("012"), 1000, unit));
    QCOMPARE(test::count(f.db, QStringLiteral("TANK WHERE QUALITY = '012'")), 0);
}

// A database of the previous version starts its movements from its rows
// as they are: every level shows what it showed before the upgrade, and the
// next dispensing is counted once.
void TestTankStock::anUpgradeKeepsTheLevelShown()
{
    Fixture f(test::ProgramDataDir::Database::Version601);
    const auto unit = unitNamed(QStringLiteral("ltr"));
    // The older database has no TANKMOVEMENT table until the upgrade.
    QCOMPARE(test::count(f.db, QStringLiteral("RDB$RELATIONS WHERE RDB$RELATION_NAME = 'TANKMOVEMENT'")), 0);
    // The tank row is written by plain SQL, since this older schema is used before any upgrade.
    test::run(f.db,
        QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE, FUELLING, FUELLINGDATE) "
                       "VALUES ('011', 5000, 1000, '2026-03-10 08:00:00', 300, '2026-03-10 07:30:00')"));
    f.dispense({"011 7 07:59", "011 30 09:00", "011 20 10:00", "012 15 09:30"});
    // Five rows are stored in all, but the upgrade is expected to make four movements, so this
    // zero-quantity order gives none.
    f.dispense(QStringLiteral("011"), 0, today(11)); // an order that dispensed nothing

    QStringList errors;
    // Every line the upgrade reports is collected as an error, and none are expected.
    db::SchemaUpgrade(f.db, [&](const QString &line) { errors << line; }).checkSchemaVersion();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));

    QCOMPARE(test::count(f.db, QStringLiteral("TANKMOVEMENT")), 4);
    // 1000 less 30 and 20 gives 950; the 07:59 row and 012 are outside, as before the upgrade.
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 950.0);
    // After the upgrade a new dispensing moves the tank: 950 less 50 is 900.
    f.dispense({"011 50 12:00"});
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 900.0);
    // A second start finds everything in place and adds nothing.
    db::SchemaUpgrade(f.db, [&](const QString &line) { errors << line; }).checkSchemaVersion();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // Five movements: the four from the upgrade and the one of the 12:00 dispensing. The second
    // upgrade added none.
    QCOMPARE(test::count(f.db, QStringLiteral("TANKMOVEMENT")), 5);
}

void TestTankStock::whatCountsAgainstALevel_data()
{
    // Without a first refill the tank holds 1000 l at 08:00 and is refilled by 500 at 10:05:20,
    // giving 1500. A first refill is 1500 on its own.
    QTest::addColumn<bool>("firstRefill"); // else a tank of 1000 l at 08:00, refilled by 500
    QTest::addColumn<QStringList>("before"); // stored before the level is set at 10:05:20
    QTest::addColumn<QStringList>("after"); // stored after it, at 10:06
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("dispensed");

    // The link: what it stores after the level was set counts, whatever
    // the controller's clock said; what it stored before never counts
    // again.
    QTest::newRow("stored after, stamped a minute earlier")
        << false << QStringList{} << QStringList{"link 30 10:05:00"} << 1470.0 << 30.0;
    // Stored at 10:06 though stamped 09:05, the 30 l count against the level: 1500 less 30 is
    // 1470.
    QTest::newRow("stored after, the controller an hour behind")
        << false << QStringList{} << QStringList{"link 30 09:05:00"} << 1470.0 << 30.0;
    // Stored at 10:04, it was already in the level before the refill: 1000 less 30 plus 500 is
    // 1470. Its later stamp does not count it a second time, so nothing is dispensed since.
    QTest::newRow("stored before, stamped later")
        << false << QStringList{"link 30 10:06:00"} << QStringList{} << 1470.0 << 0.0;
    // 1000 less 20 plus 500 is 1480, and the later 30 makes 1450.
    QTest::newRow("stored before and after")
        << false << QStringList{"link 20 09:00:00"} << QStringList{"link 30 10:04:00"} << 1450.0 << 30.0;
    // A first refill of 1500, less the 30 stored after it, is 1470. In the next row the 30 stamped
    // after the refill time are taken off when the level is saved, so the level shows 1470 with
    // nothing dispensed since.
    QTest::newRow("first refill: stored after, stamped earlier")
        << true << QStringList{} << QStringList{"link 30 10:05:00"} << 1470.0 << 30.0;
    // Its refill time is now: what was dispensed since has left the tank.
    QTest::newRow("first refill: stored before, stamped later")
        << true << QStringList{"link 30 10:06:00"} << QStringList{} << 1470.0 << 0.0;
    // The previous generation's rows are history: a level set before
    // their time goes down by them, one set after it does not.
    QTest::newRow("taken over after, dated before the level")
        << false << QStringList{} << QStringList{"import 30 10:05:00"} << 1500.0 << 0.0;
    // The row before shows an import dated 10:05:00, before the level, moving nothing. This one is
    // dated 10:06, after the level, so it counts by its time: 1470.
    QTest::newRow("taken over after, dated after the level")
        << false << QStringList{} << QStringList{"import 30 10:06:00"} << 1470.0 << 30.0;
}

void TestTankStock::whatCountsAgainstALevel()
{
    QFETCH(bool, firstRefill);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(double, level);
    QFETCH(double, dispensed);
    Fixture f;
    const auto unit = unitNamed(QStringLiteral("ltr"));
    // The clock marks when each store happens: 10:04 for the stores before the level, 10:05:20 for
    // the level, 10:06 for the stores after. The expected counts follow this order, not the
    // controller's stamps.
    core::FixedClock clock(today(10, 4));
    if (!firstRefill)
        f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
    f.store(before);

    const QDateTime levelSet(kToday, QTime(10, 5, 20));
    clock.set(levelSet);
    // The refill time is the moment the level is set, so the level's date must come back as
    // exactly 10:05:20.
    SaveTankRefill(f.db, QStringLiteral("011"), firstRefill ? 1500 : 500, levelSet, 5000, unit);
    clock.set(today(10, 6));
    f.store(after);

    const TankDisplay d = ShowTankData(f.db, QStringLiteral("011"), unit);
    QCOMPARE(d.levelDate, levelSet);
    QCOMPARE_NEAR(d.level, level);
    QCOMPARE_NEAR(d.dispensed, dispensed);
}

// Several workstations share the database: the link stores on its own
// attachment while the office books. A store the booking did not see, since
// it was not committed yet, counts against the new level, once; and the
// store never waits for a booking's tank row.
void TestTankStock::aStoreCommittedWhileTheBookingRunsCountsOnce()
{
    Fixture f;
    const auto unit = unitNamed(QStringLiteral("ltr"));
    core::FixedClock clock(today(10, 5));
    f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
    // A second attachment to the same file plays the link, so its transactions are independent of
    // the fixture's connection.
    db::FbConnection link;
    test::attachFile(link, f.dir.databaseFile());

    {
        db::FbTransaction store(link, db::FbTransaction::Kind::Write);
        Fixture::store(link, store, QStringLiteral("link"), QStringLiteral("011"), 30, today(10, 4));
        // While the link's store is still open, the booking sees 1000 and returns 1500.
        QCOMPARE_NEAR(SaveTankRefill(f.db, QStringLiteral("011"), 500, today(10, 5), 5000, unit), 1500.0);
        store.commit();
    }
    // After the store commits, it counts against the new level: 1500 less 30 is 1470.
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 1470.0);
    // The next booking takes it in, and it stays counted once.
    clock.set(today(10, 10));
    // The next booking starts from 1470, not from 1500 less the 30 again: 1470 plus 100 is 1570.
    QCOMPARE_NEAR(SaveTankRefill(f.db, QStringLiteral("011"), 100, today(10, 10), 5000, unit), 1570.0);
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 1570.0);

    // A booking holding the tank row while the link stores.
    db::FbTransaction booking(f.db, db::FbTransaction::Kind::Write);
    // Updating ACTUALVALUE to itself changes nothing but makes the booking transaction hold the
    // tank row.
    db::SqlQuery hold(f.db, QStringLiteral("UPDATE TANK SET ACTUALVALUE = ACTUALVALUE WHERE QUALITY = '011'"));
    hold.exec(booking);
    QElapsedTimer waited;
    waited.start();
    {
        db::FbTransaction store(link, db::FbTransaction::Kind::Write);
        Fixture::store(link, store, QStringLiteral("link"), QStringLiteral("011"), 20, today(10, 11));
        store.commit();
    }
    // The store ran while the row was held. The test expects it to finish within two seconds, and
    // the booking commits only afterwards.
    QVERIFY2(waited.elapsed() < 2000, qPrintable(QStringLiteral("the store waited %1 ms").arg(waited.elapsed())));
    booking.commit();
    // 1570 less the 20 stored while the row was held gives 1550.
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 1550.0);
}

// A database of the version before this one keeps movements that all count
// by their time. The upgrade keeps them so, and so the levels shown; only
// the link's stores from then on count in the order of storing.
void TestTankStock::anUpgradeOfTheMovementsKeepsTheLevels()
{
    Fixture f;
    const auto unit = unitNamed(QStringLiteral("ltr"));
    core::FixedClock clock(today(12));
    // What that version had: no mark of a level taking a store in, and a
    // trigger that writes every dispensing by its time.
    test::run(f.db, QStringLiteral("DROP TRIGGER DISPENSINGDATA_TANKMOVEMENT"));
    // Together with the dropped trigger, this rebuilds the movement table of the previous version,
    // without the LEVELDATETIME column.
    test::run(f.db, QStringLiteral("DROP INDEX IDX_TANKMOVEMENT_QUALITY_LEVEL"));
    test::run(f.db, QStringLiteral("ALTER TABLE TANKMOVEMENT DROP LEVELDATETIME"));
    // This is the previous version's trigger. Each change of IST writes OLD less NEW as a movement
    // of kind 1, dated by the row's time or, failing that, the current timestamp. It is skipped
    // while the context variable is set.
    test::run(f.db,
        QStringLiteral("CREATE TRIGGER DISPENSINGDATA_TANKMOVEMENT FOR DISPENSINGDATA\n"
                       "ACTIVE AFTER INSERT OR UPDATE POSITION 10 AS\n"
                       "BEGIN\n"
                       "  IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'QV_NO_TANK_MOVEMENT') IS NULL\n"
                       "      AND COALESCE(NEW.IST, 0) <> COALESCE(OLD.IST, 0)) THEN\n"
                       "    INSERT INTO TANKMOVEMENT (QUALITY, QUANTITY, MOVEDATETIME, KIND, DISPENSING)\n"
                       "    VALUES (NEW.QUALITY, COALESCE(OLD.IST, 0) - COALESCE(NEW.IST, 0),\n"
                       "      COALESCE(NEW.DISPENSINGDATETIME, CURRENT_TIMESTAMP), 1, NEW.DISPENSING);\n"
                       "END"));
    f.setTank(QStringLiteral("011"), 5000, 1000, today(8));
    f.setTank(QStringLiteral("012"), 5000, 500, today(8));
    // The link stores at 12:00 by the clock, but this trigger dates the movements 07:59, 09:00 and
    // 10:00.
    f.store({"link 7 07:59:00", "link 30 09:00:00", "link 20 10:00:00"});
    f.dispense({"012 15 09:30", "012 15 07:30"});
    // The level as that version showed it: everything from the level's time on.
    const auto shownBefore = [&f](const char *quality) {
        return test::scalar(f.db,
            QStringLiteral("SELECT T.ACTUALVALUE + (SELECT COALESCE(SUM(M.QUANTITY), 0) FROM TANKMOVEMENT M "
                           "WHERE M.QUALITY = T.QUALITY AND M.KIND = 1 AND M.MOVEDATETIME >= T.ACTUALDATE) "
                           "FROM TANK T WHERE T.QUALITY = '%1'")
                .arg(QLatin1String(quality)))
            .toDouble();
    };
    QCOMPARE_NEAR(shownBefore("011"), 950.0);
    QCOMPARE_NEAR(shownBefore("012"), 485.0);

    QStringList errors;
    // The upgrade must keep the old movements counting by their time, so the levels read the same
    // as before it.
    db::SchemaUpgrade(f.db, [&](const QString &line) { errors << line; }).checkSchemaVersion();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 950.0);
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).dispensed, 50.0);
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("012"), unit).level, 485.0);

    // A store after the upgrade counts, though its controller is behind.
    f.store({"link 10 07:00:00"});
    // Stored after the upgrade, the 10 l stamped 07:00 still count: 950 less 10 is 940.
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 940.0);
    // The refill at 12:00 adds 60 to 940, giving 1000.
    QCOMPARE_NEAR(SaveTankRefill(f.db, QStringLiteral("011"), 60, today(12), 5000, unit), 1000.0);
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 1000.0);
    // A second start finds everything in place.
    db::SchemaUpgrade(f.db, [&](const QString &line) { errors << line; }).checkSchemaVersion();
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    // The second upgrade leaves the level as it was.
    QCOMPARE_NEAR(ShowTankData(f.db, QStringLiteral("011"), unit).level, 1000.0);
}

void TestTankStock::typedQuantities_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QVariant>("value"); // invalid: refused or, for a warning level, removed
    QTest::addColumn<TankInputError>("error");

    // An invalid value means refused for a booking or capacity. For a warning level with no error,
    // it means the level is removed.
    const QVariant none;
    const auto notANumber = TankInputError::NotAQuantity;
    const auto outOfRange = TankInputError::OutOfRange;
    // The workstation's decimal mark and the dot, both; nothing else.
    QTest::newRow("booking, German, comma") << "booking"
                                            << "de"
                                            << "120,5" << QVariant(120.5) << TankInputError::None;
    // German input also takes the dot, while English input does not take the comma, as the row for
    // English with a comma shows.
    QTest::newRow("booking, German, dot") << "booking"
                                          << "de"
                                          << "120.5" << QVariant(120.5) << TankInputError::None;
    QTest::newRow("booking, English, dot") << "booking"
                                           << "en"
                                           << " 120.5 " << QVariant(120.5) << TankInputError::None;
    QTest::newRow("booking, English, comma") << "booking"
                                             << "en"
                                             << "120,5" << none << notANumber;
    // A booking may be negative, since a withdrawal is a negative booking; a capacity or warning
    // level may not.
    QTest::newRow("booking, German withdrawal") << "booking"
                                                << "de"
                                                << "-30,5" << QVariant(-30.5) << TankInputError::None;
    QTest::newRow("booking, letters") << "booking"
                                      << "de"
                                      << "abc" << none << notANumber;
    QTest::newRow("booking, two marks") << "booking"
                                        << "en"
                                        << "1.2.3" << none << notANumber;
    // Thousands separators are not taken, so German "1.234,5" is not a quantity.
    QTest::newRow("booking, German thousands") << "booking"
                                               << "de"
                                               << "1.234,5" << none << notANumber;
    // An empty booking is refused, while an empty warning level is taken as removing it.
    QTest::newRow("booking, empty") << "booking"
                                    << "de"
                                    << "" << none << notANumber;
    QTest::newRow("capacity, German, comma") << "capacity"
                                             << "de"
                                             << "1500,5" << QVariant(1500.5) << TankInputError::None;
    QTest::newRow("capacity, German, dot") << "capacity"
                                           << "de"
                                           << "1500.5" << QVariant(1500.5) << TankInputError::None;
    QTest::newRow("capacity, letters") << "capacity"
                                       << "en"
                                       << "abc" << none << notANumber;
    // Letters and zero give different errors: not a quantity, and out of range.
    QTest::newRow("capacity, 0") << "capacity"
                                 << "en"
                                 << "0" << none << outOfRange;
    QTest::newRow("capacity, negative") << "capacity"
                                        << "de"
                                        << "-5" << none << outOfRange;
    // Ten million litres is over the 9,999,999 l limit.
    QTest::newRow("capacity, too large") << "capacity"
                                         << "en"
                                         << "10000000" << none << outOfRange;
    QTest::newRow("warning level, German, comma") << "warn"
                                                  << "de"
                                                  << "95,5" << QVariant(95.5) << TankInputError::None;
    QTest::newRow("warning level, English, comma") << "warn"
                                                   << "en"
                                                   << "95,5" << none << notANumber;
    QTest::newRow("warning level, negative") << "warn"
                                             << "en"
                                             << "-1" << none << outOfRange;
    QTest::newRow("warning level, empty removes it") << "warn"
                                                     << "de"
                                                     << " " << none << TankInputError::None;
}

void TestTankStock::typedQuantities()
{
    QFETCH(QString, field);
    QFETCH(QString, locale);
    QFETCH(QString, input);
    QFETCH(QVariant, value);
    QFETCH(TankInputError, error);
    const QLocale l(locale);
    const auto unit = unitNamed(QStringLiteral("ltr"));
    TankInput result;
    // The three parsers share TankInputError, so each field is checked against the same error
    // column. The warning result is copied into a TankInput for the common comparison.
    if (field == QLatin1String("booking")) {
        result = ParseTankBooking(input, l);
    } else if (field == QLatin1String("capacity")) {
        result = ParseTankCapacity(input, unit, l);
    } else {
        const WarnLevelInput warn = ParseWarnLevel(input, unit, l);
        // A warning level is accepted exactly when no error is reported.
        QCOMPARE(warn.accepted, warn.error == TankInputError::None);
        result.value = warn.level;
        result.error = warn.error;
    }
    QCOMPARE(result.error, error);
    QCOMPARE(result.value.has_value(), value.isValid());
    if (value.isValid())
        QCOMPARE(*result.value, value.toDouble());
}

// A withdrawal that leaves the tank below zero and a refill that takes it
// above its capacity are asked about; the check names the level after it
// and the capacity it was checked against (for a new tank the one just
// entered).
void TestTankStock::bookingsOutsideTheTank()
{
    Fixture f;
    core::FixedClock clock(today(11));
    const auto unit = unitNamed(QStringLiteral("ltr"));
    // Capacity 1000 with 900 at 08:00, less the 100 of 011 at 09:00, gives 800. 012 has no tank.
    f.setTank(QStringLiteral("011"), 1000, 900, today(8));
    f.dispense({"011 100 09:00", "012 100 09:00"});

    // 800 plus 250 is 1050, above 1000. Plus 200 would reach exactly 1000, which is not above.
    BookingCheck check = CheckTankBooking(f.db, QStringLiteral("011"), 250, unit);
    QVERIFY(check.aboveCapacity && !check.belowZero);
    QCOMPARE_NEAR(check.levelAfter, 1050.0);
    QCOMPARE_NEAR(check.capacity, 1000.0);
    QVERIFY(!CheckTankBooking(f.db, QStringLiteral("011"), 200, unit).aboveCapacity);
    // 800 less 850 is -50, below zero and not above the capacity.
    check = CheckTankBooking(f.db, QStringLiteral("011"), -850, unit);
    QVERIFY(check.belowZero && !check.aboveCapacity);
    QCOMPARE_NEAR(check.levelAfter, -50.0);

    // A first refill dated before a dispensing: what it would store.
    check = CheckTankBooking(f.db, QStringLiteral("012"), 2050, unit, 2000.0, today(8));
    // A first booking for 012 of 2050, dated 08:00, less the 100 dispensed at 09:00, gives 1950,
    // within the entered capacity of 2000. 2150 would give 2050, above it.
    QVERIFY(check.firstBooking && !check.aboveCapacity);
    QCOMPARE_NEAR(check.levelAfter, 1950.0);
    QVERIFY(CheckTankBooking(f.db, QStringLiteral("012"), 2150, unit, 2000.0, today(8)).aboveCapacity);
}

// Runs the tests without a GUI application object. The moc include is needed because the test
// class is declared in this file.
QTEST_GUILESS_MAIN(TestTankStock)
#include "tst_tankstock.moc"
