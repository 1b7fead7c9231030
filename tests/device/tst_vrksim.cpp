// The controller simulator: its telegrams field by field, the mechanic at a
// point from key-in to the delete, its faults and commands, and the program
// on a pseudo-terminal.

#include "Journal.h"
#include "SendSchedule.h"
#include "SimCommands.h"
#include "Simulator.h"
#include "device/Telegram.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::sim;
using qv::device::FrameTelegram;
using qv::device::PadRight;
using qv::device::PointNumber;
using qv::device::TelegramChecksumValid;

namespace {

// One simulated line with the test as the PC: its own clock, a fixed date,
// and everything the simulator says collected.
class Line {
public:
    // Pins every source of variation so that each run gives the same telegrams. The millisecond
    // clock reads clockMs, so time moves only when a test moves it. The wall clock, the date and
    // time fields, and the random seed are all fixed.
    Line()
    {
        // Status telegrams are computed from this clock when they are built. Raising clockMs and
        // then polling shows the grown quantity even without a tick: for example, 2000 ms at 0.4
        // l/s reads 0.8 l.
        sim.setClock([this] { return clockMs; });
        // This wall time is read only after "clock local". The dateAndTime case expects its date
        // and time in day, month, year, hour, minute order.
        sim.setWallClock([] { return QDateTime(QDate(2025, 3, 7), QTime(8, 5)); });
        // These are the date and time fields that every status telegram carries until a clock
        // command changes them.
        sim.setFixedDateTime(QStringLiteral("311224"), QStringLiteral("2359"));
        // A fixed seed makes random choices, such as the demo's rates and end codes, repeat from
        // run to run.
        sim.setSeed(7);
    }

    // One step per line: ">payload" comes from the PC (framed here), "+MS"
    // lets time pass, anything else is a command. False at a rejected command.
    bool run(const QString &steps)
    {
        // Each line is trimmed before its first character is checked, so indented script lines
        // behave like flush ones. Blank lines fall through every branch and do nothing.
        for (const QString &raw : steps.split(QLatin1Char('\n'))) {
            const QString step = raw.trimmed();
            if (step.startsWith(QLatin1Char('>'))) {
                // The simulator's answers are collected and dropped here. Only its events stay in
                // the events list for later checks.
                exchange(step.mid(1));
            } else if (step.startsWith(QLatin1Char('+'))) {
                // A step like "+2000" advances the clock by 2000 ms. A malformed number converts
                // to 0 and only ticks. The tick lets time-driven changes, such as a target being
                // reached, raise their events before the next step.
                clockMs += step.mid(1).toInt();
                sim.tick();
                collect();
            } else if (!step.isEmpty()) {
                // Output is collected before the result is checked, so the reason a command was
                // rejected still lands in events. The steps after a rejected command are not run.
                const bool ok = commands.execute(step).ok;
                collect();
                if (!ok)
                    return false;
            }
        }
        return true;
    }

    // What the simulator sends back to one telegram from the PC.
    QList<Output> exchange(const QString &payload)
    {
        // Frames the payload as the PC does and ends the line with CR LF. Tests that need broken
        // frames or other line endings call exchangeRaw instead.
        return exchangeRaw((FrameTelegram(payload) + QStringLiteral("\r\n")).toLatin1());
    }

    QList<Output> exchangeRaw(const QByteArray &line)
    {
        // Feeds one whole line to the simulator. The answers it queues are then split from its log
        // lines by collect.
        sim.receiveLine(line);
        // The result holds only non-event outputs, in the order the simulator produced them. An
        // echo, garbage and a framed answer can therefore all appear for a single line.
        return collect();
    }

    // The one answer to a poll; empty for none.
    QString poll(QChar address)
    {
        // The result is empty unless exactly one output came back. A poll under the echo or
        // garbage faults therefore yields an empty string here.
        const QList<Output> sends = exchange(QString(address) + QLatin1Char('T'));
        return sends.size() == 1 ? sends.first().text : QString();
    }

    // Looks for an exact match against the whole log. Every line received is logged as "<- "
    // followed by the trimmed frame.
    bool sawEvent(const QString &line) const { return events.contains(line); }
    // Matches on a prefix, for log lines whose tail depends on quantities or on details the test
    // does not pin.
    bool sawEventStarting(const QString &prefix) const
    {
        return std::any_of(events.begin(), events.end(), [&](const QString &e) { return e.startsWith(prefix); });
    }

    // Both the commands and the PC-side telegrams act on this one simulator, so state set by
    // either is seen by both.
    Simulator sim;
    // Built after sim, in declaration order, so the reference it holds is to a constructed
    // simulator.
    CommandInterpreter commands{sim};
    // This is the simulated time in milliseconds that the simulator reads. It starts at 0 and only
    // ever changes through run or direct assignment by a test.
    qint64 clockMs = 0;
    // Events pile up across all steps and exchanges of this Line. Tests clear it before checking
    // an exact sequence.
    QStringList events;

private:
    // Drains what the simulator has queued since the last call. Event lines are appended to events
    // and everything else is returned, keeping their relative order.
    QList<Output> collect()
    {
        QList<Output> sends;
        for (const Output &out : sim.takeOutput()) {
            if (out.kind == Output::Kind::Event)
                events << out.text;
            else
                sends << out;
        }
        return sends;
    }
};

// The fields of one point in a status telegram of either kind, read by the
// positions the PC reads; digit -1 when the telegram does not list the point.
struct PointView {
    // A value of -1 marks a point that the telegram does not list. That happens in telegram 3 for
    // an idle point, or when the frame is empty because no answer came.
    int digit = -1;
    // The order field is 11 characters, compared exactly, so blank padding and zero padding
    // differ.
    QString order;
    // Telegram 2 has no position field, so a view of it always shows four zeros.
    QString position;
    // Holds 5 digits in telegram 2 and 6 in telegram 3, counted in thousandths, or in hundredths
    // for telegram 2 with the gateway.
    QString quantity;
    // Holds 3 digits in telegram 2 and 4 in telegram 3.
    QString operatorNo;
};

// Telegram 2 is recognised by a lower-case 't' as its third character. Any other frame is read as
// telegram 3. Points in telegram 2 sit at fixed places, while telegram 3 must be searched block by
// block.
PointView pointIn(const QString &frame, int point)
{
    if (frame.size() > 3 && frame.at(2) == u't') {
        // The block of point j starts at zero-based index 20j - 17: point 1 at 3, straight after
        // ">3t", and point 4 at 63. Each block holds the digit, 11 order characters, 5 quantity
        // characters and 3 operator characters.
        const int s = 20 * point - 17;
        return {frame.at(s).digitValue(), frame.mid(s + 1, 11), QStringLiteral("0000"), frame.mid(s + 12, 5),
            frame.mid(s + 17, 3)};
    }
    // The count is read only from a frame long enough to have one. An empty string from a missed
    // answer therefore gives count 0 and the default view.
    const int count = frame.size() > 4 ? frame.at(3).digitValue() : 0;
    for (int k = 0; k < count; ++k) {
        // Telegram 3 blocks are 27 characters from index 4. Each holds the point character, the
        // digit, the order (11), the position (4), the quantity (6) and the operator (4).
        const int s = 4 + 27 * k;
        // The point character is converted by PointNumber before comparing. This is how point 9 of
        // an i controller can be found.
        if (PointNumber(frame.at(s)) == point)
            return {frame.at(s + 1).digitValue(), frame.mid(s + 2, 11), frame.mid(s + 13, 4), frame.mid(s + 17, 6),
                frame.mid(s + 23, 4)};
    }
    // Reached only for telegram 3 when no block names the point, so digit stays -1.
    return {};
}

// The payload of a new-order telegram as the PC builds it.
QString newOrder(QChar address, const QString &order, const QString &product, const QString &preset,
    const QString &position, const QString &text)
{
    // The fields are: address, 'V', order (11), the product's third character, preset (5),
    // position (4), 12 blanks, text padded to 40, then the product's second character. That is 76
    // characters, or 80 once framed. The product's first character is not sent, so product "023"
    // shows as "23" in the order log.
    return QString(address) + QLatin1Char('V') + order + product.at(2) + preset + position + QString(12, u' ')
        + PadRight(text, 40, u' ') + product.at(1);
}

} // namespace

// Each _data slot fills a table whose rows Qt Test runs through the slot of the same name without
// the suffix. Every row and test builds a fresh Line, so no state carries over between them.
class TestVrkSim : public QObject {
    Q_OBJECT

private slots:
    // Only configured addresses answer, each telegram with its own kind;
    // anything broken or for nobody stays unanswered, so the PC times out.
    void answersOnlyConfiguredAddresses_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("line");
        // A row that expects silence leaves this empty. The test then checks that nothing at all
        // came back, rather than comparing text.
        QTest::addColumn<QString>("answer"); // the answer's start, empty for none

        // Builds a well-formed line the way the PC would send it, so the rows only have to spell
        // out the payload.
        const auto frame = [](const char *payload) {
            return (FrameTelegram(QLatin1String(payload)) + QStringLiteral("\r\n")).toLatin1();
        };
        QTest::newRow("poll t") << "controller 0 t" << frame("0T") << ">0t";
        QTest::newRow("poll i") << "controller 5 i" << frame("5T") << ">5i";
        QTest::newRow("letter address") << "controller 0 t\ncontroller Z i" << frame("ZT") << ">Zi";
        QTest::newRow("other address") << "controller 0 t" << frame("1T") << "";
        QTest::newRow("removed controller") << "controller 0 t\ncontroller 0 off" << frame("0T") << "";
        // The frame shape is intact but the last two characters do not match the payload, so the
        // line is dropped without an answer.
        QTest::newRow("wrong checksum") << "controller 0 t" << QByteArray(">0T<FF\r\n") << "";
        // Lacks the leading '>', so it is not a frame at all, even though the payload and checksum
        // are otherwise those of a valid poll.
        QTest::newRow("no frame") << "controller 0 t" << QByteArray("0T<FE\r\n") << "";
        QTest::newRow("unknown kind") << "controller 0 t" << frame("0X") << "";
        // The release payload is the order (11 characters), the flag '1' and the position (4). It
        // is acknowledged even though no point has requested this order.
        QTest::newRow("release ack") << "controller 0 t" << frame("0F0000001234510000") << ">0f<";
        QTest::newRow("delete ack") << "controller 0 i" << frame("0L0000001234500001") << ">0l<";
        QTest::newRow("order ack") << "controller 0 t"
                                   << (FrameTelegram(
                                           newOrder(u'0', QStringLiteral("00000012345"), QStringLiteral("023"),
                                               QStringLiteral("01000"), QStringLiteral("0000"), QString()))
                                          + QStringLiteral("\r\n"))
                                          .toLatin1()
                                   << ">0v<";
        QTest::newRow("release for another address") << "controller 0 t" << frame("1F0000001234510000") << "";
        // Without its four position characters the release is not well-formed, so even the
        // acknowledgement is withheld.
        QTest::newRow("release cut short") << "controller 0 t" << frame("0F000000123451") << "";
    }

    void answersOnlyConfiguredAddresses()
    {
        QFETCH(QString, setup);
        QFETCH(QByteArray, line);
        QFETCH(QString, answer);

        Line l;
        QVERIFY(l.run(setup));
        const QList<Output> sends = l.exchangeRaw(line);
        QCOMPARE(sends.size(), answer.isEmpty() ? 0 : 1);
        // Every received line is logged, including ones with a broken frame or for an unknown
        // address. The PC's side of a silent exchange is therefore still visible.
        QVERIFY(l.sawEvent(QStringLiteral("<- ") + QString::fromLatin1(line).trimmed()));
        if (answer.isEmpty())
            return;
        const Output &out = sends.first();
        QVERIFY2(out.text.startsWith(answer), qPrintable(out.text));
        QVERIFY(TelegramChecksumValid(out.text));
        // Answers go out as the frame text plus a single LF, unlike the CR LF the PC sends here.
        QCOMPARE(out.bytes, out.text.toLatin1() + '\n');
        QCOMPARE(out.delayMs, 0);
        // An acknowledgement is the bare frame.
        if (answer.endsWith(u'<'))
            QCOMPARE(out.text, FrameTelegram(answer.mid(1, 2)));
    }

    // Status telegram 2: four blocks of 20 at 20j - 16, then date and time;
    // 96 characters whatever the points show.
    void fourPointTelegramLayout()
    {
        // Point 2 is only keyed with a 2.5 l quantity. Point 4 flows at 1 l/s and is released and
        // polled, then 1500 ms pass before it ends with code 5 and operator 42. Points 1 and 3
        // stay idle.
        Line l;
        QVERIFY(l.run(QStringLiteral("controller 3 t\n"
                                     "key 3 2 12345 - 2.5\n"
                                     "flow 3 4 1.0\n"
                                     "key 3 4 678\n"
                                     ">3F0000000067810000\n"
                                     ">3T\n"
                                     "+1500\n"
                                     "end 3 4 5 42")));
        // The telegram is fixed at 96 characters: ">3t", 80 block characters, 10 for date and
        // time, '<', and 2 checksum characters.
        const QString t = l.poll(u'3');
        QCOMPARE(t.size(), 96);
        QVERIFY(TelegramChecksumValid(t));
        QCOMPARE(t.left(3), QStringLiteral(">3t"));
        // A requesting point shows its keyed quantity. The ended point shows what flowed (1.5 l as
        // 01500) and its operator (042). Idle points are all zeros.
        const QStringList blocks = {
            QStringLiteral("0") + QStringLiteral("00000000000") + QStringLiteral("00000") + QStringLiteral("000"),
            QStringLiteral("1") + QStringLiteral("00000012345") + QStringLiteral("02500") + QStringLiteral("000"),
            QStringLiteral("0") + QStringLiteral("00000000000") + QStringLiteral("00000") + QStringLiteral("000"),
            QStringLiteral("5") + QStringLiteral("00000000678") + QStringLiteral("01500") + QStringLiteral("042"),
        };
        // For j = 1 this reads characters 3..22 and for j = 4 it reads 63..82. These are the same
        // offsets pointIn uses.
        for (int j = 1; j <= 4; ++j)
            QCOMPARE(t.mid(20 * j - 17, 20), blocks.at(j - 1));
        // The date starts straight after the last block, at index 83. It is followed by the time
        // and the closing '<' at 93.
        QCOMPARE(t.mid(83, 6), QStringLiteral("311224"));
        QCOMPARE(t.mid(89, 4), QStringLiteral("2359"));
        QCOMPARE(t.at(93), u'<');
    }

    // Status telegram 3: the count, 27 characters per busy point in point
    // order, then date and time; 17 + 27n characters.
    void blockTelegramLayout_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("blocks");

        QTest::newRow("no busy point") << "" << QStringList();
        // Point 9 is accepted on an i controller. The block reads point 9, digit 1, order
        // 00000004711, position 0003, quantity 012500 (12.5 l in thousandths) and operator 0000.
        QTest::newRow("one request") << "key 7 9 4711 0003 12.5"
                                     << QStringList{QStringLiteral("91000000047110003012500") + QStringLiteral("0000")};
        // The points are keyed in the order 5, 1, 8 but listed in point order 1, 5, 8. Point 5
        // ended before any release, so it shows digit 6 with 0 l and operator 1234.
        QTest::newRow("three points")
            << "key 7 5 22222222222 0010 0.75\n"
               "key 7 1 1\n"
               "key 7 8 99 1 1\n"
               "end 7 5 6 1234"
            << QStringList{QStringLiteral("1100000000001") + QStringLiteral("0000000000") + QStringLiteral("0000"),
                   QStringLiteral("5622222222222") + QStringLiteral("0010000000") + QStringLiteral("1234"),
                   QStringLiteral("8100000000099") + QStringLiteral("0001001000") + QStringLiteral("0000")};
    }

    void blockTelegramLayout()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, blocks);

        Line l;
        QVERIFY(l.run(QStringLiteral("controller 7 i\n") + setup));
        const QString t = l.poll(u'7');
        // The count is a single character, so these rows stay below ten busy points.
        const int n = int(blocks.size());
        // With no busy point this is 17: ">7i0", 10 for date and time, '<' and the checksum.
        QCOMPARE(t.size(), 17 + 27 * n);
        QVERIFY(TelegramChecksumValid(t));
        QCOMPARE(t.left(4), QStringLiteral(">7i") + QString::number(n));
        for (int k = 0; k < n; ++k)
            QCOMPARE(t.mid(4 + 27 * k, 27), blocks.at(k));
        // Date and time follow the last block directly, so their offset moves by 27 for each
        // listed point.
        QCOMPARE(t.mid(4 + 27 * n, 10), QStringLiteral("3112242359"));
        QCOMPARE(t.at(14 + 27 * n), u'<');
    }

    // The mechanic's whole way: key-in (1), release (2, starting at 0 l and
    // growing with time), target reached (end code and operator), the end
    // kept until the PC deletes the order, then idle again.
    void releasedDispensingRunsToItsEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("position"); // as the point reports it
        // Both kinds report thousandths here, since the gateway is off. The column still lets
        // litres() convert either kind.
        QTest::addColumn<int>("divisor");
        QTest::newRow("t") << "t"
                           << "0000" << 1000;
        QTest::newRow("i") << "i"
                           << "0001" << 1000;
    }

    void releasedDispensingRunsToItsEnd()
    {
        QFETCH(QString, kind);
        QFETCH(QString, position);
        QFETCH(int, divisor);
        const auto litres = [&](const PointView &v) { return v.quantity.toInt() / double(divisor); };

        Line l;
        // The flow arguments are rate 0.4 l/s, target 2 l, end code 3 and operator 17, as the
        // checks below bear out. The point is keyed with position 0001.
        QVERIFY(l.run(QStringLiteral("controller 0 %1\nflow 0 2 0.4 2 3 17\nkey 0 2 12345 0001").arg(kind)));
        PointView v = pointIn(l.poll(u'0'), 2);
        QCOMPARE(v.digit, 1);
        QCOMPARE(v.order, QStringLiteral("00000012345"));
        // A t controller reports the position as 0000 whatever was keyed, while an i controller
        // shows 0001. Each PC answer below must echo the position as reported.
        QCOMPARE(v.position, position);

        // Releasing with flag '1' and the reported position moves the point from 1 to 2.
        const QList<Output> ack = l.exchange(QStringLiteral("0F00000012345") + QLatin1Char('1') + position);
        QCOMPARE(ack.size(), 1);
        QCOMPARE(ack.first().text, FrameTelegram(QStringLiteral("0f")));
        QVERIFY(l.sawEvent(QStringLiteral("RELEASED 0 2 00000012345 ") + position));

        v = pointIn(l.poll(u'0'), 2);
        QCOMPARE(v.digit, 2);
        // Nothing has flowed at the moment of release: the quantity starts at 0 and grows with the
        // clock.
        QCOMPARE(litres(v), 0.0);
        l.clockMs += 2000;
        v = pointIn(l.poll(u'0'), 2);
        QCOMPARE(v.digit, 2);
        // 2000 ms at 0.4 l/s gives 0.8 l. No tick is needed, because the poll computes the
        // quantity from the clock.
        QCOMPARE(litres(v), 0.8);
        // The operator stays 0 while the point is running and is only filled in at the end.
        QCOMPARE(v.operatorNo.toInt(), 0);

        l.clockMs += 3000;
        v = pointIn(l.poll(u'0'), 2);
        QCOMPARE(v.digit, 3);
        // Another 3000 ms would give 2.0 l at 5 s, which is exactly the target. The point
        // therefore ends with code 3 and operator 17.
        QCOMPARE(litres(v), 2.0);
        QCOMPARE(v.operatorNo.toInt(), 17);
        // The END log line lists address, point, code, order, position, litres with three
        // decimals, and operator.
        QVERIFY(l.sawEvent(QStringLiteral("END 0 2 3 00000012345 %1 2.000 17").arg(position)));

        // A whole minute later the ended state is unchanged. It is held until the PC deletes the
        // order.
        l.clockMs += 60000;
        v = pointIn(l.poll(u'0'), 2);
        QCOMPARE(v.digit, 3);
        QCOMPARE(litres(v), 2.0);

        // Deletion uses 'L' with the flag '0' in the flag position. The answer is the bare "0l"
        // frame.
        const QList<Output> deleted = l.exchange(QStringLiteral("0L00000012345") + QLatin1Char('0') + position);
        QCOMPARE(deleted.size(), 1);
        QCOMPARE(deleted.first().text, FrameTelegram(QStringLiteral("0l")));
        QVERIFY(l.sawEvent(QStringLiteral("DELETED 0 2 00000012345 ") + position));
        v = pointIn(l.poll(u'0'), 2);
        QCOMPARE(v.digit, 0);
        QCOMPARE(v.order, QStringLiteral("00000000000"));
        QCOMPARE(litres(v), 0.0);
        // Telegram 3 showed the idle point once; from then on it lists nothing.
        if (kind == QLatin1String("i"))
            QCOMPARE(l.poll(u'0').mid(3, 1), QStringLiteral("0"));
    }

    // A release answer moves only the point whose request it names exactly;
    // every well-formed one is acknowledged.
    void releaseAnswers_data()
    {
        // The answer is 16 characters: order (11), flag (1) and position (4), appended to "0F".
        QTest::addColumn<QString>("answer"); // order, flag, position
        QTest::addColumn<int>("digit");
        QTest::addColumn<QString>("event");

        QTest::newRow("released") << "00000012345"
                                     "1"
                                     "0002"
                                  << 2 << "RELEASED 0 3 00000012345 0002";
        QTest::newRow("refused") << "00000012345"
                                    "0"
                                    "0002"
                                 << 0 << "REFUSED 0 3 00000012345 0002";
        // Any mismatch in order or position is logged as a WARN, and the point stays at digit 1.
        QTest::newRow("other order") << "00000012346"
                                        "1"
                                        "0002"
                                     << 1 << "WARN";
        QTest::newRow("other position") << "00000012345"
                                           "1"
                                           "0001"
                                        << 1 << "WARN";
        // The number is the same but padded with blanks, and the comparison is on exact text. It
        // therefore does not match the zero-padded request.
        QTest::newRow("number padded otherwise") << "      12345"
                                                    "1"
                                                    "0002"
                                                 << 1 << "WARN";
    }

    void releaseAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(int, digit);
        QFETCH(QString, event);

        Line l;
        QVERIFY(l.run(QStringLiteral("controller 0 i\nkey 0 3 12345 0002")));
        // Every row gets the "0f" acknowledgement, including ones that change nothing.
        const QList<Output> ack = l.exchange(QStringLiteral("0F") + answer);
        QCOMPARE(ack.size(), 1);
        QCOMPARE(ack.first().text, FrameTelegram(QStringLiteral("0f")));
        // On failure the whole log is printed, so a missing or unexpected event can be seen.
        QVERIFY2(l.sawEventStarting(event), qPrintable(l.events.join(QLatin1Char('\n'))));
        const PointView v = pointIn(l.poll(u'0'), 3);
        QCOMPARE(v.digit, digit);
        // A refusal returns the point to idle and clears its order field.
        if (digit == 0)
            QCOMPARE(v.order, QStringLiteral("00000000000"));
    }

    // How a dispensing ends: at its target, by stop with the planned code,
    // by end with a code of its own, or not at all without a target.
    void dispensingEnds_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("digit");
        QTest::addColumn<double>("litres");
        QTest::addColumn<int>("operatorNo");

        // Keys order 555 on point 1, releases it with position 0000 and polls once. After that,
        // time and commands decide the end.
        const QString released = QStringLiteral("key 0 1 555\n>0F0000000055510000\n>0T\n");
        // Flow 1 l/s with target 0, end code 4 and operator 9. After 1000 ms the stop ends at 1.0
        // l with the planned code 4 and operator 9.
        QTest::newRow("stop with the planned code")
            << "flow 0 1 1 0 4 9\n" + released + "+1000\nstop 0 1" << 4 << 1.0 << 9;
        // With no flow command the rate is 0.5 l/s, so 3000 ms gives 1.5 l. The end command then
        // supplies code 6 and operator 123.
        QTest::newRow("end with its own code") << released + "+3000\nend 0 1 6 123" << 6 << 1.5 << 123;
        // An end command is accepted before any release. The point ends at 0 l with code 4 and
        // operator 5.
        QTest::newRow("end before the release") << "key 0 1 555 - 3\nend 0 1 4 5" << 4 << 0.0 << 5;
        // At 0.5 l/s, 10 s would give 5 l, but the keyed 1.2 l serves as the target. It ends there
        // with code 3 and operator 1.
        QTest::newRow("keyed quantity as target") << "flow 0 1 0.5\nkey 0 1 555 - 1.2\n>0F0000000055510000\n>0T\n"
                                                     "+10000"
                                                  << 3 << 1.2 << 1;
        // Without a target, 30 s at the default 0.5 l/s gives 15 l and the point is still running.
        QTest::newRow("open-ended keeps running") << released + "+30000" << 2 << 15.0 << 0;
        // 2 s at 0.5 l/s gives 1.0 l, then 4 s at 0.25 l/s adds 1.0 l. The new rate applies only
        // from the moment it is set.
        QTest::newRow("rate changed while running") << released + "+2000\nflow 0 1 0.25\n+4000" << 2 << 2.0 << 0;
        QTest::newRow("withdrawn request") << "key 0 1 555\ncancel 0 1" << 0 << 0.0 << 0;
    }

    void dispensingEnds()
    {
        QFETCH(QString, steps);
        QFETCH(int, digit);
        QFETCH(double, litres);
        QFETCH(int, operatorNo);

        Line l;
        QVERIFY(l.run(QStringLiteral("controller 0 t\n") + steps));
        const PointView v = pointIn(l.poll(u'0'), 1);
        QCOMPARE(v.digit, digit);
        // Telegram 2 counts thousandths here, so 1200 becomes 1.2.
        QCOMPARE(v.quantity.toInt() / 1000.0, litres);
        QCOMPARE(v.operatorNo.toInt(), operatorNo);
        // Only ended points (digit 3 or more) log an END line. Its quantity is formatted with
        // Litres.
        if (digit >= 3)
            QVERIFY(l.sawEvent(
                QStringLiteral("END 0 1 %1 00000000555 0000 %2 %3").arg(digit).arg(Litres(litres)).arg(operatorNo)));
    }

    // The order number a point shows: zero-padded as keyed, or exactly as
    // the PC wrote it in an order it sent.
    void keyedOrderNumbers_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("keyed");
        QTest::addColumn<QString>("shown");

        // A short keyed number is zero-padded on the left to 11 characters.
        QTest::newRow("short number") << ""
                                      << "12345"
                                      << "00000012345";
        QTest::newRow("full width") << ""
                                    << "98765432101"
                                    << "98765432101";
        // Quotes keep the leading blanks of the number exactly as typed.
        QTest::newRow("quoted spaces") << ""
                                       << "\"      12345\""
                                       << "      12345";
        // The PC's order is stored with leading blanks. Keying just 777 picks it up, and the point
        // shows the PC's own padding.
        QTest::newRow("as the PC sent it") << ">"
                + newOrder(u'0', QStringLiteral("        777"), QStringLiteral("011"), QStringLiteral("00000"),
                    QStringLiteral("0000"), QString())
                                           << "777"
                                           << "        777";
    }

    void keyedOrderNumbers()
    {
        QFETCH(QString, setup);
        QFETCH(QString, keyed);
        QFETCH(QString, shown);

        Line l;
        // When setup is empty, the line it leaves is blank and run skips it.
        QVERIFY(l.run(QStringLiteral("controller 0 t\n") + setup + QStringLiteral("\nkey 0 4 ") + keyed));
        QCOMPARE(pointIn(l.poll(u'0'), 4).order, shown);
    }

    // Orders from "V" telegrams are kept per controller with their fields,
    // replaced by a repeat, dropped by a delete, and give a key-in its
    // quantity and position.
    void newOrdersAreKept()
    {
        Line l;
        QVERIFY(l.run(QStringLiteral("controller 2 i\ncontroller 4 t")));
        const QString oil = newOrder(u'2', QStringLiteral("00000012345"), QStringLiteral("023"),
            QStringLiteral("12500"), QStringLiteral("0004"), QStringLiteral("5W-30 Audi"));
        // A new-order telegram is 80 characters once framed.
        QCOMPARE(FrameTelegram(oil).size(), 80);
        const QList<Output> ack = l.exchange(oil);
        QCOMPARE(ack.size(), 1);
        QCOMPARE(ack.first().text, FrameTelegram(QStringLiteral("2v")));
        // The ORDER line shows address, order, position, product, preset in litres and the text
        // without its blank padding.
        QVERIFY(l.sawEvent(QStringLiteral("ORDER 2 00000012345 0004 23 12.500 \"5W-30 Audi\"")));

        // The same order again replaces it; another position is another order.
        l.exchange(newOrder(u'2', QStringLiteral("00000012345"), QStringLiteral("023"), QStringLiteral("02000"),
            QStringLiteral("0004"), QStringLiteral("5W-30 Audi, 2 l")));
        // A different position under the same number is stored as a second order, not as a
        // replacement.
        l.exchange(newOrder(u'2', QStringLiteral("00000012345"), QStringLiteral("010"), QStringLiteral("00000"),
            QStringLiteral("0005"), QString()));
        l.events.clear();
        // "orders" writes its listing as events: a header naming the controllers that hold orders,
        // then one indented line per stored order.
        QVERIFY(l.run(QStringLiteral("orders")));
        QCOMPARE(l.events,
            (QStringList{QStringLiteral("ORDERS 2"),
                QStringLiteral("  2 00000012345 0004 23 2.000 \"5W-30 Audi, 2 l\""),
                QStringLiteral("  2 00000012345 0005 10 0.000 \"\"")}));
        // Orders are kept per controller, so controller 4 received none of controller 2's.
        QCOMPARE(l.sim.controller(u'4')->orders().size(), 0);

        // Keyed in by its number alone, the point takes the stored position
        // and preset.
        QVERIFY(l.run(QStringLiteral("key 2 1 12345")));
        PointView v = pointIn(l.poll(u'2'), 1);
        QCOMPARE(v.position, QStringLiteral("0004"));
        // Telegram 3 shows the 2.000 l preset in thousandths, as 002000.
        QCOMPARE(v.quantity, QStringLiteral("002000"));

        // With the gateway the preset is in hundredths.
        QVERIFY(l.run(QStringLiteral("cancel 2 1\ngateway on\nkey 2 1 12345 0004")));
        // Telegram 3 still counts thousandths, so the 20 l preset shows as 020000.
        QCOMPARE(pointIn(l.poll(u'2'), 1).quantity, QStringLiteral("020000"));

        // Deleting an order that no point has keyed still removes it from the controller. The log
        // shows "-" in place of the point.
        l.exchange(QStringLiteral("2L00000012345") + QLatin1Char('0') + QStringLiteral("0005"));
        QVERIFY(l.sawEvent(QStringLiteral("DELETED 2 - 00000012345 0005")));
        QCOMPARE(l.sim.controller(u'2')->orders().size(), 1);
        QCOMPARE(l.sim.controller(u'2')->orders().first().position, QStringLiteral("0004"));
    }

    // Telegram 2 counts in 1/1000 litre, or 1/100 with the gateway;
    // telegram 3 always in 1/1000.
    void gatewayDivisor_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("gateway");
        QTest::addColumn<QString>("field");
        QTest::newRow("t") << "t"
                           << "off"
                           << "01250";
        QTest::newRow("t gateway") << "t"
                                   << "on"
                                   << "00125";
        QTest::newRow("i") << "i"
                           << "off"
                           << "001250";
        QTest::newRow("i gateway") << "i"
                                   << "on"
                                   << "001250";
    }

    void gatewayDivisor()
    {
        QFETCH(QString, kind);
        QFETCH(QString, gateway);
        QFETCH(QString, field);

        Line l;
        // Order 8 flows at 0.25 l/s for 5000 ms, which gives 1.25 l. The rows differ only in how
        // each telegram counts it.
        QVERIFY(l.run(QStringLiteral("controller 0 %1\ngateway %2\nflow 0 1 0.25\nkey 0 1 8\n"
                                     ">0F0000000000810000\n>0T\n+5000")
                          .arg(kind, gateway)));
        const PointView v = pointIn(l.poll(u'0'), 1);
        // The point is still running, since no target was set.
        QCOMPARE(v.digit, 2);
        QCOMPARE(v.quantity, field);
    }

    // Each fault as the PC meets it on the line, per controller or for all.
    void faults_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QChar>("polled");
        QTest::addColumn<int>("polls");
        // "frame" means a well-formed answer, "badcrc" a frame with a wrong checksum, and "echo"
        // the PC's own line sent back. "garbage N" means N bytes with no line feed, and "lf" adds
        // one line feed at their end.
        QTest::addColumn<QStringList>("sends"); // over all polls: frame, badcrc, echo, garbage N, garbage N lf
        QTest::addColumn<int>("delayMs");

        const QString two = QStringLiteral("controller 0 t\ncontroller 1 i\n");
        QTest::newRow("silence") << two + "fault 0 silence" << QChar(u'0') << 1 << QStringList() << 0;
        // "*" applies the fault to every controller, so controller 1 is also silent.
        QTest::newRow("silence for all") << two + "fault * silence" << QChar(u'1') << 1 << QStringList() << 0;
        QTest::newRow("silence of another") << two + "fault 1 silence" << QChar(u'0') << 1 << QStringList{"frame"} << 0;
        QTest::newRow("badcrc") << two + "fault 0 badcrc" << QChar(u'0') << 2 << QStringList{"badcrc", "badcrc"} << 0;
        QTest::newRow("badcrc off again")
            << two + "fault 0 badcrc\nfault 0 badcrc off" << QChar(u'0') << 1 << QStringList{"frame"} << 0;
        // The echo is queued before the controller's own answer.
        QTest::newRow("echo") << two + "fault 1 echo" << QChar(u'1') << 1 << QStringList{"echo", "frame"} << 0;
        // The echo belongs to the line, not to a controller. Address 7 is not configured, yet its
        // poll is still echoed.
        QTest::newRow("echo for nobody") << two + "fault * echo" << QChar(u'7') << 1 << QStringList{"echo"} << 0;
        QTest::newRow("late") << two + "fault 0 late 250" << QChar(u'0') << 1 << QStringList{"frame"} << 250;
        // With a line-wide 400 ms and a per-controller 100 ms both set, controller 1's answer is
        // held for 400 ms.
        QTest::newRow("late for all") << two + "fault * late 400\nfault 1 late 100" << QChar(u'1') << 1
                                      << QStringList{"frame"} << 400;
        // "fault garbage" persists, so both polls get garbage instead of an answer.
        QTest::newRow("garbage") << two + "fault 0 garbage 12" << QChar(u'0') << 2
                                 << QStringList{"garbage 12", "garbage 12"} << 0;
        QTest::newRow("garbage with line feed")
            << two + "fault * garbage 30 lf" << QChar(u'1') << 1 << QStringList{"garbage 30 lf"} << 0;
        // The "garbage" command acts once: the first poll gets 5 bytes and the next gets a normal
        // frame.
        QTest::newRow("garbage once") << two + "garbage 0 5" << QChar(u'0') << 2 << QStringList{"garbage 5", "frame"}
                                      << 0;
        QTest::newRow("garbage once for any")
            << two + "garbage * 3 lf" << QChar(u'1') << 2 << QStringList{"garbage 3 lf", "frame"} << 0;
        // "none" clears badcrc, late and echo together.
        QTest::newRow("none clears") << two + "fault 0 badcrc\nfault 0 late 100\nfault 0 echo\nfault 0 none"
                                     << QChar(u'0') << 1 << QStringList{"frame"} << 0;
    }

    void faults()
    {
        QFETCH(QString, setup);
        QFETCH(QChar, polled);
        QFETCH(int, polls);
        QFETCH(QStringList, sends);
        QFETCH(int, delayMs);

        Line l;
        QVERIFY(l.run(setup));
        // The poll line is exactly what the PC sends, so an echo can be compared byte for byte.
        const QByteArray pollLine
            = (FrameTelegram(QString(polled) + QLatin1Char('T')) + QStringLiteral("\r\n")).toLatin1();
        QList<Output> all;
        // The outputs of all polls are joined in order, so the expected list spans them all.
        for (int i = 0; i < polls; ++i)
            all += l.exchangeRaw(pollLine);
        QCOMPARE(all.size(), sends.size());
        for (int i = 0; i < sends.size(); ++i) {
            const Output &out = all.at(i);
            const QString &what = sends.at(i);
            // An echo goes out unchanged and immediately, even when the controller's answer is
            // delayed.
            if (what == QLatin1String("echo")) {
                QCOMPARE(out.bytes, pollLine);
                QCOMPARE(out.delayMs, 0);
                continue;
            }
            QCOMPARE(out.delayMs, delayMs);
            if (what.startsWith(QLatin1String("garbage"))) {
                const QStringList words = what.split(u' ');
                const bool lf = words.size() > 2;
                // For "garbage 30 lf" the size must be 31, with the only line feed at the end.
                QCOMPARE(out.bytes.size(), words.at(1).toInt() + (lf ? 1 : 0));
                QCOMPARE(out.bytes.count('\n'), lf ? 1 : 0);
                QCOMPARE(out.bytes.endsWith('\n'), lf);
                continue;
            }
            QVERIFY2(out.text.startsWith(QStringLiteral(">%1").arg(polled)), qPrintable(out.text));
            QCOMPARE(out.bytes, out.text.toLatin1() + '\n');
            // The payload lies between '>' and '<'. Reframing it shows whether only the checksum
            // was altered.
            const QString payload = out.text.mid(1, out.text.indexOf(u'<') - 1);
            // A badcrc answer keeps the correct frame shape and payload, so only the checksum
            // check and the reframing comparison tell it apart from "frame".
            QCOMPARE(TelegramChecksumValid(out.text), what == QLatin1String("frame"));
            QCOMPARE(FrameTelegram(payload) == out.text, what == QLatin1String("frame"));
        }
    }

    // A silent controller is as good as switched off: what the PC sends
    // meanwhile never reaches it.
    void silentControllerHearsNothing()
    {
        Line l;
        // The release arrives while the controller is silent and is not applied after "none". The
        // point still requests at digit 1.
        QVERIFY(l.run(QStringLiteral("controller 0 t\nkey 0 1 42\nfault 0 silence\n>0F0000000004210000\n"
                                     "fault 0 none")));
        QCOMPARE(pointIn(l.poll(u'0'), 1).digit, 1);
    }

    // Telegrams the controller never hears (L with lostdelete) and
    // acknowledgements that never reach the PC (lostack): the point acts or
    // not accordingly, and the log says what went missing.
    void lostTelegrams_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("telegram"); // payload from the PC
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("digit"); // point 1 at the next poll
        QTest::addColumn<QStringList>("events"); // starts of lines that must be logged

        // Flow 1 l/s to a 1 l target, end code 3 and operator 9. Key, release and poll, then 2000
        // ms pass, so point 1 has ended with digit 3 when the telegram under test arrives.
        const QString ended = QStringLiteral("flow 0 1 1 1 3 9\nkey 0 1 42\n>0F0000000004210000\n>0T\n+2000\n");
        // A delete of order 42 at position 0000, with flag 0, as the PC sends it.
        const QString drop = QStringLiteral("0L0000000004200000");
        const QString release = QStringLiteral("0F0000000004210000");
        // "<-" marks an incoming telegram the controller never heard, and "->" an outgoing one
        // that was dropped.
        const QString lostDrop = QStringLiteral("LOST 0 <- ") + FrameTelegram(drop);
        const QString lostL = QStringLiteral("LOST 0 -> ") + FrameTelegram(QStringLiteral("0l"));
        const QString lostF = QStringLiteral("LOST 0 -> ") + FrameTelegram(QStringLiteral("0f"));

        // The delete is never heard: no answer comes, and the point keeps its end state at digit
        // 3.
        QTest::newRow("delete unheard") << ended + "fault 0 lostdelete" << drop << false << 3 << QStringList{lostDrop};
        QTest::newRow("delete unheard on the whole line")
            << ended + "fault * lostdelete" << drop << false << 3 << QStringList{lostDrop};
        QTest::newRow("delete heard again") << ended + "fault 0 lostdelete\nfault 0 lostdelete off" << drop << true << 0
                                            << QStringList{"DELETED 0 1 00000000042 0000"};
        // The delete takes effect and the point goes idle, but its "0l" acknowledgement is
        // dropped. The PC sees no answer.
        QTest::newRow("delete acted on, acknowledgement lost")
            << ended + "fault 0 lostack" << drop << false << 0 << QStringList{"DELETED 0 1", lostL};
        QTest::newRow("release acted on, acknowledgement lost")
            << "key 0 1 42\nfault 0 lostack" << release << false << 2 << QStringList{"RELEASED 0 1", lostF};
        // lostdelete affects only 'L' telegrams. A release still gets its acknowledgement and
        // moves the point to 2.
        QTest::newRow("release heard while deletes are lost")
            << "key 0 1 42\nfault 0 lostdelete" << release << true << 2 << QStringList{"RELEASED 0 1"};
        QTest::newRow("new order kept, acknowledgement lost")
            << "fault * lostack"
            << newOrder(u'0', QStringLiteral("00000000077"), QStringLiteral("011"), QStringLiteral("01000"),
                   QStringLiteral("0000"), QString())
            << false << 0
            << QStringList{"ORDER 0 00000000077", QStringLiteral("LOST 0 -> ") + FrameTelegram(QStringLiteral("0v"))};
        // Neither fault affects polls, so the status answer comes through.
        QTest::newRow("polls answered while acknowledgements are lost") << "fault 0 lostack\nfault 0 lostdelete"
                                                                        << "0T" << true << 0 << QStringList();
    }

    void lostTelegrams()
    {
        QFETCH(QString, setup);
        QFETCH(QString, telegram);
        QFETCH(bool, answered);
        QFETCH(int, digit);
        QFETCH(QStringList, events);

        Line l;
        QVERIFY(l.run(QStringLiteral("controller 0 t\n") + setup));
        // For a lost telegram nothing reaches the PC, whether or not the controller acted.
        QCOMPARE(l.exchange(telegram).size(), answered ? 1 : 0);
        for (const QString &e : events)
            QVERIFY2(l.sawEventStarting(e), qPrintable(e + QStringLiteral(" in\n") + l.events.join(u'\n')));
        QCOMPARE(pointIn(l.poll(u'0'), 1).digit, digit);
    }

    // A slow controller stays slow in order: once its delay is shortened,
    // its next answer still waits for the late one made before it. Other
    // controllers and the line's echo are not held back.
    void answersKeepTheirOrder()
    {
        Line l;
        // Controller 0 answers 300 ms late and the line echoes everything. Controller 1 has no
        // delay.
        QVERIFY(l.run(QStringLiteral("controller 0 t\ncontroller 1 t\nkey 0 1 42\nfault 0 late 300\nfault * echo")));
        SendSchedule schedule;
        const auto send = [&](const QString &payload) {
            for (const Output &out : l.exchange(payload))
                schedule.add(out, l.clockMs);
        };
        // At time 0, the echo is due at once and controller 0's status at 300.
        send(QStringLiteral("0T")); // the echo, and the status late by 300 ms
        l.clockMs = 10;
        // Shortening the delay applies to new answers. The status already scheduled for 300 stays
        // there.
        QVERIFY(l.run(QStringLiteral("fault 0 late 0")));
        // The acknowledgement is made with no delay, yet this test expects it only at 300, after
        // the earlier late status.
        send(QStringLiteral("0F0000000004210000")); // echo, and the acknowledgement made at once
        send(QStringLiteral("1T"));

        const auto texts = [](const QList<Output> &outs) {
            QStringList t;
            for (const Output &o : outs)
                t << o.text.left(3);
            return t;
        };
        // Everything due by 10 comes out in the order it was added: both echoes, then controller
        // 1's echo and status. Controller 0's two answers are held back.
        QCOMPARE(texts(schedule.takeDue(10)), (QStringList{">0T", ">0F", ">1T", ">1t"}));
        QCOMPARE(schedule.nextDue(), 300);
        QVERIFY(schedule.takeDue(299).isEmpty());
        // At 300 the status and the acknowledgement come out together, status first.
        QCOMPARE(texts(schedule.takeDue(300)), (QStringList{">0t", ">0f"}));
        QVERIFY(schedule.isEmpty());
    }

    // The journal: one line per dispensing that reached its end digit,
    // written when it ends, with the fields exactly as the status telegram
    // reports them; appended to what the file holds, and read back as written.
    void journal_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qint64>("thousandths"); // the quantities added up

        // Builds the exact JSON line expected. The quantity is a bare decimal and the code a bare
        // number, while the operator, date and time are quoted strings.
        const auto line = [](const char *address, int point, const char *kind, const char *order, const char *number,
                              const char *position, const char *quantity, int code, const char *op, const char *date,
                              const char *time) {
            return QStringLiteral("{\"address\":\"%1\",\"point\":%2,\"kind\":\"%3\",\"order\":\"%4\","
                                  "\"number\":\"%5\",\"position\":\"%6\",\"quantity\":%7,\"code\":%8,"
                                  "\"operator\":\"%9\",")
                       .arg(QLatin1String(address))
                       .arg(point)
                       .arg(QLatin1String(kind), QLatin1String(order), QLatin1String(number), QLatin1String(position),
                           QLatin1String(quantity))
                       .arg(code)
                       .arg(QLatin1String(op))
                + QStringLiteral("\"date\":\"%1\",\"time\":\"%2\"}").arg(QLatin1String(date), QLatin1String(time));
        };
        // Flow 1 l/s to a 1.2346 l target with code 3 and operator 17. After 2000 ms the target is
        // passed and the end is reported rounded: 1.235 in thousandths.
        const QString t = QStringLiteral("controller 0 t\nflow 0 2 1 1.2346 3 17\nkey 0 2 12345\n"
                                         ">0F0000001234510000\n>0T\n");
        // The clock command comes after the release, so the date and time the journal records are
        // the ones it sets.
        const QString i = QStringLiteral("controller 5 i\nflow 5 7 1 1.2346 5 1234\nkey 5 7 98765 0003\n"
                                         ">5F0000009876510003\n>5T\nclock 150626 0730\n");

        QTest::newRow("t, thousandths") << t + "+2000"
                                        << QStringList{line("0", 2, "t", "00000012345", "12345", "0000", "1.235", 3,
                                               "017", "311224", "2359")}
                                        << qint64(1235);
        // With the gateway, telegram 2 has hundredths, so the journal line reads 1.23 and counts
        // as 1230 thousandths.
        QTest::newRow("t with the gateway, hundredths")
            << "gateway on\n" + t + "+2000"
            << QStringList{line("0", 2, "t", "00000012345", "12345", "0000", "1.23", 3, "017", "311224", "2359")}
            << qint64(1230);
        // Telegram 3 ignores the gateway, so an i point is journalled in thousandths even with it
        // on. Its operator has four digits.
        QTest::newRow("i, always thousandths")
            << "gateway on\n" + i + "+2000"
            << QStringList{line("5", 7, "i", "00000098765", "98765", "0003", "1.235", 5, "1234", "150626", "0730")}
            << qint64(1235);
        // The order keeps its blanks, while "number" drops them. The quantity is 0.000 because the
        // point ended before any release.
        QTest::newRow("ended before the release, padded with blanks")
            << "controller 0 t\nkey 0 1 \"        777\" - 3\nend 0 1 4 5"
            << QStringList{line("0", 1, "t", "        777", "777", "0000", "0.000", 4, "005", "311224", "2359")}
            << qint64(0);
        // The i point ends first and the t point after it. The t entry carries the clock set
        // during the i steps, since that command changed the date and time for every controller.
        QTest::newRow("two in the order they end")
            << i + "+2000\n" + t + "+2000"
            << QStringList{line("5", 7, "i", "00000098765", "98765", "0003", "1.235", 5, "1234", "150626", "0730"),
                   line("0", 2, "t", "00000012345", "12345", "0000", "1.235", 3, "017", "150626", "0730")}
            << qint64(2470);
        // Point 1 is refused, point 2 is cancelled and point 3 is still running after 5 s with no
        // target. None of them reaches an end digit, so nothing is written.
        QTest::newRow("refused, cancelled, still running: nothing")
            << "controller 0 t\nkey 0 1 55\n>0F0000000005500000\nkey 0 2 56\ncancel 0 2\n"
               "flow 0 3 1\nkey 0 3 57\n>0F0000000005710000\n>0T\n+5000"
            << QStringList() << qint64(0);
    }

    void journal()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, lines);
        QFETCH(qint64, thousandths);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("journal.jsonl"));
        {
            QFile earlier(path);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            // The earlier content must survive, which shows that the journal appends rather than
            // truncates.
            earlier.write("an earlier run\n");
        }
        Journal journal;
        QString error;
        QVERIFY2(journal.open(path, &error), qPrintable(error));
        Line l;
        QList<CompletedDispensing> ended;
        // The callback runs once for each dispensing that ends. Its records are kept to compare
        // with what is parsed back.
        l.sim.setJournal([&](const CompletedDispensing &d) {
            ended << d;
            QVERIFY(journal.write(d));
        });
        QVERIFY(l.run(setup));
        // The ended points are reported again; the journal does not repeat them.
        for (Controller *c : l.sim.controllers()) {
            // Two polls per controller report each ended point twice more. The file comparison
            // then proves that these repeats add no lines.
            l.poll(c->address());
            l.poll(c->address());
        }

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList written = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // Pre-existing line first, then exactly the expected lines in end order and nothing else.
        QCOMPARE(written, QStringList{QStringLiteral("an earlier run")} + lines);
        qint64 sum = 0;
        for (qsizetype k = 0; k < lines.size(); ++k) {
            const std::optional<CompletedDispensing> read = ParseJournalLine(lines.at(k));
            QVERIFY(read);
            // Parsing a written line must give back a record equal to the one handed to the
            // journal.
            QCOMPARE(*read, ended.at(k));
            // The thousandths of the parsed records are summed and compared with the row's
            // expected total.
            sum += read->thousandths();
        }
        QCOMPARE(sum, thousandths);
        // A line that is not a journal record parses to an empty optional.
        QVERIFY(!ParseJournalLine(QStringLiteral("an earlier run")));
    }

    void dateAndTime_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("field");
        QTest::newRow("fixed") << "clock 010199 0007"
                               << "0101990007";
        QTest::newRow("local clock") << "clock local"
                                     << "0703250805";
    }

    void dateAndTime()
    {
        QFETCH(QString, command);
        QFETCH(QString, field);

        Line l;
        QVERIFY(l.run(QStringLiteral("controller 0 t\ncontroller 1 i\n") + command));
        // Telegram 2 keeps date and time at 83..92. For telegram 3 with no busy point they start
        // at 4.
        QCOMPARE(l.poll(u'0').mid(83, 10), field);
        QCOMPARE(l.poll(u'1').mid(4, 10), field);
    }

    // Rejected command lines change nothing and say why.
    void badCommandsAreRejected_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("unknown") << "open 0";
        QTest::newRow("too few words") << "key 0 1";
        // Addresses are case-sensitive here, so a lower-case "a" is rejected.
        QTest::newRow("lower-case address") << "key a 1 12";
        QTest::newRow("no such controller") << "key 9 1 12";
        // A t controller has four points, so point 5 does not exist on it.
        QTest::newRow("no such point") << "key 0 5 12";
        // Twelve digits overflow the 11-character order field.
        QTest::newRow("order too long") << "key 0 1 123456789012";
        QTest::newRow("unclosed quote") << "key 0 1 \"12";
        // Point 2 was keyed in the setup, so a second key-in is refused.
        QTest::newRow("point busy") << "key 0 2 7";
        // The code 2 is the running digit and is not accepted as an end code.
        QTest::newRow("end code") << "end 0 2 2 5";
        // Point 2 is still requesting, so there is no running dispensing to stop.
        QTest::newRow("stop while requesting") << "stop 0 2";
        QTest::newRow("cancel while idle") << "cancel 0 1";
        QTest::newRow("rate") << "flow 0 1 fast";
        QTest::newRow("fault") << "fault 0 loud";
        QTest::newRow("fault of nobody") << "fault 9 badcrc";
        // Zero bytes of garbage is refused.
        QTest::newRow("garbage of nothing") << "garbage 0 0";
        // The date part has only four digits instead of six.
        QTest::newRow("clock") << "clock 3112 2359";
        QTest::newRow("gateway") << "gateway maybe";
        QTest::newRow("kind") << "controller 0 x";
        QTest::newRow("wait") << "wait soon";
    }

    void badCommandsAreRejected()
    {
        QFETCH(QString, line);

        Line l;
        // Setup leaves point 2 requesting, so the busy-point, stop and end rows have a point to
        // act on.
        QVERIFY(l.run(QStringLiteral("controller 0 t\nkey 0 2 7")));
        const QString before = l.poll(u'0');
        l.events.clear();
        const CommandInterpreter::Result result = l.commands.execute(line);
        QVERIFY(!result.ok);
        QCOMPARE(result.action, CommandInterpreter::Result::Action::Continue);
        // The simulator is read directly here. A rejected command queues exactly one output, its
        // explanation.
        QCOMPARE(l.sim.takeOutput().size(), 1);
        // Comparing the whole telegram before and after shows that the rejected command changed
        // nothing.
        QCOMPARE(l.poll(u'0'), before);
    }

    void scriptControl()
    {
        Line l;
        using Action = CommandInterpreter::Result::Action;
        // A line that is only a comment continues the script and does nothing.
        QCOMPARE(l.commands.execute(QStringLiteral("   # a comment")).action, Action::Continue);
        QCOMPARE(l.commands.execute(QString()).ok, true);
        // Text after '#' is dropped, so the controller is still created.
        QCOMPARE(l.commands.execute(QStringLiteral("controller 0 t # the first one")).ok, true);
        QVERIFY(l.sim.controller(u'0'));
        // "wait" does not advance the simulator's clock. It returns the pause for whoever runs the
        // script.
        const CommandInterpreter::Result wait = l.commands.execute(QStringLiteral("wait 250"));
        QCOMPARE(wait.action, Action::Wait);
        QCOMPARE(wait.waitMs, 250);
        QCOMPARE(l.commands.execute(QStringLiteral("quit")).action, Action::Quit);
        // None of these lines, comments, wait and quit included, produced any output.
        QVERIFY(l.sim.takeOutput().isEmpty());
    }

    // The demo, with the test answering as a PC that releases everything:
    // the order the PC sent is keyed first, every dispensing flows at
    // 0.2..0.6 l/s, ends with 3 or 4, and mostly with 3.
    void demoDispensesLikeAWorkshop()
    {
        Line l;
        // Demo mode keys orders on its own. The order the PC sends next must be the first one
        // keyed.
        QVERIFY(l.run(QStringLiteral("controller 0 t\ndemo on")));
        l.exchange(newOrder(u'0', QStringLiteral("00000012345"), QStringLiteral("023"), QStringLiteral("01500"),
            QStringLiteral("0000"), QString()));

        QStringList firstOrders;
        int normal = 0;
        int aborted = 0;
        // Indexed by point 1..4, so element 0 is unused. lastRunning is 0 while a point has no
        // earlier running reading.
        double lastLitres[5] = {};
        qint64 lastRunning[5] = {};
        // 6000 steps of 100 ms give ten simulated minutes, with a tick and a poll at each step.
        for (int step = 0; step < 6000; ++step) {
            l.clockMs += 100;
            l.sim.tick();
            const QString t = l.poll(u'0');
            QCOMPARE(t.size(), 96);
            for (int p = 1; p <= 4; ++p) {
                const PointView v = pointIn(t, p);
                const double litres = v.quantity.toInt() / 1000.0;
                if (v.digit == 1) {
                    if (firstOrders.size() < 2)
                        firstOrders << v.order;
                    // The PC releases every request with the order and position the point reports.
                    l.exchange(QStringLiteral("0F") + v.order + QLatin1Char('1') + v.position);
                } else if (v.digit == 2) {
                    // A rate is computed only when the quantity grew since the last running poll.
                    // A repeated value does not give a false zero rate.
                    if (lastRunning[p] > 0 && litres > lastLitres[p]) {
                        // Litres times 1000 over milliseconds gives l/s. The 0.01 margins allow
                        // for the thousandth rounding over a 100 ms step.
                        const double rate = (litres - lastLitres[p]) * 1000.0 / double(l.clockMs - lastRunning[p]);
                        QVERIFY2(rate > 0.19 && rate < 0.61, qPrintable(QString::number(rate)));
                    }
                    lastLitres[p] = litres;
                    lastRunning[p] = l.clockMs;
                } else if (v.digit >= 3) {
                    QVERIFY2(v.digit == 3 || v.digit == 4, qPrintable(t));
                    // The PC's order carries a 1.5 l preset, so when it ends normally exactly that
                    // has flowed.
                    if (v.order == QLatin1String("00000012345") && v.digit == 3)
                        QCOMPARE(litres, 1.5);
                    (v.digit == 3 ? normal : aborted) += 1;
                    // Resetting the timestamp keeps the next dispensing on this point from being
                    // compared with this one's last reading.
                    lastRunning[p] = 0;
                    // Each ended point is deleted at once so the demo can key a new order there.
                    l.exchange(QStringLiteral("0L") + v.order + QLatin1Char('0') + v.position);
                }
            }
        }
        QCOMPARE(firstOrders.value(0), QStringLiteral("00000012345"));
        // The second keyed order must differ from the PC's order.
        QVERIFY(firstOrders.value(1) != firstOrders.value(0));
        QVERIFY2(normal + aborted >= 20, qPrintable(QString::number(normal + aborted)));
        QVERIFY(normal > aborted);
        QVERIFY(aborted > 0);
        // The delete of the PC's order also removed it from the controller's stored orders.
        QVERIFY(l.sim.controller(u'0')->orders().isEmpty());
    }

    // The program itself: a pseudo-terminal that a PC opens like a serial
    // port, answering a poll, also after the port was closed and reopened.
    void programServesAPseudoTerminal()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("vrk"));
        QProcess program;
        // VRK_SIM holds the program's path. The program is given a t controller at address 0,
        // fixed clock fields and a path for a symbolic link to its terminal.
        program.start(QStringLiteral(VRK_SIM),
            {QStringLiteral("--controller"), QStringLiteral("0:t"), QStringLiteral("--clock"),
                QStringLiteral("311224 2359"), QStringLiteral("--link"), link});
        QVERIFY(program.waitForStarted());
        // The first line on standard output names the device. The test waits up to 5 s for each
        // chunk until a whole line is there.
        while (!program.canReadLine())
            QVERIFY2(program.waitForReadyRead(5000), "the program names its pseudo-terminal");
        const QString first = QString::fromUtf8(program.readLine()).trimmed();
        QVERIFY2(first.startsWith(QLatin1String("PTY /dev/")), qPrintable(first));
        // Drops "PTY " to keep the device path, which the link must point to.
        const QString pty = first.mid(4);
        QCOMPARE(QFileInfo(link).symLinkTarget(), pty);

        // Opening the device and then the link, each closed afterwards, shows that the program
        // keeps serving after a close and reopen.
        for (const QString &name : {pty, link}) {
            QSerialPort port(name);
            port.setBaudRate(9600);
            QVERIFY2(port.open(QIODevice::ReadWrite), qPrintable(port.errorString()));
            // The poll is sent as the PC sends it, with its checksum and CR LF.
            port.write(">0T<FE\r\n");
            QByteArray answer;
            // Reads until a line feed or until 3 s pass with no data.
            while (!answer.contains('\n') && port.waitForReadyRead(3000))
                answer += port.readAll();
            QVERIFY2(answer.endsWith('\n'), answer.constData());
            const QString frame = QString::fromLatin1(answer).trimmed();
            QCOMPARE(frame.size(), 96);
            // The telegram has point 1 idle, so its first block starts with digit 0.
            QVERIFY(frame.startsWith(QLatin1String(">0t0")));
            QVERIFY(TelegramChecksumValid(frame));
            QCOMPARE(frame.mid(83, 10), QStringLiteral("3112242359"));
            port.close();
        }

        // Standard input takes the same commands as a script, so "quit" stops the program.
        program.write("quit\n");
        QVERIFY(program.waitForFinished(5000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        const QString log = QString::fromUtf8(program.readAllStandardOutput());
        // Each of the two exchanges is logged as a "<-" line followed by a "->" line. The answer
        // is ">0t", 90 digits, '<' and a two-character hex checksum, 96 characters in all.
        QCOMPARE(log.count(QRegularExpression(
                     QStringLiteral("^<- >0T<FE\n-> >0t[0-9]{90}<[0-9A-F]{2}$"), QRegularExpression::MultilineOption)),
            2);
        // After a normal exit the link is gone.
        QVERIFY(!QFileInfo(link).isSymLink());
    }
};

// Runs the tests with a non-GUI application object. The moc output is included because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestVrkSim)
#include "tst_vrksim.moc"
