// A program-data folder with the setgid bit is shared by its group's users:
// what the program writes there (settings.ini, error.dat) must stay writable
// for the others. Elsewhere the user's own umask holds.

#include "core/ErrorLog.h"
#include "core/GroupShared.h"
#include "core/IniFile.h"

#include "../common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace qv::core;

namespace {

// The umask can only be read by setting it, so it is set to 0 and at once put back; the process
// keeps its mask.
mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

int permissions(const QString &path)
{
    struct stat info { };
    // Gives the permission bits including setuid, setgid and sticky, or -1 when stat fails, so a
    // missing file never equals an expected mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class TstGroupShared : public QObject {
    Q_OBJECT
    mode_t m_saved = 022;

private slots:
    // The umask is process-wide: it is saved before and restored after each test so the rows below
    // do not leak their masks into one another.
    void init() { m_saved = currentUmask(); }
    void cleanup() { ::umask(m_saved); }

    void umaskFollowsTheFolder_data()
    {
        QTest::addColumn<bool>("setgid");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("private folder, 022") << false << 022 << 022;
        QTest::newRow("private folder, 077") << false << 077 << 077;
        // In a shared folder only the group's write bit is taken out of the mask: 022 becomes 002
        // and 077 becomes 007, so others stay shut out; 002 already allows group writes and is
        // left alone.
        QTest::newRow("shared folder, 022") << true << 022 << 002;
        QTest::newRow("shared folder, 077: others stay out") << true << 077 << 007;
        QTest::newRow("shared folder, 002: nothing to do") << true << 002 << 002;
    }

    // The umask, and the modes of the files the program writes there with it.
    void umaskFollowsTheFolder()
    {
        QFETCH(bool, setgid);
        QFETCH(int, before);
        QFETCH(int, after);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString data = tmp.path() + QStringLiteral("/Quorvane 6/");
        QVERIFY(QDir().mkpath(data + QStringLiteral("settings")));
        if (setgid) {
            // 02770 sets the setgid bit with full access for owner and group, on the data folder
            // and its settings folder.
            for (const QString &dir : {data, data + QStringLiteral("settings")})
                QVERIFY(::chmod(QFile::encodeName(dir).constData(), 02770) == 0);
        }
        QCOMPARE(IsGroupShared(data), setgid);

        ::umask(mode_t(before));
        // KeepGroupWritable reports whether it changed the mask, which is false for private
        // folders and for the 002 row.
        QCOMPARE(KeepGroupWritable(data), after != before);
        QCOMPARE(int(currentUmask()), after);

        const QString ini = data + QStringLiteral("settings/settings.ini");
        const QString log = data + QStringLiteral("settings/error.dat");
        IniWriteString(ini, QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("/dev/ttyUSB0"));
        WriteErrorLog(log, QStringLiteral("# a line"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
        // Files are created with 0666 less the mask: 0644 for 022, 0664 for 002, 0660 for 007; the
        // settings writer and the error log must both follow it.
        for (const QString &file : {ini, log})
            QCOMPARE(permissions(file), 0666 & ~after);
    }

    void lockFolderOfTheGroup_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("lock"); // "", "private" or "shared"
        QTest::addColumn<bool>("root");
        QTest::addColumn<bool>("used");
        QTest::newRow("shared, with a shared lock folder") << true << "shared" << false << true;
        QTest::newRow("shared, no lock folder") << true << "" << false << false;
        QTest::newRow("shared, a private lock folder") << true << "private" << false << false;
        QTest::newRow("private folder, shared lock folder") << false << "shared" << false << false;
        // The lock folder is used only when the data folder and the lock folder both carry setgid
        // and the caller is not root.
        QTest::newRow("root keeps the engine's own") << true << "shared" << true << false;
    }

    // The database engine's lock files go where every member of the group
    // reaches them, and nowhere else.
    void lockFolderOfTheGroup()
    {
        QFETCH(bool, shared);
        QFETCH(QString, lock);
        QFETCH(bool, root);
        QFETCH(bool, used);
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        const QString data = tmp.path() + QStringLiteral("/Quorvane 6/");
        QVERIFY(QDir().mkpath(data));
        if (shared)
            QVERIFY(::chmod(QFile::encodeName(data).constData(), 02770) == 0);
        if (!lock.isEmpty()) {
            QVERIFY(QDir().mkpath(data + QStringLiteral("lock")));
            // A "private" lock folder lacks the setgid bit, which is what rules it out.
            const mode_t mode = lock == QLatin1String("shared") ? 02770 : 0770;
            QVERIFY(::chmod(QFile::encodeName(data + QStringLiteral("lock")).constData(), mode) == 0);
        }
        QCOMPARE(GroupLockFolder(data, root), used ? data + QStringLiteral("lock") : QString());
    }

    // A lock folder named already (a test, an administrator) is kept.
    void lockFolderNamedAlready()
    {
        const QByteArray saved = qgetenv("FIREBIRD_LOCK");
        // qgetenv cannot tell unset from set-but-empty, so both facts are saved.
        const bool wasSet = qEnvironmentVariableIsSet("FIREBIRD_LOCK");
        QTemporaryDir tmp;
        const QString data = tmp.path() + QLatin1Char('/');
        QVERIFY(QDir().mkpath(data + QStringLiteral("lock")));
        for (const QString &dir : {data, data + QStringLiteral("lock")})
            QVERIFY(::chmod(QFile::encodeName(dir).constData(), 02770) == 0);
        qputenv("FIREBIRD_LOCK", "/somewhere/else");
        // Data and lock folders both qualify, so only the existing variable keeps the folder from
        // being taken.
        const bool used = UseGroupLockFolder(data);
        const QByteArray after = qgetenv("FIREBIRD_LOCK");
        // The variable is put back before any check, because a failing QVERIFY leaves the function
        // at once.
        if (wasSet)
            qputenv("FIREBIRD_LOCK", saved);
        else
            qunsetenv("FIREBIRD_LOCK");
        QVERIFY(!used);
        QCOMPARE(after, QByteArray("/somewhere/else"));
    }

    void notAFolder()
    {
        QTemporaryDir tmp;
        const QString file = tmp.path() + QStringLiteral("/file");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(::chmod(QFile::encodeName(file).constData(), 02770) == 0);
        // A regular file with the setgid bit is not a shared folder, nor is a path that does not
        // exist.
        QVERIFY(!IsGroupShared(file));
        QVERIFY(!IsGroupShared(tmp.path() + QStringLiteral("/missing/")));
        // For a missing folder the given umask comes back unchanged.
        QCOMPARE(int(GroupSharedUmask(tmp.path() + QStringLiteral("/missing/"), 022)), 022);
    }
};

QTEST_GUILESS_MAIN(TstGroupShared)
#include "tst_groupshared.moc"
