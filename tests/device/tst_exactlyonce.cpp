// Every dispensing is stored exactly once, whatever the line and the
// database do: the real link on a pseudo-terminal, a real database, and a
// controller at the other end that keeps reporting an ended dispensing until
// it hears the delete-order telegram (or never hears it). A store the
// database refuses is stored at the next report; a restart of the program
// does not store a repeated report again; a new dispensing of the same order
// at the same point is stored.

#include "DbTest.h"
#include "PtyPeer.h"
#include "RecordingHost.h"
#include "ScriptedController.h"

#include "core/IniFile.h"
#include "device/TFormConnection.h"

#include <QtTest>

#include <memory>

using namespace qv;
using namespace qv::device;
using namespace qv::test;

namespace {

constexpr double kScale = 0.2;
constexpr int kWait = 20000;

using Controller = ScriptedController;

// The program's side: a database copy, a window stand-in, the link. A
// restart throws all of it away but the files.
struct Program {
    ProgramDataDir dir;
    std::unique_ptr<db::FbConnection> db;
    RecordingHost host;
    std::unique_ptr<TFormConnection> link;
    PtyPeer &peer;

    explicit Program(PtyPeer &p, bool checkOrders) : peer(p)
    {
        core::IniWriteString(dir.settingsIni(), QStringLiteral("Online"), QStringLiteral("0"), QStringLiteral("On"));
        host.username.OrderCheckValue = int(checkOrders ? db::TAdminOrderCheck::oCheck : db::TAdminOrderCheck::oAllowAll);
        start();
    }
    void start()
    {
        db = std::make_unique<db::FbConnection>();
        attachFile(*db, dir.databaseFile());
        link = std::make_unique<TFormConnection>(host, *db, dir.settingsDir(), kScale);
        link->ConnectToDevicePort(peer.slavePath(), 19200);
    }
    void restart()
    {
        link.reset();
        db.reset();
        host.clear();
        start();
    }
    // The litres stored for order 12345 and the rows that hold them.
    double stored() { return scalar(*db, QStringLiteral("SELECT COALESCE(SUM(IST), 0) FROM DISPENSINGDATA "
                                                        "WHERE ORDERNUMBER = '12345'")).toDouble(); }
    int rows() { return count(*db, QStringLiteral("DISPENSINGDATA WHERE ORDERNUMBER = '12345'")); }
    void insertOrder()
    {
        run(*db, QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, VRK, POINT, STATUS, "
                                "SOLL, IST, ACTUAL) VALUES ('12345', '0000', '000', 0, 1, 2, 0, 0, 1.0)"));
    }
    int debugCount(const QString &line) const { return int(host.debugLines.count(line)); }
};

// The controller and the program on one line, the controller set up before
// the link starts polling it, and the order row there when orders are
// checked.
struct Line {
    struct Start {
        Controller::Phase phase = Controller::Phase::Ended;
        bool hearsDelete = true;
    };
    PtyPeer peer;
    Controller controller;
    Program program;

    Line(QChar kind, bool checkOrders, Start start)
        : controller(peer, kind, start.phase, start.hearsDelete), program(peer, checkOrders)
    {
        if (checkOrders)
            program.insertOrder();
    }
};

} // namespace

class TestExactlyOnce : public QObject {
    Q_OBJECT

private slots:
    void refusedStoreIsStoredAtTheThirdReport_data();
    void refusedStoreIsStoredAtTheThirdReport();
    void restartDoesNotStoreARepeat_data();
    void restartDoesNotStoreARepeat();
    void lostDeleteTelegramsAreSentAgain_data();
    void lostDeleteTelegramsAreSentAgain();
    void endReportedAgainAfterIdleIsStoredOnce_data();
    void endReportedAgainAfterIdleIsStoredOnce();
    void secondDispensingOfTheSameOrderIsStored_data();
    void secondDispensingOfTheSameOrderIsStored();
};

namespace {
void addKindsAndModes()
{
    QTest::addColumn<QChar>("kind");
    QTest::addColumn<bool>("checkOrders");
    for (const char kind : {'t', 'i'}) {
        QTest::addRow("telegram %c, order row", kind) << QChar::fromLatin1(kind) << true;
        QTest::addRow("telegram %c, no order row", kind) << QChar::fromLatin1(kind) << false;
    }
}
// Both telegram kinds, each without and with a restart of the program.
void addKindsAndRestart(const char *restart)
{
    QTest::addColumn<QChar>("kind");
    QTest::addColumn<bool>("restart");
    for (const char kind : {'t', 'i'}) {
        QTest::addRow("telegram %c", kind) << QChar::fromLatin1(kind) << false;
        QTest::addRow("telegram %c, %s", kind, restart) << QChar::fromLatin1(kind) << true;
    }
}
} // namespace

void TestExactlyOnce::refusedStoreIsStoredAtTheThirdReport_data()
{
    addKindsAndModes();
}

void TestExactlyOnce::refusedStoreIsStoredAtTheThirdReport()
{
    QFETCH(QChar, kind);
    QFETCH(bool, checkOrders);
    Line line(kind, checkOrders, {.phase = Controller::Phase::Idle});
    QVERIFY(line.peer.isValid());
    Controller &controller = line.controller;
    Program &program = line.program;

    // The database refuses the first two stores of an ended dispensing (a
    // sequence counts them down; it is not rolled back with the refusal).
    db::FbConnection &db = *program.db;
    db.executeImmediate(QStringLiteral("CREATE SEQUENCE G_REFUSE"));
    db.executeImmediate(QStringLiteral("ALTER SEQUENCE G_REFUSE RESTART WITH 2"));
    db.executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSE 'refused by the test'"));
    db.executeImmediate(QStringLiteral("CREATE TRIGGER T_REFUSE FOR DISPENSINGDATA ACTIVE BEFORE INSERT OR UPDATE AS "
                                       "BEGIN IF (NEW.STATUS >= 3) THEN IF (GEN_ID(G_REFUSE, -1) >= 0) THEN "
                                       "EXCEPTION E_REFUSE; END"));

    QTRY_VERIFY_WITH_TIMEOUT(controller.idlePolls >= 2, kWait);
    controller.phase = Controller::Phase::Ended;
    QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= 1, kWait);
    const QString error = kind == QLatin1Char('t') ? QStringLiteral("<- ** Error Status Telegram 2**")
                                                   : QStringLiteral("<- ** Error Status Telegram 3 **");
    QCOMPARE(program.debugCount(error), 2);
    QCOMPARE(scalar(db, QStringLiteral("SELECT GEN_ID(G_REFUSE, 0) FROM RDB$DATABASE")).toInt(), -1);
    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);
    // The controller has dropped it; a few more cycles change nothing.
    QTRY_VERIFY_WITH_TIMEOUT(controller.idlePolls >= 5, kWait);
    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);
    QCOMPARE(controller.deletes, 1);
}

void TestExactlyOnce::restartDoesNotStoreARepeat_data()
{
    addKindsAndModes();
}

void TestExactlyOnce::restartDoesNotStoreARepeat()
{
    QFETCH(QChar, kind);
    QFETCH(bool, checkOrders);
    // The controller keeps reporting the ended dispensing.
    Line line(kind, checkOrders, {.hearsDelete = false});
    QVERIFY(line.peer.isValid());
    Controller &controller = line.controller;
    Program &program = line.program;

    QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= 2, kWait);
    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);

    for (int restart = 1; restart <= 2; ++restart) {
        program.restart();
        const int before = controller.deletes;
        // Told again to drop the order, and nothing stored again.
        QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= before + 2, kWait);
        QCOMPARE(program.stored(), 2.5);
        QCOMPARE(program.rows(), 1);
        QCOMPARE(count(*program.db, QStringLiteral("DISPENSINGDATA WHERE ADDITIONAL = 'auto stored value'")),
            checkOrders ? 0 : 1);
        QVERIFY(program.host.actualizeCalls.isEmpty());
    }
}

void TestExactlyOnce::lostDeleteTelegramsAreSentAgain_data()
{
    addKindsAndModes();
}

void TestExactlyOnce::lostDeleteTelegramsAreSentAgain()
{
    // The controller hears none of the three delete-order telegrams. The
    // link asks again until it does, so the point does not stay blocked
    // (with status telegram 2, whose unchanged digit is not handed on, it
    // would until the next start), and nothing is stored twice meanwhile.
    QFETCH(QChar, kind);
    QFETCH(bool, checkOrders);
    Line line(kind, checkOrders, {.hearsDelete = false});
    QVERIFY(line.peer.isValid());
    Controller &controller = line.controller;
    Program &program = line.program;

    QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= 7, kWait);
    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);

    controller.hearsDelete = true;
    QTRY_VERIFY_WITH_TIMEOUT(controller.phase == Controller::Phase::Idle && controller.idlePolls >= 3, kWait);
    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);
}

void TestExactlyOnce::endReportedAgainAfterIdleIsStoredOnce_data()
{
    addKindsAndRestart("restarted together");
}

void TestExactlyOnce::endReportedAgainAfterIdleIsStoredOnce()
{
    // A power cut: the controller, back before it heard the delete-order
    // telegram, first reports the point idle (digit 0; with status telegram
    // 3 also a telegram without points) and then its ended dispensing again.
    // No request for release came in between, so it is the same dispensing.
    QFETCH(QChar, kind);
    QFETCH(bool, restart);
    for (const bool checkOrders : {true, false}) {
        Line line(kind, checkOrders, {.hearsDelete = false});
        QVERIFY(line.peer.isValid());
        Controller &controller = line.controller;
        Program &program = line.program;

        QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= 1, kWait);
        QCOMPARE(program.stored(), 2.5);
        if (restart)
            program.restart();
        controller.phase = Controller::Phase::Idle;
        QTRY_VERIFY_WITH_TIMEOUT(controller.idlePolls >= 3, kWait);
        controller.phase = Controller::Phase::Ended;
        const int deletes = controller.deletes;
        QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= deletes + 2, kWait);
        QCOMPARE(program.stored(), 2.5);
        QCOMPARE(program.rows(), 1);
    }
}

void TestExactlyOnce::secondDispensingOfTheSameOrderIsStored_data()
{
    addKindsAndRestart("restart while the point is free");
}

void TestExactlyOnce::secondDispensingOfTheSameOrderIsStored()
{
    // The same order, dispensed twice at the same point with the same
    // quantity by the same operator: two dispensings, both billed.
    QFETCH(QChar, kind);
    QFETCH(bool, restart);
    for (const bool checkOrders : {true, false}) {
        Line line(kind, checkOrders, {});
        QVERIFY(line.peer.isValid());
        Controller &controller = line.controller;
        Program &program = line.program;

        QTRY_VERIFY_WITH_TIMEOUT(controller.idlePolls >= 2, kWait);
        QCOMPARE(program.stored(), 2.5);
        if (restart) {
            program.restart();
            const int idle = controller.idlePolls;
            QTRY_VERIFY_WITH_TIMEOUT(controller.idlePolls >= idle + 2, kWait);
        }
        controller.phase = Controller::Phase::Request;
        QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= 2 && controller.phase == Controller::Phase::Idle, kWait);
        QVERIFY2(qAbs(program.stored() - 5.0) < 1e-9, qPrintable(QString::number(program.stored())));
        QCOMPARE(program.rows(), checkOrders ? 1 : 2);
    }
}

QTEST_GUILESS_MAIN(TestExactlyOnce)
#include "tst_exactlyonce.moc"
