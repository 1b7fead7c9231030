// Recording of running and ended dispensings in the orders table, on a copy
// of the delivered database: start, progress, result status, rows for
// dispensings without order, repeated end reports, failed stores and the
// lines for the status monitor and the communication log.

#include "DbTest.h"
#include "DispensingFixture.h"
#include "RecordingHost.h"

#include "core/Clock.h"
#include "db/FbError.h"
#include "device/DispensingRecorder.h"
#include "device/ReleaseDecision.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <memory>

using namespace qv;
using namespace qv::device;
using namespace qv::test;

namespace {

// Address 3, point 2 throughout; product 023 "Hydraulic" is connected there
// and operator 7 is "Miller".
constexpr int Address = 3;
constexpr int Point = 2;
const QDateTime TelegramTime(QDate(2024, 12, 9), QTime(14, 5));
const QDateTime EarlierTime(QDate(2024, 1, 1), QTime(8, 0));

// Builds a report for order 12345 at Address and Point, running or ended according to digit, with
// operator 7 and the date and time strings that make TelegramTime; the default position 0000 makes
// it a status telegram 2 report, and any other position makes it status telegram 3.
PointReport reportOf(int digit, double quantity, const QString &position = QStringLiteral("0000"))
{
    PointReport r;
    r.kind = position == QLatin1String("0000") ? TelegramKind::StatusTelegram2 : TelegramKind::StatusTelegram3;
    r.addressIndex = Address;
    r.point = Point;
    r.statusDigit = digit;
    // The padded raw number is the form expected in panel texts such as "finished: 00000012345"
    // and in the delete-order telegrams, while orderNumber is the form compared with the
    // ORDERNUMBER column.
    r.rawOrderNumber = QStringLiteral("00000012345");
    r.orderNumber = QStringLiteral("12345");
    r.orderPosition = position;
    r.quantity = quantity;
    r.operatorNumber = QStringLiteral("7");
    // Day, month and two-digit year, then hour and minute, in the layout the telegramDateTime rows
    // use; TelegramTime is the moment these two strings stand for.
    r.date = QStringLiteral("091224");
    r.time = QStringLiteral("1405");
    return r;
}

} // namespace

// Drives DispensingRecorder directly with hand-made PointReports. A fresh fixture's database,
// point status array, telegram queue, recording host and log are checked afterwards.
class TestRecording : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void resultStatus_data();
    void resultStatus();
    void endPicksTheRunningRow();

    void running_data();
    void running();
    void progressInDisplayUnit_data();
    void progressInDisplayUnit();
    void startAndProgressErrorsAreCaught_data();
    void startAndProgressErrorsAreCaught();

    void dispensingWithoutOrderGetsItsOwnRow_data();
    void dispensingWithoutOrderGetsItsOwnRow();
    void namesAtTheEnd_data();
    void namesAtTheEnd();
    void telegramDateTime_data();
    void telegramDateTime();

    void repeatedEndReport_data();
    void repeatedEndReport();
    void failedStoreIsStoredWhenRepeated_data();
    void failedStoreIsStoredWhenRepeated();

    void unwritableLogBlocksNoStore();
    void linesGoWhereSwitchedOn_data();
    void linesGoWhereSwitchedOn();

private:
    // Defaults put the row at the shared Point with ACTUAL 0; returns the new row's DISPENSING
    // key.
    qint64 insertOrder(int status, double soll, double ist, int point = Point, double actual = 0);
    QVariantMap rowOf(qint64 id);
    int autoRows();
    QStringList deleteTelegrams() const;
    // The status digit the last report left at Address and Point. The recorder reads it to tell a
    // start from progress, and a repeat from a new dispensing, so each test sets it as the decoder
    // would have.
    quint8 &pointStatus() { return m_fx->vrk[Address].PointStatus[Point]; }
    void refuseWrites();

    // Built per test in init; the recorder is made from this fixture's context, and cleanup resets
    // the recorder before the fixture.
    std::unique_ptr<DispensingFixture> m_fx;
    std::unique_ptr<DispensingRecorder> m_recorder;
};

// Applies to every test in the class. Expected texts such as "3,46 ltr" and "2,35 ltr" rely on the
// German decimal comma.
void TestRecording::initTestCase()
{
    // A decimal comma shows that quantities follow the system's format.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestRecording::init()
{
    // A new fixture per test function, so triggers, exceptions and rows from one test never reach
    // the next.
    m_fx = std::make_unique<DispensingFixture>();
    QVERIFY(m_fx->dir.isValid());
    // Connects product 023 to the point and names it and operator 7. The rows' QUALITY,
    // QUALITYNAME and USERNAME checks compare against these values.
    run(m_fx->db,
        QStringLiteral("UPDATE QUALITY SET QUALITY = '023' WHERE VRK = %1 AND POINT = %2").arg(Address).arg(Point));
    run(m_fx->db, QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = 'Hydraulic' WHERE QUALITY = '023'"));
    run(m_fx->db, QStringLiteral("UPDATE USERNAME SET USERNAME = 'Miller' WHERE USERNUMBER = 7"));

    // Created after the name tables are set, with the same context the tests later give to
    // ReleaseDecision.
    m_recorder = std::make_unique<DispensingRecorder>(m_fx->context());
}

void TestRecording::cleanup()
{
    m_recorder.reset();
    m_fx.reset();
}

// An order row of number 12345 released at the test's address.
qint64 TestRecording::insertOrder(int status, double soll, double ist, int point, double actual)
{
    // QUALITY '000' differs from the connected 023, so a stored '023' shows that the recorder
    // wrote the product. DISPENSINGDATETIME is EarlierTime, so a rewritten time is visible too.
    db::SqlQuery q(m_fx->db,
        QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, VRK, POINT, "
                       "STATUS, SOLL, IST, ACTUAL, DISPENSINGDATETIME) VALUES ('12345', '0000', "
                       "'000', :VRK, :POINT, :STATUS, :SOLL, :IST, :ACTUAL, :T) RETURNING DISPENSING"));
    q.bind(QStringLiteral("VRK"), Address)
        .bind(QStringLiteral("POINT"), point)
        .bind(QStringLiteral("STATUS"), status)
        .bind(QStringLiteral("SOLL"), soll)
        .bind(QStringLiteral("IST"), ist)
        .bind(QStringLiteral("ACTUAL"), actual)
        .bind(QStringLiteral("T"), EarlierTime);
    q.exec();
    // The RETURNING clause makes the generated key the first value of the executed query.
    return q.value(0).toLongLong();
}

QVariantMap TestRecording::rowOf(qint64 id)
{
    // When no row has the id, rowOf returns an empty map, and value() on it gives an invalid
    // QVariant; tests use that for NULL checks as well.
    db::SqlQuery q(m_fx->db, QStringLiteral("SELECT * FROM DISPENSINGDATA WHERE DISPENSING = %1").arg(id));
    q.exec();
    QVariantMap row;
    if (q.next()) {
        for (const QString &column : q.columnNames())
            row[column] = q.value(column);
    }
    return row;
}

int TestRecording::autoRows()
{
    // Rows the recorder inserts on its own for a dispensing without an order row carry this
    // ADDITIONAL text, which is how they are told apart from rows made by insertOrder.
    return count(m_fx->db, QStringLiteral("DISPENSINGDATA WHERE ADDITIONAL = 'auto stored value'"));
}

QStringList TestRecording::deleteTelegrams() const
{
    // Keeps only queue entries that begin with 03L, the form of every delete-order telegram
    // expected in these tests.
    return m_fx->queue.entries().filter(QRegularExpression(QStringLiteral("^03L")));
}

// Every insert and update of an order row fails from now on.
void TestRecording::refuseWrites()
{
    // The trigger raises this exception on every insert and update of DISPENSINGDATA, and its
    // message is what the debug-line checks search for. Each test has a fresh database, so
    // creating it twice never collides.
    m_fx->db.executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSE 'refused by the test'"));
    m_fx->db.executeImmediate(QStringLiteral("CREATE TRIGGER T_REFUSE FOR DISPENSINGDATA ACTIVE BEFORE INSERT OR UPDATE "
                                          "AS BEGIN EXCEPTION E_REFUSE; END"));
}

void TestRecording::resultStatus_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("soll");
    QTest::addColumn<double>("istBefore");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("ist");

    QTest::newRow("0.4 l ending with 3") << 3 << 0.4 << 0.0 << 0.0 << 4 << 0.4;
    QTest::newRow("0.4 l ending with 4") << 4 << 0.4 << 0.0 << 0.0 << 5 << 0.4;
    QTest::newRow("12 l ending with 4, preset reached") << 4 << 12.0 << 10.0 << 0.0 << 5 << 12.0;
    QTest::newRow("0.5 l ending with 5") << 5 << 0.5 << 0.0 << 0.0 << 3 << 0.5;
    QTest::newRow("0.49 l ending with 6") << 6 << 0.49 << 0.0 << 0.0 << 4 << 0.49;
    QTest::newRow("9.95 of 10") << 3 << 9.95 << 10.0 << 0.0 << 6 << 9.95;
    QTest::newRow("9.85 of 10") << 3 << 9.85 << 10.0 << 0.0 << 3 << 9.85;
    QTest::newRow("no preset, 2 l") << 3 << 2.0 << 0.0 << 0.0 << 3 << 2.0;
    QTest::newRow("second run reaches the preset") << 3 << 4.95 << 10.0 << 5.0 << 6 << 9.95;
    QTest::newRow("second run under 0.5 l past the preset") << 3 << 0.3 << 10.0 << 9.8 << 4 << 10.1;
}

void TestRecording::resultStatus()
{
    QFETCH(int, digit);
    QFETCH(double, quantity);
    QFETCH(double, soll);
    QFETCH(double, istBefore);
    QFETCH(int, status);
    QFETCH(double, ist);

    // A running row (status 2) with a progress value in ACTUAL, which the end must clear to 0.
    const qint64 id = insertOrder(2, soll, istBefore, Point, 3.3);
    pointStatus() = 2;

    // pointStatus 2 makes this the end of the dispensing that was running, not a repeat.
    m_recorder->HandleDispensingEnded(reportOf(digit, quantity));

    const QVariantMap row = rowOf(id);
    QCOMPARE(row.value("STATUS").toInt(), status);
    QCOMPARE(row.value("IST").toDouble(), ist);
    QCOMPARE(row.value("ACTUAL").toDouble(), 0.0);
    QCOMPARE(row.value("QUALITY").toString(), QStringLiteral("023"));
    QCOMPARE(row.value("QUALITYNAME").toString(), QStringLiteral("Hydraulic"));
    QCOMPARE(row.value("USERNUMBER").toInt(), 7);
    QCOMPARE(row.value("USERNAME").toString(), QStringLiteral("Miller"));
    QCOMPARE(row.value("DISPENSINGDATETIME").toDateTime(), TelegramTime);
    QCOMPARE(row.value("SOLL").toDouble(), soll);
    QCOMPARE(count(m_fx->db, QStringLiteral("DISPENSINGDATA")), 1);

    // Exactly one delete-order telegram, one "finished" panel text and one actualize call per
    // stored end.
    QCOMPARE(m_fx->queue.entries(), QStringList{QStringLiteral("03L0000001234500000")});
    QCOMPARE(m_fx->host.panels.value(3), QStringLiteral("finished: 00000012345"));
    QCOMPARE(m_fx->host.actualizeCalls, QStringList{QStringLiteral("1,0")});
}

// A point may hold an interrupted earlier run of the same order number
// beside the one running now; the quantity belongs to the running one.
void TestRecording::endPicksTheRunningRow()
{
    // An earlier status 3 row of the same order at the same point. Only the status 2 row may take
    // the quantity, so the earlier row keeps IST 1.5 and a NULL USERNAME.
    const qint64 earlier = insertOrder(3, 0, 1.5);
    const qint64 running = insertOrder(2, 0, 0, Point, 1.9);
    pointStatus() = 2;

    m_recorder->HandleDispensingEnded(reportOf(3, 2.0));

    QCOMPARE(rowOf(running).value("STATUS").toInt(), 3);
    QCOMPARE(rowOf(running).value("IST").toDouble(), 2.0);
    QCOMPARE(rowOf(earlier).value("IST").toDouble(), 1.5);
    QCOMPARE(rowOf(earlier).value("USERNAME"), QVariant());
}

// mode is OrderCheckValue (0 checks orders, 1 allows all) and previous is the point's last digit.
// The other columns give the row before and after, plus what the host was shown.
void TestRecording::running_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("previous");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("statusBefore");
    QTest::addColumn<int>("status");
    QTest::addColumn<double>("actual");
    QTest::addColumn<QString>("productName"); // "<null>": not written
    QTest::addColumn<bool>("timeWritten");
    QTest::addColumn<QString>("line"); // empty: none
    QTest::addColumn<QString>("panel"); // "<none>": not touched
    QTest::addColumn<int>("refreshes");

    const QString active = QStringLiteral("ADR[3][2] = Ordernumber (12345) active");
    const QString activePanel = QStringLiteral("active: 00000012345");
    const QString dispense = QStringLiteral("dispense: 12345 - 3,46 ltr");
    const QString none = QStringLiteral("<null>");

    // A start (status 1 to 2, product name and telegram time written) is recorded only after digit
    // 0 or 1, at 0 l, on a status 1 row, and not under allow all. From the running state (previous
    // 2), the quantity goes to ACTUAL on a row of status 1 or 2, but a status 3 row is left alone.
    QTest::newRow("first report at 0 l records the start")
        << 0 << 1 << 0.0 << 1 << 2 << 0.0 << QStringLiteral("Hydraulic") << true << active << activePanel << 1;
    QTest::newRow("first report after a digit 0 records the start")
        << 2 << 0 << 0.0 << 1 << 2 << 0.0 << QStringLiteral("Hydraulic") << true << active << activePanel << 1;
    QTest::newRow("first report already flowing records no start")
        << 0 << 1 << 0.05 << 1 << 1 << 0.0 << none << false << active << activePanel << 1;
    QTest::newRow("first report leaves a running row alone")
        << 0 << 1 << 0.0 << 2 << 2 << 0.0 << none << false << active << activePanel << 1;
    QTest::newRow("no start in allow all")
        << 1 << 1 << 0.0 << 1 << 1 << 0.0 << none << false << QString() << QStringLiteral("<none>") << 0;
    QTest::newRow("later report records the quantity")
        << 0 << 2 << 3.456 << 2 << 2 << 3.456 << none << true << QString() << dispense << 1;
    QTest::newRow("later report in allow all too")
        << 1 << 2 << 3.456 << 1 << 2 << 3.456 << none << true << QString() << dispense << 1;
    QTest::newRow("later report leaves an ended row alone")
        << 0 << 2 << 3.456 << 3 << 3 << 0.0 << none << false << QString() << dispense << 1;
}

void TestRecording::running()
{
    QFETCH(int, mode);
    QFETCH(int, previous);
    QFETCH(double, quantity);
    QFETCH(int, statusBefore);
    QFETCH(int, status);
    QFETCH(double, actual);
    QFETCH(QString, productName);
    QFETCH(bool, timeWritten);
    QFETCH(QString, line);
    QFETCH(QString, panel);
    QFETCH(int, refreshes);

    m_fx->host.username.OrderCheckValue = mode;
    const qint64 id = insertOrder(statusBefore, 10, 0);
    // The same order released at the next point is none of this report's business.
    const qint64 other = insertOrder(1, 10, 0, Point + 1);
    pointStatus() = quint8(previous);

    // Digit 2 is a running report; the quantity comes from the table row.
    m_recorder->HandleDispensingRunning(reportOf(2, quantity));

    const QVariantMap row = rowOf(id);
    QCOMPARE(row.value("STATUS").toInt(), status);
    QCOMPARE(row.value("ACTUAL").toDouble(), actual);
    QCOMPARE(row.value("QUALITYNAME").isNull() ? QStringLiteral("<null>") : row.value("QUALITYNAME").toString(),
        productName);
    QCOMPARE(row.value("DISPENSINGDATETIME").toDateTime(), timeWritten ? TelegramTime : EarlierTime);
    // While running, only ACTUAL may change; IST is written only by an end report.
    QCOMPARE(row.value("IST").toDouble(), 0.0);
    QCOMPARE(rowOf(other).value("STATUS").toInt(), 1);
    QCOMPARE(rowOf(other).value("DISPENSINGDATETIME").toDateTime(), EarlierTime);

    QCOMPARE(m_fx->host.statusLines, line.isEmpty() ? QStringList{} : QStringList{line});
    QCOMPARE(m_fx->host.panels.value(3, QStringLiteral("<none>")), panel);
    QCOMPARE(m_fx->host.refreshOpenOrdersCalls, refreshes);
    // Running reports write no debug line, make no actualize call and queue no telegram, whatever
    // the mode.
    QCOMPARE(m_fx->host.debugLines, QStringList{});
    QCOMPARE(m_fx->host.actualizeCalls, QStringList{});
    QVERIFY(m_fx->queue.isEmpty());
}

void TestRecording::progressInDisplayUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QString>("panel");

    // Stored litres shown in the workstation's unit and decimals, with a decimal comma and no
    // thousands separator. For example, 10 l shows as 2,642 gal and 1 l as 2 pt at zero decimals.
    QTest::newRow("litres, 2 decimals") << "ltr" << 2 << 3.456 << "dispense: 12345 - 3,46 ltr";
    QTest::newRow("gallons, 3 decimals") << "gal" << 3 << 10.0 << "dispense: 12345 - 2,642 gal";
    QTest::newRow("pints, no decimals") << "pt" << 0 << 1.0 << "dispense: 12345 - 2 pt";
    QTest::newRow("quarts, 1 decimal") << "qt" << 1 << 2.0 << "dispense: 12345 - 2,1 qt";
    QTest::newRow("litres, no grouping") << "ltr" << 1 << 1234.5 << "dispense: 12345 - 1234,5 ltr";
}

void TestRecording::progressInDisplayUnit()
{
    QFETCH(QString, unit);
    QFETCH(int, decimals);
    QFETCH(double, quantity);
    QFETCH(QString, panel);

    // Only the display unit changes; the stored quantities checked below stay in litres.
    m_fx->host.username.Einheit.setUnit(unit);
    m_fx->host.username.Einheit.setDecimals(decimals);
    const qint64 id = insertOrder(2, 0, 0);
    pointStatus() = 2;

    m_recorder->HandleDispensingRunning(reportOf(2, quantity));

    QCOMPARE(m_fx->host.panels.value(3), panel);
    // Stored quantities stay litres, while running and once ended, on the
    // order row and on a row of its own, whatever unit this workstation shows.
    QCOMPARE(rowOf(id).value("ACTUAL").toDouble(), quantity);
    // Digit 3 ends the running row, so its IST takes the litres.
    m_recorder->HandleDispensingEnded(reportOf(3, quantity));
    QCOMPARE(rowOf(id).value("IST").toDouble(), quantity);
    // With the table emptied, a digit 6 end finds no row and is stored in a row of its own, again
    // in litres.
    run(m_fx->db, QStringLiteral("DELETE FROM DISPENSINGDATA"));
    m_recorder->HandleDispensingEnded(reportOf(6, quantity + 1));
    QCOMPARE(scalar(m_fx->db, QStringLiteral("SELECT IST FROM DISPENSINGDATA")).toDouble(), quantity + 1);
}

void TestRecording::startAndProgressErrorsAreCaught_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<bool>("debugMonitor");
    QTest::addColumn<QString>("prefix");

    // previous 1 takes the start path and previous 2 the progress path. The debug line must begin
    // with the given prefix only when the debug monitor is on.
    QTest::newRow("start, debug monitor on") << 1 << true << "Error(744): ";
    QTest::newRow("start, debug monitor off") << 1 << false << QString();
    QTest::newRow("progress, debug monitor on") << 2 << true << "Error(692): ";
    QTest::newRow("progress, debug monitor off") << 2 << false << QString();
}

// A failed start or progress update must not end the handling of the point:
// the dispensing goes on and the grid is still refreshed.
void TestRecording::startAndProgressErrorsAreCaught()
{
    QFETCH(int, previous);
    QFETCH(bool, debugMonitor);
    QFETCH(QString, prefix);

    m_fx->host.debugActive = debugMonitor;
    const qint64 id = insertOrder(previous, 0, 0);
    pointStatus() = quint8(previous);
    // From here every write fails, both the start's status change and the progress value's ACTUAL
    // write.
    refuseWrites();

    // Progress needs a quantity, so it gets 1.5 l; the start is reported at 0 l.
    m_recorder->HandleDispensingRunning(reportOf(2, previous == 2 ? 1.5 : 0.0));

    if (debugMonitor) {
        QCOMPARE(m_fx->host.debugLines.size(), 1);
        QVERIFY2(m_fx->host.debugLines[0].startsWith(prefix), qPrintable(m_fx->host.debugLines[0]));
        QVERIFY2(
            m_fx->host.debugLines[0].contains(QStringLiteral("refused by the test")), qPrintable(m_fx->host.debugLines[0]));
    } else {
        QCOMPARE(m_fx->host.debugLines, QStringList{});
    }
    // The refresh still happens once, so the failure was caught inside HandleDispensingRunning and
    // not thrown to the caller.
    QCOMPARE(m_fx->host.refreshOpenOrdersCalls, 1);
    // The refused write leaves the row's status and ACTUAL as they were.
    QCOMPARE(rowOf(id).value("STATUS").toInt(), previous);
    QCOMPARE(rowOf(id).value("ACTUAL").toDouble(), 0.0);
}

void TestRecording::dispensingWithoutOrderGetsItsOwnRow_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("digit");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<int>("status");

    // Mode 1 is allow all and mode 0 checks orders; with neither kind of matching row, both modes
    // store the end in a new row. The status follows digit and quantity: 2.5 l with digit 3 gives
    // 6, while 0.3 l with digit 3 gives 4.
    QTest::newRow("allow all, 2.5 l ending with 3") << 1 << 3 << 2.5 << 6;
    QTest::newRow("allow all, 0.3 l ending with 3") << 1 << 3 << 0.3 << 4;
    QTest::newRow("allow all, 2.5 l ending with 4") << 1 << 4 << 2.5 << 5;
    QTest::newRow("allow all, 0.5 l ending with 6") << 1 << 6 << 0.5 << 6;
    QTest::newRow("never released, 2.5 l ending with 3") << 0 << 3 << 2.5 << 6;
}

void TestRecording::dispensingWithoutOrderGetsItsOwnRow()
{
    QFETCH(int, mode);
    QFETCH(int, digit);
    QFETCH(double, quantity);
    QFETCH(int, status);

    m_fx->host.username.OrderCheckValue = mode;
    m_fx->host.autoUpdate = true;
    // Neither a closed row at this point nor a running one at another is the
    // dispensing's order.
    const qint64 closed = insertOrder(4, 10, 1);
    // A status 2 row of the order, but at Point + 1, so it is not this point's running row and
    // keeps its status.
    const qint64 elsewhere = insertOrder(2, 10, 0, Point + 1);
    pointStatus() = 2;

    // Position 0007 makes it a status telegram 3 report, and the new row must carry that position.
    m_recorder->HandleDispensingEnded(reportOf(digit, quantity, QStringLiteral("0007")));

    QCOMPARE(autoRows(), 1);
    const qint64 id = scalar(m_fx->db,
        QStringLiteral("SELECT DISPENSING FROM DISPENSINGDATA "
                       "WHERE ADDITIONAL = 'auto stored value'"))
                          .toLongLong();
    const QVariantMap row = rowOf(id);
    QCOMPARE(row.value("ORDERNUMBER").toString(), QStringLiteral("12345"));
    QCOMPARE(row.value("ORDERPOSITION").toString(), QStringLiteral("0007"));
    QCOMPARE(row.value("QUALITY").toString(), QStringLiteral("023"));
    QCOMPARE(row.value("QUALITYNAME").toString(), QStringLiteral("Hydraulic"));
    QCOMPARE(row.value("VRK").toInt(), Address);
    QCOMPARE(row.value("POINT").toInt(), Point);
    QCOMPARE(row.value("USERNUMBER").toInt(), 7);
    QCOMPARE(row.value("USERNAME").toString(), QStringLiteral("Miller"));
    QCOMPARE(row.value("STATUS").toInt(), status);
    // The new row has no preset; the whole quantity goes to IST and none to ACTUAL.
    QCOMPARE(row.value("SOLL").toDouble(), 0.0);
    QCOMPARE(row.value("IST").toDouble(), quantity);
    QCOMPARE(row.value("ACTUAL").toDouble(), 0.0);
    QCOMPARE(row.value("DISPENSINGDATETIME").toDateTime(), TelegramTime);

    QCOMPARE(rowOf(closed).value("IST").toDouble(), 1.0);
    QCOMPARE(rowOf(elsewhere).value("STATUS").toInt(), 2);
    // The delete-order telegram ends in the report's position, 0007 here, not 0000.
    QCOMPARE(m_fx->queue.entries(), QStringList{QStringLiteral("03L0000001234500007")});
    QCOMPARE(m_fx->host.actualizeCalls, QStringList{QStringLiteral("1,1")});
}

void TestRecording::namesAtTheEnd_data()
{
    QTest::addColumn<QString>("removal");
    QTest::addColumn<QString>("operatorNumber");
    QTest::addColumn<QString>("productName");
    QTest::addColumn<QString>("userName");
    QTest::addColumn<int>("userNumber");

    // Each row names the SQL run before the end (empty: none), the operator number in the report,
    // and the expected QUALITYNAME, USERNAME and USERNUMBER.
    QTest::newRow("both named") << QString() << "7"
                                << "Hydraulic"
                                << "Miller" << 7;
    // Without a name row, QUALITYNAME takes the product number itself, 023.
    QTest::newRow("product without name") << "DELETE FROM QUALITYNAME WHERE QUALITY = '023'"
                                          << "7"
                                          << "023"
                                          << "Miller" << 7;
    // An operator without a name row leaves USERNAME empty but still stores the number.
    QTest::newRow("unknown operator") << "DELETE FROM USERNAME WHERE USERNUMBER = 7"
                                      << "7"
                                      << "Hydraulic"
                                      << "" << 7;
    // Status telegram 3 carries four digits; there are names only up to 999.
    QTest::newRow("operator of four digits") << QString() << "1234"
                                             << "Hydraulic"
                                             << "" << 1234;
}

void TestRecording::namesAtTheEnd()
{
    QFETCH(QString, removal);
    QFETCH(QString, operatorNumber);
    QFETCH(QString, productName);
    QFETCH(QString, userName);
    QFETCH(int, userNumber);

    // Runs before the order row is inserted, so the end report sees the reduced name tables.
    if (!removal.isEmpty())
        run(m_fx->db, removal);
    const qint64 id = insertOrder(2, 0, 0);
    pointStatus() = 2;
    PointReport report = reportOf(3, 2.0);
    report.operatorNumber = operatorNumber;

    m_recorder->HandleDispensingEnded(report);

    const QVariantMap row = rowOf(id);
    QCOMPARE(row.value("QUALITYNAME").toString(), productName);
    QCOMPARE(row.value("USERNAME").toString(), userName);
    QCOMPARE(row.value("USERNUMBER").toInt(), userNumber);
}

void TestRecording::telegramDateTime_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QString>("time");
    // Valid values are the day-month-year and hour-minute the strings spell. A non-digit, a day
    // the month lacks, hour 24 or a short date makes TelegramDateTime fall back to the clock.
    QTest::addColumn<QDateTime>("expected"); // invalid: the PC's current time

    QTest::newRow("new year's eve") << "311224"
                                    << "2359" << QDateTime(QDate(2024, 12, 31), QTime(23, 59));
    QTest::newRow("leap day at midnight") << "290224"
                                          << "0000" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("day not a number") << "xx1224"
                                      << "2359" << QDateTime();
    QTest::newRow("minute not a number") << "311224"
                                         << "23x9" << QDateTime();
    QTest::newRow("31 February") << "310224"
                                 << "1200" << QDateTime();
    QTest::newRow("29 February of a common year") << "290223"
                                                  << "1200" << QDateTime();
    QTest::newRow("hour 24") << "311224"
                             << "2400" << QDateTime();
    QTest::newRow("date cut short") << "3112"
                                    << "1200" << QDateTime();
}

void TestRecording::telegramDateTime()
{
    QFETCH(QString, date);
    QFETCH(QString, time);
    QFETCH(QDateTime, expected);

    const QDateTime now(QDate(2025, 3, 4), QTime(10, 11, 12, 345));
    // While this object exists, the fallback time is `now`, so an invalid telegram time can be
    // compared exactly, down to the milliseconds.
    const core::FixedClock clock(now);
    QCOMPARE(DispensingRecorder::TelegramDateTime(date, time), expected.isValid() ? expected : now);
}

void TestRecording::repeatedEndReport_data()
{
    QTest::addColumn<bool>("orderRow");
    // between lists steps joined by ", ": restart, a digit 0, 1 or 2 report, or "no points".
    // second names one field changed in the repeated end report. stores is 1 for a repeat and 2
    // for a new dispensing.
    QTest::addColumn<QString>("between"); // what happens between the two end reports
    QTest::addColumn<QString>("second");  // how the second end report differs from the first
    QTest::addColumn<int>("stores");

    for (bool orderRow : {true, false}) {
        const char *kind = orderRow ? "order row" : "no order row";
        // The same dispensing, reported again because the controller has not
        // dropped the order yet.
        QTest::addRow("%s: repeated", kind) << orderRow << "nothing" << "same" << 1;
        QTest::addRow("%s: repeated a minute later", kind) << orderRow << "nothing" << "a minute later" << 1;
        QTest::addRow("%s: repeated with end digit 6", kind) << orderRow << "nothing" << "digit 6" << 1;
        QTest::addRow("%s: repeated in hundredths", kind) << orderRow << "nothing" << "rounded" << 1;
        QTest::addRow("%s: repeated after a restart", kind) << orderRow << "restart" << "same" << 1;
        QTest::addRow("%s: repeated after a restart, digit 6", kind) << orderRow << "restart" << "digit 6" << 1;
        // A controller that reports idle for a moment (after a power cut,
        // say) and then its unacknowledged end again: still the same one.
        QTest::addRow("%s: digit 0 in between", kind) << orderRow << "0" << "same" << 1;
        QTest::addRow("%s: telegram 3 without points in between", kind) << orderRow << "no points" << "same" << 1;
        QTest::addRow("%s: restart, then digit 0", kind) << orderRow << "restart, 0" << "same" << 1;
        QTest::addRow("%s: restart, then no points", kind) << orderRow << "restart, no points" << "same" << 1;
        QTest::addRow("%s: running in between", kind) << orderRow << "2" << "same" << 1;
        // A new dispensing with the same figures: it needed a release.
        QTest::addRow("%s: release request in between", kind) << orderRow << "1" << "same" << 2;
        QTest::addRow("%s: idle, then a release request", kind) << orderRow << "0, 1" << "same" << 2;
        QTest::addRow("%s: restart, then a release request", kind) << orderRow << "restart, 1" << "same" << 2;
        QTest::addRow("%s: another operator", kind) << orderRow << "nothing" << "operator 8" << 2;
    }
}

// The controller repeats its end report until it has dropped the order; a
// repeat must not count the quantity twice, also after the program was
// restarted, but a new dispensing with the same figures must be stored.
void TestRecording::repeatedEndReport()
{
    QFETCH(bool, orderRow);
    QFETCH(QString, between);
    QFETCH(QString, second);
    QFETCH(int, stores);

    m_fx->host.username.OrderCheckValue = int(orderRow ? db::TAdminOrderCheck::oCheck : db::TAdminOrderCheck::oAllowAll);
    // Without an order row, the id stays 0 and is never read; the check goes through autoRows
    // instead.
    const qint64 id = orderRow ? insertOrder(2, 0, 0) : 0;
    // Decides release requests on the same context, so a digit 1 report goes the way the link
    // sends it.
    ReleaseDecision release(m_fx->context());
    pointStatus() = 2;

    // Every report reaches the recorder first, as the link routes it.
    const auto reported = [this](const PointReport &r) {
        m_recorder->PointReported(r);
        return r;
    };
    // Imitates a program restart: a new recorder and an empty point status array, while the
    // database stays. A repeat can then only be recognised from what was stored there.
    const auto restart = [this] {
        m_recorder = std::make_unique<DispensingRecorder>(m_fx->context());
        m_fx->vrk = VrkArray{};
    };

    // 2.004 l, so the "rounded" variant (2.0) differs only in the third decimal and must still be
    // taken for the same report.
    PointReport end = reportOf(3, 2.004);
    m_recorder->HandleDispensingEnded(reported(end));
    // The recorder does not set the point status itself; the decoder does so after each report,
    // which this line stands in for.
    pointStatus() = 3; // as the decoder stores it afterwards

    for (const QString &step : between.split(QStringLiteral(", "))) {
        if (step == QLatin1String("restart")) {
            restart();
        } else if (step == QLatin1String("0")) {
            m_recorder->HandleNoDispensing(reported(reportOf(0, 0)));
            pointStatus() = 0;
        } else if (step == QLatin1String("1")) {
            release.HandleReleaseRequest(reported(reportOf(1, 0)));
            pointStatus() = 1;
        } else if (step == QLatin1String("2")) {
            m_recorder->HandleDispensingRunning(reported(reportOf(2, 0)));
            pointStatus() = 2;
        } else if (step == QLatin1String("no points")) {
            // The link hands the recorder nothing for it.
            m_fx->vrk[Address].PointStatus.fill(0);
        }
    }

    if (second == QLatin1String("a minute later"))
        end.time = QStringLiteral("1406");
    else if (second == QLatin1String("digit 6"))
        end.statusDigit = 6;
    else if (second == QLatin1String("rounded"))
        end.quantity = 2.0;
    else if (second == QLatin1String("operator 8"))
        end.operatorNumber = QStringLiteral("8");
    m_recorder->HandleDispensingEnded(reported(end));

    // A repeat adds nothing. A new dispensing adds the second report's quantity: 2.004 + 2.004 =
    // 4.008 on the order row, or a second automatic row.
    double ist = 2.004 + (stores == 2 ? end.quantity : 0.0);
    if (orderRow) {
        QCOMPARE(rowOf(id).value("IST").toDouble(), ist);
        QCOMPARE(autoRows(), 0);
    } else {
        QCOMPARE(autoRows(), stores);
    }
    // Told to drop the order both times.
    QCOMPARE(deleteTelegrams(), QStringList(2, QStringLiteral("03L0000001234500000")));

    // Once the point has asked for a release, the note is gone from the
    // database too, so a restart does not take the next dispensing for a
    // repeat.
    release.HandleReleaseRequest(reported(reportOf(1, 0)));
    // The release request clears the end report noted in STOREDENDREPORT, so the next end report
    // is new even after a restart.
    QCOMPARE(count(m_fx->db, QStringLiteral("STOREDENDREPORT WHERE ORDERNUMBER IS NOT NULL")), 0);
    restart();
    // pointStatus 1 after the restart: the point asked for a release, so this end report is stored
    // once more.
    pointStatus() = 1;
    m_recorder->HandleDispensingEnded(reported(end));
    ist += end.quantity;
    if (orderRow)
        QCOMPARE(rowOf(id).value("IST").toDouble(), ist);
    else
        QCOMPARE(autoRows(), stores + 1);
}

void TestRecording::failedStoreIsStoredWhenRepeated_data()
{
    QTest::addColumn<bool>("orderRow");

    QTest::newRow("update of the order row fails") << true;
    QTest::newRow("insert of a new row fails") << false;
}

void TestRecording::failedStoreIsStoredWhenRepeated()
{
    QFETCH(bool, orderRow);

    // A running row holding 1.9 l of progress, which must survive the failed store unchanged.
    const qint64 id = orderRow ? insertOrder(2, 0, 0, Point, 1.9) : 0;
    pointStatus() = 2;
    refuseWrites();
    const PointReport end = reportOf(3, 2.0);

    // The store error is not caught inside HandleDispensingEnded; it reaches the caller as
    // db::FbError.
    QVERIFY_THROWS_EXCEPTION(db::FbError, m_recorder->HandleDispensingEnded(end));

    // Nothing stored, and the controller is not told to drop the order.
    if (orderRow) {
        const QVariantMap row = rowOf(id);
        QCOMPARE(row.value("STATUS").toInt(), 2);
        QCOMPARE(row.value("IST").toDouble(), 0.0);
        QCOMPARE(row.value("ACTUAL").toDouble(), 1.9);
        QCOMPARE(row.value("USERNAME"), QVariant());
    }
    QCOMPARE(autoRows(), 0);
    // Nothing was stored, so no delete-order telegram goes out and the controller keeps reporting
    // the end.
    QVERIFY(m_fx->queue.isEmpty());
    QCOMPARE(m_fx->host.actualizeCalls, QStringList{});

    // The status a repeated report meets: the decoder has stored digit 3 from the failed report.
    pointStatus() = 3;
    m_fx->db.executeImmediate(QStringLiteral("DROP TRIGGER T_REFUSE"));
    // The first call stores what the failed one could not; the second is a repeat and stores
    // nothing more, yet both queue a delete-order telegram.
    m_recorder->HandleDispensingEnded(end);
    m_recorder->HandleDispensingEnded(end);

    if (orderRow) {
        QCOMPARE(rowOf(id).value("STATUS").toInt(), 3);
        QCOMPARE(rowOf(id).value("IST").toDouble(), 2.0);
    } else {
        QCOMPARE(autoRows(), 1);
    }
    // Only one actualize call, from the single store; the repeat makes none.
    QCOMPARE(m_fx->host.actualizeCalls, QStringList{QStringLiteral("1,0")});
    QCOMPARE(deleteTelegrams().size(), 2);
}

void TestRecording::unwritableLogBlocksNoStore()
{
    // The day's log file cannot be written (a folder stands in its place):
    // the dispensing is stored and the controller told to drop it all the
    // same, and the failure is reported once, not once per line.
    m_fx->log.SetWriteLog(true);
    // A folder at the log file's path makes every write to the file fail.
    QVERIFY(QDir().mkpath(m_fx->log.currentFileName()));
    QStringList failures;
    m_fx->log.setFailureHandler([&](const std::exception &e) { failures << QString::fromLocal8Bit(e.what()); });
    const qint64 id = insertOrder(2, 0, 0);
    pointStatus() = 2;

    // Digit 3 with 2.0 l, then an idle report, then digit 4 with 1.0 l. Different figures make the
    // second a new dispensing: IST 2.0 + 1.0 = 3.0, status 5.
    m_recorder->HandleDispensingEnded(reportOf(3, 2.0));
    m_recorder->PointReported(reportOf(0, 0));
    m_recorder->HandleNoDispensing(reportOf(0, 0));
    m_recorder->HandleDispensingEnded(reportOf(4, 1.0));

    QCOMPARE(rowOf(id).value("IST").toDouble(), 3.0);
    QCOMPARE(rowOf(id).value("STATUS").toInt(), 5);
    QCOMPARE(deleteTelegrams().size(), 2);
    // Four reports and several log lines, but the handler runs once. The log then stays marked as
    // failing.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures.first().contains(QLatin1String("communication log")), qPrintable(failures.first()));
    QVERIFY(m_fx->log.failing());
}

void TestRecording::linesGoWhereSwitchedOn_data()
{
    QTest::addColumn<bool>("debugMonitor");
    QTest::addColumn<bool>("writeLog");

    // All four combinations of debug monitor and communication log, each switched on or off.
    QTest::newRow("neither") << false << false;
    QTest::newRow("debug monitor") << true << false;
    QTest::newRow("communication log") << false << true;
    QTest::newRow("both") << true << true;
}

// One dispensing from the free point to its end: which reports leave a line.
void TestRecording::linesGoWhereSwitchedOn()
{
    QFETCH(bool, debugMonitor);
    QFETCH(bool, writeLog);

    // The fixed clock decides the log file's name and the time stamp at the head of each log line.
    const core::FixedClock clock(QDateTime(QDate(2024, 12, 9), QTime(14, 5, 9)));
    m_fx->host.debugActive = debugMonitor;
    m_fx->log.SetWriteLog(writeLog);
    insertOrder(1, 0, 0);

    // A panel text set beforehand shows that the idle report clears panel 3 to an empty string,
    // not that it leaves it untouched.
    m_fx->host.panels[3] = QStringLiteral("something");
    m_recorder->HandleNoDispensing(reportOf(0, 0));
    QCOMPARE(m_fx->host.panels.value(3, QStringLiteral("<none>")), QString());
    pointStatus() = 1;
    m_recorder->HandleDispensingRunning(reportOf(2, 0));
    pointStatus() = 2;
    // A progress report at 1.2 l leaves no line: only idle, start and end appear among the three
    // lines below.
    m_recorder->HandleDispensingRunning(reportOf(2, 1.2));
    m_recorder->HandleDispensingEnded(reportOf(3, 2.346));

    // The end line shows 2.346 l rounded to two decimals with the system's decimal comma, as 2,35.
    const QStringList lines{
        QStringLiteral("ADR [3][2] = no active dispensing"),
        QStringLiteral("ADR[3][2] = Ordernumber (12345) active"),
        QStringLiteral("ADR[3][2] = Order finished (12345) 2,35 ltr"),
    };
    QCOMPARE(m_fx->host.statusLines, debugMonitor ? lines : QStringList{});
    QFile file(m_fx->dir.settingsDir() + QStringLiteral("log-09-12-2024.txt"));
    QCOMPARE(file.exists(), writeLog);
    if (writeLog) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray expected;
        for (const QString &line : lines)
            expected += (QStringLiteral("09.12.2024 - 14:05:09 # -> ") + line + QStringLiteral("\r\n")).toUtf8();
        QCOMPARE(file.readAll(), expected);
    }
    // These lines go to statusLines, never to debugLines, whether or not the debug monitor is on.
    QCOMPARE(m_fx->host.debugLines, QStringList{});
}

QTEST_GUILESS_MAIN(TestRecording)
#include "tst_recording.moc"
