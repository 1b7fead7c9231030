// The controller port box on the administration page, driven as a user
// would: connecting to a typed device path (a pseudo-terminal here),
// disconnecting, what settings.ini keeps, and restoring the connection at
// the next start.

#include "ProgramFixture.h"
#include "PseudoTerminal.h"

#include "core/IniFile.h"
#include "core/UserInteraction.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using test::Program;

namespace {
QString ini(const Program &p, const QString &section, const QString &key)
{
    return core::IniReadString(p.dir.settingsIni(), section, key, QStringLiteral("<absent>"));
}
} // namespace

class TestPortBox : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    void connectAndDisconnectByTheButton()
    {
        test::PseudoTerminal pty;
        QVERIFY(pty.isValid());
        Program p;
        p.timeScale = 0.2;
        p.start();
        p.toggleDebugMonitor();
        auto *com = p.find<QComboBox>("ComboBoxCOM");
        auto *baud = p.find<QComboBox>("ComboBoxBaudrate");
        auto *button = p.find<QPushButton>("ButtonConnectToDevice");
        QCOMPARE(baud->currentText(), QStringLiteral("9600"));
        QCOMPARE(button->text(), p.ws->texts().catalogue().TEXT_CONNECT);

        com->setEditText(pty.slavePath());
        baud->setCurrentText(QStringLiteral("19200"));
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(p.link->isOpen());
        QCOMPARE(pty.baudRate(), 19200);
        QTRY_COMPARE(button->text(), p.ws->texts().catalogue().TEXT_DISCONNECT);
        QVERIFY(!com->isEnabled());
        QVERIFY(!baud->isEnabled());
        QCOMPARE(ini(p, "COM", "Connect"), QStringLiteral("1"));
        QCOMPARE(ini(p, "COM", "Port"), pty.slavePath());
        QCOMPARE(ini(p, "COM", "Baudrate"), QStringLiteral("19200"));
        const QString monitor = p.find<QPlainTextEdit>("MemoDEBUG")->toPlainText();
        QVERIFY2(monitor.contains(pty.slavePath() + QStringLiteral(" OPEN")), qPrintable(monitor));

        // The link polls: the first poll goes to address 1 (the rotation
        // starts one past 0) and further ones follow the time-outs.
        const QString poll = pty.readUntil([](const QString &l) { return l.endsWith(QStringLiteral("T<") + l.right(2)); });
        QVERIFY2(!poll.isEmpty(), qPrintable(pty.seen.join('|')));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!p.link->isOpen());
        QTRY_COMPARE(button->text(), p.ws->texts().catalogue().TEXT_CONNECT);
        QVERIFY(com->isEnabled());
        QCOMPARE(ini(p, "COM", "Connect"), QStringLiteral("0"));
        QCOMPARE(ini(p, "COM", "Port"), pty.slavePath());
        QVERIFY(p.find<QPlainTextEdit>("MemoDEBUG")->toPlainText().contains(pty.slavePath() +
                                                                            QStringLiteral(" CLOSE")));
        QCOMPARE(p.statusText(1), QString());
        QCOMPARE(p.statusText(2), QString());
    }

    // Either port's error is said three times: in a message, in the port's
    // box (briefly, the whole in its tool tip) and on the status bar; the box
    // forgets it once the port opens.
    void aPortThatCannotBeOpenedIsReported_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("label");
        QTest::newRow("controllers") << "ComboBoxCOM" << "ButtonConnectToDevice" << "LabelComPortError";
        QTest::newRow("label printer") << "ComboBoxPortBarcode" << "ButtonConnectBarcode" << "LabelBarcodePortError";
    }

    void aPortThatCannotBeOpenedIsReported()
    {
        QFETCH(QString, box);
        QFETCH(QString, button);
        QFETCH(QString, label);
        Program p;
        p.start();
        auto *port = p.find<QComboBox>(box.toLatin1().constData());
        auto *connect = p.find<QPushButton>(button.toLatin1().constData());
        auto *reason = p.find<QLabel>(label.toLatin1().constData());
        port->setEditText(QStringLiteral("/dev/no-such-port"));
        QTest::mouseClick(connect, Qt::LeftButton);
        QVERIFY(!p.link->isOpen());
        // The link tells its port error on the window's thread, after the
        // request has returned.
        QStringList shown;
        QTRY_VERIFY((shown += core::UserInteraction::takeShownMessages(), !shown.isEmpty()));
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("/dev/no-such-port: ")), qPrintable(shown.first()));
        QCOMPARE(connect->text(), p.ws->texts().catalogue().TEXT_CONNECT);
        QCOMPARE(reason->text(), p.ws->text(11050));
        QVERIFY2(shown.first().endsWith(reason->toolTip()), qPrintable(reason->toolTip()));
        QCOMPARE(p.statusText(3), p.ws->text(11050));
        QCOMPARE(ini(p, "COM", "Connect"), QStringLiteral("<absent>"));

        test::PseudoTerminal pty;
        port->setEditText(pty.slavePath());
        QTest::mouseClick(connect, Qt::LeftButton);
        QTRY_COMPARE(connect->text(), p.ws->texts().catalogue().TEXT_DISCONNECT);
        QCOMPARE(reason->text(), QString());
        QTest::mouseClick(connect, Qt::LeftButton);
        QTRY_COMPARE(connect->text(), p.ws->texts().catalogue().TEXT_CONNECT);
    }

    void restoringAtStartUp_data()
    {
        QTest::addColumn<bool>("connect");
        QTest::addColumn<bool>("portExists");
        QTest::addColumn<bool>("opened");
        QTest::newRow("connected last time") << true << true << true;
        QTest::newRow("port gone since") << true << false << false;
        QTest::newRow("closed last time") << false << true << false;
    }
    void restoringAtStartUp()
    {
        QFETCH(bool, connect);
        QFETCH(bool, portExists);
        QFETCH(bool, opened);
        test::PseudoTerminal pty;
        Program p;
        const QString port = portExists ? pty.slavePath() : QStringLiteral("/dev/pts/no-such");
        core::IniWriteBool(p.dir.settingsIni(), "COM", "Connect", connect);
        core::IniWriteString(p.dir.settingsIni(), "COM", "Port", port);
        core::IniWriteString(p.dir.settingsIni(), "COM", "Baudrate", "4800");
        p.start();
        auto *com = p.find<QComboBox>("ComboBoxCOM");
        QCOMPARE(p.link->isOpen(), opened);
        QVERIFY(core::UserInteraction::takeShownMessages().isEmpty());
        if (connect) {
            QCOMPARE(p.find<QComboBox>("ComboBoxBaudrate")->currentText(), QStringLiteral("4800"));
            QCOMPARE(com->currentText(), portExists ? port : QString());
        }
        if (opened) {
            QCOMPARE(pty.baudRate(), 4800);
            // Ending the program with the port open keeps "connect" for the
            // next start.
            p.window.reset();
            QCOMPARE(ini(p, "COM", "Connect"), QStringLiteral("1"));
        }
    }

    // How the list changes while the link runs is the device tests' part;
    // here: the window's link reads it at the start and stores it at the end.
    void theOnlineListSurvivesARestart()
    {
        test::PseudoTerminal pty;
        Program p;
        core::IniWriteString(p.dir.settingsIni(), "Online", "7", "On");
        p.start();
        p.find<QComboBox>("ComboBoxCOM")->setEditText(pty.slavePath());
        QTest::mouseClick(p.find<QPushButton>("ButtonConnectToDevice"), Qt::LeftButton);
        QCOMPARE(p.link->onlineControllers(), quint64(1) << 7);
        p.window.reset();
        QCOMPARE(ini(p, "Online", "7"), QStringLiteral("On"));
        QCOMPARE(ini(p, "Online", "0"), QStringLiteral("<absent>"));
    }
};

QTEST_MAIN(TestPortBox)
#include "tst_portbox.moc"
