/*
 * Tests the platform helpers: the workstation key taken from a volume UUID or machine id, or named
 * by QUORVANE_WORKSTATION, the data directories resolved from the program path and
 * QUORVANE_PROGRAMDATA, and the language, version and user name. Each *_data slot fills a row
 * table that QTest runs through its test slot. EnvironmentVariable changes a variable for one
 * scope and restores it afterwards, and digitsOnly checks a key's form.
 */
#include "core/Directories.h"
#include "core/Platform.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <pwd.h>
#include <unistd.h>

using namespace qv::core;

namespace {

// Sets or clears an environment variable for one scope.
class EnvironmentVariable {
public:
    // The old value and whether the variable was set are read before any change. A null value
    // unsets the variable, while an empty non-null one sets it to empty, as in the "set empty"
    // row.
    EnvironmentVariable(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // The old value is put back only if the variable was set before, so a variable that was absent
    // stays absent rather than becoming empty.
    ~EnvironmentVariable()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; string literals do.
    const char *m_name;
    QByteArray m_old;
    bool m_wasSet;
};

bool digitsOnly(const QString &s)
{
    // Static, so the pattern is compiled once. The anchors demand that the whole string be digits,
    // and an empty string fails because + needs at least one.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(s).hasMatch();
}

} // namespace

class TstPlatform : public QObject {
    Q_OBJECT

private slots:
    void workstationKeyRule_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<QString>("key");
        // Per the rows, the key is the first eight hex digits with dashes dropped, read
        // case-insensitively as an unsigned number: 0xABCD1234 is 2882343476, and 1b4e28ba from
        // the ext4 UUID is 458107066.
        QTest::newRow("FAT serial") << "ABCD-1234"
                                    << "2882343476";
        QTest::newRow("FAT serial, lower case") << "abcd-1234"
                                                << "2882343476";
        QTest::newRow("ext4 UUID") << "1b4e28ba-2fa1-11d2-883f-0016d3cca427"
                                   << "458107066";
        QTest::newRow("ext4 UUID, upper case") << "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"
                                               << "458107066";
        QTest::newRow("NTFS serial") << "0123456789ABCDEF"
                                     << "19088743";
        QTest::newRow("machine-id") << "3d1219c7c4c5404aaa1f6d2a48adfda4"
                                    << "1024596423";
        QTest::newRow("highest, unsigned") << "FFFF-FFFF"
                                           << "4294967295";
        // Blanks are trimmed, and leading zeros vanish in the decimal form: 00000001 gives "1".
        QTest::newRow("blanks around") << " 0000-0001\n"
                                       << "1";
        // Unusable input gives an empty key, not a fallback.
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("too short") << "12-34"
                                   << "";
        QTest::newRow("not hex") << "ABCD-12G4"
                                 << "";
        QTest::newRow("words") << "not-a-uuid-at-all"
                               << "";
    }

    void workstationKeyRule()
    {
        QFETCH(QString, uuid);
        QFETCH(QString, key);
        QCOMPARE(WorkstationKeyFromUuid(uuid), key);
    }

    // Whatever this machine offers (a UUID, the machine id or nothing), the
    // key is digits, the same for every file of one filesystem, and there is
    // one even for a file that does not exist.
    void workstationKeyOfThisMachine()
    {
        const QString program = QCoreApplication::applicationFilePath();
        const QString key = GetWorkstationKey(program);
        QVERIFY2(digitsOnly(key), qPrintable(key));
        // The program's directory lies on the same filesystem, so it must give the same key.
        QCOMPARE(GetWorkstationKey(QCoreApplication::applicationDirPath()), key);
        const QString missing = GetWorkstationKey(QStringLiteral("/nonexistent/quorvane6"));
        QVERIFY2(digitsOnly(missing), qPrintable(missing));
    }

    // The environment may name the key; only digits reach a statement, and a
    // value of another form leaves the machine's own key.
    void workstationKeyNamed_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("taken");
        QTest::newRow("digits") << "4711" << true;
        QTest::newRow("blanks around") << " 4712 " << true;
        // Twenty digits are the most accepted; the next row with twenty-one falls back.
        QTest::newRow("twenty digits") << "12345678901234567890" << true;
        QTest::newRow("twenty-one digits") << "123456789012345678901" << false;
        QTest::newRow("a statement") << "1 OR 1=1" << false;
        QTest::newRow("letters") << "pc7" << false;
        QTest::newRow("negative") << "-5" << false;
        QTest::newRow("empty") << "" << false;
    }

    void workstationKeyNamed()
    {
        QFETCH(QString, value);
        QFETCH(bool, taken);
        const QString program = QCoreApplication::applicationFilePath();
        // The own key is read before the variable is set, so the baseline is unaffected.
        const QString own = GetWorkstationKey(program);
        qputenv("QUORVANE_WORKSTATION", value.toUtf8());
        const QString key = GetWorkstationKey(program);
        // Unset before comparing, so a failing row cannot leave the variable set for the next one.
        qunsetenv("QUORVANE_WORKSTATION");
        QCOMPARE(key, taken ? value.trimmed() : own);
    }

    void directories_data()
    {
        QTest::addColumn<QByteArray>("programData"); // null: not set
        QTest::addColumn<QString>("expected");
        QTest::newRow("not set") << QByteArray() << "/var/lib/Quorvane 6/";
        // Null and empty both give the default directory.
        QTest::newRow("set empty") << QByteArray("") << "/var/lib/Quorvane 6/";
        QTest::newRow("without slash") << QByteArray("/tmp/qv data") << "/tmp/qv data/";
        QTest::newRow("with slash") << QByteArray("/tmp/qv data/") << "/tmp/qv data/";
    }

    void directories()
    {
        QFETCH(QByteArray, programData);
        QFETCH(QString, expected);
        EnvironmentVariable env("QUORVANE_PROGRAMDATA", programData);
        // The path need not exist. Its directory, with a trailing slash, is ExeProgramDirectory.
        const Directories d = Directories::resolve(QStringLiteral("/opt/Quorvane 6/bin/quorvane6"));
        QCOMPARE(d.ExeProgramDirectory, QStringLiteral("/opt/Quorvane 6/bin/"));
        QCOMPARE(d.ProgramDataDirectory, expected);
        QCOMPARE(d.UserDataDirectory, expected + QStringLiteral("settings/"));
        QCOMPARE(d.DatabaseDirectory, expected + QStringLiteral("database/"));
        QCOMPARE(d.BackupDirectory, expected + QStringLiteral("backup/"));
    }

    void systemFacts()
    {
        const QString language = GetSystemLanguage();
        QVERIFY2(QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(language).hasMatch(), qPrintable(language));
        const QString version = GetWindowsVersion();
        QCOMPARE(version, version.trimmed());

        // Without $USER the name comes from the user database.
        EnvironmentVariable env("USER", QByteArray());
        // The effective user's entry is the reference when $USER is unset.
        const passwd *pw = getpwuid(geteuid());
        QVERIFY(pw);
        QCOMPARE(GetWindowsUserName(), QString::fromLocal8Bit(pw->pw_name));
    }
};

// Runs on a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(TstPlatform)
#include "tst_platform.moc"
