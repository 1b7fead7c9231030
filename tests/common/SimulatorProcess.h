#pragma once

// vrk-sim as a child process for tests that run the device link against it.
// Only tests that link vrk_sim_program (which defines VRK_SIM) include this.

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <algorithm>

namespace qv::test {

// vrk-sim as a child process: commands go to its standard input, every line
// it prints is kept.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const QStringList &arguments)
    {
        m_process.setProgram(QStringLiteral(VRK_SIM));
        m_process.setArguments(arguments);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine())
                lines << QString::fromLatin1(m_process.readLine()).trimmed();
        });
        m_process.start();
    }
    ~SimulatorProcess()
    {
        command(QStringLiteral("quit"));
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    void command(const QString &line) { m_process.write(line.toLatin1() + '\n'); }

    // The first line it printed that starts with prefix, waiting for it.
    QString waitFor(const QString &prefix, int timeoutMs = 15000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            for (const QString &l : std::as_const(lines))
                if (l.startsWith(prefix))
                    return l;
            QTest::qWait(10);
        }
        return {};
    }
    int countOf(const QString &prefix) const
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.startsWith(prefix); }));
    }
    QString ptyPath()
    {
        const QString first = waitFor(QStringLiteral("PTY "), 5000);
        return first.mid(4);
    }

    QStringList lines;

private:
    QProcess m_process;
};

} // namespace qv::test
