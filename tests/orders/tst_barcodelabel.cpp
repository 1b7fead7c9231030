// The order label: its EPL lines and barcode data, the bytes that reach the
// printer's port, the port's failures (told in the display language), and
// the preview drawn with libzint.

#include "orders/BarcodeLabel.h"
#include "orders/BarcodePrinter.h"
#include "orders/LabelPreview.h"

#include "TestSupport.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <stdexcept>

using namespace qv::orders;

namespace {

LabelTexts texts(const QString &productText = QStringLiteral("ENGINE OIL 5W30 "))
{
    LabelTexts t;
    t.orderCaption = QStringLiteral("Order");
    t.quantityCaption = QStringLiteral("Quantity");
    t.productCaption = QStringLiteral("Product");
    t.unit = QStringLiteral("ltr");
    t.productText = productText;
    return t;
}

LabelOrder order12345(double litres = 12.5, double display = 12.5)
{
    LabelOrder o;
    o.orderNumber = QStringLiteral("12345");
    o.productCode = QStringLiteral("023");
    o.position = QStringLiteral("7");
    o.litres = litres;
    o.display = display;
    return o;
}

// Both ends of a pseudo-terminal in the test's hands: the printer opens the
// slave path; the test reads the exact bytes from the master (CR included,
// which the line reader of the shared helper strips) or takes the device
// away from under the printer.
class RawPty {
public:
    RawPty()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_path = QString::fromLocal8Bit(name);
    }
    ~RawPty() { vanish(); }
    RawPty(const RawPty &) = delete;
    RawPty &operator=(const RawPty &) = delete;

    bool isValid() const { return m_master >= 0; }
    QString slavePath() const { return m_path; }

    // Reads until `count` bytes arrived; less when nothing more comes.
    QByteArray read(qsizetype count)
    {
        QByteArray got;
        QDeadlineTimer deadline(5000);
        while (got.size() < count && !deadline.hasExpired()) {
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
                char chunk[512];
                const ssize_t n = ::read(m_master, chunk, sizeof chunk);
                if (n > 0)
                    got.append(chunk, n);
            }
        }
        return got;
    }
    // What is there to read right now.
    QByteArray pending()
    {
        QByteArray got;
        char chunk[512];
        ssize_t n;
        while ((n = ::read(m_master, chunk, sizeof chunk)) > 0)
            got.append(chunk, n);
        return got;
    }

    // The device is gone, as an adapter pulled out: only the printer still
    // holds the slave.
    void vanish()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
        m_master = m_slave = -1;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// Runs of dark pixels along one row of the image.
QList<QPair<int, int>> darkRuns(const QImage &image, int y)
{
    QList<QPair<int, int>> runs;
    int start = -1;
    for (int x = 0; x <= image.width(); ++x) {
        const bool dark = x < image.width() && qGray(image.pixel(x, y)) < 128;
        if (dark && start < 0)
            start = x;
        if (!dark && start >= 0) {
            runs.append({start, x});
            start = -1;
        }
    }
    return runs;
}

} // namespace

class TestBarcodeLabel : public QObject {
    Q_OBJECT
private slots:
    void labelLines_data();
    void labelLines();
    void shortProductCodeIsRefused();
    void bytesReachThePort();
    void portFailures();
    void failuresInTheDisplayLanguage_data();
    void failuresInTheDisplayLanguage();
    void preview();
};

void TestBarcodeLabel::labelLines_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<bool>("blanks");
    QTest::addColumn<QString>("orderNumber");
    QTest::addColumn<double>("litres");
    QTest::addColumn<double>("display");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("barcode");
    QTest::addColumn<QString>("line2");
    QTest::addColumn<QString>("line3");
    QTest::addColumn<QString>("line4");
    QTest::addColumn<QString>("echo3");

    const int vrk3 = int(LabelModel::Vrk3);
    const int vrk2 = int(LabelModel::Vrk2);
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German);
    const QString order = QStringLiteral(R"(A40,140,0,3,1,1,N,"Order: 12345")");
    const QString echoOrder = QStringLiteral("BARCODE = ") + order;
    const QString quantity = QStringLiteral(R"(A40,170,0,3,1,1,N,"Quantity: 12.50 ltr")");

    // Barcode data: QV | order field (11) | position (4) | quantity (5) | product (2)
    //               QW | order field (11) | quantity (5) | product (2) | 7
    QTest::newRow("VRK 3, zeros") << vrk3 << false << "12345" << 12.5 << 12.5 << c //
                                  << "QV"
                                     "00000012345"
                                     "0007"
                                     "01250"
                                     "23"
                                  << R"(B30,25,0,1,2,2,100,N,"QV0000001234500070125023")" //
                                  << order << quantity << echoOrder;
    QTest::newRow("VRK 3, blanks") << vrk3 << true << "12345" << 12.5 << 12.5 << c //
                                   << "QV"
                                      "      12345"
                                      "0007"
                                      "01250"
                                      "23"
                                   << R"(B40,25,0,1,1,2,100,N,"QV      1234500070125023")" //
                                   << order << quantity << echoOrder;
    QTest::newRow("VRK 2, zeros") << vrk2 << false << "12345" << 12.5 << 12.5 << c //
                                  << "QW"
                                     "00000012345"
                                     "01250"
                                     "23"
                                     "7"
                                  << R"(B40,25,0,1,2,2,100,N,"QW0000001234501250237")" //
                                  << order << quantity << echoOrder;
    // The caller may pass the number padded already: the field is still 11
    // wide, the printed line trims it, the echo shows it as it came.
    QTest::newRow("VRK 2, blanks, padded by caller")
        << vrk2 << true << "  12345" << 12.5 << 12.5 << c //
        << "QW"
           "      12345"
           "01250"
           "23"
           "7"
        << R"(B40,25,0,1,1,2,100,N,"QW      1234501250237")" //
        << order << quantity << R"(BARCODE = A40,140,0,3,1,1,N,"Order:   12345")";
    QTest::newRow("no preset quantity") << vrk3 << false << "12345" << 0.0 << 0.0 << c //
                                        << "QV"
                                           "00000012345"
                                           "0007"
                                           "00000"
                                           "23"
                                        << R"(B30,25,0,1,2,2,100,N,"QV0000001234500070000023")" //
                                        << order << R"(A40,170,0,3,1,1,N,"Quantity: 0.00 ltr")" << echoOrder;
    QTest::newRow("German decimal comma") << vrk3 << false << "12345" << 12.5 << 12.5 << german //
                                          << "QV"
                                             "00000012345"
                                             "0007"
                                             "01250"
                                             "23"
                                          << R"(B30,25,0,1,2,2,100,N,"QV0000001234500070125023")" //
                                          << order << R"(A40,170,0,3,1,1,N,"Quantity: 12,50 ltr")" << echoOrder;
    // Litres go into the barcode, the display quantity into the text; an
    // order number or quantity longer than its field is not cut, and the
    // printed quantity has no thousands separator.
    QTest::newRow("long values, display unit differs") << vrk3 << false << "123456789012" << 4546.09 << 1000.0 << german
                                                       << "QV"
                                                          "123456789012"
                                                          "0007"
                                                          "454609"
                                                          "23"
                                                       << R"(B30,25,0,1,2,2,100,N,"QV123456789012000745460923")" //
                                                       << R"(A40,140,0,3,1,1,N,"Order: 123456789012")"
                                                       << R"(A40,170,0,3,1,1,N,"Quantity: 1000,00 ltr")"
                                                       << R"(BARCODE = A40,140,0,3,1,1,N,"Order: 123456789012")";
}

void TestBarcodeLabel::labelLines()
{
    QFETCH(int, model);
    QFETCH(bool, blanks);
    QFETCH(QString, orderNumber);
    QFETCH(double, litres);
    QFETCH(double, display);
    QFETCH(QLocale, locale);
    QFETCH(QString, barcode);
    QFETCH(QString, line2);
    QFETCH(QString, line3);
    QFETCH(QString, line4);
    QFETCH(QString, echo3);

    LabelOrder o = order12345(litres, display);
    o.orderNumber = orderNumber;
    const OrderLabel label = BuildOrderLabel(o, LabelModel(model), blanks, texts(), locale);

    const QString line5 = QStringLiteral(R"(A40,200,0,3,1,1,N,"Product: ENGINE OIL 5W30 ")");
    const QStringList lines{QStringLiteral("N"), line2, line3, line4, line5, QStringLiteral("P1")};
    QCOMPARE(label.barcodeData, barcode);
    QCOMPARE(label.barcodeData.size(), barcode.size());
    QCOMPARE(label.lines, lines);

    QStringList echo;
    for (const QString &line : lines)
        echo << QStringLiteral("BARCODE = ") + line;
    echo[2] = echo3;
    QCOMPARE(label.echo, echo);

    // What the preview prints: the quoted text of lines 3 to 5.
    QStringList readable;
    for (int i = 2; i <= 4; ++i) {
        const QString &line = lines.at(i);
        const qsizetype open = line.indexOf(QLatin1Char('"'));
        readable << line.mid(open + 1, line.size() - open - 2);
    }
    QCOMPARE(label.textLines, readable);
}

void TestBarcodeLabel::shortProductCodeIsRefused()
{
    for (const QString &code : {QStringLiteral("23"), QStringLiteral("0"), QString()}) {
        LabelOrder o = order12345();
        o.productCode = code;
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument, BuildOrderLabel(o, LabelModel::Vrk3, false, texts(), QLocale::c()));
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument, BuildOrderLabel(o, LabelModel::Vrk2, true, texts(), QLocale::c()));
    }
}

void TestBarcodeLabel::bytesReachThePort()
{
    RawPty pty;
    QVERIFY(pty.isValid());

    BarcodePrinter printer;
    QCOMPARE(printer.port().objectName(), QStringLiteral("ComPortBarcode"));
    QSignalSpy opened(&printer, &BarcodePrinter::opened);
    QSignalSpy closed(&printer, &BarcodePrinter::closed);
    QVERIFY2(printer.open(pty.slavePath()), qPrintable(printer.errorText()));
    // The modem lines a pseudo-terminal lacks do not count as a failure.
    QVERIFY2(printer.errorText().isEmpty(), qPrintable(printer.errorText()));
    QVERIFY(printer.isOpen());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(printer.port().baudRate(), 9600);
    QCOMPARE(printer.port().dataBits(), QSerialPort::Data8);
    QCOMPARE(printer.port().parity(), QSerialPort::NoParity);
    QCOMPARE(printer.port().stopBits(), QSerialPort::OneStop);
    QCOMPARE(printer.port().flowControl(), QSerialPort::NoFlowControl);

    // "Ö" is one byte in the printer's code page; the Greek letter has no
    // place there and becomes '?', as does a character beyond 16 bits.
    const OrderLabel label = BuildOrderLabel(
        order12345(), LabelModel::Vrk3, false, texts(QStringLiteral("\u00D6l \u03A9\U0001F6E2 ")), QLocale::c());
    const QByteArray expected = "N\r\n"
                                "B30,25,0,1,2,2,100,N,\"QV0000001234500070125023\"\r\n"
                                "A40,140,0,3,1,1,N,\"Order: 12345\"\r\n"
                                "A40,170,0,3,1,1,N,\"Quantity: 12.50 ltr\"\r\n"
                                "A40,200,0,3,1,1,N,\"Product: \xD6"
                                "l ?? \"\r\n"
                                "P1\r\n";
    QCOMPARE(label.bytes(), expected);

    QVERIFY2(printer.write(label.bytes()), qPrintable(printer.errorText()));
    QVERIFY(printer.errorText().isEmpty());
    // write() returns once the bytes are with the terminal, so anything
    // beyond the label would already be waiting too.
    QCOMPARE(pty.read(expected.size()), expected);
    QCOMPARE(pty.pending(), QByteArray());

    printer.close();
    QVERIFY(!printer.isOpen());
    QCOMPARE(closed.count(), 1);
    printer.close();
    QCOMPARE(closed.count(), 1);
}

void TestBarcodeLabel::portFailures()
{
    const QByteArray bytes = BuildOrderLabel(order12345(), LabelModel::Vrk2, false, texts(), QLocale::c()).bytes();
    BarcodePrinter printer;
    QSignalSpy opened(&printer, &BarcodePrinter::opened);

    // A device that does not exist.
    QVERIFY(!printer.open(QStringLiteral("/dev/does-not-exist-label-printer")));
    QVERIFY(!printer.errorText().isEmpty());
    QVERIFY(!printer.isOpen());
    QCOMPARE(opened.count(), 0);

    // Nothing opened: the label is refused, not lost silently.
    QVERIFY(!printer.write(bytes));
    QVERIFY(!printer.errorText().isEmpty());

    // The device vanishes while the port is open.
    RawPty pty;
    QVERIFY(pty.isValid());
    QVERIFY2(printer.open(pty.slavePath()), qPrintable(printer.errorText()));
    QVERIFY(printer.errorText().isEmpty());
    pty.vanish();
    QVERIFY(!printer.write(bytes));
    QVERIFY2(!printer.errorText().isEmpty(), "a failed write must say why");
    // The next label fails the same way instead of hanging or crashing.
    QVERIFY(!printer.write(bytes));
    QVERIFY(!printer.errorText().isEmpty());
    printer.close();
    QVERIFY(!printer.isOpen());
}

void TestBarcodeLabel::failuresInTheDisplayLanguage_data()
{
    QTest::addColumn<bool>("portOpen");
    QTest::addColumn<int>("tag");
    QTest::newRow("port closed") << false << 10660;
    QTest::newRow("printer takes nothing") << true << 10680;
}

void TestBarcodeLabel::failuresInTheDisplayLanguage()
{
    QFETCH(bool, portOpen);
    QFETCH(int, tag);
    BarcodePrinter printer;
    RawPty pty;
    QVERIFY(pty.isValid());
    if (portOpen)
        QVERIFY2(printer.open(pty.slavePath()), qPrintable(printer.errorText()));
    // Far more than a label: nobody reads the other end, so once the line's
    // buffer is full the rest waits until the printer gives up on it.
    const QByteArray bytes(1 << 20, 'x');

    // The page sets the texts on every change of the display language; the
    // same printer then tells its failures in the new one.
    for (const char *language : {"DE", "EN", "DE"}) {
        const QHash<int, QString> texts = qv::test::deliveredTexts(QString::fromLatin1(language));
        printer.setTexts(BarcodePrinter::Texts::from(qv::test::lookup(texts)));
        QVERIFY(!printer.write(bytes));
        const QString expected
            = portOpen ? printer.portName() + QStringLiteral(": ") + texts.value(tag).arg(2) : texts.value(tag);
        QVERIFY2(!texts.value(tag).isEmpty(), language);
        QCOMPARE(printer.errorText(), expected);
    }
}

void TestBarcodeLabel::preview()
{
    LabelPreview preview;
    preview.resize(preview.sizeHint());
    QVERIFY(!preview.hasBarcode());
    const int barRow = preview.height() * 3 / 10;
    QCOMPARE(darkRuns(preview.grab().toImage(), barRow).size(), 0);

    preview.setLabel(BuildOrderLabel(order12345(), LabelModel::Vrk3, false, texts(), QLocale::c()));
    QVERIFY(preview.hasBarcode());
    QCOMPARE(preview.label().barcodeData, QStringLiteral("QV0000001234500070125023"));
    const QImage image = preview.grab().toImage();
    const auto bars = darkRuns(image, barRow);
    // 24 characters of Code 128 are well over a dozen symbols of three bars
    // each; bars run together or cut off would show far fewer.
    QVERIFY2(bars.size() > 20, qPrintable(QStringLiteral("%1 bars").arg(bars.size())));
    QVERIFY2(bars.last().second - bars.first().first > image.width() / 2, "the barcode is scaled to the label");
    QVERIFY(bars.first().first > 0 && bars.last().second < image.width());

    // The text lines sit under the bars.
    int textPixels = 0;
    for (int y = image.height() * 7 / 10; y < image.height() - 2; ++y)
        textPixels += int(darkRuns(image, y).size());
    QVERIFY(textPixels > 0);

    preview.clear();
    QVERIFY(!preview.hasBarcode());
    QVERIFY(preview.label().textLines.isEmpty());
    QCOMPARE(darkRuns(preview.grab().toImage(), barRow).size(), 0);
}

QTEST_MAIN(TestBarcodeLabel)
#include "tst_barcodelabel.moc"
