#pragma once

// A Firebird 3 server of the test's own: the system's server program,
// started on loopback on a free port with a configuration, a security
// database (SYSDBA with our servers' password) and a lock folder in a
// temporary folder, and stopped when the object goes. The system's own
// Firebird service is never touched. The alias "oil" names data/oil.fdb.

#include "db/FbConnection.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

#include <sys/prctl.h>

namespace qv::test {

class FirebirdServer {
public:
    static QString serverProgram() { return QStringLiteral("/usr/sbin/firebird"); }
    static QString isqlProgram() { return QStringLiteral("/usr/bin/isql-fb"); }
    static QString securityScript() { return QStringLiteral("/usr/share/firebird/3.0/security.sql"); }
    static bool available()
    {
        return QFileInfo(serverProgram()).isExecutable() && QFileInfo(isqlProgram()).isExecutable()
            && QFileInfo::exists(securityScript());
    }

    FirebirdServer()
    {
        QDir(m_root.path()).mkpath(QStringLiteral("lock"));
        QDir(m_root.path()).mkpath(QStringLiteral("data"));
        m_port = freePort();
        writeFile(QStringLiteral("firebird.conf"),
            QStringLiteral("RemoteServicePort = %1\n"
                           "RemoteBindAddress = 127.0.0.1\n"
                           "ServerMode = Super\n"
                           "SecurityDatabase = %2\n"
                           "DatabaseAccess = Full\n")
                .arg(m_port)
                .arg(path(QStringLiteral("security3.fdb"))));
        writeFile(
            QStringLiteral("databases.conf"), QStringLiteral("oil = %1\n").arg(dataFile(QStringLiteral("oil.fdb"))));
        m_error = makeSecurityDatabase();
        if (m_error.isEmpty())
            m_error = start();
    }
    ~FirebirdServer() { stop(); }
    FirebirdServer(const FirebirdServer &) = delete;
    FirebirdServer &operator=(const FirebirdServer &) = delete;

    // Empty when the server runs, else why it does not.
    QString error() const { return m_error; }
    int port() const { return m_port; }
    QString root() const { return m_root.path(); }
    // A file in the server's data folder, as the server names it.
    QString dataFile(const QString &name) const { return path(QStringLiteral("data/") + name); }

    // The connection parameters of a database on this server: an alias or a
    // path on the server.
    db::FbConnectionParams params(const QString &database = QStringLiteral("oil")) const
    {
        db::FbConnectionParams p;
        p.server = QStringLiteral("127.0.0.1");
        p.port = m_port;
        p.database = database;
        return p;
    }
    // The form quorvane-db takes: HOST/PORT:DATABASE.
    QString address(const QString &database = QStringLiteral("oil")) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(m_port).arg(database);
    }
    // The [DATABASE] section of a workstation's settings.ini that opens the
    // alias on this server.
    QString settingsSection() const
    {
        return QStringLiteral("[DATABASE]\r\nServer=127.0.0.1\r\nPort=%1\r\nDatabase=oil\r\n").arg(m_port);
    }

    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(m_server.processId()), SIGTERM);
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished(3000);
        }
    }

private:
    QString path(const QString &name) const { return m_root.path() + QLatin1Char('/') + name; }

    void writeFile(const QString &name, const QString &text) const
    {
        QFile f(path(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(text.toUtf8());
    }

    // The server program and isql read this folder's configuration and keep
    // their locks here, never in the system's.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("FIREBIRD"), m_root.path());
        env.insert(QStringLiteral("FIREBIRD_LOCK"), path(QStringLiteral("lock")));
        env.insert(QStringLiteral("FIREBIRD_TMP"), m_root.path());
        env.remove(QStringLiteral("ISC_USER"));
        env.remove(QStringLiteral("ISC_PASSWORD"));
        return env;
    }

    // isql on the embedded engine; stdin holds the statements.
    QString isql(const QStringList &arguments, const QByteArray &input) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(isqlProgram(),
            QStringList{QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")} + arguments);
        p.write(input);
        p.closeWriteChannel();
        if (!p.waitForFinished(60000)) {
            p.kill();
            return QStringLiteral("isql did not finish");
        }
        const QString output = QString::fromLocal8Bit(p.readAll());
        if (p.exitCode() != 0 || output.contains(QLatin1String("Statement failed")))
            return QStringLiteral("isql: ") + output;
        return {};
    }

    // As the distribution makes one: an empty database, the security
    // schema, and SYSDBA with our servers' password.
    QString makeSecurityDatabase() const
    {
        const QString security = path(QStringLiteral("security3.fdb"));
        QString e = isql({}, QStringLiteral("CREATE DATABASE '%1';\n").arg(security).toUtf8());
        if (e.isEmpty())
            e = isql({QStringLiteral("-i"), securityScript(), security}, {});
        if (e.isEmpty())
            e = isql({security},
                QStringLiteral("CREATE OR ALTER USER SYSDBA PASSWORD '%1';\nCOMMIT;\n")
                    .arg(db::FbConnectionParams::DefaultPassword)
                    .toUtf8());
        return e;
    }

    QString start()
    {
        m_server.setProcessEnvironment(environment());
        m_server.setProcessChannelMode(QProcess::ForwardedChannels);
        // A test that crashes takes its server with it.
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_server.start(serverProgram(), {});
        if (!m_server.waitForStarted(5000))
            return QStringLiteral("the server program did not start: ") + m_server.errorString();
        const QDeadlineTimer deadline(15000);
        while (!deadline.hasExpired()) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_port));
            if (probe.waitForConnected(200))
                return {};
            if (m_server.state() == QProcess::NotRunning)
                return QStringLiteral("the server program ended at once");
            QThread::msleep(50);
        }
        return QStringLiteral("the server does not listen on port %1").arg(m_port);
    }

    static int freePort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }

    QTemporaryDir m_root;
    int m_port = 0;
    QProcess m_server;
    QString m_error;
};

} // namespace qv::test
