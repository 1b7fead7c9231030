// crashsoak: the whole program, killed at random moments and started again,
// while the controllers keep dispensing; then the count: every dispensing
// the controllers completed must be in DISPENSINGDATA exactly once, with
// exactly its quantity.
//
//   crashsoak [--minutes N] [--seed N] [--server] [--short] [--keep]
//
// The real quorvane6 binary runs as a process of its own (offscreen, a
// program-data folder of the run's own through QUORVANE_PROGRAMDATA, a
// settings.ini that shows the window and opens the controllers' port at the
// start with the controllers online) on a database made by the real
// quorvane-db. vrk-sim plays twelve controllers (six with status telegram 2,
// six with status telegram 3) on a pseudo-terminal, its mechanics keying in
// random order numbers (--demo), every completed dispensing in its journal.
// The program is killed with SIGKILL during its start, within milliseconds
// of an end report or a request for release going out to it (timed by the
// simulator's telegram output), or at any moment, and started again at once
// on the same data while the simulator goes on. With --server the database
// lies on a Firebird server of the run's own, and the run is also a second
// workstation: it creates orders through the order use case on its own
// attachment and has mechanics key them in, and before a start it switches
// the program's order check now and then between checking every order and
// allowing all (the program reads it at its start).
//
// At the end the mechanics stop, the program runs until every point is idle,
// ends the orderly way, and the journal is held against the rows. Exit code
// 1 on any loss, double, quantity difference or wrong field, and when the
// program ended by itself, started without its database or left points
// busy, each case shown; 2 when the run could not be made; 77 for --server
// without the server program.

#include "BenchSupport.h"
#include "CrashCheck.h"
#include "FirebirdServer.h"
#include "SoakSupport.h"

#include "core/IniFile.h"
#include "db/DispensingTable.h"
#include "db/FbConnection.h"
#include "db/SqlQuery.h"
#include "device/Telegram.h"
#include "orders/CreateOrder.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include <signal.h>

namespace qv::crash {

using namespace qv::soak;
using device::AddressChar;
using device::AddressIndex;

namespace {

volatile std::sig_atomic_t interrupted = 0;
void onSignal(int)
{
    interrupted = 1;
}

constexpr int Controllers = 12; // even addresses status telegram 2, odd 3
constexpr int BusyAtMost = 3; // a controller's points the run's own orders may add to
constexpr qint64 FirstOrderNumber = 20000001; // the mechanics' own numbers stay below 100000
const QString Workstation = QStringLiteral("70001");

QChar kindOf(int address)
{
    return address % 2 == 0 ? u't' : u'i';
}
int pointsOf(int address)
{
    return kindOf(address) == u't' ? 4 : 9;
}

QString litres(qint64 thousandths)
{
    const QString sign = thousandths < 0 ? QStringLiteral("-") : QString();
    const qint64 t = std::abs(thousandths);
    return sign + QStringLiteral("%1.%2").arg(t / 1000).arg(t % 1000, 3, 10, QLatin1Char('0'));
}

struct Options {
    double minutes = 5;
    quint32 seed = 0;
    bool server = false;
    bool shortRun = false;
    bool keep = false;
};

const char *const Usage = "usage: crashsoak [--minutes N] [--seed N] [--server] [--short] [--keep]\n";

std::optional<Options> parseOptions(const QStringList &args)
{
    Options o;
    o.seed = quint32(QDateTime::currentMSecsSinceEpoch() % 100000);
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        bool ok = true;
        if (a == QLatin1String("--server")) {
            o.server = true;
            continue;
        }
        if (a == QLatin1String("--short")) {
            o.shortRun = true;
            o.minutes = 1;
            continue;
        }
        if (a == QLatin1String("--keep")) {
            o.keep = true;
            continue;
        }
        const QString value = args.value(i + 1);
        if (a == QLatin1String("--minutes"))
            o.minutes = value.toDouble(&ok);
        else if (a == QLatin1String("--seed"))
            o.seed = value.toUInt(&ok);
        else
            ok = false;
        if (!ok || o.minutes <= 0) {
            std::fprintf(stderr, "crashsoak: bad argument %s %s\n%s", qPrintable(a), qPrintable(value), Usage);
            return std::nullopt;
        }
        ++i;
    }
    return o;
}

// What a dispensing point of the simulator is doing, as far as its events
// tell: only whether it is free for another order.
struct PointState {
    bool busy = false;
};

// How the program was killed.
enum class KillKind { Start, EndReport, Release, AnyTime };
constexpr std::array<const char *, 4> KillNames
    = {"during the start", "at an end report", "at a request for release", "at any moment"};

} // namespace

class CrashSoak {
public:
    explicit CrashSoak(const Options &o) : m_options(o), m_random(o.seed) { }
    int run();

private:
    int runAll();
    bool prepare();
    bool startSimulator();
    void writeSettingsIni();
    void simulatorOutput();
    void simulatorLine(const QString &line);
    void programOutput();

    void startProgram();
    void kill(KillKind kind);
    void cycle();
    bool settle();
    void stopProgram();

    void createOrder();
    void switchOrderCheck();

    int report();
    void printFindings(const CrashCheckResult &result);

    double uniform(double from, double to) { return from + (to - from) * m_random.generateDouble(); }
    int between(int from, int to) { return int(m_random.bounded(from, to + 1)); }
    bool chance(double p) { return m_random.generateDouble() < p; }
    bool programRunning() const { return m_program && m_program->state() != QProcess::NotRunning; }
    bool allIdle() const;
    int busyAt(int address) const;
    void progress();

    Options m_options;
    QRandomGenerator m_random;
    QElapsedTimer m_clock;
    Trace m_trace;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_programData;
    QString m_settingsIni;
    QString m_databaseFile;
    QString m_journalFile;
    std::unique_ptr<bench::DeliveredTemplate> m_template;
    std::unique_ptr<test::FirebirdServer> m_server;
    db::FbConnection m_office; // the second workstation (server only)
    PointProducts m_products;

    QProcess m_sim;
    QString m_pty;
    std::array<std::array<PointState, 11>, Controllers> m_points{};
    std::map<QString, qint64> m_simNotes;
    qint64 m_lastPcFrameMs = -1;
    qint64 m_longestGapMs = 0;
    qint64 m_longestGapAtMs = 0;
    qint64 m_pcFrames = 0;
    qint64 m_endEvents = 0;

    std::unique_ptr<QProcess> m_program;
    qint64 m_programStartMs = 0;
    bool m_startedUp = false;
    bool m_killed = false;
    QStringList m_programTail; // its last lines on standard error
    std::vector<qint64> m_startUpMs;

    // The armed kill: waiting for an end report or a request for release,
    // then for the controller's next status telegram.
    std::optional<KillKind> m_armed;
    int m_armedAddress = -1;
    bool m_killScheduled = false;
    bool m_answeredBeforeKill = false;

    // The second workstation's orders.
    QTimer m_orderTimer;
    qint64 m_nextNumber = FirstOrderNumber;
    QSet<QString> m_orderNumbers;
    QStringList m_unkeyed; // created, waiting for a free point
    qint64 m_ordersKeyed = 0;
    qint64 m_ordersKeyedAgain = 0;
    qint64 m_ordersNotCreated = 0;
    int m_orderCheck = 1; // the program's mode at its next start
    int m_checkStarts = 0;
    int m_allowStarts = 0;

    std::array<int, 4> m_kills{};
    std::array<int, 4> m_killsAfterAnswer{}; // the PC's answer to the report had gone out
    int m_starts = 0;
    int m_endedByItself = 0;
    QStringList m_ownEnds;
    QTimer m_progressTimer;
};

// --- Set-up ----------------------------------------------------------------------

bool CrashSoak::prepare()
{
    m_work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/crashsoak-XXXXXX"));
    QDir work(m_work->path());
    if (!m_work->isValid() || !work.mkpath(QStringLiteral("programdata/settings"))
        || !work.mkpath(QStringLiteral("programdata/database"))) {
        std::fprintf(stderr, "crashsoak: no work folder\n");
        return false;
    }
    m_programData = work.filePath(QStringLiteral("programdata"));
    m_settingsIni = m_programData + QStringLiteral("/settings/settings.ini");
    m_databaseFile = m_programData + QStringLiteral("/database/oil.fdb");
    m_journalFile = work.filePath(QStringLiteral("journal.jsonl"));
    if (!m_trace.open(work.filePath(QStringLiteral("trace.txt")))) {
        std::fprintf(stderr, "crashsoak: cannot write the trace\n");
        return false;
    }

    db::FbConnectionParams params;
    if (m_options.server) {
        if (!test::FirebirdServer::available()) {
            std::fprintf(stderr, "crashsoak: no Firebird server program here (scripts/install-deps installs it)\n");
            return false;
        }
        m_server = std::make_unique<test::FirebirdServer>();
        if (!m_server->error().isEmpty()) {
            std::fprintf(stderr, "crashsoak: %s\n", qPrintable(m_server->error()));
            return false;
        }
        QProcess create;
        create.start(QStringLiteral(QV_QUORVANE_DB),
            {QStringLiteral("create"), QStringLiteral("--server"), m_server->address()});
        if (!create.waitForFinished(180000) || create.exitCode() != 0) {
            std::fprintf(
                stderr, "crashsoak: quorvane-db create --server: %s\n", create.readAllStandardError().constData());
            return false;
        }
        params = m_server->params();
    } else {
        m_template = std::make_unique<bench::DeliveredTemplate>();
        if (!m_template->isValid() || !bench::copyDatabase(m_template->path(), m_databaseFile)) {
            std::fprintf(stderr, "crashsoak: no delivered database: %s\n", qPrintable(m_template->error()));
            return false;
        }
        params.database = m_databaseFile;
    }

    // The workstation's row before its first start, allowing every order
    // (as delivered); the products at the points, for the check.
    m_office.attach(params);
    db::SqlQuery row(m_office,
        QStringLiteral("INSERT INTO SETTINGS (IDENTIFICATIONNUMBER, SPEECH, ORDERCHECK) VALUES (:KEY, 'EN', 1)"));
    row.bind(QStringLiteral("KEY"), Workstation);
    row.exec();
    db::SqlQuery products(m_office, QStringLiteral("SELECT VRK, POINT, QUALITY FROM QUALITY"));
    products.exec();
    while (products.next())
        m_products[{products.value(0).toInt(), products.value(1).toInt()}] = products.value(2).toString();
    // A local file is the program's alone while it runs.
    if (!m_options.server)
        m_office.detach();
    return startSimulator();
}

bool CrashSoak::startSimulator()
{
    QStringList arguments{QStringLiteral("--demo"), QStringLiteral("--journal"), m_journalFile,
        QStringLiteral("--seed"), QString::number(m_options.seed)};
    for (int a = 0; a < Controllers; ++a)
        arguments << QStringLiteral("--controller") << QString(AddressChar(a)) + QLatin1Char(':') + kindOf(a);
    m_sim.setProgram(QStringLiteral(VRK_SIM));
    m_sim.setArguments(arguments);
    m_sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_sim, &QProcess::readyReadStandardOutput, [this] { simulatorOutput(); });
    m_sim.start();
    if (!m_sim.waitForStarted(10000)) {
        std::fprintf(stderr, "crashsoak: vrk-sim: %s\n", qPrintable(m_sim.errorString()));
        return false;
    }
    if (!bench::waitUntil([this] { return !m_pty.isEmpty() || m_sim.state() == QProcess::NotRunning; }, 10000)
        || m_pty.isEmpty()) {
        std::fprintf(stderr, "crashsoak: vrk-sim named no pseudo-terminal\n");
        return false;
    }
    writeSettingsIni();
    return true;
}

// What a workshop's settings.ini holds after the program last ran with the
// window shown and the controllers' port open, all controllers online.
void CrashSoak::writeSettingsIni()
{
    using namespace qv::core;
    IniWriteBool(m_settingsIni, QStringLiteral("PROGRAM"), QStringLiteral("Visible"), false);
    IniWriteBool(m_settingsIni, QStringLiteral("COM"), QStringLiteral("Connect"), true);
    IniWriteString(m_settingsIni, QStringLiteral("COM"), QStringLiteral("Port"), m_pty);
    IniWriteString(m_settingsIni, QStringLiteral("COM"), QStringLiteral("Baudrate"), QStringLiteral("19200"));
    for (int a = 0; a < Controllers; ++a)
        IniWriteString(m_settingsIni, QStringLiteral("Online"), QString::number(a), QStringLiteral("On"));
    if (m_server) {
        IniWriteString(
            m_settingsIni, QStringLiteral("DATABASE"), QStringLiteral("Server"), QStringLiteral("127.0.0.1"));
        IniWriteString(
            m_settingsIni, QStringLiteral("DATABASE"), QStringLiteral("Port"), QString::number(m_server->port()));
        IniWriteString(m_settingsIni, QStringLiteral("DATABASE"), QStringLiteral("Database"), QStringLiteral("oil"));
    }
}

// --- The simulator ---------------------------------------------------------------

void CrashSoak::simulatorOutput()
{
    while (m_sim.canReadLine())
        simulatorLine(QString::fromUtf8(m_sim.readLine()).chopped(1));
}

void CrashSoak::simulatorLine(const QString &line)
{
    const qint64 now = m_clock.elapsed();
    if (line.startsWith(QLatin1String("<- "))) {
        // A frame from the PC: the line is served.
        if (m_lastPcFrameMs >= 0 && now - m_lastPcFrameMs > m_longestGapMs) {
            m_longestGapMs = now - m_lastPcFrameMs;
            m_longestGapAtMs = now;
        }
        m_lastPcFrameMs = now;
        ++m_pcFrames;
        // Between the report and the kill: did the PC's answer (the
        // delete-order telegram after a stored end, the release) go out?
        if (m_killScheduled) {
            m_trace.line("pc", line.mid(3));
            const QChar answer = m_armed == KillKind::EndReport ? u'L' : u'F';
            if (line.size() > 5 && line.at(3) == u'>' && AddressIndex(line.at(4)) == m_armedAddress
                && line.at(5) == answer)
                m_answeredBeforeKill = true;
        }
        return;
    }
    if (line.startsWith(QLatin1String("-> "))) {
        // A controller's answer goes out; an armed kill waits for the status
        // telegram that carries the end report or the request.
        if (m_armedAddress >= 0 && !m_killScheduled && line.size() > 5 && line.at(3) == u'>'
            && AddressIndex(line.at(4)) == m_armedAddress && (line.at(5) == u't' || line.at(5) == u'i')) {
            const KillKind kind = *m_armed;
            // The PC answers about 20 ms after the report (its gap after
            // an answer), more on a busy machine: the kill comes before the
            // report is handled, while it is stored, and after the answer.
            const int delay = between(0, 80);
            m_killScheduled = true;
            m_answeredBeforeKill = false;
            m_trace.line("soak", QStringLiteral("kill %1 ms after %2").arg(delay).arg(line.mid(3, 30)));
            QTimer::singleShot(delay, Qt::PreciseTimer, [this, kind] { kill(kind); });
        }
        return;
    }
    if (line.startsWith(QLatin1String("PTY "))) {
        m_pty = line.mid(4);
        return;
    }
    m_trace.line("sim", line);

    const SimEventLine event = ParseSimEventLine(line);
    const QString &word = event.word;
    const int address = event.address;
    const int point = event.point;
    const bool atPoint = event.ok && address < Controllers && point >= 1 && point <= 10;
    const auto set = [&](bool busy) {
        if (atPoint)
            m_points[std::size_t(address)][std::size_t(point)] = PointState{busy};
    };
    if (word == QLatin1String("KEYED")) {
        set(true);
        if (m_armed == KillKind::Release && m_armedAddress < 0 && atPoint)
            m_armedAddress = address;
    } else if (word == QLatin1String("RELEASED")) {
        set(true);
    } else if (word == QLatin1String("END")) {
        set(true);
        ++m_endEvents;
        if (m_armed == KillKind::EndReport && m_armedAddress < 0 && atPoint)
            m_armedAddress = address;
    } else if (word == QLatin1String("REFUSED") || word == QLatin1String("CANCELLED")
        || word == QLatin1String("DELETED")) {
        set(false);
        // The simulator's mechanics give up a request they did not key
        // themselves at their next look (while the program is down, say);
        // the mechanic with our order keys it in again.
        const QString number = line.mid(event.rest, 11).trimmed().remove(QRegularExpression(QStringLiteral("^0+")));
        if (word == QLatin1String("CANCELLED") && m_orderNumbers.contains(number) && m_orderTimer.isActive()) {
            m_unkeyed.prepend(number);
            ++m_ordersKeyedAgain;
        }
    } else if (word == QLatin1String("WARN")) {
        const qsizetype colon = line.indexOf(u':');
        ++m_simNotes[colon > 0 ? line.left(colon) : line.left(40)];
    } else if (word == QLatin1String("ERROR")) {
        // A key of ours at a point a mechanic had just taken: the order
        // waits for another point.
        static const QString Key = QStringLiteral("(in: key ");
        const qsizetype in = line.indexOf(Key);
        const QString number = in >= 0 ? line.mid(in + Key.size()).section(u' ', 2, 2) : QString();
        if (m_orderNumbers.contains(number)) {
            m_unkeyed << number;
            --m_ordersKeyed;
        } else {
            ++m_simNotes[QStringLiteral("ERROR ") + line.mid(6, 40)];
        }
    }
}

bool CrashSoak::allIdle() const
{
    for (int a = 0; a < Controllers; ++a)
        if (busyAt(a) != 0)
            return false;
    return true;
}

int CrashSoak::busyAt(int address) const
{
    int busy = 0;
    for (const PointState &p : m_points[std::size_t(address)])
        busy += p.busy ? 1 : 0;
    return busy;
}

// --- The program -----------------------------------------------------------------

void CrashSoak::startProgram()
{
    if (m_office.isAttached())
        switchOrderCheck();
    ++(m_orderCheck == 0 ? m_checkStarts : m_allowStarts);
    m_program = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORVANE_PROGRAMDATA"), m_programData);
    env.insert(QStringLiteral("QUORVANE_WORKSTATION"), Workstation);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_MESSAGE_PATTERN"), QStringLiteral("%{message}"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.qpa.*=false;default.info=true"));
    m_program->setProcessEnvironment(env);
    m_program->setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(m_program.get(), &QProcess::readyRead, [this] { programOutput(); });
    m_startedUp = false;
    m_killed = false;
    m_programTail.clear();
    m_programStartMs = m_clock.elapsed();
    ++m_starts;
    m_trace.line("soak",
        QStringLiteral("START %1 (order check %2)")
            .arg(m_starts)
            .arg(m_orderCheck == 0 ? QStringLiteral("on") : QStringLiteral("allow all")));
    m_program->start(QStringLiteral(QV_PROGRAM), {});
    if (!m_program->waitForStarted(10000))
        throw std::runtime_error("quorvane6 does not start: " + m_program->errorString().toStdString());
}

void CrashSoak::programOutput()
{
    while (m_program->canReadLine()) {
        const QString line = QString::fromUtf8(m_program->readLine()).trimmed();
        if (line.isEmpty())
            continue;
        m_trace.line("pc", line);
        m_programTail << line;
        if (m_programTail.size() > 20)
            m_programTail.removeFirst();
        if (line == QLatin1String("start-up finished") && !m_startedUp) {
            m_startedUp = true;
            m_startUpMs.push_back(m_clock.elapsed() - m_programStartMs);
        } else if (line.startsWith(QLatin1String("start-up finished "))) {
            // Without its database the program serves no line: a fault of
            // the start, not of the kill before it.
            m_ownEnds << QStringLiteral("start %1: %2").arg(m_starts).arg(line);
        }
    }
}

void CrashSoak::kill(KillKind kind)
{
    // What the simulator has printed by now, so that an answer that went out
    // just before is counted as such.
    if (m_killScheduled)
        m_sim.waitForReadyRead(0);
    const bool answered = m_killScheduled && m_answeredBeforeKill;
    m_armed.reset();
    m_armedAddress = -1;
    m_killScheduled = false;
    if (!programRunning() || m_killed)
        return;
    // A kill meant for the start that came after its end is a kill at any moment.
    if (kind == KillKind::Start && m_startedUp)
        kind = KillKind::AnyTime;
    ::kill(pid_t(m_program->processId()), SIGKILL);
    m_killed = true;
    ++m_kills[std::size_t(kind)];
    if (answered)
        ++m_killsAfterAnswer[std::size_t(kind)];
    m_trace.line("soak", QStringLiteral("KILL %1").arg(QLatin1String(KillNames[std::size_t(kind)])));
}

// One life of the program: started, killed one of the four ways, gone.
void CrashSoak::cycle()
{
    startProgram();
    const double r = m_random.generateDouble();
    const KillKind kind = r < 0.2 ? KillKind::Start
        : r < 0.55                ? KillKind::EndReport
        : r < 0.8                 ? KillKind::Release
                                  : KillKind::AnyTime;
    if (kind == KillKind::Start) {
        // Anywhere in the start, as long as starts have taken so far.
        qint64 typical = 1500;
        if (!m_startUpMs.empty()) {
            std::vector<qint64> sorted = m_startUpMs;
            std::sort(sorted.begin(), sorted.end());
            typical = sorted[sorted.size() / 2];
        }
        bench::waitUntil([this] { return !programRunning(); }, between(0, int(typical)));
        kill(kind);
    } else {
        bench::waitUntil([this] { return m_startedUp || !programRunning(); }, 60000);
        // The line runs a while before the kill is armed.
        bench::waitUntil([this] { return !programRunning(); }, between(200, 3000));
        if (kind == KillKind::AnyTime) {
            bench::waitUntil([this] { return !programRunning(); }, between(0, 6000));
            kill(kind);
        } else {
            m_armed = kind;
            m_armedAddress = -1;
            m_killScheduled = false;
            // Nothing of the kind for a long while: killed all the same.
            if (!bench::waitUntil([this] { return !programRunning(); }, 30000))
                kill(KillKind::AnyTime);
        }
    }
    bench::waitUntil([this] { return !programRunning(); }, 10000);
    m_armed.reset();
    m_armedAddress = -1;
    if (programRunning()) {
        // SIGKILL is not refused; a process that still runs is a fault of the machine.
        throw std::runtime_error("quorvane6 does not end on SIGKILL");
    }
    programOutput();
    if (!m_killed) {
        ++m_endedByItself;
        m_ownEnds << QStringLiteral("start %1: exit status %2, code %3; last lines: %4")
                         .arg(m_starts)
                         .arg(m_program->exitStatus() == QProcess::NormalExit ? QStringLiteral("normal")
                                                                              : QStringLiteral("crashed"))
                         .arg(m_program->exitCode())
                         .arg(m_programTail.join(QStringLiteral(" | ")));
        m_trace.line("soak", QStringLiteral("ENDED BY ITSELF: ") + m_ownEnds.last());
    }
}

// The mechanics stop; the program runs until every point is idle (so every
// ended dispensing was stored: the delete-order telegram follows only a
// stored one), then ends the orderly way.
bool CrashSoak::settle()
{
    // Orders nobody keyed in stay open: no dispensing to count.
    m_orderTimer.stop();
    m_unkeyed.clear();
    m_sim.write("demo off\n");
    m_trace.line("soak", QStringLiteral("SETTLE"));
    startProgram();
    bench::waitUntil([this] { return m_startedUp || !programRunning(); }, 60000);
    qint64 idleSince = -1;
    const bool idle = bench::waitUntil(
        [&] {
            if (!programRunning())
                return true;
            if (!allIdle()) {
                idleSince = -1;
                return false;
            }
            if (idleSince < 0)
                idleSince = m_clock.elapsed();
            return m_clock.elapsed() - idleSince > 3000;
        },
        240000);
    stopProgram();
    return idle && allIdle();
}

void CrashSoak::stopProgram()
{
    if (!programRunning())
        return;
    ::kill(pid_t(m_program->processId()), SIGTERM);
    m_killed = true;
    if (!bench::waitUntil([this] { return !programRunning(); }, 20000)) {
        m_ownEnds << QStringLiteral("the program did not end on SIGTERM");
        ::kill(pid_t(m_program->processId()), SIGKILL);
        bench::waitUntil([this] { return !programRunning(); }, 5000);
    } else if (m_program->exitStatus() != QProcess::NormalExit || m_program->exitCode() != 0) {
        m_ownEnds << QStringLiteral("the program ended on SIGTERM with code %1").arg(m_program->exitCode());
    }
    programOutput();
}

// --- The second workstation --------------------------------------------------------

// An order as the office creates it (the use case on its own attachment),
// and a mechanic who keys it in at a free point.
void CrashSoak::createOrder()
{
    if (m_unkeyed.isEmpty()) {
        orders::OrderInput input;
        input.orderNumber = QString::number(m_nextNumber++);
        input.withAdditional = true;
        input.additional = OrderMarker;
        input.withPreset = chance(0.5);
        input.preset = QStringLiteral("8");
        input.maxPreset = 9999;
        input.created = QDateTime::currentDateTime();
        input.locale = QLocale::c();
        try {
            db::DispensingTable table(m_office);
            const orders::CreatedOrder created = orders::CreateOrder(table, input);
            if (created.outcome == orders::CreatedOrder::Outcome::Created) {
                m_orderNumbers.insert(created.orderNumber);
                m_unkeyed << created.orderNumber;
            }
        } catch (const std::exception &e) {
            ++m_ordersNotCreated;
            m_trace.line("soak", QStringLiteral("order not created: ") + QString::fromUtf8(e.what()));
        }
    }
    if (m_unkeyed.isEmpty())
        return;
    const int address = between(0, Controllers - 1);
    if (busyAt(address) >= BusyAtMost)
        return;
    QList<int> idle;
    for (int p = 1; p <= pointsOf(address); ++p)
        if (!m_points[std::size_t(address)][std::size_t(p)].busy)
            idle << p;
    if (idle.isEmpty())
        return;
    const int point = idle.at(between(0, int(idle.size()) - 1));
    const QString number = m_unkeyed.takeFirst();
    const double target = std::round(uniform(0.3, 6.0) * 100.0) / 100.0;
    const int code = chance(0.85) ? 3 : 4;
    m_points[std::size_t(address)][std::size_t(point)] = PointState{true};
    const QString commands = QStringLiteral("flow %1 %2 %3 %4 %5 %6\nkey %1 %2 %7 0000 %4\n")
                                 .arg(AddressChar(address))
                                 .arg(point)
                                 .arg(uniform(0.4, 1.5), 0, 'f', 2)
                                 .arg(target, 0, 'f', 2)
                                 .arg(code)
                                 .arg(between(1, 60))
                                 .arg(number);
    m_trace.line("cmd", QString(commands).replace(u'\n', u';'));
    m_sim.write(commands.toUtf8());
    ++m_ordersKeyed;
}

// The administrator changes the order check now and then; the program
// takes it at its next start.
void CrashSoak::switchOrderCheck()
{
    if (!chance(0.3))
        return;
    const int mode = m_orderCheck == 0 ? 1 : 0;
    try {
        db::SqlQuery q(
            m_office, QStringLiteral("UPDATE SETTINGS SET ORDERCHECK = :MODE WHERE IDENTIFICATIONNUMBER = :KEY"));
        q.bind(QStringLiteral("MODE"), mode).bind(QStringLiteral("KEY"), Workstation);
        q.exec();
        m_orderCheck = mode;
    } catch (const std::exception &e) {
        m_trace.line("soak", QStringLiteral("order check not switched: ") + QString::fromUtf8(e.what()));
    }
}

// --- The run ---------------------------------------------------------------------

void CrashSoak::progress()
{
    int busy = 0;
    for (int a = 0; a < Controllers; ++a)
        busy += busyAt(a);
    int kills = 0;
    for (const int k : m_kills)
        kills += k;
    std::printf("%7.1f s  starts %4d  kills %4d  dispensings ended %5lld  busy points %3d  longest gap %.1f s\n",
        double(m_clock.elapsed()) / 1000.0, m_starts, kills, m_endEvents, busy, double(m_longestGapMs) / 1000.0);
    std::fflush(stdout);
    m_trace.flush();
}

int CrashSoak::run()
{
    try {
        return runAll();
    } catch (...) {
        // What the run left is what tells why it stopped.
        if (m_work) {
            m_work->setAutoRemove(false);
            std::fprintf(stderr, "crashsoak: work folder kept: %s\n", qPrintable(m_work->path()));
        }
        throw;
    }
}

int CrashSoak::runAll()
{
    bench::printMachine("crashsoak");
    m_clock.start();
    if (!prepare())
        return 2;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("seed %u, %.3g minutes, %d controllers (%d t, %d i), database %s\n", m_options.seed, m_options.minutes,
        Controllers, Controllers / 2, Controllers / 2,
        m_server ? qPrintable(QStringLiteral("on a Firebird server of its own (") + m_server->address()
            + QStringLiteral("), a second workstation creating orders"))
                 : qPrintable(QStringLiteral("local (embedded engine)")));
    std::printf("work folder %s\n\n", qPrintable(m_work->path()));
    std::fflush(stdout);

    QObject::connect(&m_progressTimer, &QTimer::timeout, [this] { progress(); });
    m_progressTimer.start(m_options.shortRun ? 10000 : 30000);
    if (m_server) {
        QObject::connect(&m_orderTimer, &QTimer::timeout, [this] { createOrder(); });
        m_orderTimer.start(1500);
    }
    const qint64 until = qint64(m_options.minutes * 60000.0);
    while (m_clock.elapsed() < until && !interrupted && m_sim.state() == QProcess::Running)
        cycle();
    if (interrupted || m_sim.state() != QProcess::Running) {
        std::fprintf(stderr, "crashsoak: %s\n", interrupted ? "interrupted" : "vrk-sim ended");
        stopProgram();
        m_work->setAutoRemove(false);
        std::fprintf(stderr, "crashsoak: work folder kept: %s\n", qPrintable(m_work->path()));
        return 2;
    }
    if (!settle())
        m_ownEnds << QStringLiteral("points still busy when the settling gave up");
    progress();
    return report();
}

int CrashSoak::report()
{
    const qint64 seconds = m_clock.elapsed() / 1000;
    m_sim.write("quit\n");
    if (!m_sim.waitForFinished(5000))
        m_sim.kill();
    simulatorOutput();
    m_trace.flush();

    int badLines = 0;
    const QList<CompletedDispensing> journal = ReadJournal(m_journalFile, &badLines);
    QList<StoredRow> rows;
    if (m_server) {
        rows = ReadStoredRows(m_office);
    } else {
        db::FbConnection db;
        db::FbConnectionParams params;
        params.database = m_databaseFile;
        db.attach(params);
        rows = ReadStoredRows(db);
    }
    const CrashCheckResult result = MatchDispensings(journal, rows, m_products, m_orderNumbers);

    QFile errorDat(m_programData + QStringLiteral("/settings/error.dat"));
    int errorLines = 0;
    if (errorDat.open(QIODevice::ReadOnly | QIODevice::Text))
        errorLines = int(errorDat.readAll().count('\n'));

    int kills = 0;
    QStringList byKind;
    for (std::size_t k = 0; k < m_kills.size(); ++k) {
        kills += m_kills[k];
        QString kind = QStringLiteral("%1 %2").arg(QLatin1String(KillNames[k])).arg(m_kills[k]);
        if (k == std::size_t(KillKind::EndReport) || k == std::size_t(KillKind::Release))
            kind += QStringLiteral(" (%1 before the PC's answer went out, %2 after)")
                        .arg(m_kills[k] - m_killsAfterAnswer[k])
                        .arg(m_killsAfterAnswer[k]);
        byKind << kind;
    }
    QStringList notes;
    for (const auto &[note, n] : m_simNotes)
        notes << QStringLiteral("%1 %2").arg(note).arg(n);
    std::vector<qint64> startUps = m_startUpMs;
    std::sort(startUps.begin(), startUps.end());

    std::printf("\n=== crash soak result (seed %u) ===\n", m_options.seed);
    std::printf("%-34s %d (%s)\n", "kills (SIGKILL)", kills, qPrintable(byKind.join(QStringLiteral(", "))));
    std::printf("%-34s %d (program starts %d; start-ups finished %zu, median %lld ms)\n", "restarts",
        std::max(0, m_starts - 1), m_starts, startUps.size(), startUps.empty() ? 0 : startUps[startUps.size() / 2]);
    std::printf("%-34s %d   (target 0)\n", "faults besides the count", int(m_ownEnds.size()));
    for (const QString &end : std::as_const(m_ownEnds))
        std::printf("%-34s   %s\n", "", qPrintable(end));
    std::printf("%-34s %lld (identities that several share: %lld)\n", "dispensings completed (journal)",
        result.completed, result.repeatedIdentities);
    std::printf("%-34s %lld\n", "rows that carry one", result.stored);
    std::printf("%-34s %lld   (target 0)\n", "lost", result.lost);
    std::printf("%-34s %lld   (target 0)\n", "double", result.doubled);
    std::printf("%-34s %s l over, %s l under   (target 0.000)\n", "litres", qPrintable(litres(result.overThousandths)),
        qPrintable(litres(result.underThousandths)));
    std::printf("%-34s %lld   (target 0: point, operator, product, time, position)\n", "stored with other fields",
        result.otherFields);
    std::printf("%-34s %lld\n", "rows of no kind", result.strayRows);
    if (m_server)
        std::printf("%-34s created %lld, keyed in %lld (again after a give-up %lld), not created %lld, "
                    "left released or running %lld; dispensed %lld "
                    "(on the order row %lld, on a row of their own %lld); "
                    "starts with the order check on %d, allowing all %d\n",
            "second workstation's orders", qint64(m_orderNumbers.size()), m_ordersKeyed, m_ordersKeyedAgain,
            m_ordersNotCreated, result.unfinishedOrders, result.onOrderRow + result.onOwnRow, result.onOrderRow,
            result.onOwnRow, m_checkStarts, m_allowStarts);
    std::printf("%-34s %.1f s (at %.0f s of the run); frames from the PC %lld\n", "longest gap on the line",
        double(m_longestGapMs) / 1000.0, double(m_longestGapAtMs) / 1000.0, m_pcFrames);
    std::printf("%-34s %d\n", "lines in error.dat", errorLines);
    std::printf(
        "%-34s %s\n", "simulator notes", notes.isEmpty() ? "none" : qPrintable(notes.join(QStringLiteral(", "))));
    if (badLines > 0)
        std::printf("%-34s %d\n", "journal lines not understood", badLines);
    std::printf("%-34s %lld:%02lld min\n", "duration", seconds / 60, seconds % 60);

    const bool passed = result.passed() && result.completed > 0 && badLines == 0 && m_ownEnds.isEmpty();
    if (!result.findings.isEmpty())
        printFindings(result);
    if (!passed || m_options.keep) {
        m_work->setAutoRemove(false);
        std::printf("\nwork folder kept: %s (journal.jsonl, trace.txt, programdata/)\n", qPrintable(m_work->path()));
    }
    std::printf("\n%s\n", passed ? "PASSED" : "FAILED");
    std::fflush(stdout);
    return passed ? 0 : 1;
}

void CrashSoak::printFindings(const CrashCheckResult &result)
{
    constexpr int Shown = 10;
    constexpr int LinesEach = 40;
    std::printf("\n=== findings (%lld; the first %d with what the trace holds about them) ===\n",
        qint64(result.findings.size()), Shown);
    QFile trace(m_trace.path());
    const QStringList traceLines = trace.open(QIODevice::ReadOnly | QIODevice::Text)
        ? QString::fromUtf8(trace.readAll()).split(u'\n')
        : QStringList();
    const auto at = [](const QString &line) { return line.left(10).toDouble(); };
    for (const CrashCheckResult::Finding &f : result.findings.mid(0, Shown)) {
        std::printf("\n%s: %s\n", qPrintable(f.identity), qPrintable(f.verdict));
        QStringList needles;
        for (const CompletedDispensing &d : f.journal) {
            std::printf("  journal: %s\n", qPrintable(JournalLine(d)));
            needles << d.order;
        }
        for (const StoredRow &r : f.rows) {
            std::printf("  %s\n", qPrintable(r.describe()));
            needles << QLatin1Char(' ') + r.number + QLatin1Char(' ');
        }
        // The simulator's events of the order, and the starts and kills of
        // the program while it was on the line.
        QStringList lines;
        for (const QString &line : traceLines)
            if (std::any_of(needles.begin(), needles.end(), [&](const QString &n) { return line.contains(n); }))
                lines << line;
        if (!lines.isEmpty()) {
            const double first = at(lines.first()) - 1.0;
            const double last = at(lines.last()) + 1.0;
            for (const QString &line : traceLines)
                if ((line.contains(QLatin1String("soak START")) || line.contains(QLatin1String("soak KILL"))
                        || line.contains(QLatin1String("soak kill")))
                    && at(line) >= first && at(line) <= last)
                    lines << line;
            std::stable_sort(
                lines.begin(), lines.end(), [&](const QString &x, const QString &y) { return at(x) < at(y); });
        }
        for (const QString &line : lines.mid(0, LinesEach))
            std::printf("    %s\n", qPrintable(line));
    }
    std::fflush(stdout);
}

} // namespace qv::crash

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (application.arguments().contains(QStringLiteral("--help"))) {
        std::printf("%s", qv::crash::Usage);
        return 0;
    }
    const std::optional<qv::crash::Options> options = qv::crash::parseOptions(application.arguments());
    if (!options)
        return 2;
    if (options->server && !qv::test::FirebirdServer::available()) {
        std::printf("crashsoak: skipped: the Firebird server program is not installed\n");
        return 77;
    }
    try {
        qv::crash::CrashSoak soak(*options);
        return soak.run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "crashsoak: %s\n", e.what());
        return 2;
    }
}
