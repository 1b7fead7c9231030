// Connecting the data module: a wrong file never raises, a good one opens,
// and the information text names what is open.

#include "DbTest.h"

#include "db/LockFolder.h"
#include "db/TDatenmodul.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qv::db;
using namespace qv::test;

// Each slot builds its own program data folder or temporary folder, so no test depends on what
// another left behind. The _data slots feed their rows to the slot of the same name through
// QFETCH.
class TestConnection : public QObject {
    Q_OBJECT

private slots:
    void connectFailsWithoutRaising_data();
    void connectFailsWithoutRaising();
    void connectsToTheDeliveredDatabase();
    void informationTextIsLowerCase();
    void connectStringForServers_data();
    void connectStringForServers();
    void reconnectingWorks();
    void secondConnectionOnTheSameFile();
    void lockFolderOnlyWhereNobodyElseWrites_data();
    void lockFolderOnlyWhereNobodyElseWrites();
};

// There are four rows. In two of them no file exists, once with the folder present and once
// without. In the other two a text file stands where the database should be. Each row only has to
// find its message part inside lastConnectError().
void TestConnection::connectFailsWithoutRaising_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("messagePart");

    QTest::newRow("missing file") << "database/oil.fdb" << QByteArray() << "No such file";
    QTest::newRow("short text file") << "database/oil.fdb" << QByteArray("[Database]\nnot a database\n")
                                     << "oil.fdb";
    // The same two lines repeated 2000 times make the file far longer than the short one. Its
    // message part differs from the short file's, which only has to name oil.fdb.
    QTest::newRow("long text file") << "database/oil.fdb" << QByteArray("[Database]\nnot a database\n").repeated(2000)
                                    << "not a valid database";
    QTest::newRow("missing folder") << "nowhere/oil.fdb" << QByteArray() << "No such file";
}

void TestConnection::connectFailsWithoutRaising()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, messagePart);

    // No database is copied in here, so the only file at the path is the one this test may write.
    ProgramDataDir dir(ProgramDataDir::Database::None);
    const QString path = dir.path() + fileName;
    // An empty content column means no file is written at all. That is how the missing-file rows
    // differ from the text-file rows.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    TDatenmodul dm;
    // This starts true, so the check below passes only if ConnectToDatabase itself returned false.
    bool connected = true;
    // Any exception fails the test: a failed connect must show up only in the return value and in
    // lastConnectError().
    try {
        connected = dm.ConnectToDatabase(QString(), path, QString(), 3050);
    } catch (...) {
        QFAIL("ConnectToDatabase raised");
    }
    QVERIFY(!connected);
    QVERIFY(!dm.isConnected());
    QVERIFY2(dm.lastConnectError().contains(messagePart), qPrintable(dm.lastConnectError()));
    // The attempt neither creates nor touches the file.
    QCOMPARE(QFile::exists(path), !content.isEmpty());
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A byte-for-byte comparison shows that the failed attach neither wrote into the text file
        // nor cut it short.
        QCOMPARE(f.readAll(), content);
    }
}

void TestConnection::connectsToTheDeliveredDatabase()
{
    ProgramDataDir dir;
    TDatenmodul dm;
    QVERIFY2(dm.ConnectToDatabase(QString(), dir.databaseFile(), QStringLiteral("/opt/quorvane/"), 3050),
             qPrintable(dm.lastConnectError()));
    QVERIFY(dm.isConnected());
    QVERIFY(dm.lastConnectError().isEmpty());
    QCOMPARE(dm.databaseInformation(), QStringLiteral("database=oil.fdb"));
    // The ADMINISTRATION row with ID 1 shows that the attachment reads the delivered data, not
    // just some file that opened.
    QCOMPARE(count(dm.connection(), QStringLiteral("ADMINISTRATION WHERE ID = 1")), 1);

    // A later failing connect leaves nothing connected, and says why.
    QVERIFY(!dm.ConnectToDatabase(QString(), dir.path() + QStringLiteral("database/gone.fdb"), QString(), 3050));
    // Right after a successful connect, a failed one still leaves isConnected() false, so the
    // earlier attachment does not survive the new attempt.
    QVERIFY(!dm.isConnected());
    QVERIFY(!dm.lastConnectError().isEmpty());

    // Unreachable server: no server listens on this port.
    QVERIFY(!dm.ConnectToDatabase(QStringLiteral("127.0.0.1"), QStringLiteral("oil"), QString(), 1));
    // Port 1 on the loopback address gives a server-side failure, as opposed to the missing-file
    // failures above.
    QVERIFY(!dm.isConnected());
    QVERIFY(!dm.lastConnectError().isEmpty());
}

void TestConnection::informationTextIsLowerCase()
{
    ProgramDataDir dir(ProgramDataDir::Database::None);
    const QString path = dir.path() + QStringLiteral("database/Oil_Main.FDB");
    // The template is copied under a mixed-case name, so the lower-casing in the information text
    // becomes visible.
    QVERIFY(copyTemplateDatabase(path));
    TDatenmodul dm;
    QVERIFY2(dm.ConnectToDatabase(QString(), path, QString(), 3050), qPrintable(dm.lastConnectError()));
    // Only the file name, without its folder, in lower case.
    QCOMPARE(dm.databaseInformation(), QStringLiteral("database=oil_main.fdb"));
}

void TestConnection::connectStringForServers_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("expected");

    QTest::newRow("local file") << "" << 3050 << "/var/lib/quorvane/database/oil.fdb"
                                << "/var/lib/quorvane/database/oil.fdb";
    QTest::newRow("server, standard port") << "WERKSTATT-SRV" << 3050 << "oil" << "WERKSTATT-SRV:oil";
    QTest::newRow("server, own port") << "10.0.0.5" << 3051 << "oil" << "10.0.0.5/3051:oil";
    QTest::newRow("server, no port") << "srv" << 0 << "/data/oil.fdb" << "srv:/data/oil.fdb";
}

// This only builds the string; nothing connects, so these rows need neither a database nor a
// server.
void TestConnection::connectStringForServers()
{
    QFETCH(QString, server);
    QFETCH(int, port);
    QFETCH(QString, database);
    QFETCH(QString, expected);
    FbConnectionParams p;
    p.server = server;
    p.port = port;
    p.database = database;
    QCOMPARE(p.connectString(), expected);
}

void TestConnection::reconnectingWorks()
{
    ProgramDataDir dir;
    TDatenmodul dm;
    // The module connects three times with no Disconnect in between, and each time writes and
    // reads through the new attachment.
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(dm.ConnectToDatabase(QString(), dir.databaseFile(), QString(), 3050),
                 qPrintable(dm.lastConnectError()));
        // Each attachment writes and reads; what the previous one wrote is there.
        run(dm.connection(), QStringLiteral("UPDATE USERNAME SET USERNAME = 'round %1' WHERE USERNUMBER = %1").arg(i));
        // Round i has renamed users 0 to i, so i + 1 rows match: 1, then 2, then 3. A lost update
        // from an earlier round would lower the count.
        QCOMPARE(count(dm.connection(), QStringLiteral("USERNAME WHERE USERNAME LIKE 'round %'")), i + 1);
    }
    dm.Disconnect();
    QVERIFY(!dm.isConnected());
    QVERIFY(dm.ConnectToDatabase(QString(), dir.databaseFile(), QString(), 3050));
    // After Disconnect and a fresh connect all three renames are still there, so each round's
    // update was committed.
    QCOMPARE(count(dm.connection(), QStringLiteral("USERNAME WHERE USERNAME LIKE 'round %'")), 3);
}

void TestConnection::secondConnectionOnTheSameFile()
{
    ProgramDataDir dir;
    TDatenmodul dm;
    QVERIFY(dm.ConnectToDatabase(QString(), dir.databaseFile(), QString(), 3050));

    // A plain FbConnection is attached to the same file while the module's own attachment stays
    // open.
    FbConnection second;
    attachFile(second, dir.databaseFile());
    QVERIFY(second.isAttached());

    // Each sees what the other committed.
    run(dm.connection(), QStringLiteral("UPDATE USERNAME SET USERNAME = 'Meier' WHERE USERNUMBER = 7"));
    QCOMPARE(scalar(second, QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 7")).toString(),
             QStringLiteral("Meier"));
    run(second, QStringLiteral("UPDATE USERNAME SET USERNAME = 'Schulz' WHERE USERNUMBER = 8"));
    // GetUsernameForNumber reads through the module's attachment, so a commit made on the second
    // connection must be visible there.
    QCOMPARE(dm.GetUsernameForNumber(8), QStringLiteral("Schulz"));

    // Detaching the second connection leaves the module's attachment working; it still reads user
    // 7.
    second.detach();
    QVERIFY(!second.isAttached());
    QCOMPARE(dm.GetUsernameForNumber(7), QStringLiteral("Meier"));
}

void TestConnection::lockFolderOnlyWhereNobodyElseWrites_data()
{
    // What stands at the engine's standard folder and at our first choice
    // under /tmp: missing, private, writable for all, a link to a private
    // folder, or owned by someone else.
    QTest::addColumn<QString>("standard");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("chosen"); // "", "first" or "second"

    // Read each row as: what stands at the standard folder, what stands at the first choice, and
    // which folder is expected. An empty choice means ChooseLockFolder returns an empty string, as
    // it does here for a private standard folder.
    QTest::newRow("standard private") << "private" << "missing" << "";
    QTest::newRow("standard writable for all") << "open" << "missing" << "first";
    QTest::newRow("standard a link") << "link" << "missing" << "first";
    QTest::newRow("first writable for all") << "open" << "open" << "second";
    QTest::newRow("first a link to a private folder") << "open" << "link" << "second";
    QTest::newRow("first already ours") << "open" << "private" << "first";
    // These rows need root. The foreign kind calls chown to uid and gid 65534, which an ordinary
    // user cannot do, and the missing-standard row is only checked as root.
    if (::geteuid() == 0) {
        QTest::newRow("standard missing, as root") << "missing" << "missing" << "";
        QTest::newRow("standard someone else's") << "foreign" << "missing" << "first";
        QTest::newRow("first someone else's") << "open" << "foreign" << "second";
    }
}

void TestConnection::lockFolderOnlyWhereNobodyElseWrites()
{
    QFETCH(QString, standard);
    QFETCH(QString, first);
    QFETCH(QString, chosen);
    // Every path lies under a fresh temporary folder, so the test never touches the engine's real
    // folder or the real /tmp.
    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString target = base.filePath(QStringLiteral("target"));
    QVERIFY(QDir().mkdir(target));
    // The link target is private with mode 0700. A link row is therefore a symlink to a folder
    // nobody else can write, and the rows still expect it to be passed over for the next choice.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // This creates what a row names at the path: nothing, a symlink to target, or a folder with
    // mode 0777 for open and 0700 for private or foreign. The foreign folder is then handed to uid
    // 65534.
    const auto make = [&](const QString &path, const QString &kind) {
        if (kind == QLatin1String("missing"))
            return;
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(target, path));
            return;
        }
        QVERIFY(QDir().mkdir(path));
        ::chmod(QFile::encodeName(path).constData(), kind == QLatin1String("open") ? 0777 : 0700);
        if (kind == QLatin1String("foreign"))
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    };
    const QString standardPath = base.filePath(QStringLiteral("firebird"));
    const QString firstPath = base.filePath(QStringLiteral("tmp/quorvane-firebird"));
    const QString secondPath = base.filePath(QStringLiteral("data/quorvane-firebird"));
    // Only the parent of the first choice is made. Nothing is made for the second choice, so a
    // chosen second folder is whatever ChooseLockFolder left there.
    QVERIFY(QDir().mkpath(base.filePath(QStringLiteral("tmp"))));
    make(standardPath, standard);
    make(firstPath, first);

    // The rows show that a candidate is only chosen when the standard folder and every earlier
    // candidate are rejected. For example, an open standard folder with an open first choice gives
    // the second.
    const QString folder = ChooseLockFolder(standardPath, {firstPath, secondPath});
    const QString expected = chosen == QLatin1String("first") ? firstPath
        : chosen == QLatin1String("second")                   ? secondPath
                                                              : QString();
    QCOMPARE(folder, expected);
    // Any folder that is returned, including one just created, must end up private with no group
    // or other write bit, for example mode 0700.
    if (!folder.isEmpty()) {
        QVERIFY(IsPrivateFolder(folder));
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFileDevice::Permissions());
    }
}

QTEST_GUILESS_MAIN(TestConnection)
#include "tst_connection.moc"
