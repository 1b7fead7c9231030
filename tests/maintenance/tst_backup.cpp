// Backup and restore through the engine's own services, on real database
// files: the backup of a database this process holds open, the restore
// beside it, the swap with its safety copy, damaged backups, and the daily
// backup with the test clock.

#include "DbTest.h"

#include "core/Clock.h"
#include "db/FbService.h"
#include "db/SchemaUpgrade.h"
#include "maintenance/BackupFiles.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/DatabaseBackups.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::maintenance;

namespace {

// Reads the whole file into memory and returns its SHA-256, or an empty array when the file cannot
// be opened; the tests compare two hashes to show that a file kept every byte.
QByteArray hashOf(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Connection parameters with only the database path set and every other field left at its default,
// for backups of files that no connection of this test holds.
db::FbConnectionParams local(const QString &file)
{
    db::FbConnectionParams p;
    p.database = file;
    return p;
}

// Attaches a connection of its own, which ends when the function returns, so no attachment is left
// for a later swap or for the command-line tool.
int rowsIn(const QString &file)
{
    db::FbConnection db;
    test::attachFile(db, file);
    return test::count(db, QStringLiteral("DISPENSINGDATA"));
}

// Has the same form as the rename that SwapRestoredDatabase may be given: a non-empty string is
// the refusal, and every other move goes through RenameReplacing and returns its result.
QString failingRename(const QString &from, const QString &to)
{
    // The restored file cannot take the database's name; every other move
    // works as usual.
    if (from.endsWith(QLatin1String("/_oil.fdb")))
        return QStringLiteral("refused");
    return RenameReplacing(from, to);
}

} // namespace

// QtTest runs the private slots one after another on one object, so all of them share one
// temporary folder; each test that needs a database first clears and recreates it.
class TestBackup : public QObject {
    Q_OBJECT

private slots:
    void weekdayFileName_data();
    void weekdayFileName();
    void backupAndRestoreRoundTrip();
    void damagedBackupsLeaveTheDatabase_data();
    void damagedBackupsLeaveTheDatabase();
    void failedBackupKeepsLastWeeksFile();
    void backupCountsOnlyWithItsClosingWords_data();
    void backupCountsOnlyWithItsClosingWords();
    void failedSwapPutsThePreviousDatabaseBack();
    void olderBackupIsBroughtUpToDate();
    void dailyBackupWithTheTestClock();
    void commandLine();

private:
    // Created once for the whole object and removed with it; every database, backup and work file
    // of these tests lives here.
    QTemporaryDir m_dir;
    QString database() const { return m_dir.filePath(QStringLiteral("oil.fdb")); }
    // Removes the database and the other two names that the restore and the swap use beside it, so
    // that neither a work file nor a safety copy from an earlier test is seen by the next one.
    void freshDatabase()
    {
        for (const QString &name :
            {QStringLiteral("oil.fdb"), QStringLiteral("_oil.fdb"), QStringLiteral("save_oil.fdb")})
            QFile::remove(m_dir.filePath(name));
        QVERIFY(test::copyTemplateDatabase(database()));
    }
    // Returns the backup's path, or an empty string on failure after logging the service's error;
    // callers test isEmpty instead of the outcome.
    QString backupOf(const QString &databaseFile, const QString &name)
    {
        const QString file = m_dir.filePath(name);
        const BackupOutcome out = MakeBackup(local(databaseFile), file);
        if (!out.ok)
            qWarning() << out.error;
        return out.ok ? file : QString();
    }
};

void TestBackup::weekdayFileName_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("name");
    // The same dates give different names per locale, because the file name carries the locale's
    // short day name.
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // 14 December 2026 is a Monday.
    QTest::newRow("de Monday") << german << QDate(2026, 12, 14) << "BackupFile_Mo.fbk";
    QTest::newRow("de Sunday") << german << QDate(2026, 12, 20) << "BackupFile_So.fbk";
    QTest::newRow("en Monday") << english << QDate(2026, 12, 14) << "BackupFile_Mon.fbk";
    QTest::newRow("en Saturday") << english << QDate(2026, 12, 19) << "BackupFile_Sat.fbk";
    QTest::newRow("fr Wednesday (dot dropped)")
        << QLocale(QLocale::French) << QDate(2026, 12, 16) << "BackupFile_mer.fbk";
}

void TestBackup::weekdayFileName()
{
    QFETCH(QLocale, locale);
    QFETCH(QDate, day);
    QFETCH(QString, name);
    // The folder is prefixed as given, slash included, so the expected name is a plain
    // concatenation.
    QCOMPARE(WeekdayBackupFileName(QStringLiteral("/b/"), day, locale), QStringLiteral("/b/") + name);
}

void TestBackup::backupAndRestoreRoundTrip()
{
    freshDatabase();
    // The program holds its database open while the backup reads it.
    db::FbConnection held;
    test::attachFile(held, database());
    test::run(held,
        QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST) "
                       "VALUES ('4711', '0001', '003', 0, 12.5, 0)"));
    test::run(held, QStringLiteral("UPDATE ADMINISTRATION SET PRINTINGS = 3 WHERE ID = 1"));
    ServiceProgress last;
    const QString file = m_dir.filePath(QStringLiteral("round.fbk"));
    // The callback keeps only the latest report, so the checks below look at the state the
    // progress reached by the end.
    const BackupOutcome out = MakeBackup(held.params(), file, [&last](const ServiceProgress &p) { last = p; });
    QVERIFY2(out.ok, qPrintable(out.error));
    QVERIFY(out.size > 0);
    // The size the outcome reports must be the size that is actually on disk.
    QCOMPARE(out.size, QFileInfo(file).size());
    // After a successful backup no file with the same name plus ".part" may remain beside it.
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));
    QVERIFY(last.lines() > 10);
    QVERIFY(!last.table().isEmpty());

    // Changed after the backup: the restore takes the database back.
    test::run(held, QStringLiteral("DELETE FROM DISPENSINGDATA"));
    test::run(held, QStringLiteral("UPDATE ADMINISTRATION SET PRINTINGS = 1 WHERE ID = 1"));
    // The restore writes a separate work file beside the database, so the held attachment is not
    // disturbed by it.
    RestoreIntoWorkFile(file, database());
    QVERIFY(QFileInfo::exists(RestoreWorkFile(database())));
    // Detached before the hash and the swap, so that previous is the database exactly as the swap
    // finds it and nothing holds it open while it is replaced.
    held.detach();
    const QByteArray previous = hashOf(database());
    QCOMPARE(SwapRestoredDatabase(database()), QString());

    QVERIFY(!QFileInfo::exists(RestoreWorkFile(database())));
    // The safety copy must hold the pre-swap database byte for byte, so the swap moves the file
    // rather than rewriting it.
    QCOMPARE(hashOf(SafetyCopyFile(database())), previous);
    db::FbConnection restored;
    test::attachFile(restored, database());
    // Order 4711 and 3 printings are the values from before the delete and the update, so they
    // come from the backup.
    QCOMPARE(test::scalar(restored, QStringLiteral("SELECT ORDERNUMBER FROM DISPENSINGDATA")).toString(), "4711");
    QCOMPARE(test::scalar(restored, QStringLiteral("SELECT PRINTINGS FROM ADMINISTRATION WHERE ID = 1")).toInt(), 3);
}

void TestBackup::damagedBackupsLeaveTheDatabase_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("truncated") << "truncate";
    QTest::newRow("header overwritten") << "overwrite";
    QTest::newRow("not a backup") << "text";
    QTest::newRow("missing") << "missing";
}

void TestBackup::damagedBackupsLeaveTheDatabase()
{
    QFETCH(QString, damage);
    freshDatabase();
    // Taken before the row '815' is inserted, so the presence of that row shows whether the
    // database was replaced.
    const QString good = backupOf(database(), QStringLiteral("good.fbk"));
    QVERIFY(!good.isEmpty());
    const QString bad = m_dir.filePath(QStringLiteral("bad.fbk"));
    QFile::remove(bad);
    QFile in(good);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    if (damage == QLatin1String("truncate"))
        bytes.truncate(bytes.size() / 2);
    else if (damage == QLatin1String("overwrite"))
        bytes.replace(16, 256, QByteArray(256, '\x5a'));
    else
        bytes = "oil, not a backup\n";
    if (damage != QLatin1String("missing")) {
        QFile out(bad);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    // Stored after the good backup: still there when nothing was replaced.
    db::FbConnection held;
    test::attachFile(held, database());
    test::run(held,
        QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS) "
                       "VALUES ('815', '0001', '003', 0)"));
    // Every kind of damage must throw, and no work file may be left behind.
    QVERIFY_THROWS_EXCEPTION(std::exception, RestoreIntoWorkFile(bad, database()));
    QVERIFY(!QFileInfo::exists(RestoreWorkFile(database())));
    // The held connection is still attached and still sees the row stored after the backup, so the
    // database was left untouched.
    QVERIFY(held.isAttached());
    QCOMPARE(test::count(held, QStringLiteral("DISPENSINGDATA WHERE ORDERNUMBER = '815'")), 1);
}

void TestBackup::failedBackupKeepsLastWeeksFile()
{
    freshDatabase();
    const QString file = backupOf(database(), QStringLiteral("BackupFile_Mon.fbk"));
    QVERIFY(!file.isEmpty());
    const QByteArray lastWeek = hashOf(file);
    // The source database does not exist, and the target is last week's backup, which must keep
    // its bytes and get no ".part" file beside it.
    const BackupOutcome out = MakeBackup(local(m_dir.filePath(QStringLiteral("gone.fdb"))), file);
    QVERIFY(!out.ok);
    QVERIFY(!out.error.isEmpty());
    QCOMPARE(hashOf(file), lastWeek);
    QVERIFY(!QFileInfo::exists(file + QStringLiteral(".part")));

    // A target in a folder that does not exist is refused, and the error says so.
    const BackupOutcome noFolder = MakeBackup(local(database()), m_dir.filePath(QStringLiteral("nowhere/x.fbk")));
    QVERIFY(!noFolder.ok);
    QVERIFY2(noFolder.error.contains(QLatin1String("does not exist")), qPrintable(noFolder.error));
}

// The backup's own check of its service's output: a real backup's lines
// pass it only whole; cut before the closing words, or a restore's output,
// they do not.
void TestBackup::backupCountsOnlyWithItsClosingWords_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<bool>("done");
    QTest::newRow("the whole backup") << "whole" << true;
    QTest::newRow("without its last line") << "cut at the end" << false;
    QTest::newRow("cut half-way") << "half" << false;
    QTest::newRow("nothing said") << "none" << false;
    QTest::newRow("a whole restore") << "restore" << false;
}

void TestBackup::backupCountsOnlyWithItsClosingWords()
{
    QFETCH(QString, output);
    QFETCH(bool, done);
    freshDatabase();
    QStringList backupLines;
    const QString file = m_dir.filePath(QStringLiteral("said.fbk"));
    // Runs the backup service directly and keeps each output line in order; the real file written
    // here is used again as the restore's input in the "restore" case.
    db::BackupDatabase(local(database()), file, [&backupLines](const QString &line) { backupLines << line; });
    QVERIFY(backupLines.size() > 10);
    QStringList lines = backupLines;
    if (output == QLatin1String("cut at the end"))
        lines.removeLast();
    else if (output == QLatin1String("half"))
        lines = lines.mid(0, lines.size() / 2);
    else if (output == QLatin1String("none"))
        lines.clear();
    else if (output == QLatin1String("restore")) {
        lines.clear();
        const QString restored = m_dir.filePath(QStringLiteral("said.fdb"));
        QFile::remove(restored);
        db::RestoreDatabase(file, local(restored), [&lines](const QString &line) { lines << line; });
        QVERIFY(lines.size() > 10);
    }
    // The lines are fed in the order the service gave them; finished() must be true only for the
    // full output of a backup.
    db::ServiceEndWatch watch(db::ServiceKind::Backup);
    for (const QString &line : lines)
        watch.take(line);
    // On failure the message shows the last three lines that were fed.
    QVERIFY2(watch.finished() == done, qPrintable(lines.mid(lines.size() - 3).join('\n')));
}

void TestBackup::failedSwapPutsThePreviousDatabaseBack()
{
    freshDatabase();
    const QString file = backupOf(database(), QStringLiteral("swap.fbk"));
    // No connection is held here, so only the injected rename can make the swap fail.
    RestoreIntoWorkFile(file, database());
    const QByteArray previous = hashOf(database());
    // failingRename refuses only the move of the work file, and the swap must report that the
    // previous database is back in place.
    const QString why = SwapRestoredDatabase(database(), &failingRename);
    QVERIFY2(why.contains(QLatin1String("back in place")), qPrintable(why));
    // Same bytes as before the swap, and still the template's zero dispensings.
    QCOMPARE(hashOf(database()), previous);
    QCOMPARE(rowsIn(database()), 0);
}

void TestBackup::olderBackupIsBroughtUpToDate()
{
    const QString old = m_dir.filePath(QStringLiteral("old601.fdb"));
    QFile::remove(old);
    // Backed up and restored unchanged, this database keeps its stored version 601; only
    // checkSchemaVersion raises it, to 603.
    QVERIFY(test::copyTemplateDatabase(old, true));
    const QString file = backupOf(old, QStringLiteral("old601.fbk"));
    QVERIFY(!file.isEmpty());
    freshDatabase();
    RestoreIntoWorkFile(file, database());
    QCOMPARE(SwapRestoredDatabase(database()), QString());
    db::FbConnection restored;
    test::attachFile(restored, database());
    db::SchemaUpgrade upgrade(restored, [](const QString &) {});
    QCOMPARE(upgrade.storedVersion(), 601);
    upgrade.checkSchemaVersion();
    QCOMPARE(upgrade.storedVersion(), 603);
}

void TestBackup::dailyBackupWithTheTestClock()
{
    freshDatabase();
    // English short day names give the file names "BackupFile_Mon.fbk" and "BackupFile_Tue.fbk"
    // checked below; the default is set back to C at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString folder = m_dir.filePath(QStringLiteral("daily/"));
    QDir().mkpath(folder);
    // Every moment the test expects to be recorded equals a value set on this clock, which shows
    // that the backups take their time from it.
    core::FixedClock clock(QDateTime(QDate(2026, 12, 14), QTime(9, 0))); // a Monday
    QList<QDateTime> stored;
    DatabaseBackups backups;
    backups.setDatabase(local(database()));
    backups.setStoreLastBackup([&stored](const QDateTime &when) { stored << when; });
    QSignalSpy finished(&backups, &DatabaseBackups::backupFinished);
    // Polls for up to 20 seconds; the counts are cumulative over the whole test (1, 2, 3, 4
    // backups ended).
    const auto waitForEnd = [&](int count) { QTRY_COMPARE_WITH_TIMEOUT(finished.count(), count, 20000); };

    // Loaded with yesterday's backup: the first look is 15 s after the start.
    backups.load(true, folder, QDateTime(QDate(2026, 12, 13), QTime(23, 0)));
    QVERIFY(backups.timer().isActive());
    QCOMPARE(backups.timer().interval(), DatabaseBackups::FirstLookMs);
    backups.switchOff();
    QVERIFY(!backups.timer().isActive());

    // Switched on: one backup at once, recorded, the timer then every 15 min.
    backups.switchOn(folder);
    waitForEnd(1);
    // Argument 1 of backupFinished is true for the daily backup, and false for the manual one
    // below.
    QVERIFY(finished.at(0).at(1).toBool());
    QVERIFY(QFileInfo(folder + QStringLiteral("BackupFile_Mon.fbk")).size() > 0);
    QCOMPARE(stored, QList<QDateTime>{QDateTime(QDate(2026, 12, 14), QTime(9, 0))});
    // After the first backup the timer moves from the first-look delay to the regular interval.
    QCOMPARE(backups.timer().interval(), DatabaseBackups::LookIntervalMs);

    // Later that day: nothing more.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(23, 50)));
    // Called directly instead of waiting for the timer: the day already has its backup, so the
    // worker stays idle and no signal comes within 50 ms.
    backups.TimerBackupTimer();
    QVERIFY(!backups.worker().busy());
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1);

    // A manual backup does not count as the day's.
    QVERIFY(backups.backUpNow(m_dir.filePath(QStringLiteral("manual.fbk"))));
    waitForEnd(2);
    QVERIFY(!finished.at(1).at(1).toBool());
    QCOMPARE(stored.size(), 1);

    // After midnight the first look backs up into Tuesday's file, but the
    // database is gone: not recorded, and tried again at the next look.
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 10)));
    // Renaming the database away makes the Tuesday backup fail; it still emits backupFinished, but
    // nothing is stored, the last backup stays Monday and no Tuesday file appears.
    QVERIFY(QFile::rename(database(), database() + QStringLiteral(".away")));
    backups.TimerBackupTimer();
    waitForEnd(3);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(backups.lastBackup().date(), QDate(2026, 12, 14));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("BackupFile_Tue.fbk")));

    // With the file back, the next look at 00:25 does the Tuesday backup and records that moment.
    QVERIFY(QFile::rename(database() + QStringLiteral(".away"), database()));
    clock.set(QDateTime(QDate(2026, 12, 15), QTime(0, 25)));
    backups.TimerBackupTimer();
    waitForEnd(4);
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.last(), QDateTime(QDate(2026, 12, 15), QTime(0, 25)));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("BackupFile_Tue.fbk")));
    QLocale::setDefault(QLocale::c());
}

void TestBackup::commandLine()
{
    freshDatabase();
    // Runs the tool in the temporary folder so relative names such as "oil.fdb" resolve there,
    // with standard error merged into the output; a crash returns -1 instead of an exit code.
    const auto run = [this](const QStringList &args, QString *out = nullptr) {
        QProcess tool;
        tool.setWorkingDirectory(m_dir.path());
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QStringLiteral(QV_QUORVANE_DB), args);
        tool.waitForFinished(60000);
        const QString output = QString::fromUtf8(tool.readAll());
        if (out)
            *out = output;
        if (tool.exitStatus() != QProcess::NormalExit)
            qWarning().noquote() << args.join(' ') << "crashed:" << output << tool.errorString();
        return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    };
    QString said;
    const QString copy = m_dir.filePath(QStringLiteral("copy.fdb"));
    // Removes the target and its safety copy, so the first restore finds no database at that name.
    QFile::remove(copy);
    QFile::remove(SafetyCopyFile(copy));

    QCOMPARE(run({"backup", "oil.fdb", "cli.fbk"}, &said), 0);
    QVERIFY2(said.contains(QLatin1String("backed up")), qPrintable(said));
    // A restore to a new name creates the database without making a safety copy.
    QCOMPARE(run({"restore", "cli.fbk", "copy.fdb"}, &said), 0);
    QCOMPARE(rowsIn(copy), 0);
    QVERIFY(!QFileInfo::exists(SafetyCopyFile(copy)));

    // An existing database only with --force, wherever it stands; the
    // previous one is kept.
    QCOMPARE(run({"restore", "cli.fbk", "copy.fdb"}, &said), 1);
    QVERIFY2(said.contains(QLatin1String("--force")), qPrintable(said));
    // With --force the previous database is kept as a safety copy; the option is also accepted
    // after the paths.
    QCOMPARE(run({"restore", "--force", "cli.fbk", "copy.fdb"}), 0);
    QVERIFY(QFileInfo::exists(SafetyCopyFile(copy)));
    QCOMPARE(run({"restore", "cli.fbk", "copy.fdb", "--force"}), 0);

    // Refusals: a bad backup, a missing database, wrong arguments, and a
    // database another process holds open (this test's own attachment).
    QFile truncated(m_dir.filePath(QStringLiteral("half.fbk")));
    QVERIFY(truncated.open(QIODevice::WriteOnly));
    QFile whole(m_dir.filePath(QStringLiteral("cli.fbk")));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    // Writes the first half of a good backup, which the restore must call incomplete while
    // copy.fdb keeps its rows.
    truncated.write(whole.read(whole.size() / 2));
    truncated.close();
    QCOMPARE(run({"restore", "--force", "half.fbk", "copy.fdb"}, &said), 1);
    QVERIFY2(said.contains(QLatin1String("incomplete")), qPrintable(said));
    QCOMPARE(rowsIn(copy), 0);
    QCOMPARE(run({"backup", "missing.fdb", "x.fbk"}, &said), 1);
    QVERIFY2(said.contains(QLatin1String("no such database")), qPrintable(said));
    // Too few arguments print the usage; --force with backup is refused too.
    QCOMPARE(run({"backup", "oil.fdb"}, &said), 1);
    QVERIFY2(said.contains(QLatin1String("usage")), qPrintable(said));
    QCOMPARE(run({"backup", "oil.fdb", "x.fbk", "--force"}, &said), 1);
    {
        // The attachment lives only within this block; while it is held, both backup and restore
        // of oil.fdb are refused with the same message.
        db::FbConnection held;
        test::attachFile(held, database());
        QCOMPARE(run({"backup", "oil.fdb", "held.fbk"}, &said), 1);
        QVERIFY2(said.contains(QLatin1String("open in another program")), qPrintable(said));
        QCOMPARE(run({"restore", "--force", "cli.fbk", "oil.fdb"}, &said), 1);
        QVERIFY2(said.contains(QLatin1String("open in another program")), qPrintable(said));
    }
}

// Runs the tests under a QCoreApplication without a GUI; its event loop is what lets the timers,
// the QTRY waits and the signal spy work.
QTEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
