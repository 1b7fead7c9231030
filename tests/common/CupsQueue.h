#pragma once

// A real print queue for tests that print: a cups-pdf queue of its own on
// the machine's CUPS scheduler, which turns every job into a PDF file. The
// scheduler is started when none runs, and stopped again when the last
// queue goes, but only if it was started here and no other running test
// program has a queue on it. The queue gets a name of its own and is
// removed at the end, with the PDFs its jobs wrote; queues that test
// programs which ended early left behind are removed too.
//
// Needs root (lpadmin, and cups-pdf writes root's jobs to /root/PDF) and the
// packages cups, cups-client and printer-driver-cups-pdf. A test checks
// isValid() and skips with whyNot() otherwise (QV_REQUIRE_CUPS).

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

namespace qv::test {

namespace cups {

struct ToolResult {
    int exitCode = -1;
    QString out; // standard output and error together
};

inline ToolResult runTool(const QString &program, const QStringList &arguments, int timeoutMs = 15000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    ToolResult r;
    if (!p.waitForStarted(timeoutMs)) {
        r.out = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return r;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        r.out = QStringLiteral("%1 did not finish").arg(program);
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromLocal8Bit(p.readAll());
    return r;
}

inline QString findTool(const QString &name)
{
    const QString inPath = QStandardPaths::findExecutable(name);
    return inPath.isEmpty()
        ? QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
        : inPath;
}

inline bool schedulerRunning()
{
    return runTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}).out.contains(QStringLiteral("is running"));
}

// Running, and not a zombie its new parent has yet to reap.
inline bool processRunning(qint64 pid)
{
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')'); // after the program's name
    return end < 0 || line.mid(end + 2, 1) != "Z";
}

// The queues of this fixture in other test programs ("qv-test-<pid>-<n>"),
// with whether their program still runs. Several test programs may print at
// the same time (ctest -j, or two people's test runs on one machine).
struct OtherQueue {
    QString name;
    bool ownerRunning = false;
};

inline QList<OtherQueue> otherTestQueues()
{
    QList<OtherQueue> queues;
    const QRegularExpression line(
        QStringLiteral("^printer (qv-test-(\\d+)-\\d+) "), QRegularExpression::MultilineOption);
    for (auto it = line.globalMatch(runTool(QStringLiteral("lpstat"), {QStringLiteral("-p")}).out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const qint64 pid = m.captured(2).toLongLong();
        if (pid != ::getpid())
            queues << OtherQueue{m.captured(1), processRunning(pid)};
    }
    return queues;
}

// The scheduler while queues need it. One started here runs detached in the
// foreground mode (so that its process id is the daemon's) and is stopped
// by that id, unless another test program still prints on it.
class Daemon {
public:
    Daemon()
    {
        if (schedulerRunning())
            return; // someone else's: used, never stopped
        QProcess p;
        p.setProgram(findTool(QStringLiteral("cupsd")));
        p.setArguments({QStringLiteral("-f")});
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        if (!p.startDetached(&m_pid)) {
            m_whyNot = QStringLiteral("cupsd did not start: ") + p.errorString();
            m_pid = 0;
            return;
        }
        QDeadlineTimer deadline(10000);
        while (!schedulerRunning()) {
            if (deadline.hasExpired() || !processRunning(m_pid)) {
                m_whyNot = QStringLiteral("cupsd did not come up (see /var/log/cups/error_log)");
                stop();
                return;
            }
            QTest::qWait(100);
        }
    }
    ~Daemon()
    {
        if (!processRunning(m_pid))
            return;
        // Another test program found this scheduler running and still
        // prints on it: it stays, as that program would leave it.
        for (const OtherQueue &q : otherTestQueues()) {
            if (q.ownerRunning) {
                qInfo("cupsd (pid %lld) stays running for the queue %s", m_pid, qPrintable(q.name));
                return;
            }
        }
        stop();
    }
    Daemon(const Daemon &) = delete;
    Daemon &operator=(const Daemon &) = delete;

    QString whyNot() const { return m_whyNot; }

    // The one daemon all queues alive at a time share.
    static std::shared_ptr<Daemon> shared()
    {
        static std::weak_ptr<Daemon> current;
        std::shared_ptr<Daemon> d = current.lock();
        if (!d) {
            d = std::make_shared<Daemon>();
            current = d;
        }
        return d;
    }

private:
    // SIGTERM to the one process started above, SIGKILL if it lingers.
    void stop()
    {
        if (!processRunning(m_pid))
            return;
        ::kill(pid_t(m_pid), SIGTERM);
        QDeadlineTimer deadline(10000);
        while (processRunning(m_pid) && !deadline.hasExpired())
            QTest::qWait(50);
        if (processRunning(m_pid))
            ::kill(pid_t(m_pid), SIGKILL);
    }

    qint64 m_pid = 0;
    QString m_whyNot;
};

} // namespace cups

class CupsQueue {
public:
    static inline const QString Ppd = QStringLiteral("lsb/usr/cups-pdf/CUPS-PDF_opt.ppd");
    static inline const QString PpdFile = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");

    CupsQueue()
    {
        if (::geteuid() != 0) {
            m_whyNot = QStringLiteral("printing through CUPS needs root here (to start cupsd and add a queue)");
            return;
        }
        for (const char *tool : {"cupsd", "lpadmin", "lpstat"}) {
            if (cups::findTool(QString::fromLatin1(tool)).isEmpty()) {
                m_whyNot = QStringLiteral("%1 is not installed (packages cups, cups-client)").arg(tool);
                return;
            }
        }
        if (!QFileInfo::exists(PpdFile)) {
            m_whyNot = QStringLiteral("cups-pdf is not installed (package printer-driver-cups-pdf)");
            return;
        }
        const passwd *user = ::getpwuid(::geteuid());
        m_pdfDir = QString::fromLocal8Bit(user ? user->pw_dir : "/root") + QStringLiteral("/PDF");
        m_daemon = cups::Daemon::shared();
        if (!m_daemon->whyNot().isEmpty()) {
            m_whyNot = m_daemon->whyNot();
            return;
        }
        // Queues left by test programs that ended without removing theirs.
        for (const cups::OtherQueue &q : cups::otherTestQueues()) {
            if (!q.ownerRunning) {
                cups::runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), q.name});
                QFile::remove(QStringLiteral("/var/log/cups/cups-pdf-%1_log").arg(q.name));
            }
        }
        static int counter = 0;
        m_name = QStringLiteral("qv-test-%1-%2").arg(::getpid()).arg(++counter);
        const cups::ToolResult added = cups::runTool(QStringLiteral("lpadmin"),
            {QStringLiteral("-p"), m_name, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"), QStringLiteral("-m"),
                Ppd, QStringLiteral("-E")});
        if (added.exitCode != 0) {
            m_whyNot = QStringLiteral("lpadmin could not add the queue: ") + added.out;
            m_name.clear();
            return;
        }
        m_present = true;
        const QStringList before = pdfFiles();
        m_before = QSet<QString>(before.begin(), before.end());
    }

    ~CupsQueue()
    {
        remove();
        for (const QString &file : std::as_const(m_written))
            QFile::remove(file);
        if (!m_name.isEmpty())
            QFile::remove(QStringLiteral("/var/log/cups/cups-pdf-%1_log").arg(m_name));
    }
    CupsQueue(const CupsQueue &) = delete;
    CupsQueue &operator=(const CupsQueue &) = delete;

    bool isValid() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }
    QString name() const { return m_name; }

    // The queue goes now (lpadmin -x), as an administrator would remove it.
    bool remove()
    {
        if (!m_present)
            return true;
        m_present = false;
        return cups::runTool(QStringLiteral("lpadmin"), {QStringLiteral("-x"), m_name}).exitCode == 0;
    }
    // The queue stays but refuses every new job (cupsreject).
    bool refuseJobs() { return cups::runTool(cups::findTool(QStringLiteral("cupsreject")), {m_name}).exitCode == 0; }

    // The queue's jobs, oldest first: all of them, or only the finished ones.
    QList<int> jobs(bool completedOnly = false) const
    {
        const cups::ToolResult r = cups::runTool(QStringLiteral("lpstat"),
            {QStringLiteral("-W"), completedOnly ? QStringLiteral("completed") : QStringLiteral("all"),
                QStringLiteral("-o"), m_name});
        QList<int> ids;
        const QRegularExpression line(QStringLiteral("^%1-(\\d+)\\s").arg(QRegularExpression::escape(m_name)),
            QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(r.out); it.hasNext();)
            ids << it.next().captured(1).toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    // The PDF cups-pdf wrote for a job ("<title>-job_<n>.pdf" or
    // "<title>__F-job_<n>.pdf" in ~/PDF), waited for; empty when none came.
    QString waitForPdf(int job, int timeoutMs = 15000)
    {
        const QString suffix = QStringLiteral("job_%1.pdf").arg(job);
        QDeadlineTimer deadline(timeoutMs);
        do {
            for (const QString &file : pdfFiles()) {
                if (!file.endsWith(suffix) || m_before.contains(file))
                    continue;
                // Complete once its job is: ghostscript writes it in pieces.
                if (jobs(true).contains(job)) {
                    m_written.insert(file);
                    return file;
                }
            }
            QTest::qWait(100);
        } while (!deadline.hasExpired());
        return {};
    }

    // The document of a job as the scheduler received it (the spool file
    // it keeps with the finished job until the queue goes); empty when there
    // is none. cups-pdf's own PDF has the text of Qt's embedded fonts only
    // as unmapped glyphs (ghostscript makes them Type 3 fonts with a custom
    // encoding), so a test reads the printed text here and takes the PDF
    // as proof that the job came out.
    QString jobDocument(int job) const
    {
        const QString file = QStringLiteral("/var/spool/cups/d%1-001").arg(job, 5, 10, QLatin1Char('0'));
        return QFileInfo::exists(file) ? file : QString();
    }

    // The pages of a PDF (pdfinfo); -1 when it cannot be read.
    static int pdfPageCount(const QString &pdf)
    {
        const QRegularExpressionMatch m
            = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption)
                  .match(cups::runTool(QStringLiteral("pdfinfo"), {pdf}).out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

    // Every PDF the queue's jobs wrote since it was added.
    QStringList writtenPdfs() const
    {
        QStringList files;
        for (const QString &file : pdfFiles())
            if (!m_before.contains(file) && file.contains(QStringLiteral("job_")))
                files << file;
        return files;
    }

    // The copies the scheduler holds for a job (its IPP attribute "copies",
    // read with ipptool from cups-ipp-utils); -1 when it cannot be read.
    // Neither `lpstat -l` nor a page log show them. cups-pdf writes one file
    // per job, with every copy's pages in it.
    int copies(int job) const
    {
        const QString ipptool = cups::findTool(QStringLiteral("ipptool"));
        const QString test = QStringLiteral("/usr/share/cups/ipptool/get-job-attributes.test");
        if (ipptool.isEmpty() || !QFileInfo::exists(test))
            return -1;
        const cups::ToolResult r
            = cups::runTool(ipptool, {QStringLiteral("-tv"), QStringLiteral("ipp://localhost/jobs/%1").arg(job), test});
        const QRegularExpressionMatch m = QRegularExpression(
            QStringLiteral("^\\s*copies \\(integer\\) = (\\d+)"), QRegularExpression::MultilineOption)
                                              .match(r.out);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

private:
    QStringList pdfFiles() const
    {
        QStringList files;
        const QDir dir(m_pdfDir);
        for (const QString &name : dir.entryList({QStringLiteral("*.pdf")}, QDir::Files))
            files << dir.filePath(name);
        return files;
    }

    std::shared_ptr<cups::Daemon> m_daemon;
    QString m_whyNot;
    QString m_name;
    QString m_pdfDir;
    QSet<QString> m_before; // PDFs that were there before the queue
    QSet<QString> m_written; // PDFs found for its jobs, removed at the end
    bool m_present = false;
};

} // namespace qv::test

// Skips the running test when the machine cannot print through CUPS.
#define QV_REQUIRE_CUPS(queue)                                                                                         \
    do {                                                                                                               \
        if (!(queue).isValid())                                                                                        \
            QSKIP(qPrintable((queue).whyNot()));                                                                       \
    } while (false)
