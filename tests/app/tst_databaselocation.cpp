// Where the program finds its database: the local file, or a Firebird server
// named in settings.ini, with the server's administrator password.

#include "app/DatabaseLocation.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::app;

class TstDatabaseLocation : public QObject {
    Q_OBJECT

private slots:
    // Each row pairs a settings.ini content with the location expected from it; rows without a
    // server give the local file, whatever their Database line says.
    void fromSettings_data()
    {
        QTest::addColumn<QByteArray>("ini"); // null: no settings.ini at all
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database"); // "local": the local file
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("connectString");

        const QString standard = QStringLiteral("plumbrook");
        QTest::newRow("no settings file") << QByteArray() << "" << 3050 << "local" << standard << "local";
        QTest::newRow("other sections only") << QByteArray("[PROGRAM]\nVisible=0\n[COM]\nPort=/dev/ttyUSB0\n") << ""
                                             << 3050 << "local" << standard << "local";
        // Port 3050 is left out of the connect string, so server "dbhost" and database "oil" give
        // "dbhost:oil".
        QTest::newRow("server, the standard password")
            << QByteArray("[DATABASE]\nServer=dbhost\nPort=3050\nDatabase=oil\n") << "dbhost" << 3050 << "oil"
            << standard << "dbhost:oil";
        // Section and key names match in lower case too, and the blank after "dbhost" is trimmed;
        // port 3051 goes into the connect string as "dbhost/3051:oil".
        QTest::newRow("server with its own password")
            << QByteArray("[database]\nserver = dbhost \nport=3051\ndatabase=oil\npassword=Werk$tatt 7\n") << "dbhost"
            << 3051 << "oil"
            << "Werk$tatt 7"
            << "dbhost/3051:oil";
        // With no Port or Database line, the port falls back to 3050 and the database to "oil".
        QTest::newRow("password with blanks around it")
            << QByteArray("[DATABASE]\nServer=dbhost\nPassword=  geheim \n") << "dbhost" << 3050 << "oil"
            << "geheim"
            << "dbhost:oil";
        // An empty Database line also gives "oil".
        QTest::newRow("empty password line: the standard one")
            << QByteArray("[DATABASE]\nServer=dbhost\nDatabase=\nPassword=\n") << "dbhost" << 3050 << "oil" << standard
            << "dbhost:oil";
        // A Port value that is not a number falls back to 3050, and a full path is kept as the
        // database.
        QTest::newRow("port that is no port")
            << QByteArray("[DATABASE]\nServer=10.0.0.5\nPort=ab\nDatabase=/data/oil.fdb\n") << "10.0.0.5" << 3050
            << "/data/oil.fdb" << standard << "10.0.0.5:/data/oil.fdb";
        // The embedded engine checks no password; carrying one does no harm.
        QTest::newRow("no server, a password all the same")
            << QByteArray("[DATABASE]\nDatabase=elsewhere\nPassword=geheim\n") << "" << 3050 << "local"
            << "geheim"
            << "local";
    }

    // Writes the row's settings.ini into a fresh temporary folder, reads the location from it and
    // compares each field of the result.
    void fromSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, server);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, connectString);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        // A null ini leaves the folder without any settings.ini.
        if (!ini.isNull()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(ini);
        }
        const QString local = dir.filePath(QStringLiteral("database/oil.fdb"));
        // The local file's path exists only inside this run's temporary folder, so rows write
        // "local" and expand swaps the path in before comparing.
        auto expand = [&](const QString &s) { return s == QLatin1String("local") ? local : s; };

        const qv::db::FbConnectionParams p = DatabaseLocation(file, local);
        QCOMPARE(p.server, server);
        QCOMPARE(p.port, port);
        QCOMPARE(p.database, expand(database));
        // The user is SYSDBA in every row, with or without a server.
        QCOMPARE(p.user, QStringLiteral("SYSDBA"));
        QCOMPARE(p.password, password);
        QCOMPARE(p.connectString(), expand(connectString));
    }
};

// No window is made, so a core application is enough.
QTEST_GUILESS_MAIN(TstDatabaseLocation)
#include "tst_databaselocation.moc"
