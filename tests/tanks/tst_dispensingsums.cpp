// The running sums of the orders table against the table itself: on a
// random table with every kind of later change (time, product, operator,
// quantity, controller, the operator set after the end, deletions, several
// changes in one transaction), the consumption overview read from the sums
// gives the same text as the statements over the rows, folded or not, in
// litres and in a unit with a factor; so do the database figures. A
// database made before the sums gets them at start-up, also while another
// attachment is in the middle of a store; a fold gives way to another
// transaction without losing or doubling anything.

#include "DbTest.h"

#include "db/DispensingSums.h"
#include "db/SchemaUpgrade.h"
#include "db/SnapshotTransaction.h"
#include "tanks/ConsumptionOverview.h"
#include "tanks/DatabaseFigures.h"

#include <QRandomGenerator>
#include <QTest>

#include <thread>

using namespace qv;
using namespace qv::tanks;
namespace DispensingSums = qv::db::DispensingSums;

namespace {

const QDate kFirstDay(2026, 3, 1);
constexpr int kDays = 12;

const QLocale kGerman(QLocale::German, QLocale::Germany);

const ConsumptionHeadings kHeadings{QStringLiteral("Product"), QStringLiteral("Quantity"),
    QStringLiteral("Operator no."), QStringLiteral("Operator name"), QStringLiteral("Dispensings"),
    QStringLiteral("Total")};

db::TUmrechnungsEinheit unit(const QString &name, int decimals)
{
    db::TUmrechnungsEinheit u;
    u.setUnit(name);
    u.setDecimals(decimals);
    return u;
}

const db::TUmrechnungsEinheit kLitres = unit(QStringLiteral("ltr"), 2);
const db::TUmrechnungsEinheit kGallons = unit(QStringLiteral("gal"), 3);

struct Period {
    QDate from;
    QDate upTo;
};

// The whole time, part of it, one day, and periods reaching past either end.
const Period kPeriods[] = {
    {kFirstDay, kFirstDay.addDays(kDays - 1)},
    {kFirstDay.addDays(3), kFirstDay.addDays(7)},
    {kFirstDay.addDays(5), kFirstDay.addDays(5)},
    {kFirstDay.addDays(kDays - 2), kFirstDay.addDays(kDays + 5)},
    {kFirstDay.addDays(-9), kFirstDay},
};

QString text(const ConsumptionOverview &o, const db::TUmrechnungsEinheit &u)
{
    return ConsumptionOverviewText(o, kHeadings, u, kGerman);
}

// A random orders table and random changes to it, as the program and the
// device link make them and as older data may hold them: products with and
// without a name row (two codes share a name, one differs only by a
// trailing blank), operators with and without a name row, rows without an
// operator (not ended), without a time, never released, quantities with
// three decimals and sums of them, times on the edges of a day.
struct Fixture {
    test::ProgramDataDir dir;
    db::FbConnection db;
    QRandomGenerator random;
    QVector<qint64> keys;

    explicit Fixture(quint32 seed) : random(seed)
    {
        test::attachFile(db, dir.databaseFile());
        test::run(db, QStringLiteral("INSERT INTO QUALITYNAME (QUALITY, QUALITYNAME) VALUES ('12', '012')"));
        test::run(db, QStringLiteral("DELETE FROM USERNAME WHERE USERNUMBER = 9"));
    }

    bool chance(int percent) { return int(random.bounded(100)) < percent; }

    QVariant quality()
    {
        static const char *const qualities[] = {"011", "012", "013", "014", "12", "12 ", "A01"};
        if (chance(4))
            return QVariant();
        return QString::fromLatin1(qualities[random.bounded(int(std::size(qualities)))]);
    }
    QVariant operatorNumber() { return chance(20) ? QVariant() : QVariant(int(random.bounded(1, 11))); }
    QVariant controller() { return chance(15) ? QVariant() : QVariant(int(random.bounded(4))); }
    QVariant quantity()
    {
        if (chance(3))
            return QVariant();
        // A run after an earlier one adds its litres in a double, as the
        // recorder does: 0.1 + 0.2 is not 0.3 there.
        const double first = double(random.bounded(30000)) / 1000.0;
        return chance(30) ? first + double(random.bounded(1000)) / 1000.0 : first;
    }
    // A moment in the days around the periods, a tenth of them on the edge
    // of a day; null now and then.
    QVariant moment()
    {
        if (chance(3))
            return QVariant();
        const QDate day = kFirstDay.addDays(random.bounded(-3, kDays + 3));
        switch (random.bounded(10)) {
        case 0:
            return QDateTime(day, QTime(0, 0));
        case 1:
            return QDateTime(day, QTime(23, 59, 59, 999));
        default:
            return QDateTime(day, QTime(0, 0).addMSecs(random.bounded(86400000)));
        }
    }

    void insert(db::FbTransaction *tra = nullptr)
    {
        db::SqlQuery q(db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, VRK, USERNUMBER, STATUS, IST, "
                           "DISPENSINGDATETIME) VALUES ('1', :Q, :VRK, :U, 6, :IST, :T) RETURNING DISPENSING"));
        q.bind(QStringLiteral("Q"), quality());
        q.bind(QStringLiteral("VRK"), controller());
        q.bind(QStringLiteral("U"), operatorNumber());
        q.bind(QStringLiteral("IST"), quantity());
        q.bind(QStringLiteral("T"), moment());
        q.exec(tra);
        keys << q.value(0).toLongLong();
    }

    void insertRows(int n)
    {
        db::FbTransaction tra(db, db::FbTransaction::Kind::Write);
        for (int i = 0; i < n; ++i)
            insert(&tra);
        // A few in the last tenth of a millisecond of a day, which no
        // period ending that day holds.
        test::run(db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, VRK, USERNUMBER, IST, "
                           "DISPENSINGDATETIME) VALUES ('2', '011', 1, 3, 4.5, "
                           "TIMESTAMP '2026-03-06 23:59:59.9995')"));
        tra.commit();
        keys << test::scalar(db, QStringLiteral("SELECT MAX(DISPENSING) FROM DISPENSINGDATA")).toLongLong();
    }

    qint64 anyKey() { return keys.at(random.bounded(int(keys.size()))); }

    // One random change of a row: each column the sums depend on, the
    // operator set on a row that had none, the quantity added to, the row
    // deleted, or a new row.
    void change(db::FbTransaction *tra = nullptr)
    {
        const qint64 key = anyKey();
        QString set;
        QVariant value;
        switch (random.bounded(9)) {
        case 0:
            set = QStringLiteral("DISPENSINGDATETIME = :V");
            value = moment();
            break;
        case 1:
            set = QStringLiteral("QUALITY = :V");
            value = quality();
            break;
        case 2:
            set = QStringLiteral("USERNUMBER = :V");
            value = operatorNumber();
            break;
        case 3:
            set = QStringLiteral("USERNUMBER = COALESCE(USERNUMBER, :V)");
            value = int(random.bounded(1, 11));
            break;
        case 4:
            set = QStringLiteral("IST = :V");
            value = quantity();
            break;
        case 5:
            set = QStringLiteral("IST = COALESCE(IST, 0) + :V, DISPENSINGDATETIME = COALESCE(DISPENSINGDATETIME, :V2)");
            value = double(random.bounded(5000)) / 1000.0;
            break;
        case 6:
            set = QStringLiteral("VRK = :V");
            value = controller();
            break;
        case 7: {
            db::SqlQuery q(db, QStringLiteral("DELETE FROM DISPENSINGDATA WHERE DISPENSING = :K"));
            q.bind(QStringLiteral("K"), key);
            q.exec(tra);
            keys.removeOne(key);
            return;
        }
        default:
            insert(tra);
            return;
        }
        db::SqlQuery q(
            db, QStringLiteral("UPDATE DISPENSINGDATA SET ") + set + QStringLiteral(" WHERE DISPENSING = :K"));
        q.bind(QStringLiteral("V"), value);
        if (set.contains(QStringLiteral(":V2")))
            q.bind(QStringLiteral("V2"), QDateTime(kFirstDay.addDays(2), QTime(8, 0)));
        q.bind(QStringLiteral("K"), key);
        q.exec(tra);
    }

    // Changes in transactions of one to eight (the same row may be changed
    // twice in one).
    void changeRows(int n)
    {
        while (n > 0) {
            db::FbTransaction tra(db, db::FbTransaction::Kind::Write);
            for (int k = int(random.bounded(1, 9)); k > 0 && n > 0; --k, --n)
                change(&tra);
            tra.commit();
        }
    }

    ConsumptionOverview overviewOf(const ConsumptionStatements &s, const Period &p)
    {
        const auto run = [&](const QString &sql) {
            auto q = std::make_unique<db::SqlQuery>(db, sql);
            q->bind(QStringLiteral("DATE1"), PeriodStart(p.from));
            q->bind(QStringLiteral("DATE2"), PeriodEnd(p.upTo));
            q->exec();
            return q;
        };
        ConsumptionOverview o;
        o.from = p.from;
        o.upTo = p.upTo;
        const auto products = run(s.products);
        while (products->next())
            o.products.append({products->value(0).toString(), products->value(1).toDouble()});
        const auto operators = run(s.operators);
        while (operators->next())
            o.operators.append(
                {operators->value(0).toString(), operators->value(1).toString(), operators->value(2).toDouble()});
        const auto totals = run(s.totals);
        if (totals->next()) {
            o.count = totals->value(0).toLongLong();
            o.total = totals->value(1).toDouble();
        }
        return o;
    }

    double figureOfRows(DatabaseFigure figure, const db::TUmrechnungsEinheit &u)
    {
        return test::scalar(db, DatabaseFigureStatement(figure, u, false)).toDouble();
    }

    int changeRowsLeft() { return test::count(db, QStringLiteral("DISPENSINGSUMCHANGE")); }
};

void dropTheSums(db::FbConnection &db)
{
    db.executeImmediate(QStringLiteral("DROP TRIGGER ") + DispensingSums::Trigger);
    for (const QString &table : {DispensingSums::FilledTable, DispensingSums::ChangeTable, DispensingSums::Table})
        db.executeImmediate(QStringLiteral("DROP TABLE ") + table);
}

bool sumsReady(db::FbConnection &db)
{
    db::SnapshotTransaction tra(db, db::SnapshotTransaction::Access::ReadOnly);
    return DispensingSums::ready(tra);
}

// Every period in both units: the text over the sums as they stand (change
// rows not folded), then as the overview reads it (folding first), against
// the text over the rows; and the figures.
void compareWithTheRows(Fixture &f, const char *stage)
{
    const bool sums = sumsReady(f.db);
    for (const db::TUmrechnungsEinheit &u : {kLitres, kGallons}) {
        for (const Period &p : kPeriods) {
            const QString rows = text(f.overviewOf(ConsumptionOverviewStatements(u), p), u);
            const QString where
                = QStringLiteral("%1, %2 %3 .. %4")
                      .arg(QLatin1String(stage), u.Einheit, p.from.toString(Qt::ISODate), p.upTo.toString(Qt::ISODate));
            if (sums)
                QVERIFY2(text(f.overviewOf(ConsumptionSumStatements(u), p), u) == rows, qPrintable(where));
            QVERIFY2(text(ReadConsumptionOverview(f.db, p.from, p.upTo, u), u) == rows, qPrintable(where));
        }
        QCOMPARE(qint64(ReadDatabaseFigure(f.db, DatabaseFigure::OpenOrders, u)),
            qint64(f.figureOfRows(DatabaseFigure::OpenOrders, u)));
        QCOMPARE(qint64(ReadDatabaseFigure(f.db, DatabaseFigure::Released, u)),
            qint64(f.figureOfRows(DatabaseFigure::Released, u)));
        QCOMPARE(TotalQuantityText(ReadDatabaseFigure(f.db, DatabaseFigure::TotalQuantity, u), u, kGerman),
            TotalQuantityText(f.figureOfRows(DatabaseFigure::TotalQuantity, u), u, kGerman));
    }
}

} // namespace

class TestDispensingSums : public QObject {
    Q_OBJECT
private slots:
    void theSumsGiveWhatTheRowsGive_data();
    void theSumsGiveWhatTheRowsGive();
    void anOlderDatabaseGetsItsSumsAtStart();
    void theFillWaitsForAStoreBegunWithoutTheTrigger();
    void aFoldGivesWayAndAStoreMeanwhileCountsOnce();
    void theLastDigitDoesNotDependOnTheOrderOfAdding();
};

void TestDispensingSums::theSumsGiveWhatTheRowsGive_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("seed 1") << quint32(1);
    QTest::newRow("seed 20261213") << quint32(20261213);
}

void TestDispensingSums::theSumsGiveWhatTheRowsGive()
{
    QFETCH(quint32, seed);
    Fixture f(seed);
    QVERIFY(sumsReady(f.db));
    f.insertRows(2500);
    compareWithTheRows(f, "after the inserts");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.changeRowsLeft(), 0);

    f.changeRows(600);
    QVERIFY(f.changeRowsLeft() > 0);
    compareWithTheRows(f, "after changes");
    if (QTest::currentTestFailed())
        return;

    // Folded again after more changes, and changes on top of that.
    f.changeRows(600);
    QCOMPARE(DispensingSums::fold(f.db), DispensingSums::Folding::Folded);
    QCOMPARE(f.changeRowsLeft(), 0);
    f.changeRows(300);
    compareWithTheRows(f, "after a fold and more changes");
    if (QTest::currentTestFailed())
        return;

    // Every row gone: nothing is left over in any sum.
    test::run(f.db, QStringLiteral("DELETE FROM DISPENSINGDATA"));
    compareWithTheRows(f, "after deleting all");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(test::count(f.db, QStringLiteral("DISPENSINGSUM")), 0);
}

void TestDispensingSums::anOlderDatabaseGetsItsSumsAtStart()
{
    Fixture f(7);
    f.insertRows(1500);
    f.changeRows(200);
    dropTheSums(f.db);
    // Without them the readers add up the rows.
    f.changeRows(200);
    compareWithTheRows(f, "without the sums");
    if (QTest::currentTestFailed())
        return;

    QStringList log;
    db::SchemaUpgrade(f.db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(sumsReady(f.db));
    QVERIFY(test::count(f.db, QStringLiteral("DISPENSINGSUM")) > 0);
    compareWithTheRows(f, "filled at start");
    if (QTest::currentTestFailed())
        return;

    f.changeRows(300);
    compareWithTheRows(f, "filled at start, changed since");
    if (QTest::currentTestFailed())
        return;

    // The next start leaves the filled sums alone.
    db::SchemaUpgrade(f.db, [&](const QString &line) { log << line; }).checkSchemaVersion();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    compareWithTheRows(f, "after the next start");
    if (QTest::currentTestFailed())
        return;
}

// A store whose transaction began before the trigger existed writes no
// change rows. The fill must not start until that transaction has ended,
// or a store it commits after the fill's snapshot was taken would be in
// no sum at all.
void TestDispensingSums::theFillWaitsForAStoreBegunWithoutTheTrigger()
{
    Fixture f(11);
    f.insertRows(300);
    dropTheSums(f.db);

    db::FbConnection device;
    test::attachFile(device, f.dir.databaseFile());
    db::FbTransaction store(device, db::FbTransaction::Kind::Write);
    db::SqlQuery q(device,
        QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, VRK, USERNUMBER, IST, DISPENSINGDATETIME) "
                       "VALUES ('3', '013', 2, 4, 7.25, TIMESTAMP '2026-03-04 10:00:00')"));
    q.exec(store);

    QStringList log;
    std::thread start([&] {
        db::FbConnection c;
        test::attachFile(c, f.dir.databaseFile());
        DispensingSums::ensure(c, [&](const QString &line) { log << line; });
        c.detach();
    });
    // The store commits once the trigger is there, while the start waits.
    QTRY_VERIFY_WITH_TIMEOUT(
        test::count(f.db, QStringLiteral("RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'DISPENSINGDATA_SUMS'")) == 1, 10000);
    store.commit();
    start.join();
    QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(sumsReady(f.db));
    compareWithTheRows(f, "filled while a store was open");
    if (QTest::currentTestFailed())
        return;
    device.detach();
}

void TestDispensingSums::aFoldGivesWayAndAStoreMeanwhileCountsOnce()
{
    Fixture f(3);
    f.insertRows(200);
    f.changeRows(100);
    const int changes = f.changeRowsLeft();
    QVERIFY(changes > 0);

    // Another workstation in the middle of its own fold.
    db::FbConnection other;
    test::attachFile(other, f.dir.databaseFile());
    auto otherFold = std::make_unique<db::SnapshotTransaction>(other, db::SnapshotTransaction::Access::ReadWrite);
    otherFold->execute(QStringLiteral("DELETE FROM DISPENSINGSUMCHANGE"));

    QCOMPARE(DispensingSums::fold(f.db), DispensingSums::Folding::GaveUp);
    // A store meanwhile goes through: the trigger only inserts.
    f.changeRows(50);
    compareWithTheRows(f, "while another fold is open");
    if (QTest::currentTestFailed())
        return;

    otherFold.reset(); // rolled back
    QCOMPARE(DispensingSums::fold(f.db), DispensingSums::Folding::Folded);
    compareWithTheRows(f, "after the other fold gave up");
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.changeRowsLeft(), 0);
    other.detach();
}

// Three quantities whose double sum is 12.345 in one order and
// 12.344999999999999 in another: rounded to two decimals 12.35 and 12.34.
// Summed exactly, the overview shows 12,35 whichever order the engine
// takes, over the rows and over the sums.
void TestDispensingSums::theLastDigitDoesNotDependOnTheOrderOfAdding()
{
    for (const QVector<double> &order : {QVector<double>{0.1, 0.2, 12.045}, QVector<double>{12.045, 0.2, 0.1}}) {
        Fixture f(0);
        for (double litres : order) {
            db::SqlQuery q(f.db,
                QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, VRK, USERNUMBER, IST, "
                               "DISPENSINGDATETIME) VALUES ('1', '011', 1, 7, :IST, TIMESTAMP '2026-03-02 10:00')"));
            q.bind(QStringLiteral("IST"), litres);
            q.exec();
        }
        const Period day{kFirstDay.addDays(1), kFirstDay.addDays(1)};
        const QStringList lines
            = text(f.overviewOf(ConsumptionOverviewStatements(kLitres), day), kLitres).split(QLatin1Char('\n'));
        QCOMPARE(lines.last(), QStringLiteral("Total: 12,35"));
        QCOMPARE(
            text(ReadConsumptionOverview(f.db, day.from, day.upTo, kLitres), kLitres), lines.join(QLatin1Char('\n')));
    }
}

QTEST_GUILESS_MAIN(TestDispensingSums)
#include "tst_dispensingsums.moc"
