// The polling link on a real pseudo-terminal: a small peer on the master
// side plays the controllers, the link opens the slave as its serial port.
// The link is seen as its users see it: what goes over the line, what it
// tells the window (debug lines, status panels, the controllers online), and
// the online list it leaves in settings.ini.
// Intervals are shortened five times; every wait is a QTRY_ with room to
// spare, no test depends on how fast the machine is.

#include "DbTest.h"
#include "PtyPeer.h"
#include "RecordingHost.h"

#include "core/IniFile.h"
#include "device/TFormConnection.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <memory>
#include <optional>

using namespace qv;
using namespace qv::device;
using namespace qv::test;

namespace {

constexpr double kScale = 0.2; // poll 200 ms, gap 4 ms, answer time-out 100 ms
constexpr int kWait = 20000;

const QString TimeOutLine = QString(54, QLatin1Char('-')) + QStringLiteral(" TIME OUT");
QString lostLine(QChar address)
{
    return QString(31, QLatin1Char('-')) + QStringLiteral(" Device [") + address + QStringLiteral("] lost");
}

QString poll(QChar address)
{
    return FrameTelegram(QString(address) + QLatin1Char('T'));
}

bool isPoll(const QString &frame)
{
    return frame.size() == 6 && frame.at(2) == QLatin1Char('T');
}

// What became of each poll of address on the debug monitor, from line index
// from on: "answer", "time-out", "lost", or "nothing" when the next frame
// went out without a word about it. A poll still waiting is left out.
QStringList pollOutcomes(const QStringList &lines, QChar address, qsizetype from = 0)
{
    QStringList outcomes;
    for (qsizetype i = from; i < lines.size(); ++i) {
        if (lines.at(i) != QStringLiteral("-> ") + poll(address))
            continue;
        for (qsizetype j = i + 1; j < lines.size(); ++j) {
            const QString &line = lines.at(j);
            if (line.startsWith(QLatin1String("<- ")))
                outcomes << QStringLiteral("answer");
            else if (line == TimeOutLine)
                outcomes << QStringLiteral("time-out");
            else if (line == lostLine(address))
                outcomes << QStringLiteral("lost");
            else if (line.startsWith(QLatin1String("-> ")))
                outcomes << QStringLiteral("nothing");
            else
                continue;
            break;
        }
    }
    return outcomes;
}

// The panel-1 texts of the timeline from index from on.
QStringList panelTexts(const QStringList &timeline, qsizetype from)
{
    QStringList texts;
    for (qsizetype i = from; i < timeline.size(); ++i)
        if (timeline.at(i).startsWith(QLatin1String("p1:")))
            texts << timeline.at(i).mid(3);
    return texts;
}

// Status telegram 2 with all four points at 0.
QString idleStatus(QChar address)
{
    return FrameTelegram(QString(address) + QLatin1Char('t') + QString(80, QLatin1Char('0')) + QStringLiteral("150324")
        + QStringLiteral("1405"));
}

// A new-order payload (kind letter and fields), 75 characters.
QString orderPayload(const QString &number)
{
    return QStringLiteral("V") + PadLeft(number, 11, QLatin1Char('0')) + QStringLiteral("5") + QStringLiteral("01250")
        + QStringLiteral("0000") + QString(12, QLatin1Char(' '))
        + PadRight(QStringLiteral("Motoroel 5W30"), 40, QLatin1Char(' ')) + QStringLiteral("1");
}

// The window as the link sees it, with one timeline of debug lines and
// panel-1 texts, so their order can be checked.
class Host : public RecordingHost {
public:
    QStringList timeline;
    void DebugAnzeigeLog(const QString &value, bool clock) override
    {
        RecordingHost::DebugAnzeigeLog(value, clock);
        timeline << QStringLiteral("dbg:") + value;
    }
    void StatusAnzeige(int position, const QString &value) override
    {
        RecordingHost::StatusAnzeige(position, value);
        if (position == 1)
            timeline << QStringLiteral("p1:") + value;
    }
};

// A link on a database copy, with its settings folder, and the peer.
struct Fixture {
    ProgramDataDir dir;
    db::FbConnection db;
    Host host;
    PtyPeer peer;
    std::unique_ptr<TFormConnection> link;

    explicit Fixture(const QList<int> &online = {})
    {
        for (int i : online)
            core::IniWriteString(dir.settingsIni(), QStringLiteral("Online"), QString::number(i), QStringLiteral("On"));
        attachFile(db, dir.databaseFile());
        create();
    }
    void create() { link = std::make_unique<TFormConnection>(host, db, dir.settingsDir(), kScale); }
    void open() { link->ConnectToDevicePort(peer.slavePath(), 9600); }

    QStringList framesFrom(qsizetype index) const { return peer.lines.mid(index); }
    // As the link last reported them; it reports the list as the port opens.
    QList<int> onlineAddresses() const { return host.onlineAddresses(); }
};

} // namespace

class TestDeviceLink : public QObject {
    Q_OBJECT

private slots:
    void listedBaudRatesOpen_data();
    void listedBaudRatesOpen();
    void pollFramesArriveWithCrLf();
    void answeringControllerIsPolledEveryCycle();
    void onlineControllerLostAtFourthTimeout();
    void notConnectedAfterTwoTimeouts();
    void echoIsIgnored();
    void newOrderDataForOnlineAddressesOnly();
    void queuedTelegramUnansweredSentThreeTimes();
    void queuedTelegramAcknowledgedSentOnce();
    void queuedTimeoutChargedToItsAddress();
    void closingStopsTimersAndKeepsQueue();
    void pausedLinkStaysQuiet_data();
    void pausedLinkStaysQuiet();
    void portClosedDuringPauseStaysClosed_data();
    void portClosedDuringPauseStaysClosed();
    void onlineListWrittenAndReadBack();
    void garbageAndLongInputAreSurvived();
    void missingPortShowsError();
    void vanishingPortIsClosed();
};

void TestDeviceLink::listedBaudRatesOpen_data()
{
    QTest::addColumn<int>("baudrate");
    for (int rate : {2400, 4800, 9600, 14400, 19200})
        QTest::addRow("%d", rate) << rate;
}

void TestDeviceLink::listedBaudRatesOpen()
{
    QFETCH(int, baudrate);
    Fixture f;
    // The terminal starts out set up otherwise, so what is found afterwards
    // is what the link set.
    QVERIFY(f.peer.setLineSettings({1200, 2, true, true}));
    f.link->ConnectToDevicePort(f.peer.slavePath(), baudrate);
    QVERIFY2(f.host.portErrors.isEmpty(), qPrintable(f.host.portErrors.join(' ')));
    QVERIFY(f.link->isOpen());
    const PtyPeer::LineSettings line = f.peer.lineSettings();
    QCOMPARE(line.speed, baudrate);
    QCOMPARE(line.stopBits, 1);
    QVERIFY(!line.hardwareFlow);
    QVERIFY(!line.softwareFlow);
    // Data bits and parity, which a pseudo-terminal does not keep, as the
    // link reports the port's setup.
    QVERIFY2(
        f.host.debugLines.contains(f.peer.slavePath() + QStringLiteral(": %1 baud 8N1, no flow control").arg(baudrate)),
        qPrintable(f.host.debugLines.join('\n')));
    QTRY_VERIFY_WITH_TIMEOUT(!f.peer.lines.isEmpty(), kWait);
    QCOMPARE(f.peer.lines.first(), poll('1'));
}

void TestDeviceLink::pollFramesArriveWithCrLf()
{
    Fixture f;
    QVERIFY(f.peer.isValid());
    f.open();
    QVERIFY(f.link->isOpen());
    QCOMPARE(f.host.portStatus, QList<bool>{true});
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= 3, kWait);
    // Nobody answers: one offline address after the other, from index 1.
    QVERIFY2(f.peer.received.startsWith(">1T<FF\r\n>2T<00\r\n>3T<01\r\n"), f.peer.received.constData());
    QVERIFY(f.host.debugLines.contains(QStringLiteral("-> >1T<FF")));
    QVERIFY(f.host.debugLines.contains(TimeOutLine));
    // Nobody online as the port opened, and nobody since.
    QCOMPARE(f.host.onlineReports, QList<quint64>{0});
    QVERIFY(f.host.panels.value(2).startsWith(QLatin1String("ADR ")));
    QCOMPARE(f.host.panels.value(1), QStringLiteral("NOT CONNECTED"));
}

void TestDeviceLink::answeringControllerIsPolledEveryCycle()
{
    Fixture f;
    bool silent = false;
    f.peer.onLine = [&](const QString &line) {
        if (line == poll('3') && !silent)
            f.peer.writeLine(idleStatus('3'));
    };
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.host.isOnline(3), kWait);
    const qsizetype answered = f.host.timeline.indexOf(QStringLiteral("dbg:<- ") + idleStatus('3'));
    QVERIFY(answered >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(f.host.panels.value(1), QStringLiteral("CONNECTED"), kWait);

    const qsizetype from = f.peer.lines.size();
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= from + 12, kWait);
    // From now on every cycle is address 3 and then one offline address.
    const QStringList frames = f.framesFrom(from);
    for (qsizetype i = 1; i < frames.size(); ++i) {
        QVERIFY(isPoll(frames.at(i)));
        QVERIFY2((frames.at(i) == poll('3')) != (frames.at(i - 1) == poll('3')), qPrintable(frames.join(' ')));
    }
    QCOMPARE(f.onlineAddresses(), QList<int>{3});
    // An answer gives two time-outs of grace: the one time-out of the offline
    // address between two answers never shows the link as not connected.
    const QStringList panels = panelTexts(f.host.timeline, answered);
    QVERIFY(panels.size() >= 6);
    QVERIFY2(panels.count(QStringLiteral("CONNECTED")) == panels.size(), qPrintable(panels.join(' ')));
    QVERIFY(!f.host.debugLines.contains(lostLine('3')));

    // Its time-outs stood at none: silent from now on, it is lost at its
    // fourth unanswered poll, not before.
    silent = true;
    QTRY_VERIFY_WITH_TIMEOUT(!f.host.isOnline(3), kWait);
    const QStringList outcomes = pollOutcomes(f.host.debugLines, '3');
    QCOMPARE(outcomes.mid(outcomes.lastIndexOf(QStringLiteral("answer")) + 1),
        (QStringList{"time-out", "time-out", "time-out", "lost"}));
}

void TestDeviceLink::onlineControllerLostAtFourthTimeout()
{
    // Online from the last run, silent now.
    Fixture f({7});
    f.open();
    QCOMPARE(f.host.onlineReports.value(0), RecordingHost::maskOf({7}));
    QTRY_VERIFY_WITH_TIMEOUT(!f.host.isOnline(7), kWait);
    QCOMPARE(f.host.onlineReports, (QList<quint64>{RecordingHost::maskOf({7}), 0}));

    // What followed each poll of 7: three time-outs, then the loss.
    const QStringList &lines = f.host.debugLines;
    QCOMPARE(pollOutcomes(lines, '7'), (QStringList{"time-out", "time-out", "time-out", "lost"}));
    QCOMPARE(lines.count(lostLine('7')), 1);
    // Lost, it counts afresh: its next poll, in the offline rotation, is an
    // ordinary time-out again.
    QTRY_VERIFY_WITH_TIMEOUT(pollOutcomes(lines, '7').size() >= 5, kWait);
    QCOMPARE(pollOutcomes(lines, '7').at(4), QStringLiteral("time-out"));

    // Now 7 is one of the offline addresses, polled in their rotation only:
    // once in a run of eight polls rather than every other one.
    const qsizetype from = f.peer.lines.size();
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= from + 8, kWait);
    QVERIFY2(f.framesFrom(from).mid(0, 8).count(poll('7')) <= 1, qPrintable(f.framesFrom(from).join(' ')));
}

void TestDeviceLink::notConnectedAfterTwoTimeouts()
{
    // Address 3 answers its first poll and then falls silent.
    Fixture f;
    int answers = 0;
    int allowed = 1;
    f.peer.onLine = [&](const QString &line) {
        if (line == poll('3') && answers < allowed) {
            ++answers;
            f.peer.writeLine(idleStatus('3'));
        }
    };
    f.open();
    const QString answer = QStringLiteral("dbg:<- ") + idleStatus('3');
    // The panel texts and time-outs that follow the answer at index from.
    const auto after = [&](qsizetype from) {
        QStringList list;
        for (qsizetype i = from + 1; i < f.host.timeline.size() && list.size() < 5; ++i) {
            const QString &e = f.host.timeline.at(i);
            if (e.startsWith(QLatin1String("p1:")) || e == QStringLiteral("dbg:") + TimeOutLine)
                list << e;
        }
        return list;
    };
    const QStringList twoTimeOuts{
        "p1:CONNECTED", "dbg:" + TimeOutLine, "p1:CONNECTED", "dbg:" + TimeOutLine, "p1:NOT CONNECTED"};
    QTRY_VERIFY_WITH_TIMEOUT(f.host.timeline.contains(answer), kWait);
    QTRY_VERIFY_WITH_TIMEOUT(
        f.host.timeline.lastIndexOf(QStringLiteral("p1:NOT CONNECTED")) > f.host.timeline.indexOf(answer), kWait);
    QCOMPARE(after(f.host.timeline.indexOf(answer)), twoTimeOuts);

    // More time-outs keep it not connected ...
    const qsizetype notConnected = f.host.timeline.lastIndexOf(QStringLiteral("p1:NOT CONNECTED"));
    QTRY_VERIFY_WITH_TIMEOUT(panelTexts(f.host.timeline, notConnected).size() >= 5, kWait);
    const QStringList meanwhile = panelTexts(f.host.timeline, notConnected);
    QVERIFY2(meanwhile.count(QStringLiteral("NOT CONNECTED")) == meanwhile.size(), qPrintable(meanwhile.join(' ')));
    // ... and do not add up: one answer after them gives the same two
    // time-outs of grace as the first.
    allowed = 2;
    QTRY_COMPARE_WITH_TIMEOUT(f.host.timeline.count(answer), 2, kWait);
    QTRY_VERIFY_WITH_TIMEOUT(
        f.host.timeline.lastIndexOf(QStringLiteral("p1:NOT CONNECTED")) > f.host.timeline.lastIndexOf(answer), kWait);
    QCOMPARE(after(f.host.timeline.lastIndexOf(answer)), twoTimeOuts);
}

void TestDeviceLink::echoIsIgnored()
{
    // The line hands every frame straight back, as a two-wire bus does.
    Fixture f;
    f.peer.onLine = [&](const QString &line) { f.peer.writeLine(line); };
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.host.debugLines.count(TimeOutLine) >= 4, kWait);
    // No echo was taken for an answer: nothing received, nobody online, and
    // each poll still ran into its time-out.
    for (const QString &line : f.host.debugLines)
        QVERIFY2(!line.startsWith(QLatin1String("<- ")), qPrintable(line));
    QCOMPARE(f.host.onlineReports, QList<quint64>{0});
    const QStringList panels = panelTexts(f.host.timeline, 0);
    QVERIFY(!panels.isEmpty());
    QVERIFY2(panels.count(QStringLiteral("NOT CONNECTED")) == panels.size(), qPrintable(panels.join(' ')));
    QStringList order;
    for (const QString &line : f.host.debugLines)
        if (line == TimeOutLine || line.startsWith(QLatin1String("-> ")))
            order << (line == TimeOutLine ? QStringLiteral("t") : QStringLiteral("p"));
    QVERIFY2(order.join(QString()).startsWith(QStringLiteral("ptptptpt")), qPrintable(order.join(QString())));

    // An answer after the echo is still taken.
    f.peer.onLine = [&](const QString &line) {
        f.peer.writeLine(line);
        if (line == poll('5'))
            f.peer.writeLine(idleStatus('5'));
    };
    QTRY_VERIFY_WITH_TIMEOUT(f.host.isOnline(5), kWait);
}

void TestDeviceLink::newOrderDataForOnlineAddressesOnly()
{
    Fixture f({0, 5, 35});
    const QString order = orderPayload(QStringLiteral("12345"));
    f.link->NewOrderData(order);
    // Nothing goes out before the port is open.
    QTest::qWait(300);
    QVERIFY(f.peer.received.isEmpty());
    // Then, with nobody answering, one telegram for each online controller
    // in address order, each on its first of three attempts.
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= 10, kWait);
    const QStringList round{FrameTelegram(QStringLiteral("0") + order), FrameTelegram(QStringLiteral("5") + order),
        FrameTelegram(QStringLiteral("Z") + order)};
    QCOMPARE(f.peer.lines.mid(0, 9), round + round + round);
    QVERIFY(isPoll(f.peer.lines.at(9)));
}

void TestDeviceLink::queuedTelegramUnansweredSentThreeTimes()
{
    Fixture f({0, 5});
    const QString order = orderPayload(QStringLiteral("12345"));
    f.link->NewOrderData(order);
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= 12, kWait);
    const QString to0 = FrameTelegram(QStringLiteral("0") + order);
    const QString to5 = FrameTelegram(QStringLiteral("5") + order);
    QCOMPARE(to0.size(), 80);
    // Interleaved, three times each, then polling again.
    QCOMPARE(f.peer.lines.mid(0, 6), (QStringList{to0, to5, to0, to5, to0, to5}));
    QVERIFY(isPoll(f.peer.lines.at(6)));
    QVERIFY(f.peer.received.startsWith((to0 + QStringLiteral("\r\n") + to5 + QStringLiteral("\r\n")).toLatin1()));
    // The queue is empty then: only polls follow.
    for (const QString &frame : f.peer.lines.mid(6))
        QVERIFY2(isPoll(frame), qPrintable(frame));
    QCOMPARE(f.peer.lines.count(to0), 3);
}

void TestDeviceLink::queuedTelegramAcknowledgedSentOnce()
{
    Fixture f({0, 5});
    const QString order = orderPayload(QStringLiteral("777"));
    // The acknowledgement's kind letter is not compared with what was sent.
    f.peer.onLine = [&](const QString &line) {
        if (line.startsWith(QLatin1String(">0V")))
            f.peer.writeLine(FrameTelegram(QStringLiteral("0v")));
        else if (line.startsWith(QLatin1String(">5V")))
            f.peer.writeLine(FrameTelegram(QStringLiteral("5l")));
    };
    f.link->NewOrderData(order);
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= 6, kWait);
    QCOMPARE(f.peer.lines.mid(0, 2),
        (QStringList{FrameTelegram(QStringLiteral("0") + order), FrameTelegram(QStringLiteral("5") + order)}));
    // Both retry copies went with the acknowledgements: only polls follow.
    for (const QString &frame : f.peer.lines.mid(2))
        QVERIFY2(isPoll(frame), qPrintable(frame));
    // No time-out before polling began again.
    const qsizetype firstTimeOut = f.host.debugLines.indexOf(TimeOutLine);
    QVERIFY(firstTimeOut < 0 || firstTimeOut > f.host.debugLines.indexOf(QStringLiteral("-> ") + f.peer.lines.at(2)));
}

void TestDeviceLink::queuedTimeoutChargedToItsAddress()
{
    // Each controller is charged the time-outs of the telegrams sent to it:
    // after three unanswered transmissions each, both stand at 3 and are
    // lost at their next unanswered poll.
    Fixture f({0, 5});
    f.link->NewOrderData(orderPayload(QStringLiteral("1")));
    f.open();
    QCOMPARE(f.host.onlineReports.value(0), RecordingHost::maskOf({0, 5}));
    QTRY_VERIFY_WITH_TIMEOUT(f.onlineAddresses().isEmpty(), kWait);
    QCOMPARE(f.host.debugLines.count(lostLine('0')), 1);
    QCOMPARE(f.host.debugLines.count(lostLine('5')), 1);
    // Six time-outs of the queued transmissions before the first poll ...
    const qsizetype firstPoll = f.host.debugLines.indexOf(QRegularExpression(QStringLiteral("-> >.T<..")));
    QVERIFY(firstPoll > 0);
    QCOMPARE(f.host.debugLines.mid(0, firstPoll).count(TimeOutLine), 6);
    // ... left both online with three each: each is lost at its very first
    // poll, and not during the queued transmissions.
    QCOMPARE(pollOutcomes(f.host.debugLines, '0').value(0), QStringLiteral("lost"));
    QCOMPARE(pollOutcomes(f.host.debugLines, '5').value(0), QStringLiteral("lost"));
}

void TestDeviceLink::closingStopsTimersAndKeepsQueue()
{
    Fixture f({0});
    const QString order = orderPayload(QStringLiteral("4711"));
    const QString frame = FrameTelegram(QStringLiteral("0") + order);
    bool closed = false;
    bool waitingForAnswer = false;
    f.peer.onLine = [&](const QString &line) {
        // Closed while the telegram waits for its answer: sent, and neither
        // answered nor timed out yet.
        if (line == frame && !closed) {
            closed = true;
            waitingForAnswer = f.host.debugLines.value(f.host.debugLines.size() - 1) == QStringLiteral("-> ") + frame;
            f.link->DisconnectFromDevicePort();
        }
    };
    f.link->NewOrderData(order);
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(closed, kWait);
    QVERIFY(waitingForAnswer);
    QVERIFY(!f.link->isOpen());
    QCOMPARE(f.host.portStatus, (QList<bool>{true, false}));

    // Both timers are off: no tick and no time-out, and nothing charged to
    // the controller.
    const QStringList seen = f.host.timeline;
    QTest::qWait(1000); // five fall-back ticks, ten answer windows
    QCOMPARE(f.peer.lines, QStringList{frame});
    QCOMPARE(f.host.timeline, seen);

    // Reopened, the cycle goes on with the queue as it was: the telegram's
    // other two attempts, then polling.
    const qsizetype reopened = f.host.debugLines.size();
    f.open();
    QVERIFY(f.link->isOpen());
    QCOMPARE(f.host.portStatus, (QList<bool>{true, false, true}));
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= 4, kWait);
    QCOMPARE(f.peer.lines.mid(0, 3), (QStringList{frame, frame, frame}));
    QVERIFY(isPoll(f.peer.lines.at(3)));
    // Controller 0 had no time-out charged for the closing: after the two
    // attempts it is lost at its second unanswered poll, not its first.
    QTRY_VERIFY_WITH_TIMEOUT(pollOutcomes(f.host.debugLines, '0', reopened).size() >= 2, kWait);
    QCOMPARE(pollOutcomes(f.host.debugLines, '0', reopened).mid(0, 2), (QStringList{"time-out", "lost"}));
}

void TestDeviceLink::pausedLinkStaysQuiet_data()
{
    QTest::addColumn<bool>("answerInPause");
    QTest::newRow("the answer comes in the pause") << true;
    QTest::newRow("no answer comes") << false;
}

void TestDeviceLink::pausedLinkStaysQuiet()
{
    // The line is paused while a poll waits for its answer. An answer that
    // comes in during the pause is taken; with or without one, nothing more
    // is sent and no time-out runs out until the pause ends.
    QFETCH(bool, answerInPause);
    Fixture f({3});
    std::optional<TFormConnection::Pause> pause;
    f.peer.onLine = [&](const QString &line) {
        if (line == poll('3') && !pause) {
            pause = f.link->pausePolling();
            if (answerInPause)
                QTimer::singleShot(30, [&] { f.peer.writeLine(idleStatus('3')); });
        } else if (line == poll('3')) {
            f.peer.writeLine(idleStatus('3'));
        }
    };
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(pause.has_value(), kWait);
    QVERIFY(pause->pollingWasActive);
    if (answerInPause)
        QTRY_VERIFY_WITH_TIMEOUT(f.host.debugLines.contains(QStringLiteral("<- ") + idleStatus('3')), kWait);
    // No tick and no time-out while paused.
    const QStringList sent = f.peer.lines;
    const QStringList seen = f.host.timeline;
    QTest::qWait(1000);
    QCOMPARE(f.peer.lines, sent);
    QCOMPARE(f.host.timeline, seen);

    f.link->resumePolling(*pause);
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.count(poll('3')) >= 3, kWait);
    QVERIFY(f.host.isOnline(3));

    // A pause taken while the link is closed leaves it closed.
    f.link->DisconnectFromDevicePort();
    const TFormConnection::Pause closedPause = f.link->pausePolling();
    QVERIFY(!closedPause.pollingWasActive);
    f.link->resumePolling(closedPause);
    const QStringList closedLines = f.peer.lines;
    const QStringList closedSeen = f.host.timeline;
    QTest::qWait(600);
    QCOMPARE(f.peer.lines, closedLines);
    QCOMPARE(f.host.timeline, closedSeen);
}

void TestDeviceLink::portClosedDuringPauseStaysClosed_data()
{
    QTest::addColumn<bool>("hangUp");
    QTest::newRow("closed by the user") << false;
    QTest::newRow("device gone") << true;
}

void TestDeviceLink::portClosedDuringPauseStaysClosed()
{
    // A restore pauses the line; meanwhile the port closes. Resuming must not
    // start a polling timer whose ticks would write to a closed port.
    QFETCH(bool, hangUp);
    Fixture f({3});
    f.peer.onLine = [&](const QString &line) {
        if (line == poll('3'))
            f.peer.writeLine(idleStatus('3'));
    };
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.count(poll('3')) >= 2, kWait);
    const TFormConnection::Pause pause = f.link->pausePolling();
    QVERIFY(pause.pollingWasActive);
    if (hangUp) {
        f.peer.hangUp();
        QTRY_VERIFY_WITH_TIMEOUT(!f.link->isOpen(), kWait);
    } else {
        f.link->DisconnectFromDevicePort();
    }
    const QStringList before = f.host.timeline;
    f.link->resumePolling(pause);
    QTest::qWait(600);
    // Not a tick ran and not a frame was tried: no poll on the monitor, no
    // write error, no status panel.
    QCOMPARE(f.host.timeline, before);
    QVERIFY(f.host.exceptions.isEmpty());
}

void TestDeviceLink::onlineListWrittenAndReadBack()
{
    Fixture f({7, 12});
    core::IniWriteString(f.dir.settingsIni(), QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("/dev/x"));
    // The list of the last run is reported as the port opens.
    f.peer.onLine = [&](const QString &line) {
        if (line == poll('1') || line == poll('5'))
            f.peer.writeLine(idleStatus(line.at(1)));
    };
    f.open();
    QCOMPARE(f.host.onlineReports.value(0), RecordingHost::maskOf({7, 12}));

    // 1 and 5 answer, 7 and 12 are gone by the end.
    QTRY_COMPARE_WITH_TIMEOUT(f.onlineAddresses(), (QList<int>{1, 5}), kWait);
    f.link.reset();

    QFile file(f.dir.settingsIni());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QStringList section;
    bool inOnline = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inOnline = line.compare(QLatin1String("[Online]"), Qt::CaseInsensitive) == 0;
        else if (inOnline && !line.isEmpty())
            section << line;
    }
    QCOMPARE(section, (QStringList{"1=On", "5=On"}));
    // Other sections stay.
    QCOMPARE(core::IniReadString(f.dir.settingsIni(), "COM", "Port", QString()), QStringLiteral("/dev/x"));

    // The next run starts from it.
    const auto listAtOpen = [&] {
        f.host.onlineReports.clear();
        f.create();
        f.open();
        const quint64 mask = f.host.onlineReports.value(0);
        f.link.reset();
        return mask;
    };
    f.peer.onLine = nullptr;
    QCOMPARE(listAtOpen(), RecordingHost::maskOf({1, 5}));
    // Only "On" counts.
    core::IniWriteString(f.dir.settingsIni(), "Online", "9", "on");
    core::IniWriteString(f.dir.settingsIni(), "Online", "10", "1");
    QCOMPARE(listAtOpen(), RecordingHost::maskOf({1, 5}));
}

void TestDeviceLink::garbageAndLongInputAreSurvived()
{
    Fixture f;
    int phase = 0;
    f.peer.onLine = [&](const QString &line) {
        if (!isPoll(line))
            return;
        if (phase == 0) {
            phase = 1;
            f.peer.write(QByteArray("\x01\xff#garbage<<>>", 14) + QByteArray("\r\n"));
            f.peer.write(QByteArray(20000, 'x'));
        } else if (phase == 2 && line == poll('3')) {
            f.peer.writeLine(idleStatus('3'));
        }
    };
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(phase == 1 && f.peer.allWritten(), kWait);
    // What the overflow lines report as dropped, in bytes.
    const auto dropped = [&] {
        QList<int> counts;
        const QRegularExpression re(QStringLiteral("Receive buffer overflow: (\\d+) bytes"));
        for (const QString &l : f.host.debugLines)
            if (const auto m = re.match(l); m.hasMatch())
                counts << m.captured(1).toInt();
        return counts;
    };
    QTRY_VERIFY_WITH_TIMEOUT(!dropped().isEmpty(), kWait);
    QTest::qWait(200);
    // The buffer went each time: no more is reported dropped than was sent,
    // and each time more than the limit.
    int total = 0;
    for (int n : dropped()) {
        QVERIFY(n > TFormConnection::ReceiveBufferLimit);
        total += n;
    }
    QVERIFY2(total <= 20000, qPrintable(QString::number(total)));
    // The control character in front is trimmed off before the check.
    QVERIFY(f.host.debugLines.contains(
        QStringLiteral("<- ** CRC error ** ") + QString::fromLatin1(QByteArray("\xff#garbage<<>>", 13))));
    // Polling goes on.
    const qsizetype from = f.peer.lines.size();
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= from + 3, kWait);
    // The rest of the noise ends at the next line feed; then answers count again.
    f.peer.write("\n");
    phase = 2;
    QTRY_VERIFY_WITH_TIMEOUT(f.host.isOnline(3), kWait);
    QVERIFY(f.link->isOpen());
    QVERIFY(f.host.exceptions.isEmpty());
}

void TestDeviceLink::missingPortShowsError()
{
    Fixture f;
    f.link->ConnectToDevicePort(QStringLiteral("/dev/qv-no-such-port"), 9600);
    QCOMPARE(f.host.portErrors.size(), 1);
    QVERIFY2(f.host.portErrors.first().contains(QLatin1String("/dev/qv-no-such-port")),
        qPrintable(f.host.portErrors.first()));
    QVERIFY(f.host.portStatus.isEmpty());
    QVERIFY(!f.link->isOpen());
    // No tick, no time-out: not a line on the monitor, not a status panel.
    QTest::qWait(500);
    QVERIFY(f.host.debugLines.isEmpty());
    QVERIFY(f.host.panels.isEmpty());
    // The link can still be opened on a real port afterwards.
    f.open();
    QCOMPARE(f.host.portStatus, QList<bool>{true});
    QTRY_VERIFY_WITH_TIMEOUT(!f.peer.lines.isEmpty(), kWait);
}

void TestDeviceLink::vanishingPortIsClosed()
{
    Fixture f;
    f.open();
    QTRY_VERIFY_WITH_TIMEOUT(f.peer.lines.size() >= 2, kWait);
    f.peer.hangUp();
    QTRY_VERIFY_WITH_TIMEOUT(!f.link->isOpen(), kWait);
    QCOMPARE(f.host.portStatus, (QList<bool>{true, false}));
    // Both timers went with the port: no tick and no time-out after it.
    const QStringList seen = f.host.timeline;
    QTest::qWait(600);
    QCOMPARE(f.host.timeline, seen);
    QVERIFY(f.host.exceptions.isEmpty());
}

QTEST_GUILESS_MAIN(TestDeviceLink)
#include "tst_devicelink.moc"
