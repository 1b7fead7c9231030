// The real program binary: it starts on a delivered database, holds it
// exclusively while it runs, and ends the orderly way on SIGTERM and SIGINT.
// Both once raced the database client's own handlers and crashed now and
// then as the program ended.

#include "DbTest.h"

#include "db/FbConnection.h"
#include "db/FbError.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <cstdio>

using namespace qv;

class TestProgram : public QObject {
    Q_OBJECT
private slots:
    // --version answers before anything else: without a display (a window
    // on xcb without one would end the program), without a database, and
    // without writing to the program data.
    void versionWithoutDisplayOrDatabase()
    {
        test::ProgramDataDir dir(test::ProgramDataDir::Database::None);
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("QUORVANE_PROGRAMDATA"), dir.path());
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(QV_PROGRAM), {QStringLiteral("--version")});
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardOutput(), QByteArray("Quorvane 6 " QV_VERSION "\n"));
        QCOMPARE(program.readAllStandardError(), QByteArray());
        QVERIFY(!QFileInfo::exists(dir.settingsIni()));
        QVERIFY(!QFileInfo::exists(dir.errorDat()));
    }

    void startsHoldsTheDatabaseAndEndsOnSignal_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void startsHoldsTheDatabaseAndEndsOnSignal()
    {
        QFETCH(int, signal);
        test::ProgramDataDir dir;
        QByteArray errors; // before the process, which may still report as it ends
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QUORVANE_PROGRAMDATA"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The start-up line, as the program's plain message.
        env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{message}"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false;default.info=true"));
        program.setProcessEnvironment(env);
        // Read as it arrives, and passed on so that a failure shows it.
        connect(&program, &QProcess::readyReadStandardError, &program, [&] {
            const QByteArray more = program.readAllStandardError();
            errors += more;
            std::fwrite(more.constData(), 1, size_t(more.size()), stderr);
        });
        program.start(QStringLiteral(QV_PROGRAM), {});
        QVERIFY(program.waitForStarted());

        // The program says when its start-up is over; before that the
        // database may not be open yet, or still be written to.
        const auto startedUp = [&] {
            for (const QByteArray &line : errors.split('\n'))
                if (line.trimmed() == "start-up finished")
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(startedUp() || program.state() == QProcess::NotRunning, 30000);
        QVERIFY2(startedUp(), "the program reported the end of its start-up");

        // Seen from outside, so that no probe of ours is what holds the file.
        const QString fdDir = QStringLiteral("/proc/%1/fd").arg(program.processId());
        bool opened = false;
        for (const QString &fd : QDir(fdDir).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            opened = opened
                || QFile::symLinkTarget(fdDir + QLatin1Char('/') + fd)
                    == QFileInfo(dir.databaseFile()).canonicalFilePath();
        QVERIFY2(opened, "the program opened the database");

        // While it runs, the embedded engine keeps the file to itself.
        try {
            db::FbConnection probe;
            test::attachFile(probe, dir.databaseFile());
            QFAIL("a second process could open the database");
        } catch (const db::FbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("already opened")), qPrintable(e.message()));
        }

        ::kill(static_cast<pid_t>(program.processId()), signal);
        QVERIFY2(program.waitForFinished(5000), "the signal ends the program");
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);

        // The database is free again and holds this workstation's row.
        db::FbConnection after;
        test::attachFile(after, dir.databaseFile());
        QCOMPARE(test::count(after, QStringLiteral("SETTINGS")), 1);
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
