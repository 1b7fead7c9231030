// The telegram codec (frame, checksum, padding) and the decoder of received
// telegrams: what it hands on, what it logs and what it keeps per address.

#include "device/Telegram.h"
#include "device/TelegramDecoder.h"

#include <QtTest>

#include <functional>
#include <stdexcept>

using namespace qv::device;

namespace {

// What decoding led to, in the order it happened.
class RecordingEvents : public TelegramEvents {
public:
    // Keeps a reference to the link state so that HandlePointReport can read the digit stored for
    // the point while the report is being handled. In Decoding, state is declared before events,
    // so the referenced object exists first and lives as long as the events.
    explicit RecordingEvents(const LinkState &state) : m_state(state) { }

    // On by default, so every decode writes at least its "<- " echo line. errorLines turns it off
    // to check that the decoder then writes no debug line at all.
    bool debugActive = true;
    // Off by default. The tests that check the communication log set it to true, and
    // acknowledgements shows that nothing reaches LogReceived while it is false.
    bool writeLog = false;
    QStringList debugLines;
    // One value per panel position, and a later value overwrites an earlier one.
    // statusTelegram3CountZeroClears seeds position 3 and expects it to be set to an empty string.
    QMap<int, QString> panels;
    QStringList logged; // communication log, received lines
    // Counts the Acknowledge calls. Each acknowledgement kind (f, l and v) is expected to raise it
    // exactly once per telegram.
    int acknowledgements = 0;
    // Every report handed on, in the order the decoder called the handler. A failing handler also
    // leaves its report here, because the report is appended before the throw.
    QList<PointReport> reports;
    // The stored digit of the point at the moment its report was handed on.
    QList<int> previousDigits;
    // Throws for a report when set and returning true.
    std::function<bool(const PointReport &)> failReport;
    // When set, LogReceived throws before it appends, so a failed log leaves logged unchanged.
    // failingLogEndsDecode uses this to check that the decoder turns the throw into a telegram
    // error.
    bool failLog = false;
    // Every AllPointsIdle call, including one that then throws. That is why
    // statusTelegram3CountZeroFailingKeepsDigits expects the address twice.
    QList<int> idleAddresses;
    bool failIdle = false;

    bool DebugMonitorActive() const override { return debugActive; }
    void DebugLog(const QString &line) override { debugLines << line; }
    void StatusPanel(int position, const QString &value) override { panels[position] = value; }
    bool WriteLog() const override { return writeLog; }
    // The throw comes before the append, so logged only ever holds lines that were written
    // successfully.
    void LogReceived(const QString &line) override
    {
        if (failLog)
            throw std::runtime_error("log directory missing");
        logged << line;
    }
    void Acknowledge() override { ++acknowledgements; }
    void HandlePointReport(const PointReport &report) override
    {
        reports << report;
        // Reads the digit before the decoder stores the new one. Tests use this to prove the
        // order: the handler runs first and the digit is updated afterwards. PointStatus is
        // indexed by point number, which starts at 1.
        previousDigits << m_state.VRK[std::size_t(report.addressIndex)].PointStatus[std::size_t(report.point)];
        // Throws only after the report and its previous digit are recorded. A failed report
        // therefore still counts in reports and previousDigits.
        if (failReport && failReport(report))
            throw std::runtime_error("database error");
    }
    void AllPointsIdle(int address) override
    {
        // Recorded before the optional throw, so a failed call is still visible to the test.
        idleAddresses << address;
        if (failIdle)
            throw std::runtime_error("database error");
    }

private:
    const LinkState &m_state;
};

// One block of status telegram 2: status, order number (11), quantity (5),
// operator (3).
QString block2(char status, const QString &order = QStringLiteral("00000000000"),
    const QString &quantity = QStringLiteral("00000"), const QString &op = QStringLiteral("000"))
{
    // Twenty characters: 1 status + 11 order + 5 quantity + 3 operator. Four blocks make 80
    // characters, and framed with address, "t", date (6) and time (4) the telegram is 96
    // characters long, as normalising checks.
    return QChar::fromLatin1(status) + order + quantity + op;
}

QString statusTelegram2(QChar address, const QStringList &blocks, const QString &date = QStringLiteral("150324"),
    const QString &time = QStringLiteral("1405"))
{
    // Address, kind letter "t", the blocks joined without a separator, then date and time;
    // FrameTelegram adds ">", "<" and the two checksum digits.
    return FrameTelegram(QString(address) + QLatin1Char('t') + blocks.join(QString()) + date + time);
}

QString zeroBlocks2()
{
    // Eighty zero characters in one string. Callers pass it as a single-element block list, which
    // joins to the same text as four zero blocks.
    return QString(block2('0')).repeated(4);
}

// One block of status telegram 3: point, status, order (11), position (4),
// quantity (6), operator (4).
QString block3(QChar point, char status, const QString &order = QStringLiteral("00000012345"),
    const QString &position = QStringLiteral("0001"), const QString &quantity = QStringLiteral("001250"),
    const QString &op = QStringLiteral("0007"))
{
    // Twenty-seven characters: point 1 + status 1 + order 11 + position 4 + quantity 6 + operator
    // 4.
    return QString(point) + QChar::fromLatin1(status) + order + position + quantity + op;
}

QString statusTelegram3(QChar address, const QStringList &blocks, const QString &date = QStringLiteral("150324"),
    const QString &time = QStringLiteral("1405"))
{
    // The block count goes right after the kind letter "i". With n blocks the framed text is 27n +
    // 17 characters: ">", address, "i", count, the blocks, 10 for date and time, "<" and 2
    // checksum digits.
    return FrameTelegram(
        QString(address) + QLatin1Char('i') + QString::number(blocks.size()) + blocks.join(QString()) + date + time);
}

// The same text with its two checksum digits replaced by a wrong pair.
QString withWrongChecksum(const QString &frame)
{
    // Takes the frame's last two characters as its checksum, so the frame must end with them. The
    // replacement is "00", or "01" when the checksum already was "00", so the new pair always
    // differs from the old one.
    const QString good = frame.right(2);
    // Only the digits change; the framed text stays as it was, so the decoder must reject the line
    // on its checksum alone.
    return frame.left(frame.size() - 2) + (good == QLatin1String("00") ? QStringLiteral("01") : QStringLiteral("00"));
}

// Collects the digits of points 1 to PointCount in point order. The tests compare the result with
// ten values, so entry i holds point i + 1.
QList<int> digitsOf(const TVrkState &vrk)
{
    QList<int> digits;
    for (int p = 1; p <= PointCount; ++p)
        digits << vrk.PointStatus[std::size_t(p)];
    return digits;
}

// Each test builds its own Decoding, so no state, recorded event or counter carries over between
// tests. The member order matters: state is constructed first, events binds to it, and decoder
// receives both.
struct Decoding {
    LinkState state;
    RecordingEvents events{state};
    TelegramDecoder decoder{state, events};
};

} // namespace

// QtTest runs each private slot as a test case. A slot with a matching _data slot runs once for
// each row that slot adds.
class TestTelegram : public QObject {
    Q_OBJECT

private slots:
    // --- codec
    void pollFrames_data();
    void pollFrames();
    void releaseFrame();
    void checksumValid_data();
    void checksumValid();
    void padding_data();
    void padding();
    void addressAndPointCharacters();

    // --- decoder
    void errorLines_data();
    void errorLines();
    void checksumFailureChangesNothing();
    void normalising_data();
    void normalising();
    void reportFieldsComeFromTheirPositions();
    void digitZeroCarriesOnlyThePoint();
    void statusTelegram2HandsOnChangesAndRunning();
    void statusTelegram2HandsFailedPointsOnAgain();
    void statusTelegram2TellsAnotherEndUnderTheSameDigit_data();
    void statusTelegram2TellsAnotherEndUnderTheSameDigit();
    void statusTelegram3CountZeroClears_data();
    void statusTelegram3CountZeroClears();
    void statusTelegram3CountZeroFailingKeepsDigits();
    void statusTelegram3HandedOnEveryTime();
    void statusTelegram3BadPointEndsDecode();
    void unknownKindStillMarksOnline();
    void validTelegramRevivesAddress();
    void acknowledgements_data();
    void acknowledgements();
    void failingLogEndsDecode();
    void statusTelegram2LoggedOnceWhenHandedOn();
};

// --- codec -------------------------------------------------------------------------

void TestTelegram::pollFrames_data()
{
    QTest::addColumn<QChar>("address");
    QTest::addColumn<QString>("frame");
    // The frame is ">" + address + "T" + "<" + checksum. The checksum is the low byte of the
    // character sum from ">" to "<": 62 + 48 + 84 + 60 = 254 gives FE, and for "3" the sum is 257,
    // which gives 01.
    QTest::newRow("0") << QChar('0') << ">0T<FE";
    QTest::newRow("3") << QChar('3') << ">3T<01";
    QTest::newRow("A") << QChar('A') << ">AT<0F";
    // 62 + 90 + 84 + 60 = 296, which is 0x128, so only the low byte 28 is written.
    QTest::newRow("Z") << QChar('Z') << ">ZT<28";
}

void TestTelegram::pollFrames()
{
    QFETCH(QChar, address);
    QFETCH(QString, frame);
    QCOMPARE(FrameTelegram(QString(address) + QLatin1Char('T')), frame);
    // The checksum covers the brackets as well: it is computed over ">0T<", the frame's first four
    // characters.
    QCOMPARE(TelegramChecksum(frame.left(4)), frame.right(2));
    QVERIFY(TelegramChecksumValid(frame));
}

void TestTelegram::releaseFrame()
{
    // The release payload is address "1", kind "F", the order number zero-padded to 11 characters,
    // a single "1" and then "0001".
    const QString payload = QStringLiteral("1F") + PadLeft(QStringLiteral("12345"), 11, QLatin1Char('0'))
        + QLatin1Char('1') + QStringLiteral("0001");
    QCOMPARE(FrameTelegram(payload), QStringLiteral(">1F0000001234510001<02"));
}

void TestTelegram::checksumValid_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");

    QTest::newRow("valid") << ">0T<FE" << true;
    QTest::newRow("valid, long") << statusTelegram2('3', {block2('1'), block2('2'), block2('3'), block2('0')}) << true;
    // Upper and lower case hex are both accepted when the checksum is checked.
    QTest::newRow("lower-case hex") << ">AT<0f" << true;
    QTest::newRow("lower-case letters both") << ">1T<ff" << true;
    QTest::newRow("wrong digits") << ">0T<FF" << false;
    // The two checksum digits are compared in their order, so swapping them makes the telegram
    // invalid.
    QTest::newRow("digits swapped") << ">3T<10" << false;
    // A frame without either bracket, or without two checksum characters after "<", is rejected.
    QTest::newRow("missing <") << ">0TFE" << false;
    QTest::newRow("missing >") << "0T<FE" << false;
    QTest::newRow("one checksum character") << ">0T<F" << false;
    QTest::newRow("no checksum") << ">0T<" << false;
    // Both checksum characters must be hex digits; a non-hex character in either place makes the
    // telegram invalid.
    QTest::newRow("non-hex") << ">0T<FG" << false;
    QTest::newRow("non-hex first") << ">0T<XE" << false;
    QTest::newRow("blank in checksum") << ">0T< E" << false;
    QTest::newRow("empty") << "" << false;
    // Position 1 is not examined: the sum runs from the first ">".
    QTest::newRow("text before >") << "xy>0T<FE" << true;
    // Characters after the two checksum digits do not affect the check.
    QTest::newRow("text after the checksum") << ">0T<FExyz" << true;

    // The 16-bit accumulator: ">" and "<" are 122, 73 "z" and 467 "y" make
    // up the rest of exactly 65535. With one "y" exchanged for a "z" the sum
    // is 65536 and overflows, although its low byte matches.
    const QString top
        = QLatin1Char('>') + QString(73, QLatin1Char('z')) + QString(467, QLatin1Char('y')) + QLatin1Char('<');
    // The checksum digits are the correct low byte, so only the sum's size decides validity:
    // 73·122 + 467·121 + 122 = 65535 is still valid.
    QTest::newRow("sum 65535") << top + TelegramChecksum(top) << true;
    const QString over
        = QLatin1Char('>') + QString(74, QLatin1Char('z')) + QString(466, QLatin1Char('y')) + QLatin1Char('<');
    // The sum 65536 has the same low byte as a correct checksum, yet the check fails because the
    // sum no longer fits in 16 bits.
    QTest::newRow("sum 65536 overflows") << over + TelegramChecksum(over) << false;
    const QString veryLong = QLatin1Char('>') + QString(5000, QLatin1Char('9')) + QLatin1Char('<');
    // 5000 · 57 + 122 = 285122, far beyond 16 bits, so the frame is rejected even though its
    // checksum matches the low byte.
    QTest::newRow("very long frame") << veryLong + TelegramChecksum(veryLong) << false;
}

void TestTelegram::checksumValid()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QCOMPARE(TelegramChecksumValid(line), valid);
}

void TestTelegram::padding_data()
{
    QTest::addColumn<bool>("left");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QChar>("fill");
    QTest::addColumn<QString>("expected");

    // PadLeft puts the fill in front until the text is width characters long: 5 digits padded to
    // 11 with zeros gives "00000012345".
    QTest::newRow("left, zeros") << true << "12345" << 11 << QChar('0') << "00000012345";
    QTest::newRow("left, spaces") << true << "12345" << 11 << QChar(' ') << "      12345";
    QTest::newRow("left, empty") << true << "" << 3 << QChar('0') << "000";
    QTest::newRow("left, exact") << true << "007" << 3 << QChar('0') << "007";
    // Both pad functions only ever lengthen the text. Text already longer than the width comes
    // back whole.
    QTest::newRow("left, never cut") << true << "123456789012" << 11 << QChar('0') << "123456789012";
    QTest::newRow("left, width 0") << true << "abc" << 0 << QChar('0') << "abc";
    QTest::newRow("right, spaces") << false << "Motoroel" << 12 << QChar(' ') << "Motoroel    ";
    QTest::newRow("right, empty") << false << "" << 4 << QChar(' ') << "    ";
    QTest::newRow("right, exact") << false << "abcd" << 4 << QChar(' ') << "abcd";
    QTest::newRow("right, never cut") << false << QString(45, 'x') << 40 << QChar(' ') << QString(45, 'x');
    // A width of zero or below leaves the text unchanged.
    QTest::newRow("right, negative width") << false << "ab" << -1 << QChar(' ') << "ab";
}

void TestTelegram::padding()
{
    QFETCH(bool, left);
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QChar, fill);
    QFETCH(QString, expected);
    QCOMPARE(left ? PadLeft(text, width, fill) : PadRight(text, width, fill), expected);
}

void TestTelegram::addressAndPointCharacters()
{
    // Addresses map "0" to "9" onto 0 to 9 and "A" to "Z" onto 10 to 35. These indexes select the
    // VRK entry, so "Z" is VRK[35] and "Y" is VRK[34].
    QCOMPARE(AddressIndex('0'), 0);
    QCOMPARE(AddressIndex('9'), 9);
    QCOMPARE(AddressIndex('A'), 10);
    QCOMPARE(AddressIndex('Z'), 35);
    QCOMPARE(AddressIndex('a'), -1); // only upper case letters are addresses
    QCOMPARE(AddressIndex('>'), -1);
    // Points map "1" to "9" onto 1 to 9 and "A" onto 10. Zero means the character is not a point,
    // as for "0" and "B".
    QCOMPARE(PointNumber('1'), 1);
    QCOMPARE(PointNumber('A'), 10);
    QCOMPARE(PointNumber('0'), 0);
    QCOMPARE(PointNumber('B'), 0);
    // PointChar is the reverse of PointNumber for point 10.
    QCOMPARE(PointChar(10), QChar('A'));
}

// --- decoder: error lines ------------------------------------------------------------

void TestTelegram::errorLines_data()
{
    QTest::addColumn<QString>("line");
    // A CRC error gives a single line that already contains the received text, so no separate echo
    // line is expected for that case.
    QTest::addColumn<QStringList>("expected"); // after "<- " + line, unless a CRC error

    const QString good
        = statusTelegram2('3', {block2('1', "00000012345", "01250", "007"), block2('0'), block2('0'), block2('0')});
    // The expected CRC line ends with the received text after "** CRC error ** ".
    QTest::newRow("CRC error") << withWrongChecksum(good)
                               << QStringList{QStringLiteral("<- ** CRC error ** ") + withWrongChecksum(good)};
    // "a" is not an address, because only upper case letters are, so the frame fails as a telegram
    // error rather than a protocol error.
    QTest::newRow("address not an address")
        << FrameTelegram(QStringLiteral("at")) << QStringList{"<- ** Telegram error **"};
    // The checksum check accepts text before ">", but the decoder still rejects such a line as a
    // telegram error.
    QTest::newRow("text before the frame")
        << QStringLiteral("x") + FrameTelegram(QStringLiteral("3T")) << QStringList{"<- ** Telegram error **"};
    QTest::newRow("no kind letter") << FrameTelegram(QStringLiteral("3")) << QStringList{"<- ** Protocol error **"};
    QTest::newRow("kind letter unknown") << FrameTelegram(QStringLiteral("3X"))
                                         << QStringList{"<- ** Protocol error **"};
    // The "T" kind is a poll. Received as an answer, it counts as a protocol error, just like an
    // unknown letter.
    QTest::newRow("poll kind is not an answer")
        << FrameTelegram(QStringLiteral("3T")) << QStringList{"<- ** Protocol error **"};
    QTest::newRow("status 2: status not a digit")
        << statusTelegram2('3', {block2('0'), block2('x'), block2('0'), block2('0')})
        << QStringList{"<- ** Telegram error **"};
    // "t" followed by a single character is too short to hold the blocks, so it fails as a
    // telegram error.
    QTest::newRow("status 2: too short") << FrameTelegram(QStringLiteral("3t0"))
                                         << QStringList{"<- ** Telegram error **"};
    // A quantity field that is not plain digits, including one with a sign, gives the status 2
    // error line. That line has no blank before its closing "**", unlike the status 3 line.
    QTest::newRow("status 2: quantity not a number")
        << statusTelegram2('3', {block2('3', "00000012345", "12x45", "007"), block2('0'), block2('0'), block2('0')})
        << QStringList{"<- ** Error Status Telegram 2**"};
    QTest::newRow("status 2: quantity with a sign")
        << statusTelegram2('3', {block2('3', "00000012345", "-0125", "007"), block2('0'), block2('0'), block2('0')})
        << QStringList{"<- ** Error Status Telegram 2**"};
    // In status telegram 3 a blank or a decimal point in the quantity gives only the block error
    // line, with no telegram error after it.
    QTest::newRow("status 3: quantity with a blank")
        << statusTelegram3('3', {block3('1', '3', "00000012345", "0001", " 01250")})
        << QStringList{"<- ** Error Status Telegram 3 **"};
    QTest::newRow("status 3: quantity not a number")
        << statusTelegram3('3', {block3('1', '3', "00000012345", "0001", "1.2500")})
        << QStringList{"<- ** Error Status Telegram 3 **"};
    // A status that is not a digit, or a block cut short, gives the block error line followed by a
    // telegram error, because decoding of the telegram ends there.
    QTest::newRow("status 3: status not a digit") << statusTelegram3(
        '3', {block3('1', '?')}) << QStringList{"<- ** Error Status Telegram 3 **", "<- ** Telegram error **"};
    // The count says two blocks, but after the first block only one character follows, so the
    // second block is cut short.
    QTest::newRow("status 3: block cut short")
        << FrameTelegram(QStringLiteral("3i2") + block3('1', '0') + QStringLiteral("4"))
        << QStringList{"<- ** Error Status Telegram 3 **", "<- ** Telegram error **"};
}

void TestTelegram::errorLines()
{
    QFETCH(QString, line);
    QFETCH(QStringList, expected);

    {
        Decoding d;
        d.decoder.ProcessTelegram(line);
        QStringList all = expected;
        // For every case except a CRC error, the decoder first echoes the received line and then
        // writes the expected lines.
        if (!expected.first().startsWith(QLatin1String("<- ** CRC error")))
            all.prepend(QStringLiteral("<- ") + line);
        QCOMPARE(d.events.debugLines, all);
    }
    {
        // The same telegram with the debug monitor off leaves no line at all.
        Decoding d;
        // With the monitor off the decoder writes no debug line, not even the echo.
        d.events.debugActive = false;
        d.decoder.ProcessTelegram(line);
        QCOMPARE(d.events.debugLines, QStringList());
    }
}

void TestTelegram::checksumFailureChangesNothing()
{
    Decoding d;
    // Both counters start from values a valid telegram would change, so the test can show that a
    // telegram failing its checksum changes neither.
    d.state.ConnectionStatusCounter = -1;
    d.state.VRK[3].TimeoutCounter = 2;
    // The log is on, so the empty logged list shows that a telegram failing its checksum is never
    // written to the communication log.
    d.events.writeLog = true;
    d.decoder.ProcessTelegram(withWrongChecksum(statusTelegram3('3', {block3('1', '1')})));
    QVERIFY(!d.state.VRK[3].Online);
    QCOMPARE(d.state.VRK[3].TimeoutCounter, 2);
    QCOMPARE(d.state.ConnectionStatusCounter, -1);
    QCOMPARE(d.events.reports.size(), 0);
    QCOMPARE(d.events.logged, QStringList());
    QCOMPARE(digitsOf(d.state.VRK[3]), QList<int>(10, 0));
}

// --- decoder: normalising --------------------------------------------------------------

void TestTelegram::normalising_data()
{
    QTest::addColumn<int>("kind"); // 2 or 3
    QTest::addColumn<int>("divisor");
    QTest::addColumn<QString>("order"); // 11 characters
    QTest::addColumn<QString>("quantity"); // 5 (kind 2) or 6 (kind 3) characters
    QTest::addColumn<QString>("op"); // 3 (kind 2) or 4 (kind 3) characters
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<double>("litres");
    QTest::addColumn<QString>("operatorNumber");

    // An order number of only zeros becomes empty. "01250" divided by the divisor 1000 gives 1.25
    // litres, and operator "007" loses its leading zeros to become "7".
    QTest::newRow("all-zero order is empty") << 2 << 1000 << "00000000000"
                                             << "01250"
                                             << "007"
                                             << "" << 1.25 << "7";
    QTest::newRow("leading blanks trimmed") << 2 << 1000 << "    0001234"
                                            << "01250"
                                            << "007"
                                            << "1234" << 1.25 << "7";
    QTest::newRow("trailing blanks trimmed") << 2 << 1000 << "0001234    "
                                             << "01250"
                                             << "007"
                                             << "1234" << 1.25 << "7";
    QTest::newRow("inner zeros kept") << 2 << 1000 << "00010203000"
                                      << "01250"
                                      << "007"
                                      << "10203000" << 1.25 << "7";
    // Leading blanks are dropped, then leading zeros, and the blank after them is kept: "  0
    // 1234567" becomes " 1234567".
    QTest::newRow("zero after blanks") << 2 << 1000 << "  0 1234567"
                                       << "01250"
                                       << "007"
                                       << " 1234567" << 1.25 << "7";
    // An operator field containing any character other than a digit, including a sign, becomes
    // "0".
    QTest::newRow("operator __3") << 2 << 1000 << "00000012345"
                                  << "01250"
                                  << "__3"
                                  << "12345" << 1.25 << "0";
    QTest::newRow("operator 007") << 2 << 1000 << "00000012345"
                                  << "01250"
                                  << "007"
                                  << "12345" << 1.25 << "7";
    QTest::newRow("operator abc") << 2 << 1000 << "00000012345"
                                  << "01250"
                                  << "abc"
                                  << "12345" << 1.25 << "0";
    QTest::newRow("operator with a sign") << 2 << 1000 << "00000012345"
                                          << "01250"
                                          << "+07"
                                          << "12345" << 1.25 << "0";
    QTest::newRow("operator 120") << 2 << 1000 << "00000012345"
                                  << "01250"
                                  << "120"
                                  << "12345" << 1.25 << "120";
    // Status telegram 2 divides its quantity by PelvorDivisor: 1250 / 100 gives 12.5.
    QTest::newRow("gateway divisor 100") << 2 << 100 << "00000012345"
                                         << "01250"
                                         << "007"
                                         << "12345" << 12.5 << "7";
    QTest::newRow("divisor 1000") << 2 << 1000 << "00000012345"
                                  << "01250"
                                  << "007"
                                  << "12345" << 1.25 << "7";
    // The largest five-digit quantity, 99999, divided by 1000 gives 99.999.
    QTest::newRow("largest quantity") << 2 << 1000 << "00000012345"
                                      << "99999"
                                      << "007"
                                      << "12345" << 99.999 << "7";
    QTest::newRow("status 3, divisor 1000") << 3 << 1000 << "00000012345"
                                            << "001250"
                                            << "0007"
                                            << "12345" << 1.25 << "7";
    // Status telegram 3 always divides by 1000, whatever PelvorDivisor holds, so 001250 stays 1.25
    // even with divisor 100.
    QTest::newRow("status 3 ignores divisor 100") << 3 << 100 << "00000012345"
                                                  << "001250"
                                                  << "0007"
                                                  << "12345" << 1.25 << "7";
    QTest::newRow("status 3, operator _012") << 3 << 1000 << "00000012345"
                                             << "001250"
                                             << "_012"
                                             << "12345" << 1.25 << "0";
    QTest::newRow("status 3, operator 0100") << 3 << 1000 << "00000012345"
                                             << "123456"
                                             << "0100"
                                             << "12345" << 123.456 << "100";
}

void TestTelegram::normalising()
{
    QFETCH(int, kind);
    QFETCH(int, divisor);
    QFETCH(QString, order);
    QFETCH(QString, quantity);
    QFETCH(QString, op);
    QFETCH(QString, orderNumber);
    QFETCH(double, litres);
    QFETCH(QString, operatorNumber);

    Decoding d;
    d.state.PelvorDivisor = divisor;
    // Only the first block carries a status other than 0, so exactly one report is expected; the
    // order number is kept raw and normalised.
    const QString line = kind == 2
        ? statusTelegram2('B', {block2('3', order, quantity, op), block2('0'), block2('0'), block2('0')})
        : statusTelegram3('B', {block3('2', '3', order, "0002", quantity, op)});
    // The length check confirms the helpers build the field layout the decoder expects: 96
    // characters for kind 2 and 27 · 1 + 17 = 44 for kind 3.
    QCOMPARE(line.size(), kind == 2 ? 96 : 27 + 17);
    d.decoder.ProcessTelegram(line);
    QCOMPARE(d.events.reports.size(), 1);
    const PointReport &r = d.events.reports.first();
    QCOMPARE(r.rawOrderNumber, order);
    QCOMPARE(r.orderNumber, orderNumber);
    QCOMPARE(r.quantity, litres);
    QCOMPARE(r.operatorNumber, operatorNumber);
    // A telegram that decodes cleanly leaves the echo as its only debug line.
    QCOMPARE(d.events.debugLines, QStringList{QStringLiteral("<- ") + line});
}

void TestTelegram::reportFieldsComeFromTheirPositions()
{
    // Every field distinct, so a field read one position off shows.
    Decoding d;
    // In status telegram 2 a block's position gives its point, so the third block reports point 3.
    // Address "Z" is index 35.
    const QString st2 = statusTelegram2(
        'Z', {block2('0'), block2('0'), block2('1', "98765432101", "04321", "042"), block2('0')}, "311224", "2359");
    d.decoder.ProcessTelegram(st2);
    QCOMPARE(d.events.reports.size(), 1);
    PointReport r = d.events.reports.first();
    QCOMPARE(r.kind, TelegramKind::StatusTelegram2);
    QCOMPARE(r.addressIndex, 35);
    QCOMPARE(r.point, 3);
    QCOMPARE(r.statusDigit, 1);
    QCOMPARE(r.rawOrderNumber, QStringLiteral("98765432101"));
    QCOMPARE(r.orderNumber, QStringLiteral("98765432101"));
    // Status telegram 2 has no position field, so the report's order position is "0000".
    QCOMPARE(r.orderPosition, QStringLiteral("0000"));
    QCOMPARE(r.quantity, 4.321);
    QCOMPARE(r.operatorNumber, QStringLiteral("42"));
    QCOMPARE(r.date, QStringLiteral("311224"));
    QCOMPARE(r.time, QStringLiteral("2359"));

    d.events.reports.clear();
    const QString st3 = statusTelegram3('4',
        {block3('9', '2', "00000011111", "0003", "000500", "0001"),
            block3('A', '5', "00000022222", "0017", "012345", "0321")},
        "010125", "0007");
    // Two blocks give 2 · 27 + 17 = 71 characters.
    QCOMPARE(st3.size(), 2 * 27 + 17);
    d.decoder.ProcessTelegram(st3);
    QCOMPARE(d.events.reports.size(), 2);
    r = d.events.reports.at(1);
    QCOMPARE(r.kind, TelegramKind::StatusTelegram3);
    QCOMPARE(r.addressIndex, 4);
    QCOMPARE(r.point, 10);
    QCOMPARE(r.statusDigit, 5);
    QCOMPARE(r.rawOrderNumber, QStringLiteral("00000022222"));
    QCOMPARE(r.orderNumber, QStringLiteral("22222"));
    QCOMPARE(r.orderPosition, QStringLiteral("0017"));
    QCOMPARE(r.quantity, 12.345);
    QCOMPARE(r.operatorNumber, QStringLiteral("321"));
    QCOMPARE(r.date, QStringLiteral("010125"));
    QCOMPARE(r.time, QStringLiteral("0007"));
    QCOMPARE(d.events.reports.at(0).point, 9);
    QCOMPARE(d.events.reports.at(0).orderPosition, QStringLiteral("0003"));
    QCOMPARE(d.events.reports.at(0).quantity, 0.5);
    // The block's point character gives the point, not its position: "9" and "A" store their
    // digits at points 9 and 10.
    QCOMPARE(digitsOf(d.state.VRK[4]), (QList<int>{0, 0, 0, 0, 0, 0, 0, 0, 2, 5}));
}

void TestTelegram::digitZeroCarriesOnlyThePoint()
{
    // A point going back to 0 is handed on without its fields being read:
    // a quantity that is not a number does not make it fail.
    Decoding d;
    // Sets point 1 to 3 first, so that the following 0 is a change and gets handed on.
    d.decoder.ProcessTelegram(statusTelegram2('1', {block2('3'), block2('0'), block2('0'), block2('0')}));
    d.events.reports.clear();
    d.events.previousDigits.clear();
    d.events.debugLines.clear();
    const QString line
        = statusTelegram2('1', {block2('0', "00000012345", "ab de", "x_y"), block2('0'), block2('0'), block2('0')});
    d.decoder.ProcessTelegram(line);
    QCOMPARE(d.events.debugLines, QStringList{QStringLiteral("<- ") + line});
    QCOMPARE(d.events.reports.size(), 1);
    const PointReport &r = d.events.reports.first();
    QCOMPARE(r.statusDigit, 0);
    QCOMPARE(r.addressIndex, 1);
    QCOMPARE(r.point, 1);
    QCOMPARE(r.rawOrderNumber, QStringLiteral("00000012345"));
    // The handler still sees the 3 stored by the first telegram.
    QCOMPARE(d.events.previousDigits, QList<int>{3});
}

// --- decoder: status telegram 2 ---------------------------------------------------------

void TestTelegram::statusTelegram2HandsOnChangesAndRunning()
{
    Decoding d;
    const QString line = statusTelegram2('7',
        {block2('1', "00000000001", "00000", "001"), block2('2', "00000000002", "00100", "002"),
            block2('3', "00000000003", "00200", "003"), block2('0')});
    // The fourth block's 0 equals the stored 0, so it is not handed on.
    d.decoder.ProcessTelegram(line);
    QList<int> points;
    for (const PointReport &r : d.events.reports)
        points << r.point;
    QCOMPARE(points, (QList<int>{1, 2, 3}));
    // The handler sees the digit stored before this telegram.
    QCOMPARE(d.events.previousDigits, (QList<int>{0, 0, 0}));
    QCOMPARE(digitsOf(d.state.VRK[7]).mid(0, 4), (QList<int>{1, 2, 3, 0}));

    d.events.reports.clear();
    d.events.previousDigits.clear();
    // Repeating the telegram hands on only point 2: digit 2 is handed on every time, while the
    // unchanged 1 and the same end 3 are not.
    d.decoder.ProcessTelegram(line);
    QCOMPARE(d.events.reports.size(), 1);
    QCOMPARE(d.events.reports.first().point, 2);
    QCOMPARE(d.events.reports.first().statusDigit, 2);
    QCOMPARE(d.events.previousDigits, QList<int>{2});
    QCOMPARE(digitsOf(d.state.VRK[7]).mid(0, 4), (QList<int>{1, 2, 3, 0}));
    // Other addresses are untouched.
    QCOMPARE(digitsOf(d.state.VRK[6]), QList<int>(10, 0));
}

// The poll can miss every state between two ended dispensings of a point
// (the first deleted, a new request ended by the controller before it was
// released). The second end must still be handed on, or it is never stored
// nor deleted and the point stays blocked; the same end reported again is
// not handed on twice.
void TestTelegram::statusTelegram2TellsAnotherEndUnderTheSameDigit_data()
{
    QTest::addColumn<QString>("secondBlock");
    QTest::addColumn<bool>("handedOn");
    // An end under the same digit is handed on again only when its order, quantity or operator
    // differs from the one before.
    QTest::newRow("same end again") << block2('3', "00010000283", "02040", "021") << false;
    QTest::newRow("another order") << block2('3', "00010000337", "00000", "053") << true;
    QTest::newRow("same order, other quantity") << block2('3', "00010000283", "01000", "021") << true;
    QTest::newRow("another operator") << block2('3', "00010000283", "02040", "022") << true;
    QTest::newRow("ended by digit 6") << block2('6', "00010000337", "00000", "053") << true;
}

void TestTelegram::statusTelegram2TellsAnotherEndUnderTheSameDigit()
{
    QFETCH(QString, secondBlock);
    QFETCH(bool, handedOn);
    Decoding d;
    // Stores an end (digit 3) for point 3 with order 283, quantity 02040 and operator 021.
    d.decoder.ProcessTelegram(
        statusTelegram2('C', {block2('0'), block2('0'), block2('3', "00010000283", "02040", "021"), block2('0')}));
    QCOMPARE(d.events.reports.size(), 1);
    d.events.reports.clear();
    d.decoder.ProcessTelegram(statusTelegram2('C', {block2('0'), block2('0'), secondBlock, block2('0')}));
    QCOMPARE(d.events.reports.size(), handedOn ? 1 : 0);
    if (handedOn) {
        QCOMPARE(d.events.reports.first().point, 3);
        // Handed on once: the same report again is the same end.
        d.events.reports.clear();
        d.decoder.ProcessTelegram(statusTelegram2('C', {block2('0'), block2('0'), secondBlock, block2('0')}));
        QCOMPARE(d.events.reports.size(), 0);
    }
}

void TestTelegram::statusTelegram2HandsFailedPointsOnAgain()
{
    Decoding d;
    // Point 4 starts at 2, so the 9 in the telegram is a change for every point.
    d.state.VRK[2].PointStatus[4] = 2;
    // Every point except 3 throws, giving three error lines. The error is caught per point, so all
    // four reports are still handed on.
    d.events.failReport = [](const PointReport &r) { return r.point != 3; };
    const QString line = statusTelegram2('2', {block2('1'), block2('4'), block2('6'), block2('9')});
    d.decoder.ProcessTelegram(line);
    QCOMPARE(d.events.reports.size(), 4);
    QCOMPARE(d.events.debugLines,
        (QStringList{QStringLiteral("<- ") + line, "<- ** Error Status Telegram 2**", "<- ** Error Status Telegram 2**",
            "<- ** Error Status Telegram 2**"}));
    // Only the point that was handled keeps its new digit; the others keep
    // the one before, so the same telegram hands them on again (a store the
    // database refused is tried once more).
    QCOMPARE(digitsOf(d.state.VRK[2]).mid(0, 4), (QList<int>{0, 0, 6, 2}));
    d.events.reports.clear();
    d.events.previousDigits.clear();
    // Points 1, 2 and 4 kept their old digits, so they are changes again. Point 3 already holds
    // its 6 with the same fields, so it is not handed on.
    d.decoder.ProcessTelegram(line);
    QList<int> points;
    for (const PointReport &r : d.events.reports)
        points << r.point;
    QCOMPARE(points, (QList<int>{1, 2, 4}));
    QCOMPARE(d.events.previousDigits, (QList<int>{0, 0, 2}));

    // Handled at last: now remembered, and the next equal telegram is no change.
    d.events.failReport = nullptr;
    // With no failure, points 1, 2 and 4 are stored now and all four digits match the telegram.
    d.decoder.ProcessTelegram(line);
    QCOMPARE(digitsOf(d.state.VRK[2]).mid(0, 4), (QList<int>{1, 4, 6, 9}));
    d.events.reports.clear();
    d.decoder.ProcessTelegram(line);
    QCOMPARE(d.events.reports.size(), 0);
}

void TestTelegram::statusTelegram2LoggedOnceWhenHandedOn()
{
    Decoding d;
    d.events.writeLog = true;
    const QString zeros = statusTelegram2('5', {zeroBlocks2()});
    // Four zero blocks match the stored zeros, so nothing is handed on and nothing is logged, yet
    // the address still goes online.
    d.decoder.ProcessTelegram(zeros);
    QCOMPARE(d.events.logged, QStringList()); // nothing handed on, nothing logged
    QVERIFY(d.state.VRK[5].Online);

    const QString two = statusTelegram2('5', {block2('1'), block2('3'), block2('0'), block2('0')});
    d.decoder.ProcessTelegram(two);
    QCOMPARE(d.events.reports.size(), 2);
    // Two reports, but the telegram is logged once.
    QCOMPARE(d.events.logged, QStringList{two});

    // Logged also when the handling of the point failed.
    d.events.failReport = [](const PointReport &) { return true; };
    const QString running = statusTelegram2('5', {block2('2'), block2('3'), block2('0'), block2('0')});
    // Point 1 is a running digit and point 3 is the same end. Only point 1 is handed on, and its
    // failure does not stop the log line.
    d.decoder.ProcessTelegram(running);
    QCOMPARE(d.events.logged, (QStringList{two, running}));
}

// --- decoder: status telegram 3 ---------------------------------------------------------

void TestTelegram::statusTelegram3CountZeroClears_data()
{
    QTest::addColumn<QString>("line");
    // A count that is 0, a count that is not a digit, or a count with no date and time after it
    // all clear the address.
    QTest::newRow("count 0") << FrameTelegram(QStringLiteral("8i0") + "150324" + "1405");
    QTest::newRow("count not a digit") << FrameTelegram(QStringLiteral("8i-") + "150324" + "1405");
    QTest::newRow("count only") << FrameTelegram(QStringLiteral("8i0"));
}

void TestTelegram::statusTelegram3CountZeroClears()
{
    QFETCH(QString, line);
    Decoding d;
    d.decoder.ProcessTelegram(statusTelegram3('8', {block3('1', '2'), block3('5', '3'), block3('A', '9')}));
    QCOMPARE(digitsOf(d.state.VRK[8]), (QList<int>{2, 0, 0, 0, 3, 0, 0, 0, 0, 9}));
    // Another address's digit, and a panel value set beforehand, show what clearing touches and
    // what it leaves alone.
    d.state.VRK[9].PointStatus[1] = 4;
    d.events.panels[3] = QStringLiteral("dispensing");
    d.events.reports.clear();
    d.events.writeLog = true;

    d.decoder.ProcessTelegram(line);
    // Every digit of address 8 is reset to 0, and address 9 keeps its 4.
    QCOMPARE(digitsOf(d.state.VRK[8]), QList<int>(10, 0));
    QCOMPARE(d.state.VRK[9].PointStatus[1], quint8(4));
    QVERIFY(d.events.panels.contains(3));
    // The panel at position 3 is not removed but set to an empty string.
    QCOMPARE(d.events.panels.value(3), QString());
    QCOMPARE(d.events.reports.size(), 0);
    QCOMPARE(d.events.logged, QStringList());
    QCOMPARE(d.events.debugLines.last(), QStringLiteral("<- ") + line);
    // A cleared address is reported idle once. Clearing hands on no report and writes no log line.
    QCOMPARE(d.events.idleAddresses, QList<int>{8});
}

void TestTelegram::statusTelegram3CountZeroFailingKeepsDigits()
{
    // What is busy at the address cannot be recorded as over (the database
    // refused it): the digits stay, and the next empty telegram tries again.
    Decoding d;
    // Point 1 is stored as running (digit 3) before the empty telegram arrives.
    d.decoder.ProcessTelegram(statusTelegram3('8', {block3('1', '3')}));
    d.events.failIdle = true;
    d.decoder.ProcessTelegram(FrameTelegram(QStringLiteral("8i0") + "150324" + "1405"));
    QCOMPARE(digitsOf(d.state.VRK[8]), (QList<int>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A failing AllPointsIdle ends the decode as a telegram error and keeps the stored digits.
    QCOMPARE(d.events.debugLines.last(), QStringLiteral("<- ** Telegram error **"));
    d.events.failIdle = false;
    d.decoder.ProcessTelegram(FrameTelegram(QStringLiteral("8i0") + "150324" + "1405"));
    QCOMPARE(digitsOf(d.state.VRK[8]), QList<int>(10, 0));
    // The failed call counts as well, so the address appears twice.
    QCOMPARE(d.events.idleAddresses, (QList<int>{8, 8}));
}

void TestTelegram::statusTelegram3HandedOnEveryTime()
{
    Decoding d;
    d.events.writeLog = true;
    // Status telegram 3 hands on every block, including status 0 and digits that are unchanged.
    const QString line = statusTelegram3('C', {block3('3', '0'), block3('4', '2'), block3('6', '3')});
    for (int round = 1; round <= 2; ++round) {
        d.events.reports.clear();
        d.events.logged.clear();
        d.decoder.ProcessTelegram(line);
        QList<int> points;
        for (const PointReport &r : d.events.reports)
            points << r.point;
        QCOMPARE(points, (QList<int>{3, 4, 6}));
        // The log line is written once per block.
        QCOMPARE(d.events.logged, (QStringList{line, line, line}));
    }
    // Address "C" is index 12, and its points 3, 4 and 6 hold 0, 2 and 3.
    QCOMPARE(digitsOf(d.state.VRK[12]), (QList<int>{0, 0, 0, 2, 0, 3, 0, 0, 0, 0}));
    // The handler errors are caught per block, and a failed block keeps
    // the digit before it: point 4 ends now, but is still taken as running.
    d.events.failReport = [](const PointReport &r) { return r.point == 4; };
    d.events.reports.clear();
    d.events.debugLines.clear();
    // Point 4 ends and point 6 returns to 0; only point 4's handler throws.
    const QString ended = statusTelegram3('C', {block3('3', '0'), block3('4', '3'), block3('6', '0')});
    d.decoder.ProcessTelegram(ended);
    QCOMPARE(d.events.reports.size(), 3);
    // The error for point 4 is caught, only its block error line is written, and decoding goes on
    // with point 6.
    QCOMPARE(d.events.debugLines, (QStringList{QStringLiteral("<- ") + ended, "<- ** Error Status Telegram 3 **"}));
    // Point 4 keeps the 2 it had before the failed block, and point 6 is stored as 0.
    QCOMPARE(digitsOf(d.state.VRK[12]), (QList<int>{0, 0, 0, 2, 0, 0, 0, 0, 0, 0}));
}

void TestTelegram::statusTelegram3BadPointEndsDecode()
{
    Decoding d;
    d.events.writeLog = true;
    // "B" is not a point, so decoding stops at the second block and the third block is never read.
    const QString line = statusTelegram3('D', {block3('1', '2'), block3('B', '3'), block3('3', '3')});
    d.decoder.ProcessTelegram(line);
    QCOMPARE(d.events.reports.size(), 1);
    QCOMPARE(d.events.reports.first().point, 1);
    QCOMPARE(d.events.debugLines,
        (QStringList{QStringLiteral("<- ") + line, "<- ** Error Status Telegram 3 **", "<- ** Telegram error **"}));
    QCOMPARE(digitsOf(d.state.VRK[13]), (QList<int>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Only the first block was logged, once.
    QCOMPARE(d.events.logged, QStringList{line});
    // The effects made before the error stay.
    QVERIFY(d.state.VRK[13].Online);
    // The address went online before the blocks were decoded, so that effect stays after the
    // error.
    QCOMPARE(d.state.ConnectionStatusCounter, 2);
}

// --- decoder: address state ---------------------------------------------------------------

void TestTelegram::unknownKindStillMarksOnline()
{
    Decoding d;
    d.state.VRK[10].TimeoutCounter = 3;
    // Address "A" is index 10, and "Q" is no known kind. The address is still revived before the
    // kind is rejected.
    d.decoder.ProcessTelegram(FrameTelegram(QStringLiteral("AQ123")));
    QVERIFY(d.state.VRK[10].Online);
    QCOMPARE(d.state.VRK[10].TimeoutCounter, 0);
    QCOMPARE(d.state.ConnectionStatusCounter, 2);
    QCOMPARE(d.events.debugLines.last(), QStringLiteral("<- ** Protocol error **"));
    // Only the address that sent the telegram goes online.
    for (int i = 0; i < VrkCount; ++i)
        QCOMPARE(d.state.VRK[std::size_t(i)].Online, i == 10);
}

void TestTelegram::validTelegramRevivesAddress()
{
    // Any valid telegram of the address, whatever its kind, resets its
    // time-out count and sets the link counter to 2.
    const QStringList lines = {statusTelegram2('Y', {zeroBlocks2()}), FrameTelegram(QStringLiteral("Yi0")),
        FrameTelegram(QStringLiteral("Yf")), FrameTelegram(QStringLiteral("Yv"))};
    for (const QString &line : lines) {
        Decoding d;
        // Each line gets a fresh Decoding, so each kind is shown to revive the address on its own.
        d.state.ConnectionStatusCounter = -1;
        d.state.VRK[34].TimeoutCounter = 3;
        d.decoder.ProcessTelegram(line);
        QVERIFY2(d.state.VRK[34].Online, qPrintable(line));
        QCOMPARE(d.state.VRK[34].TimeoutCounter, 0);
        QCOMPARE(d.state.ConnectionStatusCounter, 2);
    }
}

void TestTelegram::acknowledgements_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("logged");
    // Kinds f and l are written to the communication log and v is not. Each of the three is
    // acknowledged once.
    QTest::newRow("f") << FrameTelegram(QStringLiteral("1f0000001234510001")) << true;
    QTest::newRow("l") << FrameTelegram(QStringLiteral("1l000000123450")) << true;
    QTest::newRow("v") << FrameTelegram(QStringLiteral("1v")) << false;
    // An "f" with nothing after it is still acknowledged and logged.
    QTest::newRow("f, nothing after it") << FrameTelegram(QStringLiteral("1f")) << true;
}

void TestTelegram::acknowledgements()
{
    QFETCH(QString, line);
    QFETCH(bool, logged);
    Decoding d;
    d.events.writeLog = true;
    d.decoder.ProcessTelegram(line);
    QCOMPARE(d.events.acknowledgements, 1);
    QCOMPARE(d.events.logged, logged ? QStringList{line} : QStringList());
    // An acknowledgement leaves only the echo line.
    QCOMPARE(d.events.debugLines, QStringList{QStringLiteral("<- ") + line});
    QVERIFY(d.state.VRK[1].Online);

    // With the log switched off nothing is logged, the acknowledgement counts.
    Decoding off;
    // This Decoding keeps the default of no log, and the acknowledgement still counts.
    off.decoder.ProcessTelegram(line);
    QCOMPARE(off.events.acknowledgements, 1);
    QCOMPARE(off.events.logged, QStringList());
}

void TestTelegram::failingLogEndsDecode()
{
    // A log that cannot be written ends the decode as a fault in the frame.
    Decoding d;
    d.events.writeLog = true;
    d.events.failLog = true;
    const QString ack = FrameTelegram(QStringLiteral("2f"));
    // The acknowledgement comes before the log, so it counts even though the log then fails.
    d.decoder.ProcessTelegram(ack);
    QCOMPARE(d.events.acknowledgements, 1);
    QCOMPARE(d.events.debugLines, (QStringList{QStringLiteral("<- ") + ack, "<- ** Telegram error **"}));

    d.events.debugLines.clear();
    const QString st3 = statusTelegram3('2', {block3('1', '2'), block3('2', '3')});
    // The first block is handed on and stored, and then its log throws. Decoding ends there, so
    // the second block is never handed on and point 2 stays 0.
    d.decoder.ProcessTelegram(st3);
    QCOMPARE(d.events.reports.size(), 1);
    QCOMPARE(d.events.debugLines, (QStringList{QStringLiteral("<- ") + st3, "<- ** Telegram error **"}));
    QCOMPARE(digitsOf(d.state.VRK[2]).mid(0, 2), (QList<int>{2, 0}));
}

// Builds main with a QCoreApplication and runs the test slots. The moc include is needed because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestTelegram)
#include "tst_telegram.moc"
