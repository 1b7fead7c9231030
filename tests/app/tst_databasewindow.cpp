// The Database tab's backup half, driven through the real window by object
// names: the backup on demand with its one overwrite question, the daily
// backup switched on, off and on again and with its folder gone, and the
// restore: asked first, the pages locked while it runs, with the link
// polling vrk-sim meanwhile, from a good backup, an older program's backup
// and a damaged one.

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
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "SqliteFile.h"

using namespace qv;
using test::makeSqliteFile;
using test::Program;

namespace {

QString order(const char *number)
{
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST) "
                          "VALUES ('%1', '0000', '011', 0, 2, 0)")
        .arg(QLatin1String(number));
}

// A backup of a database holding order 4711, in folder.
QString backupWith4711(const QTemporaryDir &folder)
{
    const QString file = folder.filePath(QStringLiteral("restore.fbk"));
    const QString source = folder.filePath(QStringLiteral("source.fdb"));
    if (!test::copyTemplateDatabase(source))
        return QString();
    db::FbConnection db;
    test::attachFile(db, source);
    test::run(db, order("4711"));
    const maintenance::BackupOutcome made = maintenance::MakeBackup(db.params(), file);
    if (!made.ok)
        qWarning() << made.error;
    return made.ok ? file : QString();
}

// Creates an order through the order entry, as the user types it.
void createOrder(Program &p, const QString &number)
{
    p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetOrders"));
    p.find<QLineEdit>("EditAuftragsnummer")->setText(number);
    p.find<QComboBox>("ComboBoxQuality")->setCurrentText(QStringLiteral("011"));
    QTest::mouseClick(p.find<QPushButton>("ButtonAuftragSenden"), Qt::LeftButton);
}

QString ordersIn(const QString &databaseFile)
{
    db::FbConnection db;
    test::attachFile(db, databaseFile);
    return test::scalar(db, QStringLiteral("SELECT LIST(ORDERNUMBER) FROM DISPENSINGDATA")).toString();
}

// The backups' worker has ended and its end has been shown.
void waitForWorker(Program &p)
{
    auto &backups = p.ws->backups();
    QTRY_VERIFY_WITH_TIMEOUT(!backups.worker().busy(), 30000);
    QTest::qWait(20);
}

} // namespace

class TestDatabaseWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { test::resetWindowTest(); }
    void backupOnDemand();
    void backupOnDemandAsksOnce_data();
    void backupOnDemandAsksOnce();
    void dailyBackupSwitchedOn();
    void dailyBackupOffAndOnTheSameDay();
    void dailyBackupWithItsFolderGone_data();
    void dailyBackupWithItsFolderGone();
    void restore_data();
    void restore();
    void restoreAsksAndLocksThePages();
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
    QVERIFY2(p.statusText(3).contains(p.ws->text(9030)), qPrintable(p.statusText(3)));
    QVERIFY(p.statusText(3).contains(QLatin1String("backup.fbk")));
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_DATE FROM ADMINISTRATION WHERE ID = 1")), lastBackup);

    // A folder that went away meanwhile: the failure is said, and noted.
    core::UserInteraction::setNextFileName(folder.filePath(QStringLiteral("gone/backup.fbk")));
    now->click();
    waitForWorker(p);
    QVERIFY2(p.statusText(3).contains(p.ws->text(9040)), qPrintable(p.statusText(3)));
    QVERIFY(p.errorLog().contains(QLatin1String("gone/backup.fbk")));
}

// One question before an existing file is replaced (the save dialog leaves
// it to the page), none for a new file.
void TestDatabaseWindow::backupOnDemandAsksOnce_data()
{
    QTest::addColumn<QString>("chosen"); // as the dialog gives it back
    QTest::addColumn<bool>("exists"); // backup.fbk is there before
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("questions");
    QTest::newRow("existing file, No") << "backup.fbk" << true << false << 1;
    QTest::newRow("existing file, Yes") << "backup.fbk" << true << true << 1;
    QTest::newRow("extension completed, existing") << "backup" << true << true << 1;
    QTest::newRow("new file") << "backup.fbk" << false << true << 0;
}

void TestDatabaseWindow::backupOnDemandAsksOnce()
{
    QFETCH(QString, chosen);
    QFETCH(bool, exists);
    QFETCH(bool, answer);
    QFETCH(int, questions);
    Program p;
    p.start();
    QTemporaryDir folder;
    p.find<QLineEdit>("EditBackupDirectory")->setText(folder.path());
    const QString file = folder.filePath(QStringLiteral("backup.fbk"));
    if (exists) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("last week's");
    }
    core::UserInteraction::takeAskedQuestions();
    core::UserInteraction::setNextFileName(folder.filePath(chosen));
    if (questions > 0)
        core::UserInteraction::setNextAnswer(answer);
    p.find<QPushButton>("ButtonSaveBackup")->click();
    waitForWorker(p);
    const auto asked = core::UserInteraction::takeAskedQuestions();
    QCOMPARE(asked.size(), questions);
    if (questions > 0)
        QVERIFY2(asked.first().text.contains(QDir::toNativeSeparators(file)), qPrintable(asked.first().text));
    QCOMPARE(QFileInfo(file).size() > 1000, answer);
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
    // The folder stays open to change while the daily backup is on.
    QVERIFY(p.find<QLineEdit>("EditBackupDirectory")->isEnabled());

    daily->click();
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_ACTIVE FROM ADMINISTRATION WHERE ID = 1")).toInt(), 0);
    QVERIFY(p.find<QLineEdit>("EditBackupDirectory")->isEnabled());
}

// Switched off and on again the same day: a backup at once each time it is
// switched on, also when the day's backup is done.
void TestDatabaseWindow::dailyBackupOffAndOnTheSameDay()
{
    Program p;
    p.start();
    QTemporaryDir folder;
    p.find<QLineEdit>("EditBackupDirectory")->setText(folder.path());
    auto &backups = p.ws->backups();
    QSignalSpy finished(&backups, &maintenance::DatabaseBackups::backupFinished);
    auto *daily = p.find<QCheckBox>("CheckBoxAutoBackup");
    daily->click();
    waitForWorker(p);
    QCOMPARE(finished.count(), 1);
    daily->click();
    QVERIFY(!backups.timer().isActive());
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);
    daily->click();
    waitForWorker(p);
    QCOMPARE(finished.count(), 2);
    QVERIFY(finished.at(1).at(0).value<maintenance::BackupOutcome>().ok);
    QVERIFY(finished.at(1).at(1).toBool());
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_ACTIVE FROM ADMINISTRATION WHERE ID = 1")).toInt(), 1);
    // The day's backup is done: the looks of the timer start no third.
    QVERIFY(backups.timer().isActive());
    backups.TimerBackupTimer();
    QVERIFY(!backups.worker().busy());
}

// The daily backup's folder went away (a removed stick): its controls stay
// usable, so the user can switch it off or give it another folder.
void TestDatabaseWindow::dailyBackupWithItsFolderGone_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("switched off") << "off";
    QTest::newRow("another folder chosen") << "choose";
    QTest::newRow("another folder typed") << "type";
}

void TestDatabaseWindow::dailyBackupWithItsFolderGone()
{
    QFETCH(QString, action);
    QTemporaryDir folder;
    const QString gone = folder.filePath(QStringLiteral("stick/"));
    const QString other = folder.filePath(QStringLiteral("other/"));
    QVERIFY(QDir().mkpath(other));
    Program p;
    test::prepare(p,
        {QStringLiteral("UPDATE ADMINISTRATION SET BACKUP_ACTIVE = 1, BACKUP_DIRECTORY = '%1', "
                        "BACKUP_DATE = DATEADD(-1 DAY TO CURRENT_TIMESTAMP) WHERE ID = 1")
                .arg(gone)});
    p.start();
    auto &backups = p.ws->backups();
    auto *daily = p.find<QCheckBox>("CheckBoxAutoBackup");
    auto *edit = p.find<QLineEdit>("EditBackupDirectory");
    auto *choose = p.find<QPushButton>("ButtonSelectBackupDir");
    QVERIFY(daily->isChecked());
    QCOMPARE(edit->text(), gone);
    // The look of the timer fails and says so; nothing is locked.
    backups.TimerBackupTimer();
    waitForWorker(p);
    QVERIFY(p.errorLog().contains(QLatin1String("stick")));
    for (QWidget *control : std::initializer_list<QWidget *>{daily, edit, choose})
        QVERIFY2(control->isEnabled(), qPrintable(control->objectName()));

    const QString stored = QStringLiteral("SELECT BACKUP_ACTIVE || ' ' || BACKUP_DIRECTORY FROM ADMINISTRATION");
    if (action == QLatin1String("off")) {
        daily->click();
        QCOMPARE(p.scalar(stored).toString(), QStringLiteral("0 ") + gone);
        QVERIFY(!backups.timer().isActive());
        QVERIFY(!backups.worker().busy());
        // Off into a folder that is not there: it stays off.
        QVERIFY(!daily->isEnabled());
        return;
    }
    if (action == QLatin1String("choose")) {
        core::UserInteraction::setNextFileName(other);
        choose->click();
    } else {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, other);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The new folder is stored and takes today's backup at once.
    waitForWorker(p);
    QCOMPARE(p.scalar(stored).toString(), QStringLiteral("1 ") + other);
    QCOMPARE(QDir(other).entryList({QStringLiteral("BackupFile_*.fbk")}).size(), 1);
    QCOMPARE(p.scalar(QStringLiteral("SELECT BACKUP_DATE FROM ADMINISTRATION WHERE ID = 1")).toDateTime().date(),
        core::Clock::today());
    QVERIFY(backups.timer().isActive());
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
    core::UserInteraction::setNextAnswer(true);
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
    QVERIFY(!p.noDatabase());
    QVERIFY(p.find<QPushButton>("ButtonRestoreBackup")->isEnabled());
    QVERIFY(p.tabs()->isEnabled());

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

// The restore names the backup, its date and the safety copy and asks
// first; No leaves everything. While it runs nothing can be typed into the
// database it replaces: the order entry is locked and creates nothing, and
// the order typed before is kept in the safety copy.
void TestDatabaseWindow::restoreAsksAndLocksThePages()
{
    QTemporaryDir folder;
    const QString file = backupWith4711(folder);
    QVERIFY(!file.isEmpty());
    {
        QFile made(file);
        QVERIFY(made.open(QIODevice::ReadWrite));
        QVERIFY(made.setFileTime(QDateTime(QDate(2026, 12, 14), QTime(9, 30)), QFileDevice::FileModificationTime));
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    Program p;
    p.start();
    const QString databaseFile = p.dir.databaseFile();
    const QString safety = QFileInfo(databaseFile).path() + QStringLiteral("/save_oil.fdb");
    createOrder(p, QStringLiteral("4712"));
    QCOMPARE(p.scalar(QStringLiteral("SELECT LIST(ORDERNUMBER) FROM DISPENSINGDATA")).toString(), "4712");
    auto *restore = p.find<QPushButton>("ButtonRestoreBackup");
    auto &backups = p.ws->backups();
    core::UserInteraction::takeAskedQuestions();

    // No: nothing happens.
    core::UserInteraction::setNextFileName(file);
    core::UserInteraction::setNextAnswer(false);
    restore->click();
    auto asked = core::UserInteraction::takeAskedQuestions();
    QCOMPARE(asked.size(), 1);
    const QString question = asked.first().text;
    for (const QString &named : {QDir::toNativeSeparators(file), QStringLiteral("14.12.2026"), QStringLiteral("09:30"),
             QDir::toNativeSeparators(safety)})
        QVERIFY2(question.contains(named), qPrintable(named + QStringLiteral(" not in: ") + question));
    QVERIFY(asked.first().byDefault == core::UserInteraction::DefaultAnswer::No);
    QVERIFY(!backups.worker().busy());
    QTest::qWait(100);
    QVERIFY(core::UserInteraction::takeShownMessages().isEmpty());
    QCOMPARE(p.scalar(QStringLiteral("SELECT LIST(ORDERNUMBER) FROM DISPENSINGDATA")).toString(), "4712");
    QVERIFY(!QFileInfo::exists(safety));

    // Yes: it runs, and the pages that write are locked meanwhile.
    core::UserInteraction::setNextFileName(file);
    core::UserInteraction::setNextAnswer(true);
    restore->click();
    QVERIFY(backups.worker().busy());
    auto *send = p.find<QPushButton>("ButtonAuftragSenden");
    QVERIFY(!send->isEnabled());
    for (const char *page : {"TabSheetOrders", "TabSheetData", "TabSheetOverview", "TabSheetSettings",
             "TabSheetAdministration", "TabSheetSpeech"})
        QVERIFY2(!p.find<QWidget>(page)->isEnabled(), page);
    QVERIFY(!p.find<QCheckBox>("CheckBoxAutoBackup")->isEnabled());
    QVERIFY(!p.find<QPushButton>("ButtonImportQuorvane5Data")->isEnabled());
    QVERIFY(p.tabs()->isEnabled());
    QCOMPARE(p.statusText(3), p.ws->text(maintenance::PageDataBase::RestoreLockedTag));
    createOrder(p, QStringLiteral("4713"));
    QVERIFY(backups.worker().busy());

    QStringList shown;
    QTRY_VERIFY_WITH_TIMEOUT(!(shown += core::UserInteraction::takeShownMessages()).isEmpty(), 30000);
    QVERIFY2(shown.first().contains(QLatin1String("save_oil.fdb")), qPrintable(shown.join('\n')));
    QCOMPARE(p.statusText(3), p.ws->text(maintenance::PageDataBase::RestoredStatusTag));
    QCOMPARE(p.scalar(QStringLiteral("SELECT LIST(ORDERNUMBER) FROM DISPENSINGDATA")).toString(), "4711");
    // The order typed before the restore is in the safety copy; the one
    // tried during it is nowhere.
    QCOMPARE(ordersIn(safety), "4712");

    // Usable again once the restored database is in place.
    QVERIFY(send->isEnabled());
    createOrder(p, QStringLiteral("4714"));
    QCOMPARE(p.scalar(QStringLiteral("SELECT LIST(ORDERNUMBER) FROM (SELECT ORDERNUMBER FROM DISPENSINGDATA "
                                     "ORDER BY ORDERNUMBER)"))
                 .toString(),
        "4711,4714");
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
    QVERIFY2(status->text().contains(p.ws->text(10760).section(QLatin1Char('%'), 0, 0).trimmed()),
        qPrintable(status->text()));
    edit->setText(folder.filePath(QStringLiteral("missing.db")));
    QVERIFY(!import->isEnabled());
    QVERIFY(dispensing->isHidden());

    edit->setText(old);
    QVERIFY(import->isEnabled());
    QVERIFY(status->text().isEmpty());
    QVERIFY(!dispensing->isHidden() && dispensing->isChecked() && tanks->isChecked());
    // The orders grid is open and follows the import without a click.
    p.tabs()->setCurrentWidget(p.find<orders::PageOrders>("TabSheetOrders"));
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
