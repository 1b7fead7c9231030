// The device link on its own thread, as the program runs it: a scripted
// controller on a pseudo-terminal, a real database the link attaches to on
// its own, and the test in the window's place, seeing only the link's
// signals, the line and the database.

#include "DbTest.h"
#include "PtyPeer.h"
#include "ScriptedController.h"

#include "core/IniFile.h"
#include "device/DeviceLink.h"

#include <QThread>
#include <QtTest>

#include <memory>

using namespace qv;
using namespace qv::device;
using namespace qv::test;

namespace {

constexpr double kScale = 0.2;
constexpr int kWait = 20000;
using Phase = ScriptedController::Phase;

LinkOptions optionsWith(db::TAdminOrderCheck check)
{
    LinkOptions options;
    options.username.OrderCheckValue = int(check);
    options.connectText = QStringLiteral("connected");
    options.notConnectText = QStringLiteral("not connected");
    return options;
}

// The program's side: its data folder, a connection of the test's own to
// look at what was stored, and the link on its thread.
struct Program {
    ProgramDataDir dir;
    db::FbConnection db;
    std::unique_ptr<DeviceLink> link;
    PtyPeer &peer;

    Program(PtyPeer &p, db::TAdminOrderCheck check) : peer(p)
    {
        core::IniWriteString(dir.settingsIni(), QStringLiteral("Online"), QStringLiteral("0"), QStringLiteral("On"));
        attachFile(db, dir.databaseFile());
        start(check);
    }
    void start(db::TAdminOrderCheck check)
    {
        link = std::make_unique<DeviceLink>(dir.settingsDir(), kScale);
        link->setOptions(optionsWith(check));
        link->attachDatabase(db.params());
        QVERIFY(link->ConnectToDevicePort(peer.slavePath(), 19200));
    }
    double stored()
    {
        return scalar(db, QStringLiteral("SELECT COALESCE(SUM(IST), 0) FROM DISPENSINGDATA "
                                         "WHERE ORDERNUMBER = '12345' AND STATUS >= 3"))
            .toDouble();
    }
    int rows() { return count(db, QStringLiteral("DISPENSINGDATA WHERE ORDERNUMBER = '12345'")); }
    // Attachments to the database other than the test's own.
    int otherAttachments()
    {
        return scalar(db, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                                         "CURRENT_CONNECTION AND MON$SYSTEM_FLAG = 0"))
            .toInt();
    }
};

} // namespace

class TestLinkThread : public QObject {
    Q_OBJECT

private slots:
    void releaseEndAndRestart_data();
    void releaseEndAndRestart();
    void changedOptionsReachTheLink();
    void pauseWhileAnAnswerIsOnItsWayLosesNothing();
    void endWhileBusyKeepsWhatWasAnsweredAndDetaches();
};

void TestLinkThread::releaseEndAndRestart_data()
{
    QTest::addColumn<QChar>("kind");
    QTest::newRow("status telegram 2") << QChar(u't');
    QTest::newRow("status telegram 3") << QChar(u'i');
}

void TestLinkThread::releaseEndAndRestart()
{
    QFETCH(QChar, kind);
    PtyPeer peer;
    QVERIFY(peer.isValid());
    ScriptedController controller(peer, kind, Phase::Request, /*hearsDeletes=*/false);
    Program program(peer, db::TAdminOrderCheck::oAllowAll);
    // Received on this thread, as the window receives them.
    QList<QList<QVariant>> changed;
    QStringList panel3;
    QObject receiver;
    connect(program.link.get(), &DeviceLink::tableDataChanged, &receiver,
        [&](bool openOrders, bool resultData) { changed.append({openOrders, resultData}); });
    connect(program.link.get(), &DeviceLink::statusText, &receiver, [&](int position, const QString &value) {
        QCOMPARE(QThread::currentThread(), receiver.thread());
        if (position == 3)
            panel3 << value;
    });

    // Released, run, ended and stored once, while the controller keeps
    // reporting the end (it does not hear the delete-order telegram).
    QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= 2, kWait);
    QCOMPARE(controller.releases, 1);
    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(changed.size() >= 2, kWait); // the release, the stored end
    QCOMPARE(changed.first(), (QList<QVariant>{true, false}));
    QVERIFY(changed.contains(QList<QVariant>{true, true}));
    QVERIFY2(panel3.contains(QStringLiteral("finished: ") + ScriptedOrder), qPrintable(panel3.join('|')));
    QCOMPARE(program.link->onlineControllers(), quint64(1));

    // A restart of the program does not store the repeated report again,
    // and the controller is told once more to drop the order.
    program.link.reset();
    QCOMPARE(program.otherAttachments(), 0);
    const int before = controller.deletes;
    program.start(db::TAdminOrderCheck::oAllowAll);
    QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= before + 2, kWait);
    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);
}

void TestLinkThread::changedOptionsReachTheLink()
{
    // Status telegram 3 hands an unchanged request on at every poll, so the
    // same request is decided again under the new option.
    PtyPeer peer;
    QVERIFY(peer.isValid());
    ScriptedController controller(peer, QLatin1Char('i'), Phase::Request);
    Program program(peer, db::TAdminOrderCheck::oDenyAll);
    QTRY_VERIFY_WITH_TIMEOUT(controller.refusals >= 2, kWait);
    QCOMPARE(controller.releases, 0);

    program.link->setOptions(optionsWith(db::TAdminOrderCheck::oAllowAll));
    QTRY_VERIFY_WITH_TIMEOUT(controller.releases == 1 && controller.phase == Phase::Idle, kWait);
    QCOMPARE(program.stored(), 2.5);
}

void TestLinkThread::pauseWhileAnAnswerIsOnItsWayLosesNothing()
{
    PtyPeer peer;
    QVERIFY(peer.isValid());
    ScriptedController controller(peer, QLatin1Char('t'), Phase::Idle);
    Program program(peer, db::TAdminOrderCheck::oAllowAll);
    QTRY_VERIFY_WITH_TIMEOUT(controller.idlePolls >= 2, kWait);

    // The dispensing ends; the next poll is held, the link paused, and only
    // then does the answer (the end report) arrive.
    controller.phase = Phase::Ended;
    controller.holdPolls = true;
    QTRY_VERIFY_WITH_TIMEOUT(controller.heldPolls == 1, kWait);
    const TFormConnection::Pause pause = program.link->pausePolling();
    controller.holdPolls = false;
    const qsizetype sent = peer.lines.size();
    controller.answerHeldPoll();

    // Taken and stored while paused; nothing goes out on the line.
    QTRY_COMPARE_WITH_TIMEOUT(program.stored(), 2.5, kWait);
    QTest::qWait(int(10 * TFormConnection::PollingInterval * kScale));
    QCOMPARE(peer.lines.size(), sent);
    QCOMPARE(controller.deletes, 0);

    // Resumed: the controller is told to drop the order, and it is stored once.
    program.link->resumePolling(pause);
    QTRY_VERIFY_WITH_TIMEOUT(controller.deletes == 1 && controller.idlePolls >= 4, kWait);
    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);
}

void TestLinkThread::endWhileBusyKeepsWhatWasAnsweredAndDetaches()
{
    // The program ends the moment the controller has been told to drop the
    // order: the link is in the middle of its cycle, with signals to the
    // window still queued.
    PtyPeer peer;
    QVERIFY(peer.isValid());
    ScriptedController controller(peer, QLatin1Char('t'), Phase::Ended, /*hearsDeletes=*/false);
    Program program(peer, db::TAdminOrderCheck::oAllowAll);
    QTRY_VERIFY_WITH_TIMEOUT(controller.deletes >= 1, kWait);
    program.link.reset();

    QCOMPARE(program.stored(), 2.5);
    QCOMPARE(program.rows(), 1);
    QCOMPARE(program.otherAttachments(), 0);
    // Nothing is sent once the link has ended.
    const qsizetype sent = peer.lines.size();
    QTest::qWait(int(5 * TFormConnection::PollingInterval * kScale));
    QCOMPARE(peer.lines.size(), sent);
    QCOMPARE(core::IniReadString(program.dir.settingsIni(), QStringLiteral("Online"), QStringLiteral("0"), {}),
        QStringLiteral("On"));
}

QTEST_GUILESS_MAIN(TestLinkThread)
#include "tst_linkthread.moc"
