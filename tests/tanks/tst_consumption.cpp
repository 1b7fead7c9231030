// The consumption overview and the database figures on a real database: the
// output's sections, padding and order, the display unit in every section,
// dispensings without a name row, the period's bounds (including the end of
// today), open orders never counting, and the four figures of the database
// tab.

#include "DbTest.h"

#include "core/Clock.h"
#include "tanks/ConsumptionOverview.h"
#include "tanks/DatabaseFigures.h"

#include <QTest>

using namespace qv;
using namespace qv::tanks;

namespace {

// kToday is the last day of most periods and the day the fixed clock stands on; kFrom is the first
// day.
const QDate kToday(2026, 3, 10);
const QDate kFrom(2026, 3, 1);

QDateTime at(const QDate &day, int hour, int minute = 0, int second = 0, int ms = 0)
{
    return QDateTime(day, QTime(hour, minute, second, ms));
}

db::TUmrechnungsEinheit unit(const QString &name, int decimals)
{
    db::TUmrechnungsEinheit u;
    u.setUnit(name);
    u.setDecimals(decimals);
    return u;
}

// The product and operator quantity headings get the unit appended, as " (ltr)".
const ConsumptionHeadings kHeadings{QStringLiteral("Product"), QStringLiteral("Dispensed quantity"),
    QStringLiteral("Operator no."), QStringLiteral("Operator name"), QStringLiteral("Number of dispensings"),
    QStringLiteral("Total quantity")};

// Decimal comma and dd.MM.yyyy dates, as the expected lines show.
const QLocale kGerman(QLocale::German, QLocale::Germany);

struct Fixture {
    test::ProgramDataDir dir;
    db::FbConnection db;

    Fixture() { test::attachFile(db, dir.databaseFile()); }

    // A row of the orders table. operatorNumber < 0: no operator yet (an
    // order not ended); vrk < 0: never released.
    void row(const QString &quality, double litres, const QDateTime &when, int operatorNumber, int vrk = 1,
        int status = 6)
    {
        // Every row has order number '1'; only the columns the overview and the figures read are
        // set.
        db::SqlQuery q(db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, VRK, USERNUMBER, STATUS, IST, "
                           "DISPENSINGDATETIME) VALUES ('1', :Q, :VRK, :U, :S, :IST, :T)"));
        q.bind(QStringLiteral("Q"), quality);
        // A negative vrk or operator number is bound as NULL.
        q.bind(QStringLiteral("VRK"), vrk < 0 ? QVariant() : QVariant(vrk));
        q.bind(QStringLiteral("U"), operatorNumber < 0 ? QVariant() : QVariant(operatorNumber));
        q.bind(QStringLiteral("S"), status);
        q.bind(QStringLiteral("IST"), litres);
        q.bind(QStringLiteral("T"), when);
        q.exec();
    }

    void name(const QString &quality, const QString &name)
    {
        // An UPDATE, so the name row must exist already; a product whose name row is left alone
        // shows its code, as "012" does below.
        test::run(db, QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = '%1' WHERE QUALITY = '%2'").arg(name, quality));
    }

    // Litres with two decimals unless a unit is given.
    ConsumptionOverview read(const QDate &from, const QDate &upTo, const db::TUmrechnungsEinheit &u = unit("ltr", 2))
    {
        return ReadConsumptionOverview(db, from, upTo, u);
    }
};

QStringList linesOf(const ConsumptionOverview &o, const db::TUmrechnungsEinheit &u = unit("ltr", 2))
{
    // Splitting on '\n' gives one entry per line, with empty strings for the blank lines.
    return ConsumptionOverviewText(o, kHeadings, u, kGerman).split(QLatin1Char('\n'));
}

QStringList productNames(const ConsumptionOverview &o)
{
    QStringList names;
    for (const ProductConsumption &p : o.products)
        names << p.name;
    return names;
}

QStringList operatorNumbers(const ConsumptionOverview &o)
{
    QStringList numbers;
    for (const OperatorConsumption &op : o.operators)
        numbers << op.number;
    return numbers;
}

} // namespace

class TestConsumption : public QObject {
    Q_OBJECT
private slots:
    void outputSectionsInOrder();
    void outputMarksHeadingsAndFigures();
    void displayUnitInEverySection_data();
    void displayUnitInEverySection();
    void rowsWithoutNameRowCountOnlyInTotals();
    void periodBounds_data();
    void periodBounds();
    void lastDayTodayIncludesTheEndOfToday();
    void emptyPeriod();
    void chartBarsLargestFirst();
    void databaseFigures();
    void databaseFiguresOfAnEmptyTable();
};

void TestConsumption::outputSectionsInOrder()
{
    Fixture f;
    // The name is longer than the 12-character padding, so it is written whole and the tab follows
    // directly.
    f.name(QStringLiteral("011"), QStringLiteral("Engine oil 5W30 long life")); // longer than the padding
    f.row(QStringLiteral("011"), 12.5, at(kToday, 9), 7);
    f.row(QStringLiteral("011"), 7.5, at(kToday, 10), 12);
    // Midnight of the first day counts, so 012 is in the period.
    f.row(QStringLiteral("012"), 4.25, at(kFrom, 0), 7);

    // Worked figures: 011 is 12.5 + 7.5 = 20,00; operator 7 is 12.5 + 4.25 = 16,75; three
    // dispensings, 24,25 in all; products sorted by name, "012" before "Engine oil…".
    const QStringList expected{
        QString(),
        QStringLiteral("01.03.2026 - 10.03.2026"),
        QString(),
        QString(),
        QStringLiteral("Product     \tDispensed quantity (ltr)"),
        QStringLiteral("012         \t4,25"),
        QStringLiteral("Engine oil 5W30 long life\t20,00"),
        QString(),
        QString(),
        QStringLiteral("Operator no.\tOperator name\tDispensed quantity (ltr)"),
        // The number as stored, the name as its row holds it ("007").
        QStringLiteral("7\t007\t\t16,75"),
        QStringLiteral("12\t012\t\t7,50"),
        QString(),
        QStringLiteral("Number of dispensings: 3"),
        QString(),
        QStringLiteral("Total quantity: 24,25"),
    };
    QCOMPARE(linesOf(f.read(kFrom, kToday)), expected);
}

void TestConsumption::outputMarksHeadingsAndFigures()
{
    Fixture f;
    // One dispensing of 1 litre: its count "1" and total "1,00" are the only Figure spans.
    f.row(QStringLiteral("011"), 1, at(kToday, 9), 7);
    using Style = OverviewSpan::Style;
    QStringList headings;
    QStringList figures;
    for (const OverviewLine &line :
         ConsumptionOverviewLines(f.read(kFrom, kToday), kHeadings, unit("ltr", 2), kGerman)) {
        for (const OverviewSpan &span : line) {
            if (span.style == Style::Heading)
                headings << span.text;
            else if (span.style == Style::Figure)
                figures << span.text;
        }
    }
    QCOMPARE(headings,
        QStringList({QStringLiteral("Product     \tDispensed quantity (ltr)"),
            QStringLiteral("Operator no.\tOperator name\tDispensed quantity (ltr)")}));
    // Only the figures stand out, not their labels.
    QCOMPARE(figures, QStringList({QStringLiteral("1"), QStringLiteral("1,00")}));
}

void TestConsumption::displayUnitInEverySection_data()
{
    QTest::addColumn<QString>("unitName");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown"); // 10 litres, German decimal comma

    QTest::newRow("litres, 2 decimals") << "ltr" << 2 << "10,00";
    // 6 + 4 = 10 litres are summed and then converted: 2,64 gallons at two decimals, 3 at none.
    QTest::newRow("gallons, 2 decimals") << "gal" << 2 << "2,64";
    QTest::newRow("pints, 1 decimal") << "pt" << 1 << "21,1";
    QTest::newRow("quarts, 3 decimals") << "qt" << 3 << "10,567";
    QTest::newRow("gallons, no decimals") << "gal" << 0 << "3";
}

void TestConsumption::displayUnitInEverySection()
{
    QFETCH(QString, unitName);
    QFETCH(int, decimals);
    QFETCH(QString, shown);

    Fixture f;
    // Two dispensings of the same product and operator: the sum is converted.
    f.row(QStringLiteral("011"), 6, at(kToday, 9), 7);
    f.row(QStringLiteral("011"), 4, at(kToday, 10), 7);
    const db::TUmrechnungsEinheit u = unit(unitName, decimals);
    const QStringList lines = linesOf(f.read(kFrom, kToday, u), u);

    // The unit name written after every quantity heading.
    const QString suffix = QStringLiteral(" (") + u.Einheit + QLatin1Char(')');
    // With one product and one operator the layout of outputSectionsInOrder gives: 4 product
    // heading, 5 its row, 8 operator heading, 9 operator row.
    QVERIFY2(lines.at(4).endsWith(suffix), qPrintable(lines.at(4)));
    QCOMPARE(lines.at(5), QStringLiteral("011         \t") + shown);
    QVERIFY2(lines.at(8).endsWith(suffix), qPrintable(lines.at(8)));
    QCOMPARE(lines.at(9), QStringLiteral("7\t007\t\t") + shown);
    QCOMPARE(lines.last(), QStringLiteral("Total quantity: ") + shown);
}

void TestConsumption::rowsWithoutNameRowCountOnlyInTotals()
{
    Fixture f;
    // Deleting the name rows leaves the dispensings themselves untouched.
    test::run(f.db, QStringLiteral("DELETE FROM QUALITYNAME WHERE QUALITY = '013'"));
    test::run(f.db, QStringLiteral("DELETE FROM USERNAME WHERE USERNUMBER = 8"));
    f.row(QStringLiteral("011"), 2, at(kToday, 9), 7);
    f.row(QStringLiteral("013"), 3, at(kToday, 9), 7); // product without a name
    f.row(QStringLiteral("012"), 5, at(kToday, 9), 8); // operator without a name

    // 013 has no name row, so the products list only 011 and 012; operator 8 has none, so
    // operators list only 7, with 2 + 3 = 5; count and total still take all three rows, 2 + 3 + 5
    // = 10.
    const ConsumptionOverview o = f.read(kFrom, kToday);
    QCOMPARE(productNames(o), QStringList({QStringLiteral("011"), QStringLiteral("012")}));
    QCOMPARE(o.products.at(0).quantity, 2.0);
    QCOMPARE(operatorNumbers(o), QStringList({QStringLiteral("7")}));
    QCOMPARE(o.operators.at(0).quantity, 5.0);
    QCOMPARE(o.count, qint64(3));
    QCOMPARE(o.total, 10.0);
}

void TestConsumption::periodBounds_data()
{
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<int>("operatorNumber");
    QTest::addColumn<bool>("counts");

    // The last day ends two days before kToday, so the day after it is an ordinary past day and
    // not today.
    const QDate upTo = kToday.addDays(-2);
    QTest::newRow("last moment before the first day") << at(kFrom.addDays(-1), 23, 59, 59, 999) << 7 << false;
    QTest::newRow("start of the first day") << at(kFrom, 0) << 7 << true;
    QTest::newRow("last millisecond of the last day") << at(upTo, 23, 59, 59, 999) << 7 << true;
    QTest::newRow("start of the day after") << at(upTo.addDays(1), 0) << 7 << false;
    // An order that has not ended has no operator yet, whatever its status.
    QTest::newRow("open order inside the period") << at(kFrom.addDays(3), 12) << -1 << false;
}

void TestConsumption::periodBounds()
{
    QFETCH(QDateTime, when);
    QFETCH(int, operatorNumber);
    QFETCH(bool, counts);

    Fixture f;
    // An open order gets status 2 and no operator; every other row gets status 6.
    f.row(QStringLiteral("011"), 10, when, operatorNumber, 1, operatorNumber < 0 ? 2 : 6);
    const ConsumptionOverview o = f.read(kFrom, kToday.addDays(-2));
    QCOMPARE(o.count, qint64(counts ? 1 : 0));
    QCOMPARE(o.total, counts ? 10.0 : 0.0);
    QCOMPARE(o.products.size(), counts ? 1 : 0);
    QCOMPARE(o.operators.size(), counts ? 1 : 0);
}

void TestConsumption::lastDayTodayIncludesTheEndOfToday()
{
    Fixture f;
    // A dispensing dated later today than the clock stands (a controller's
    // clock ahead of ours, or the overview left open): the period still
    // holds all of today.
    core::FixedClock clock(at(kToday, 8));
    f.row(QStringLiteral("011"), 1, at(kToday, 23, 59, 59, 900), 7);
    f.row(QStringLiteral("011"), 2, at(kToday, 7), 7);
    const ConsumptionOverview o = f.read(kFrom, core::Clock::today());
    QCOMPARE(o.count, qint64(2));
    QCOMPARE(o.total, 3.0);
}

void TestConsumption::emptyPeriod()
{
    Fixture f;
    // The day before kFrom lies outside the period.
    f.row(QStringLiteral("011"), 10, at(kFrom.addDays(-1), 12), 7);
    // A new order with no operator, no controller and status 0 never counts.
    f.row(QStringLiteral("011"), 10, at(kToday, 12), -1, -1, 0);
    const QStringList expected{
        QString(),
        QStringLiteral("01.03.2026 - 10.03.2026"),
        QString(),
        QString(),
        QStringLiteral("Product     \tDispensed quantity (gal)"),
        QString(),
        QString(),
        QStringLiteral("Operator no.\tOperator name\tDispensed quantity (gal)"),
        QString(),
        QStringLiteral("Number of dispensings: 0"),
        QString(),
        // The sum over no rows is null in the database; it shows as 0.
        QStringLiteral("Total quantity: 0,000"),
    };
    // Gallons at three decimals, so the empty sum shows as 0,000.
    const db::TUmrechnungsEinheit gal = unit(QStringLiteral("gal"), 3);
    // Both headings are written even with no rows below them.
    QCOMPARE(linesOf(f.read(kFrom, kToday, gal), gal), expected);
}

// Largest first in the display unit; equal quantities in the text's order
// (products by name, operators by number, 7 before 12); names without their
// blanks, an operator without a name by its number.
void TestConsumption::chartBarsLargestFirst()
{
    Fixture f;
    f.name(QStringLiteral("011"), QStringLiteral("Gear oil"));
    f.name(QStringLiteral("012"), QStringLiteral("ATF"));
    f.name(QStringLiteral("014"), QStringLiteral("Coolant"));
    // The trailing blanks are dropped from the bar's name.
    test::run(f.db, QStringLiteral("UPDATE USERNAME SET USERNAME = 'Miller  ' WHERE USERNUMBER = 3"));
    // With an empty name, the bar shows the operator's number, "12".
    test::run(f.db, QStringLiteral("UPDATE USERNAME SET USERNAME = '' WHERE USERNUMBER = 12"));
    // In gallons: ATF's 10 litres become 2,642; Gear oil and 013, 4 litres each, are equal at
    // 1,057, so text order puts "013" first; operator 3's 10 + 0.5 = 10.5 litres give 2,774.
    f.row(QStringLiteral("011"), 4, at(kToday, 8), 7);
    f.row(QStringLiteral("012"), 10, at(kToday, 9), 3);
    f.row(QStringLiteral("013"), 4, at(kToday, 10), 12);
    f.row(QStringLiteral("014"), 0.5, at(kToday, 11), 3);
    const db::TUmrechnungsEinheit gal = unit(QStringLiteral("gal"), 3);
    const ConsumptionOverview o = f.read(kFrom, kToday, gal);

    const auto shown = [](const QVector<ConsumptionBar> &bars) {
        QStringList lines;
        for (const ConsumptionBar &bar : bars)
            lines << bar.name + QLatin1Char('=') + bar.value;
        return lines;
    };
    QCOMPARE(shown(ProductBars(o, gal, kGerman)),
        (QStringList{"ATF=2,642", "013=1,057", "Gear oil=1,057", "Coolant=0,132"}));
    QCOMPARE(shown(OperatorBars(o, gal, kGerman)), (QStringList{"Miller=2,774", "007=1,057", "12=1,057"}));
    // The bar's quantity matches its shown figure, 2.642.
    QCOMPARE(ProductBars(o, gal, kGerman).first().quantity, 2.642);
}

void TestConsumption::databaseFigures()
{
    Fixture f;
    // The rows are placed relative to the real present, which the future count is taken against.
    const QDateTime now = QDateTime::currentDateTime();
    // Never released: two new orders, one of them dated ahead.
    f.row(QStringLiteral("011"), 0, now.addDays(-1), -1, -1, 0);
    f.row(QStringLiteral("011"), 0, now.addDays(2), -1, -1, 0);
    // Released: running (something dispensed already), interrupted, ended,
    // and one dated in the future by a controller's clock.
    f.row(QStringLiteral("011"), 1.5, now.addSecs(-600), -1, 3, 2);
    // Controller 0 is not NULL, so this row counts as released.
    f.row(QStringLiteral("012"), 4, now.addDays(-40), 7, 0, 3);
    f.row(QStringLiteral("012"), 4.5, now.addDays(-400), 7, 1, 6);
    f.row(QStringLiteral("013"), 10, now.addSecs(3600), 8, 2, 6);

    // openOrders 2 are the rows with no controller; released 4 are those with one, 0 included;
    // inFuture 2 are one of each kind; total 0 + 0 + 1.5 + 4 + 4.5 + 10 = 20.
    const DatabaseFigures litres = ReadDatabaseFigures(f.db, unit("ltr", 2));
    QCOMPARE(litres.openOrders, qint64(2));
    QCOMPARE(litres.released, qint64(4));
    QCOMPARE(litres.inFuture, qint64(2));
    // Every status, the running order's litres included.
    QCOMPARE(litres.totalQuantity, 20.0);
    // Two blanks stand between the figure and the unit.
    QCOMPARE(TotalQuantityText(litres.totalQuantity, unit("ltr", 2), kGerman), QStringLiteral("20,00  ltr"));

    const db::TUmrechnungsEinheit gal = unit(QStringLiteral("gal"), 2);
    const DatabaseFigures gallons = ReadDatabaseFigures(f.db, gal);
    // The same 20 litres shown in gallons at two decimals.
    QCOMPARE(TotalQuantityText(gallons.totalQuantity, gal, kGerman), QStringLiteral("5,28  gal"));
}

void TestConsumption::databaseFiguresOfAnEmptyTable()
{
    Fixture f;
    // Every row goes, including any the database came with.
    test::run(f.db, QStringLiteral("DELETE FROM DISPENSINGDATA"));
    const DatabaseFigures figures = ReadDatabaseFigures(f.db, unit("ltr", 2));
    QCOMPARE(figures.openOrders, qint64(0));
    QCOMPARE(figures.released, qint64(0));
    QCOMPARE(figures.inFuture, qint64(0));
    // In the C locale with a decimal point, an empty table still gives "0.00  ltr".
    QCOMPARE(TotalQuantityText(figures.totalQuantity, unit("ltr", 2), QLocale::c()), QStringLiteral("0.00  ltr"));
}

QTEST_GUILESS_MAIN(TestConsumption)
#include "tst_consumption.moc"
