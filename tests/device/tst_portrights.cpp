// A serial port the user may not open, and one another program holds: the
// controller link and the label printer say which it is and what helps
// (the group dialout), rather than the port's bare "permission denied".
//
// Root may open any device, so when the tests run as root this program
// gives up root for the unprivileged account "nobody" before anything else.

#include "PseudoTerminal.h"
#include "RecordingHost.h"
#include "TestSupport.h"

#include "core/SerialPortAccess.h"
#include "db/FbConnection.h"
#include "device/TFormConnection.h"
#include "orders/BarcodePrinter.h"

#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qv;

namespace {

constexpr uid_t Nobody = 65534;

QString account()
{
    const passwd *pw = ::getpwuid(::geteuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QString::number(::geteuid());
}

enum class Forbid { Mode, Held, Missing };

} // namespace

Q_DECLARE_METATYPE(Forbid)

class TestPortRights : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(::geteuid() != 0, "the test must not run as root"); }

    void portsSayWhyTheyDidNotOpen_data()
    {
        QTest::addColumn<Forbid>("forbid");
        QTest::newRow("mode forbids the user") << Forbid::Mode;
        QTest::newRow("another program holds it") << Forbid::Held;
        QTest::newRow("no such device") << Forbid::Missing;
    }

    void portsSayWhyTheyDidNotOpen()
    {
        QFETCH(Forbid, forbid);
        test::PseudoTerminal pty;
        QVERIFY(pty.isValid());
        QString port = pty.slavePath();
        QSerialPort holder;
        if (forbid == Forbid::Mode)
            QVERIFY(::chmod(QFile::encodeName(port).constData(), 0) == 0);
        if (forbid == Forbid::Held) {
            holder.setPortName(port);
            QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        }
        if (forbid == Forbid::Missing)
            port = QStringLiteral("/dev/qv-no-such-port");

        const core::PortTexts texts;
        // The controller link.
        QTemporaryDir settings;
        test::RecordingHost host;
        db::FbConnection unused;
        {
            device::TFormConnection link(host, unused, settings.path() + QLatin1Char('/'), 1.0);
            link.ConnectToDevicePort(port, 9600);
            QVERIFY(!link.isOpen());
        }
        QCOMPARE(host.portErrors.size(), 1);
        const QString message = host.portErrors.first();
        QVERIFY2(message.startsWith(port + QStringLiteral(": ")), qPrintable(message));
        switch (forbid) {
        case Forbid::Mode:
            QVERIFY2(message.contains(QStringLiteral("dialout")), qPrintable(message));
            QVERIFY2(message.contains(QStringLiteral("sudo adduser %1 dialout").arg(account())), qPrintable(message));
            QCOMPARE(host.portBriefs.first(), texts.briefNoRights);
            break;
        case Forbid::Held:
            QCOMPARE(message, texts.inUse.arg(port));
            QCOMPARE(host.portBriefs.first(), texts.briefInUse);
            break;
        case Forbid::Missing:
            QVERIFY2(!message.contains(QStringLiteral("dialout")), qPrintable(message));
            QCOMPARE(host.portBriefs.first(), texts.briefOther);
            break;
        }

        // The label printer says the same.
        orders::BarcodePrinter printer;
        QVERIFY(!printer.open(port));
        QCOMPARE(printer.errorText(), message);
        QCOMPARE(printer.errorBrief(), host.portBriefs.first());
    }

    // A device of another group is named too, beside dialout.
    void theDevicesOwnGroupIsNamed()
    {
        test::PseudoTerminal pty;
        QVERIFY(pty.isValid());
        const QByteArray file = QFile::encodeName(pty.slavePath());
        QVERIFY(::chmod(file.constData(), 0) == 0);
        struct stat st { };
        QVERIFY(::stat(file.constData(), &st) == 0);
        const group *g = ::getgrgid(st.st_gid);
        QVERIFY(g);
        const core::PortRefusal why = core::WhyPortRefused(pty.slavePath(), true);
        QCOMPARE(why.kind, core::PortRefusal::Kind::NoRights);
        QCOMPARE(why.group, QString::fromLocal8Bit(g->gr_name));
        const QString text = why.message(core::PortTexts(), pty.slavePath(), QString());
        if (why.group != QLatin1String("dialout"))
            QVERIFY2(text.endsWith(QLatin1Char(' ') + core::PortTexts().otherGroup.arg(why.group)), qPrintable(text));
    }
};

int main(int argc, char **argv)
{
    // Root passes every permission check; the test needs a user who does not.
    if (::geteuid() == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) {
            std::perror("tst_portrights: cannot give up root");
            return 1;
        }
        qputenv("USER", "nobody");
        qputenv("HOME", "/tmp");
        qunsetenv("XDG_RUNTIME_DIR");
    }
    QCoreApplication app(argc, argv);
    TestPortRights test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portrights.moc"
