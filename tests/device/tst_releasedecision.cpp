// The release decision for a mechanic's request at a dispensing point, on a
// copy of the delivered database: which order row is released, what the
// controller is answered, and what the status bar and the logs say.

#include "DbTest.h"
#include "DispensingFixture.h"
#include "RecordingHost.h"

#include "core/Clock.h"
#include "db/FbError.h"
#include "device/ReleaseDecision.h"
#include "device/TelegramDecoder.h"

#include <QtTest>

#include <memory>

using namespace qv;
using namespace qv::device;
using namespace qv::test;

namespace {

// One request as the decoder hands it on, and the product at its point
// ("<none>": the point has no row in QUALITY).
struct Request {
    // Value for the host's order-check setting; the rows below use 0 for the normal check, 1 to
    // allow every request and 2 to deny every request.
    int mode = 0; // TAdminOrderCheck
    QChar address = QLatin1Char('3');
    int point = 2;
    // Order number as it arrives, eleven characters; reportOf normalises it for matching, while
    // the queued answers echo it unchanged, as in 03F0000001234510000.
    QString raw = QStringLiteral("00000012345");
    // "0000" makes reportOf build a status telegram 2, which takes a row at any position; any
    // other value builds a status telegram 3 whose position must equal ORDERPOSITION.
    QString position = QStringLiteral("0000");
    double quantity = 1.0;
    // Written into QUALITY for the report's address index and point before the rows are inserted;
    // the default 023 equals the product of the standard row in decision_data.
    QString pointProduct = QStringLiteral("023");
};

} // namespace

// Lets Request serve as a column type for QTest::addColumn and QFETCH in decision().
Q_DECLARE_METATYPE(Request)

class TestReleaseDecision : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void decision_data();
    void decision();

    void databaseErrorQueuesNoAnswer_data();
    void databaseErrorQueuesNoAnswer();

    void decisionLineGoesWhereSwitchedOn_data();
    void decisionLineGoesWhereSwitchedOn();

private:
    // Rows are "ORDERNUMBER|ORDERPOSITION|QUALITY|STATUS|SOLL|IST"; returns their DISPENSING.
    QList<qint64> insertRows(const QStringList &rows);
    void setPointProduct(int addressIndex, int point, const QString &product);
    // Builds the report the decoder would hand on for a request, with a fixed status digit,
    // operator number, date and time.
    PointReport reportOf(const Request &request) const;

    // Created anew before each data row: holds the database copy, the answer queue, the recording
    // host, the log and the settings directory.
    std::unique_ptr<DispensingFixture> m_fx;
    // Built on the fixture's context in init(), so it must be released before the fixture is.
    std::unique_ptr<ReleaseDecision> m_release;
};

void TestReleaseDecision::initTestCase()
{
    // A decimal comma shows that quantities follow the system's format.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestReleaseDecision::init()
{
    // A fresh fixture per data row keeps rows inserted by one case out of the next.
    m_fx = std::make_unique<DispensingFixture>();
    QVERIFY(m_fx->dir.isValid());
    m_release = std::make_unique<ReleaseDecision>(m_fx->context());
}

void TestReleaseDecision::cleanup()
{
    // The decision object goes first because it was built from the fixture's context.
    m_release.reset();
    m_fx.reset();
}

QList<qint64> TestReleaseDecision::insertRows(const QStringList &rows)
{
    QList<qint64> ids;
    for (const QString &row : rows) {
        const QStringList f = row.split(QLatin1Char('|'));
        // ACTUAL is fixed at 1.5 so an untouched row can be told apart from the released one,
        // which decision() expects to have ACTUAL 0; RETURNING hands back the generated DISPENSING
        // key.
        db::SqlQuery q(m_fx->db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, "
                           "SOLL, IST, ACTUAL) VALUES (:N, :P, :Q, :S, :SOLL, :IST, 1.5) "
                           "RETURNING DISPENSING"));
        // STATUS is bound as an integer and SOLL and IST as doubles, so "9.995" keeps its
        // decimals; an empty first field, as in the all-zero rows, gives an empty order number.
        q.bind(QStringLiteral("N"), f[0])
            .bind(QStringLiteral("P"), f[1])
            .bind(QStringLiteral("Q"), f[2])
            .bind(QStringLiteral("S"), f[3].toInt())
            .bind(QStringLiteral("SOLL"), f[4].toDouble())
            .bind(QStringLiteral("IST"), f[5].toDouble());
        q.exec();
        // One key per row in input order, so ids[i] belongs to rows[i] and can be compared with
        // releasedRow.
        ids << q.value(0).toLongLong();
    }
    return ids;
}

void TestReleaseDecision::setPointProduct(int addressIndex, int point, const QString &product)
{
    const QString where = QStringLiteral(" WHERE VRK = %1 AND POINT = %2").arg(addressIndex).arg(point);
    if (product == QLatin1String("<none>"))
        run(m_fx->db, QStringLiteral("DELETE FROM QUALITY") + where);
    else
        run(m_fx->db, QStringLiteral("UPDATE QUALITY SET QUALITY = '%1'").arg(product) + where);
}

PointReport TestReleaseDecision::reportOf(const Request &request) const
{
    PointReport r;
    // Example: the default position "0000" gives StatusTelegram2, while "0002" gives
    // StatusTelegram3.
    r.kind = request.position == QLatin1String("0000") ? TelegramKind::StatusTelegram2 : TelegramKind::StatusTelegram3;
    r.addressIndex = AddressIndex(request.address);
    r.point = request.point;
    r.statusDigit = 1;
    r.rawOrderNumber = request.raw;
    // orderNumber is what the rows are matched on; rawOrderNumber is what the answer echoes, so "
    // 12345" is queued blank-padded while the status line shows 12345.
    r.orderNumber = TelegramDecoder::normaliseOrderNumber(request.raw);
    r.orderPosition = request.position;
    r.quantity = request.quantity;
    r.operatorNumber = QStringLiteral("7");
    r.date = QStringLiteral("091224");
    r.time = QStringLiteral("1405");
    return r;
}

void TestReleaseDecision::decision_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("releasedRow"); // index into rows, -1: none touched
    QTest::addColumn<QString>("queued");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("line");

    // The standard row: order 12345, position 0000, product 023, status 0, SOLL 10, IST 0.
    const QString one = QStringLiteral("12345|0000|023|0|10|0");
    const QString okLine = QStringLiteral("ADR[3][2] = Ordernumber (12345) Ok");
    // The queued answer is '0', the address character, 'F', the raw number, a release digit and
    // the position; the digit after 00000012345 is 1 here and 0 in refused.
    const QString released = QStringLiteral("03F0000001234510000");
    const QString refused = QStringLiteral("03F0000001234500000");
    const QString enable = QStringLiteral("enable: 00000012345");
    const QString refuse = QStringLiteral("refuse: 00000012345");

    // Blanket modes and the all-zero number.
    QTest::newRow("allow all: a number stored nowhere")
        << Request{.mode = 1, .raw = QStringLiteral("00000099999")} << QStringList{} << -1
        << QStringLiteral("03F0000009999910000") << QStringLiteral("enable: 00000099999")
        << QStringLiteral("ADR[3][2] = Administrator (allow all)");
    QTest::newRow("allow all: the fitting row stays untouched") << Request{.mode
        = 1} << QStringList{one} << -1 << released << enable << QStringLiteral("ADR[3][2] = Administrator (allow all)");
    QTest::newRow("deny all: a fitting row is refused")
        << Request{.mode = 2} << QStringList{one} << -1 << refused << refuse
        << QStringLiteral("ADR[3][2] = Administrator (deny all)");
    // The all-zero number is refused in each of the three modes, even with an all-zero row
    // present, and that row stays untouched.
    for (int mode : {0, 1, 2}) {
        QTest::addRow("all zeros in mode %d", mode)
            << Request{.mode = mode, .raw = QStringLiteral("00000000000"), .pointProduct = QStringLiteral("000")}
            << QStringList{QStringLiteral("|0000|000|0|0|0")} << -1 << QStringLiteral("03F0000000000000000")
            << QStringLiteral("refuse: 00000000000") << QStringLiteral("ADR[3][2] = ASA network request");
    }

    // Which rows are candidates.
    const QString notFound = QStringLiteral("ADR[3][2] = Ordernumber (12345) not found");
    QTest::newRow("no row") << Request{} << QStringList{} << -1 << refused << refuse << notFound;
    // Matching is on the whole number: 123456 and 1234 do not count as 12345.
    QTest::newRow("only longer and shorter numbers")
        << Request{} << QStringList{QStringLiteral("123456|0000|023|0|0|0"), QStringLiteral("1234|0000|023|0|0|0")}
        << -1 << refused << refuse << notFound;
    // Rows with status 2, 5 or 6 are skipped, so the number counts as not found.
    QTest::newRow("running, cancelled and finished rows are no candidates")
        << Request{}
        << QStringList{QStringLiteral("12345|0000|023|2|0|0"), QStringLiteral("12345|0000|023|5|0|0"),
               QStringLiteral("12345|0000|023|6|0|0")}
        << -1 << refused << refuse << notFound;
    // With SOLL 10 and IST 4 the rest is 10 - 4 + 0.01 = 6.01, enough for the default request of
    // 1.
    for (int status : {1, 3, 4}) {
        QTest::addRow("status %d is a candidate with what is left", status)
            << Request{} << QStringList{QStringLiteral("12345|0000|023|%1|10|4").arg(status)} << 0 << released << enable
            << okLine;
    }

    // The quantity check: r = SOLL - IST + 0.01.
    QTest::newRow("9.995 of 10 dispensed, 0.01 requested")
        << Request{.quantity = 0.01} << QStringList{QStringLiteral("12345|0000|023|3|10|9.995")} << 0 << released
        << enable << okLine;
    // 10 - 9.995 + 0.01 = 0.015, so 0.02 is refused while 0.01 in the row before passes; the line
    // prints both values rounded to two decimals with a decimal comma.
    QTest::newRow("9.995 of 10 dispensed, 0.02 requested")
        << Request{.quantity = 0.02} << QStringList{QStringLiteral("12345|0000|023|3|10|9.995")} << -1 << refused
        << refuse << QStringLiteral("ADR[3][2] = Dispensing quantity (0,02) > Order quantity (0,02)");
    // SOLL 0 means no preset: IST 50 above it and a request of 999.99 are still released.
    QTest::newRow("no preset takes any quantity")
        << Request{.quantity = 999.99} << QStringList{QStringLiteral("12345|0000|023|3|0|50")} << 0 << released
        << enable << okLine;
    // 10 - 10.02 + 0.01 = -0.01, below even a request of 0.
    QTest::newRow("overfilled by more than 0.01 is closed")
        << Request{.quantity = 0} << QStringList{QStringLiteral("12345|0000|023|3|10|10.02")} << -1 << refused << refuse
        << QStringLiteral("ADR[3][2] = Dispensing quantity (0,00) > Order quantity (-0,01)");
    // 0.01 - 0.02 + 0.01 is exactly 0: still an order with a preset.
    QTest::newRow("overfilled by exactly 0.01 is closed too")
        << Request{.quantity = 5} << QStringList{QStringLiteral("12345|0000|023|3|0.01|0.02")} << -1 << refused
        << refuse << QStringLiteral("ADR[3][2] = Dispensing quantity (5,00) > Order quantity (0,00)");
    // 1200 + 0.01 = 1200.01 is below 1500; the line writes 1200,01 with no thousands separator
    // despite the German locale.
    QTest::newRow("large quantities without grouping")
        << Request{.quantity = 1500} << QStringList{QStringLiteral("12345|0000|023|0|1200|0")} << -1 << refused
        << refuse << QStringLiteral("ADR[3][2] = Dispensing quantity (1500,00) > Order quantity (1200,01)");

    // The product rules, point product 23 unless said otherwise.
    QTest::newRow("exact product") << Request{} << QStringList{one} << 0 << released << enable << okLine;
    // An order product ending in 0 names its group: order 020 covers point product 023.
    QTest::newRow("group of the product")
        << Request{} << QStringList{QStringLiteral("12345|0000|020|0|10|0")} << 0 << released << enable << okLine;
    // An order without product (000) is released, but the status line reports the ">=" comparison
    // instead of Ok.
    QTest::newRow("no product") << Request{} << QStringList{QStringLiteral("12345|0000|000|0|10|0")} << 0 << released
                                << enable
                                << QStringLiteral("ADR[3][2] = Dispensing quality (023) >= Order quality (000)");
    // A non-numeric order product counts as 000, as the expected line shows.
    QTest::newRow("order product not a number names none")
        << Request{} << QStringList{QStringLiteral("12345|0000|ab|0|10|0")} << 0 << released << enable
        << QStringLiteral("ADR[3][2] = Dispensing quality (023) >= Order quality (000)");
    // Only a number ending in 0 names a whole group: 021 is a product of its own.
    QTest::newRow("lower product of the group")
        << Request{} << QStringList{QStringLiteral("12345|0000|021|0|10|0")} << -1 << refused << refuse
        << QStringLiteral("ADR[3][2] = Dispensing quality (023) <> Order quality (021)");
    QTest::newRow("other product of the group")
        << Request{} << QStringList{QStringLiteral("12345|0000|024|0|10|0")} << -1 << refused << refuse
        << QStringLiteral("ADR[3][2] = Dispensing quality (023) <> Order quality (024)");
    QTest::newRow("other group") << Request{} << QStringList{QStringLiteral("12345|0000|013|0|10|0")} << -1 << refused
                                 << refuse
                                 << QStringLiteral("ADR[3][2] = Dispensing quality (023) <> Order quality (013)");
    // A group at the point does not cover its members: point 020 refuses order 025.
    QTest::newRow("product above the point's group")
        << Request{.pointProduct = QStringLiteral("020")} << QStringList{QStringLiteral("12345|0000|025|0|10|0")} << -1
        << refused << refuse << QStringLiteral("ADR[3][2] = Dispensing quality (020) <> Order quality (025)");
    // A point without a QUALITY row counts as 000, so it takes an order without product with an Ok
    // line and refuses order 011 below.
    QTest::newRow("point without product, order without product")
        << Request{.pointProduct = QStringLiteral("<none>")} << QStringList{QStringLiteral("12345|0000|000|0|10|0")}
        << 0 << released << enable << okLine;
    QTest::newRow("point without product, order with product")
        << Request{.pointProduct = QStringLiteral("<none>")} << QStringList{QStringLiteral("12345|0000|011|0|10|0")}
        << -1 << refused << refuse << QStringLiteral("ADR[3][2] = Dispensing quality (000) <> Order quality (011)");
    // A non-numeric point product behaves like a missing one here: order 000 is released with an
    // Ok line.
    QTest::newRow("point product not a number")
        << Request{.pointProduct = QStringLiteral("x1")} << QStringList{QStringLiteral("12345|0000|000|0|10|0")} << 0
        << released << enable << okLine;
    QTest::newRow("single-digit point product, order without product")
        << Request{.pointProduct = QStringLiteral("005")} << QStringList{QStringLiteral("12345|0000|000|0|10|0")} << 0
        << released << enable << okLine;

    // Several rows: the line describes the row examined last.
    QTest::newRow("exact product wins over an earlier group row")
        << Request{} << QStringList{QStringLiteral("12345|0000|020|0|0|0"), QStringLiteral("12345|0000|023|0|0|0")} << 1
        << released << enable << okLine;
    // Row order does not decide: a group match beats a no-product row listed before it, just as an
    // exact match beats an earlier group row.
    QTest::newRow("group row wins over an earlier row without product")
        << Request{} << QStringList{QStringLiteral("12345|0000|000|0|0|0"), QStringLiteral("12345|0000|020|0|0|0")} << 1
        << released << enable << okLine;
    // Row 0, the group row, is released; row 1 is still examined afterwards and its "<>"
    // comparison becomes the status line although the answer is a release.
    QTest::newRow("row without product after a group row")
        << Request{} << QStringList{QStringLiteral("12345|0000|020|0|0|0"), QStringLiteral("12345|0000|000|0|0|0")} << 0
        << released << enable << QStringLiteral("ADR[3][2] = Dispensing quality (023) <> Order quality (000)");
    // Row 0 is released; row 1 with 10 of 10 dispensed leaves 0.01, too little for the default
    // request of 1, and that failure is what the line reports.
    QTest::newRow("a later row fails the quantity after a release")
        << Request{} << QStringList{QStringLiteral("12345|0000|000|0|0|0"), QStringLiteral("12345|0000|023|0|10|10")}
        << 0 << released << enable << QStringLiteral("ADR[3][2] = Dispensing quantity (1,00) > Order quantity (0,01)");

    // The order position of status telegram 3.
    const QStringList twoPositions{QStringLiteral("12345|0001|023|0|0|0"), QStringLiteral("12345|0002|023|0|0|0")};
    // The answer ends with the requested position 0002 instead of 0000.
    QTest::newRow("position selects its row") << Request{.position = QStringLiteral("0002")} << twoPositions << 1
                                              << QStringLiteral("03F0000001234510002") << enable << okLine;
    QTest::newRow("position not among the rows") << Request{.position = QStringLiteral("0003")} << twoPositions << -1
                                                 << QStringLiteral("03F0000001234500003") << refuse << notFound;
    QTest::newRow("no position: any position")
        << Request{} << QStringList{QStringLiteral("12345|0001|023|0|0|0")} << 0 << released << enable << okLine;

    // Point 10 appears as A in the status line, and the panel shows the number without its
    // padding.
    QTest::newRow("blank-padded number at point 10 of address Z")
        << Request{.address = QLatin1Char('Z'), .point = 10, .raw = QStringLiteral("      12345")} << QStringList{one}
        << 0 << QStringLiteral("0ZF      1234510000") << QStringLiteral("enable: 12345")
        << QStringLiteral("ADR[Z][A] = Ordernumber (12345) Ok");
}

void TestReleaseDecision::decision()
{
    QFETCH(Request, request);
    QFETCH(QStringList, rows);
    QFETCH(int, releasedRow);
    QFETCH(QString, queued);
    QFETCH(QString, panel);
    QFETCH(QString, line);

    // The mode goes into the host's user settings before the call, since HandleReleaseRequest
    // reads it from there.
    m_fx->host.username.OrderCheckValue = request.mode;
    const PointReport report = reportOf(request);
    // report.addressIndex is both the VRK key of QUALITY here and the VRK expected on a released
    // row.
    setPointProduct(report.addressIndex, report.point, request.pointProduct);
    const QList<qint64> ids = insertRows(rows);

    m_release->HandleReleaseRequest(report);

    // Exactly one answer is queued per request, whether it releases or refuses.
    QCOMPARE(m_fx->queue.entries(), QStringList{queued});
    QCOMPARE(m_fx->host.panels.value(3), panel);
    QCOMPARE(m_fx->host.statusLines, QStringList{line});
    QCOMPARE(m_fx->host.debugLines, QStringList{});
    // Character 14 is the release digit after '0', the address, 'F' and the 11-character raw
    // number: '1' in 03F0000001234510000.
    const bool answeredRelease = queued.at(14) == QLatin1Char('1');
    // A release is followed by one actualize call recorded as "1,0"; a refusal makes none.
    QCOMPARE(m_fx->host.actualizeCalls, answeredRelease ? QStringList{QStringLiteral("1,0")} : QStringList{});

    for (int i = 0; i < ids.size(); ++i) {
        db::SqlQuery q(
            m_fx->db, QStringLiteral("SELECT VRK, POINT, STATUS, ACTUAL FROM DISPENSINGDATA WHERE DISPENSING = :D"));
        q.bind(QStringLiteral("D"), ids[i]);
        q.exec();
        QVERIFY(q.next());
        const QString state = QStringLiteral("%1/%2/%3/%4")
                                  .arg(q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString(),
                                      q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString(),
                                      q.value(2).toString(), q.value(3).toString());
        // The released row carries the report's address index and point, STATUS 1 and ACTUAL 0;
        // every other row keeps NULL VRK and POINT (shown as '-'), its own STATUS and ACTUAL 1.5.
        const QString expected = i == releasedRow
            ? QStringLiteral("%1/%2/1/0").arg(report.addressIndex).arg(report.point)
            : QStringLiteral("-/-/%1/1.5").arg(rows[i].section(QLatin1Char('|'), 3, 3));
        QVERIFY2(state == expected, qPrintable(QStringLiteral("row %1: %2, expected %3").arg(i).arg(state, expected)));
    }
}

void TestReleaseDecision::databaseErrorQueuesNoAnswer_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<QString>("panel");

    // Dropping QUALITY breaks the product lookup before any decision, so the panel still shows the
    // check state.
    QTest::newRow("product lookup fails")
        << QStringLiteral("DROP TABLE QUALITY") << QStringLiteral("check: 00000012345");
    // The trigger raises E_REFUSE on any update of DISPENSINGDATA, so the decision is reached (the
    // panel shows enable) but writing the released row throws.
    QTest::newRow("assignment fails") << QStringLiteral(
        "CREATE TRIGGER T_REFUSE FOR DISPENSINGDATA ACTIVE BEFORE UPDATE AS "
        "BEGIN EXCEPTION E_REFUSE; END")
                                      << QStringLiteral("enable: 00000012345");
}

// The error goes to the decoder; the controller gets no answer and asks again.
void TestReleaseDecision::databaseErrorQueuesNoAnswer()
{
    QFETCH(QString, breakage);
    QFETCH(QString, panel);

    setPointProduct(3, 2, QStringLiteral("023"));
    const QList<qint64> ids = insertRows({QStringLiteral("12345|0000|023|0|10|0")});
    // The exception must exist before a trigger naming it can be created; both data rows create
    // it.
    m_fx->db.executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSE 'refused by the test'"));
    m_fx->db.executeImmediate(breakage);

    // The FbError must leave HandleReleaseRequest rather than be swallowed.
    QVERIFY_THROWS_EXCEPTION(db::FbError, m_release->HandleReleaseRequest(reportOf(Request{})));

    QCOMPARE(m_fx->queue.entries(), QStringList{});
    QCOMPARE(m_fx->host.panels.value(3), panel);
    QCOMPARE(m_fx->host.statusLines, QStringList{});
    // The failed update leaves the row at status 0, free for the next request.
    QCOMPARE(
        scalar(m_fx->db, QStringLiteral("SELECT STATUS FROM DISPENSINGDATA WHERE DISPENSING = %1").arg(ids[0])).toInt(),
        0);
}

void TestReleaseDecision::decisionLineGoesWhereSwitchedOn_data()
{
    QTest::addColumn<bool>("debugMonitor");
    QTest::addColumn<bool>("writeLog");

    // All four combinations of the debug monitor and the communication log switches.
    QTest::newRow("neither") << false << false;
    QTest::newRow("debug monitor") << true << false;
    QTest::newRow("communication log") << false << true;
    QTest::newRow("both") << true << true;
}

void TestReleaseDecision::decisionLineGoesWhereSwitchedOn()
{
    QFETCH(bool, debugMonitor);
    QFETCH(bool, writeLog);

    // The fixed clock supplies both the date in the log file name and the timestamp written in
    // front of the line.
    const core::FixedClock clock(QDateTime(QDate(2024, 12, 9), QTime(14, 5, 9)));
    m_fx->host.debugActive = debugMonitor;
    m_fx->log.SetWriteLog(writeLog);
    setPointProduct(3, 2, QStringLiteral("023"));
    insertRows({QStringLiteral("12345|0000|023|0|10|0")});

    m_release->HandleReleaseRequest(reportOf(Request{}));

    // The decision itself does not depend on where it is reported.
    QCOMPARE(m_fx->queue.entries(), QStringList{QStringLiteral("03F0000001234510000")});
    const QString line = QStringLiteral("ADR[3][2] = Ordernumber (12345) Ok");
    QCOMPARE(m_fx->host.statusLines, debugMonitor ? QStringList{line} : QStringList{});
    // One log file per day in the settings directory, named day-month-year; it exists only when
    // writing is switched on.
    QFile file(m_fx->dir.settingsDir() + QStringLiteral("log-09-12-2024.txt"));
    QCOMPARE(file.exists(), writeLog);
    if (writeLog) {
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Each entry is date, time, " # -> ", the status line and a CRLF, encoded as UTF-8.
        QCOMPARE(
            file.readAll(), (QStringLiteral("09.12.2024 - 14:05:09 # -> ") + line + QStringLiteral("\r\n")).toUtf8());
    }
}

// Runs without a GUI application object; the moc include supplies the slot metadata for the class
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestReleaseDecision)
#include "tst_releasedecision.moc"
