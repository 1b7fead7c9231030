#pragma once

// A program started as one workstation of a Firebird server's database.

#include "FirebirdServer.h"
#include "ProgramFixture.h"

#include <QFile>
#include <QProcess>
#include <QTest>

namespace qv::test {

// Where the distribution's server program is missing, the test is skipped.
#define QV_SKIP_WITHOUT_FIREBIRD_SERVER()                                                                              \
    if (!qv::test::FirebirdServer::available())                                                                        \
    QSKIP("the Firebird server program is not installed (scripts/install-deps installs it)")

// The server runs, and holds the delivered database, made through it by the
// real tool.
inline void createOnServer(const FirebirdServer &server)
{
    QVERIFY2(server.error().isEmpty(), qPrintable(server.error()));
    QProcess create;
    create.start(
        QStringLiteral(QV_QUORVANE_DB), {QStringLiteral("create"), QStringLiteral("--server"), server.address()});
    QVERIFY(create.waitForFinished(120000));
    QVERIFY2(create.exitCode() == 0, create.readAllStandardError().constData());
}

// Starts a program as the workstation with the given key, on the server's
// database: its own program-data folder, with settings.ini naming the server.
inline void startWorkstation(Program &p, const FirebirdServer &server, const QByteArray &key)
{
    QFile ini(p.dir.settingsIni());
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(server.settingsSection().toUtf8());
    ini.close();
    // Both the folder and the key are taken when the window is made.
    qputenv("QUORVANE_PROGRAMDATA", p.dir.path().toUtf8());
    qputenv("QUORVANE_WORKSTATION", key);
    p.start();
    qunsetenv("QUORVANE_WORKSTATION");
    QVERIFY2(p.ws->datenmodul().isConnected(), qPrintable(p.errorLog()));
    QCOMPARE(p.ws->datenmodul().connection().params().server, QStringLiteral("127.0.0.1"));
    QCOMPARE(p.ws->username().WorkstationKey, QString::fromLatin1(key));
}

} // namespace qv::test
