// Backup and restore of a database on a Firebird server (a server of the
// test's own on loopback), from the Database tab and with quorvane-db: the
// files lie on the server, the restore replaces the database under its
// alias and keeps the previous one as the safety copy beside it, and no
// restore starts while another program is attached.

#include "ServerWorkstation.h"

#include "core/UserInteraction.h"
#include "maintenance/DatabaseBackups.h"
#include "maintenance/PageDataBase.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace qv;
using test::Program;

namespace {

QString order(const QString &number)
{
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, STATUS, QUALITY, DISPENSINGDATETIME) "
                          "VALUES ('%1', 0, '010', CURRENT_TIMESTAMP)")
        .arg(number);
}

const QString Orders = QStringLiteral("SELECT LIST(ORDERNUMBER) FROM DISPENSINGDATA");

// quorvane-db with the arguments: its exit code and what it wrote.
int tool(const QStringList &arguments, QString *output = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(QV_QUORVANE_DB), arguments);
    if (!p.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitCode();
}

void waitForWorker(Program &p)
{
    auto &backups = p.ws->backups();
    QTRY_VERIFY_WITH_TIMEOUT(!backups.worker().busy(), 60000);
    QTest::qWait(20);
}

} // namespace

class TestServerBackup : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    void backupAndRestoreOnTheServer()
    {
        QV_SKIP_WITHOUT_FIREBIRD_SERVER();
        test::FirebirdServer server;
        test::createOnServer(server);
        if (QTest::currentTestFailed())
            return;
        const QString safetyCopy = server.dataFile(QStringLiteral("save_oil.fdb"));
        const QString empty = server.dataFile(QStringLiteral("empty.fbk"));
        QString said;
        QCOMPARE(tool({QStringLiteral("backup"), QStringLiteral("--server"), server.address(), empty}, &said), 0);
        QVERIFY2(QFileInfo(empty).size() > 1000, qPrintable(said));

        {
            Program p(test::ProgramDataDir::Database::None);
            test::startWorkstation(p, server, "3003");
            if (QTest::currentTestFailed())
                return;
            p.exec(order(QStringLiteral("4711")));

            // The tab names the server and the folder its files are in; a
            // folder this machine does not have may well be the server's.
            QCOMPARE(p.find<QLabel>("LabelBackup")->text(), p.ws->text(11060).arg("127.0.0.1"));
            QVERIFY2(p.find<QLabel>("LabelBackupWhere")->text().contains(server.dataFile(QString())),
                qPrintable(p.find<QLabel>("LabelBackupWhere")->text()));
            p.find<QLineEdit>("EditBackupDirectory")->setText(QStringLiteral("/srv/no-such-folder-here"));
            QVERIFY(p.find<QPushButton>("ButtonSaveBackup")->isEnabled());

            // Back up now, into a file on the server.
            const QString file = server.dataFile(QStringLiteral("tab.fbk"));
            p.find<QLineEdit>("EditBackupDirectory")->setText(QFileInfo(file).path());
            core::UserInteraction::setNextFileName(file);
            p.find<QPushButton>("ButtonSaveBackup")->click();
            waitForWorker(p);
            QVERIFY2(QFileInfo(file).size() > 1000, qPrintable(p.statusText(3)));
            QVERIFY2(p.statusText(3).contains(p.ws->text(9030)), qPrintable(p.statusText(3)));

            // While the program is attached, the tool restores nothing.
            QVERIFY(tool({QStringLiteral("restore"), empty, QStringLiteral("--server"), server.address(),
                             QStringLiteral("--force")},
                        &said)
                != 0);
            QVERIFY2(said.contains(QLatin1String("other program")), qPrintable(said));

            // Restore from the tab: the database under its alias holds 4711
            // again, the one before (with 4712) is the safety copy.
            p.exec(order(QStringLiteral("4712")));
            core::UserInteraction::setNextFileName(file);
            core::UserInteraction::setNextAnswer(true);
            p.find<QPushButton>("ButtonRestoreBackup")->click();
            QStringList shown;
            QTRY_VERIFY_WITH_TIMEOUT(!(shown += core::UserInteraction::takeShownMessages()).isEmpty(), 60000);
            QVERIFY2(shown.first().contains(safetyCopy), qPrintable(shown.join('\n')));
            QVERIFY(p.ws->datenmodul().isConnected());
            QCOMPARE(p.ws->datenmodul().connection().params().server, QStringLiteral("127.0.0.1"));
            QCOMPARE(p.scalar(Orders).toString(), QStringLiteral("4711"));
            QVERIFY(QFileInfo(safetyCopy).isFile());
            QVERIFY(!p.noDatabase());
            QVERIFY(p.tabs()->isEnabled());
            db::FbConnection previous;
            previous.attach(server.params(safetyCopy));
            QCOMPARE(test::scalar(previous, Orders).toString(), QStringLiteral("4711,4712"));
        }

        // The tool: without --force nothing is replaced; with it the database
        // is the backup's, and the one before is the safety copy.
        QVERIFY(tool({QStringLiteral("restore"), empty, QStringLiteral("--server"), server.address()}, &said) != 0);
        QVERIFY2(said.contains(QLatin1String("--force")), qPrintable(said));
        QCOMPARE(tool({QStringLiteral("restore"), empty, QStringLiteral("--server"), server.address(),
                          QStringLiteral("--force")},
                     &said),
            0);
        QVERIFY2(said.contains(safetyCopy), qPrintable(said));
        db::FbConnection restored;
        restored.attach(server.params());
        QVERIFY(test::scalar(restored, Orders).isNull());
        db::FbConnection previous;
        previous.attach(server.params(safetyCopy));
        QCOMPARE(test::scalar(previous, Orders).toString(), QStringLiteral("4711"));

        // A file that is no backup leaves the database as it was.
        const QString bogus = server.dataFile(QStringLiteral("bogus.fbk"));
        QFile f(bogus);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        restored.detach();
        previous.detach();
        QVERIFY(tool({QStringLiteral("restore"), bogus, QStringLiteral("--server"), server.address(),
                         QStringLiteral("--force")},
                    &said)
            != 0);
        restored.attach(server.params());
        QCOMPARE(test::scalar(restored, QStringLiteral("SELECT COUNT(*) FROM STATUS")).toInt(), 7);
    }
};

QTEST_MAIN(TestServerBackup)
#include "tst_serverbackup.moc"
