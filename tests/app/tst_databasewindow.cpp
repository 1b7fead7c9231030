// The Database tab's backup half, driven through the real window by object
// names: the backup on demand with its overwrite question, the daily backup
// switched on, and the restore with the link polling vrk-sim meanwhile,
// from a good backup, an older program's backup and a damaged one.

#include "ProgramFixture.h"
#include "SimulatorLink.h"

#include "app/MainStatusBar.h"
#include "core/Clock.h"
#include "core/UserInteraction.h"
#include "device/DeviceLink.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/DatabaseBackups.h"
#include "maintenance/PageDataBase.h"
#include "orders/PageOrders.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace qv;
using test::Program;

namespace {

QString order(const char *number)
{
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST) "
                          "VALUES ('%1', '0000', '011', 0, 2, 0)")
        .arg(QLatin1String(number));
}

bool makeSqliteFile(const QString &path, const char *script)
{
    sqlite3 *db = nullptr;
    const bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db, script, nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// The backups' worker has ended and its end has been shown.
void waitForWorker(Program &p)
{
    auto &backups = p.window->findChild<maintenance::PageDataBase *>()->backups();
    QTRY_VERIFY_WITH_TIMEOUT(!backups.worker().busy(), 30000);
    QTest::qWait(20);
}

} // namespace

class TestDatabaseWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { test::resetWindowTest(); }
    void backupOnDemand();
    void dailyBackupSwitchedOn();
    void restore_data();
    void restore();
    void importFromThePreviousGeneration();
};

void TestDatabaseWindow::backupOnDemand()
{
    Program p;
    p.start();
    QTemporaryDir folder;
    auto *edit = p.find<QLineEdit>("EditBackupDirectory");
    auto *now = p.find<QPushButton>("ButtonSaveBackup");
    edit->setText(folder.filePath(QStringLiteral("missing")));
    QVERIFY(!now->isEnabled());
    QVERIFY(!p.find<QCheckBox>("CheckBoxAutoBackup")->isEnabled());
    edit->setText(folder.path());
    QVERIFY(now->isEnabled());

    const QString file = folder.filePath(QStringLiteral("backup.fbk"));
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("last week's");
    old.close();
    const QVariant lastBackup = p.scalar(QStringLiteral("SELECT BACKUP_DATE FROM ADMINISTRATION WHERE ID = 1"));

    // An existing file: No starts nothing.
    core::UserInteraction::setNextFileName(file);
    core::UserInteraction::setNextAnswer(false);
    now->click();
    QTest::qWait(200);
    QCOMPARE(QFileInfo(file).size(), qint64(11));

    core::UserInteraction::setNextFileName(file);
    core::UserInteraction::setNextAnswer(true);
    now->click();
    waitForWorker(p);
    QVERIFY(QFileInfo(file).size() > 1000);
    QVERIFY2(p.window->StatusText(3).contains(p.window->GetSpeechText(9030)), qPrintable(p.window->StatusText(3)));
    QVERIFY(p.window->StatusText(3).contains(QLatin1String("backup.fbk")));
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_DATE FROM ADMINISTRATION WHERE ID = 1")), lastBackup);

    // A folder that went away meanwhile: the failure is said, and noted.
    core::UserInteraction::setNextFileName(folder.filePath(QStringLiteral("gone/backup.fbk")));
    now->click();
    waitForWorker(p);
    QVERIFY2(p.window->StatusText(3).contains(p.window->GetSpeechText(9040)), qPrintable(p.window->StatusText(3)));
    QVERIFY(p.errorLog().contains(QLatin1String("gone/backup.fbk")));
}

void TestDatabaseWindow::dailyBackupSwitchedOn()
{
    Program p;
    p.start();
    QTemporaryDir folder;
    p.find<QLineEdit>("EditBackupDirectory")->setText(folder.path());
    auto *daily = p.find<QCheckBox>("CheckBoxAutoBackup");
    daily->click();
    waitForWorker(p);
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_ACTIVE FROM ADMINISTRATION WHERE ID = 1")).toInt(), 1);
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_DIRECTORY FROM ADMINISTRATION WHERE ID = 1")).toString(),
        folder.path() + QLatin1Char('/'));
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_DATE FROM ADMINISTRATION WHERE ID = 1")).toDateTime().date(),
        core::Clock::today());
    const QStringList written = QDir(folder.path()).entryList({QStringLiteral("BackupFile_*.fbk")});
    QCOMPARE(written.size(), 1);
    QVERIFY(!p.find<QLineEdit>("EditBackupDirectory")->isEnabled());

    daily->click();
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_ACTIVE FROM ADMINISTRATION WHERE ID = 1")).toInt(), 0);
    QVERIFY(p.find<QLineEdit>("EditBackupDirectory")->isEnabled());
}

void TestDatabaseWindow::restore_data()
{
    QTest::addColumn<QString>("backup");
    QTest::newRow("this program's backup") << "current";
    QTest::newRow("an older program's backup") << "601";
    QTest::newRow("a truncated backup") << "truncated";
}

void TestDatabaseWindow::restore()
{
    QFETCH(QString, backup);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("restore.fbk"));
    {
        // The backup holds order 4711; the database then holds 4712 instead.
        const QString source = folder.filePath(QStringLiteral("source.fdb"));
        QVERIFY(test::copyTemplateDatabase(source, backup == QLatin1String("601")));
        db::FbConnection db;
        test::attachFile(db, source);
        test::run(db, order("4711"));
        const maintenance::BackupOutcome made = maintenance::MakeBackup(db.params(), file);
        QVERIFY2(made.ok, qPrintable(made.error));
    }
    if (backup == QLatin1String("truncated")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.resize(f.size() / 2);
    }
    const bool good = backup != QLatin1String("truncated");

    Program p;
    p.timeScale = 0.2;
    test::prepare(p, {order("4712")});
    test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t")});
    p.start();
    test::connectToSimulator(p, sim);
    if (QTest::currentTestFailed())
        return;

    core::UserInteraction::setNextFileName(file);
    p.find<QPushButton>("ButtonRestoreBackup")->click();
    QStringList shown;
    QTRY_VERIFY_WITH_TIMEOUT(!(shown += core::UserInteraction::takeShownMessages()).isEmpty(), 30000);
    const QString databaseFile = p.dir.databaseFile();
    const QString safety = QFileInfo(databaseFile).path() + QStringLiteral("/save_oil.fdb");
    const QString orders = QStringLiteral("SELECT LIST(ORDERNUMBER) FROM DISPENSINGDATA");
    if (good) {
        QVERIFY2(shown.first().contains(QLatin1String("save_oil.fdb")), qPrintable(shown.join('\n')));
        QCOMPARE(p.scalar(orders).toString(), "4711");
        QVERIFY(QFileInfo(safety).isFile());
        QCOMPARE(p.scalar(QStringLiteral("SELECT MAX(PROGRAMMVERSION) FROM ADMINISTRATION")).toInt(), 603);
    } else {
        QVERIFY2(shown.first().contains(QLatin1String("incomplete")), qPrintable(shown.join('\n')));
        QCOMPARE(p.scalar(orders).toString(), "4712");
        QVERIFY(!QFileInfo::exists(safety));
        QVERIFY(p.errorLog().contains(QLatin1String("restore.fbk")));
    }
    QVERIFY(!QFileInfo::exists(QFileInfo(databaseFile).path() + QStringLiteral("/_oil.fdb")));
    QVERIFY(!p.window->isNoDatabaseState());
    QVERIFY(p.find<QPushButton>("ButtonRestoreBackup")->isEnabled());
    QVERIFY(p.window->pageControl()->isEnabled());

    // The link polls again, as before the restore, and records on the
    // database now in place.
    const auto pause = p.link->pausePolling();
    QVERIFY(pause.pollingWasActive);
    p.link->resumePolling(pause);
    sim.command(QStringLiteral("flow 0 1 1 1.5 3 17"));
    sim.command(QStringLiteral("key 0 1 ") + QLatin1String(good ? "4711" : "4712"));
    QVERIFY2(!sim.waitFor(QStringLiteral("END 0 1 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
    QTRY_COMPARE_WITH_TIMEOUT(
        p.scalar(QStringLiteral("SELECT COUNT(*) FROM DISPENSINGDATA WHERE STATUS >= 3")).toInt(), 1, 10000);
}

void TestDatabaseWindow::importFromThePreviousGeneration()
{
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("quorvane5.db"));
    QVERIFY(makeSqliteFile(old.toUtf8().constData(),
        "CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY, Ordernumber, Position, Quality, Status, SOLL, IST, "
        "DispensingDate, DispensingTime, VRK, POINT, Usernumber, Username, Additional);"
        "INSERT INTO T_DISPENSING_DATA VALUES (1, '4711', '0001', '011', 6, 20, 18.5, '2014-03-12', '08:15:00', "
        "'2', '3', '7', 'Tom', NULL);"
        "INSERT INTO T_DISPENSING_DATA VALUES (2, '4713', '0000', '013', 0, 10, 0, NULL, NULL, ' ', NULL, NULL, "
        "NULL, NULL);"
        "INSERT INTO T_DISPENSING_DATA VALUES (3, '4714', '0000', '011', 6, 5, 5, 'someday', '08:00:00', '1', '1', "
        "'7', 'Tom', NULL);"
        "CREATE TABLE T_USER (Usernumber, Username);"
        "INSERT INTO T_USER VALUES (7, 'Tom');"));
    const QString foreign = folder.filePath(QStringLiteral("other.db"));
    QVERIFY(makeSqliteFile(foreign.toUtf8().constData(), "CREATE TABLE CUSTOMERS (ID INTEGER);"));

    Program p;
    p.start();
    auto *page = p.window->findChild<maintenance::PageDataBase *>();
    auto *edit = p.find<QLineEdit>("EditImportDirectory");
    auto *import = p.find<QPushButton>("ButtonImportQuorvane5Data");
    auto *status = p.find<QLabel>("LabelImportStatus");
    auto *dispensing = p.find<QCheckBox>("CheckBoxImportDIspensingData");
    auto *tanks = p.find<QCheckBox>("CheckBoxImportTankLevel");

    // A file that is no generation-5 database says so beside the field.
    edit->setText(foreign);
    QVERIFY(!import->isEnabled());
    QVERIFY2(status->text().contains(p.window->GetSpeechText(10760).section(QLatin1Char('%'), 0, 0).trimmed()),
        qPrintable(status->text()));
    edit->setText(folder.filePath(QStringLiteral("missing.db")));
    QVERIFY(!import->isEnabled());
    QVERIFY(dispensing->isHidden());

    edit->setText(old);
    QVERIFY(import->isEnabled());
    QVERIFY(status->text().isEmpty());
    QVERIFY(!dispensing->isHidden() && dispensing->isChecked() && tanks->isChecked());
    // The orders grid is open and follows the import without a click.
    p.window->pageControl()->setCurrentWidget(p.window->ordersPage());
    auto *grid = p.find<QTableView>("DBGridOpenOrders");
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 0, 5000);
    tanks->setChecked(false); // the old file has no tank table
    p.find<QCheckBox>("CheckBoxImportQualityName")->setChecked(false);
    p.find<QCheckBox>("CheckBoxImportQualityAssignment")->setChecked(false);
    import->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->importing(), 30000);
    QTest::qWait(20);

    QVERIFY2(dispensing->text().endsWith(QLatin1String("(2/0/3)")), qPrintable(dispensing->text()));
    QVERIFY2(p.find<QCheckBox>("CheckBoxImportUsername")->text().endsWith(QLatin1String("(1/1)")),
        qPrintable(p.find<QCheckBox>("CheckBoxImportUsername")->text()));
    QVERIFY(status->text().isEmpty());
    QCOMPARE(p.scalar(QStringLiteral("SELECT LIST(ORDERNUMBER, ',') FROM (SELECT ORDERNUMBER FROM DISPENSINGDATA "
                                     "ORDER BY ORDERNUMBER)"))
                 .toString(),
        "4711,4713");
    QCOMPARE(p.scalar(QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 7")).toString(), "Tom");
    // The unreadable date is named to the user, not stored made up.
    const QStringList shown = core::UserInteraction::takeShownMessages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QLatin1String("someday")), qPrintable(shown.first()));
    // The never-dispensed order is open and shows in the orders grid.
    QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), 1, 5000);
}

QTEST_MAIN(TestDatabaseWindow)
#include "tst_databasewindow.moc"
