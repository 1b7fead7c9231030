// vrk-sim: dispensing controllers on a serial line, for trying the PC side
// without a workshop. The simulation lives in vrk_sim_core; this file puts
// it on a pseudo-terminal or a real port and feeds it commands.

#include "SendSchedule.h"
#include "SimCommands.h"
#include "SimPort.h"
#include "Simulator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

using namespace qv::sim;

namespace {

// Points reach their target and the demo acts between polls too.
constexpr int TickMs = 100;

// Flushes after every line so that a program reading this output through a pipe sees each line as
// soon as it is printed, not when the buffer fills.
void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Filled by socketpair in main: the signal handler writes to the second end and a notifier in the
// event loop watches the first.
int signalPipe[2] = {-1, -1};

// Does nothing but write one byte, since write is allowed in a signal handler and quitting the
// application is not; the event loop does the quitting when the byte arrives.
void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Commands from the script and standard input, run in order; a "wait" holds
// back the commands after it without stopping the line.
class Runner : public QObject {
public:
    // Every received line and every tick is followed by drain, so what the simulator produced in
    // answer leaves at once and not on some later event.
    Runner(Simulator &sim, SimPort &port) : m_sim(sim), m_port(port), m_commands(sim)
    {
        connect(&m_port, &SimPort::lineReceived, this, [this](const QByteArray &line) {
            m_sim.receiveLine(line);
            drain();
        });
        connect(&m_tick, &QTimer::timeout, this, [this] {
            m_sim.tick();
            drain();
        });
        m_tick.start(TickMs);
        // Single shot and precise because armFor sets it anew for each earliest send, and a coarse
        // timer could let a send slip by several milliseconds.
        m_sendTimer.setSingleShot(true);
        m_sendTimer.setTimerType(Qt::PreciseTimer);
        connect(&m_sendTimer, &QTimer::timeout, this, [this] { sendDue(); });
    }

    // While a wait is running, run returns at once and the added lines stay queued until the
    // wait's timer resumes them.
    void queue(const QStringList &lines)
    {
        m_queue += lines;
        run();
    }

    void listenToStdin()
    {
        m_stdin = std::make_unique<QSocketNotifier>(STDIN_FILENO, QSocketNotifier::Read);
        connect(m_stdin.get(), &QSocketNotifier::activated, this, &Runner::readStdin);
    }

    // Events only go to standard output; every other output goes through the schedule, so its
    // bytes reach the port at their due time.
    void drain()
    {
        for (const Output &out : m_sim.takeOutput()) {
            if (out.kind == Output::Kind::Event)
                printLine(out.text);
            else
                schedule(out);
        }
    }

private:
    // add returns the time the output is due. If that is now or already past, it goes out straight
    // away; otherwise, with now 1000 and due 1250, the timer is set for 250 ms.
    void schedule(const Output &out)
    {
        const qint64 now = m_sim.now();
        if (m_schedule.add(out, now) <= now)
            sendDue();
        else
            armFor(now);
    }

    // Sends everything due up to now, in the order takeDue gives, then re-arms if anything is
    // still held.
    void sendDue()
    {
        const qint64 now = m_sim.now();
        for (const Output &out : m_schedule.takeDue(now))
            send(out);
        // A timer that fired a hair early leaves its send behind; look again.
        if (!m_schedule.isEmpty())
            armFor(now);
    }

    // One timer, set for the earliest held send.
    void armFor(qint64 now) { m_sendTimer.start(int(std::max<qint64>(1, m_schedule.nextDue() - now))); }

    // The sent text is echoed with a "-> " prefix so it stands apart from event lines.
    void send(const Output &out)
    {
        m_port.write(out.bytes);
        printLine(QStringLiteral("-> ") + out.text);
    }

    // Reads at most 4096 bytes per notification. A piece without a newline waits in
    // m_stdinPending, so "gate" followed by "way on\n" becomes the single command "gateway on".
    void readStdin()
    {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // Zero is end of input and a negative value is a read error. The notifier is switched off
        // because otherwise it would keep firing on a descriptor that is still readable.
        if (n <= 0) {
            // End of input: the line keeps being served until quit or a signal.
            m_stdin->setEnabled(false);
            return;
        }
        m_stdinPending += QByteArray(buffer, n);
        QStringList lines;
        qsizetype end;
        while ((end = m_stdinPending.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(m_stdinPending.left(end));
            m_stdinPending.remove(0, end + 1);
        }
        queue(lines);
    }

    // Runs one command at a time and drains after each, so a command's output comes before
    // anything from the next. With "wait 500" then "status", status runs 500 ms later, and ticks
    // and received lines are served in between.
    void run()
    {
        while (!m_waiting && !m_queue.isEmpty()) {
            const CommandInterpreter::Result result = m_commands.execute(m_queue.takeFirst());
            drain();
            // Quit drops whatever is still queued, so nothing runs after it once the loop stops.
            if (result.action == CommandInterpreter::Result::Action::Quit) {
                m_queue.clear();
                QCoreApplication::quit();
                return;
            }
            if (result.action == CommandInterpreter::Result::Action::Wait) {
                m_waiting = true;
                QTimer::singleShot(result.waitMs, this, [this] {
                    m_waiting = false;
                    run();
                });
            }
        }
    }

    Simulator &m_sim;
    SimPort &m_port;
    CommandInterpreter m_commands;
    QTimer m_tick;
    QStringList m_queue;
    // Set while a wait is running; it stops run from taking further commands and is cleared only
    // by the wait's own timer.
    bool m_waiting = false;
    std::unique_ptr<QSocketNotifier> m_stdin;
    // Holds the part of standard input after the last newline, carried over between reads.
    QByteArray m_stdinPending;
    SendSchedule m_schedule;
    QTimer m_sendTimer;
};

} // namespace

// Runs in a fixed order: options, seed, journal, setup commands, script file, port, signals, and
// then the event loop. Bad options or files exit with 2, port and socket failures with 1.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vrk-sim"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QV_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Simulates VRK dispensing controllers on a serial line. Commands come from --script and standard input."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption controllerOption(QStringLiteral("controller"),
        QStringLiteral("Configure controller A with status telegram t or i."), QStringLiteral("A:t|A:i"));
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Serve this serial device instead of a pseudo-terminal."), QStringLiteral("device"));
    const QCommandLineOption baudOption(QStringLiteral("baud"), QStringLiteral("Baud rate of --port (9600)."),
        QStringLiteral("rate"), QStringLiteral("9600"));
    const QCommandLineOption linkOption(QStringLiteral("link"),
        QStringLiteral("Also make PATH a symbolic link to the pseudo-terminal."), QStringLiteral("path"));
    const QCommandLineOption scriptOption(
        QStringLiteral("script"), QStringLiteral("Run the commands in FILE first."), QStringLiteral("file"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Random dispensings."));
    const QCommandLineOption gatewayOption(QStringLiteral("gateway"), QStringLiteral("Start with the gateway on."));
    const QCommandLineOption clockOption(QStringLiteral("clock"),
        QStringLiteral("Fixed date and time for the telegrams."), QStringLiteral("DDMMYY HHMM"));
    const QCommandLineOption seedOption(QStringLiteral("seed"),
        QStringLiteral("Seed of the random numbers, for a repeatable run."), QStringLiteral("n"));
    const QCommandLineOption journalOption(QStringLiteral("journal"),
        QStringLiteral("Append one JSON line per completed dispensing to FILE."), QStringLiteral("file"));
    parser.addOptions({controllerOption, portOption, baudOption, linkOption, scriptOption, demoOption, gatewayOption,
        clockOption, seedOption, journalOption});
    parser.process(app);

    Simulator sim;
    if (parser.isSet(seedOption))
        sim.setSeed(parser.value(seedOption).toUInt());

    // Lives until main returns, so the lambda that captures it by reference stays valid for as
    // long as the simulator runs.
    Journal journal;
    if (parser.isSet(journalOption)) {
        QString error;
        if (!journal.open(parser.value(journalOption), &error)) {
            std::fprintf(stderr, "vrk-sim: %s\n", qPrintable(error));
            return 2;
        }
        sim.setJournal([&journal](const CompletedDispensing &d) {
            // Said out loud: whoever holds the journal against the PC's
            // records would count a dispensing missing here as lost there.
            if (!journal.write(d))
                std::fprintf(stderr, "vrk-sim: journal: %s\n", qPrintable(journal.errorString()));
        });
    }

    // The options are commands too, so they are checked the same way.
    QStringList setup;
    // The option may be given more than once; "A:t" becomes the command "controller A t".
    for (const QString &c : parser.values(controllerOption))
        setup << QStringLiteral("controller ") + QString(c).replace(QLatin1Char(':'), QLatin1Char(' '));
    if (parser.isSet(gatewayOption))
        setup << QStringLiteral("gateway on");
    if (parser.isSet(clockOption))
        setup << QStringLiteral("clock ") + parser.value(clockOption);
    if (parser.isSet(demoOption))
        setup << QStringLiteral("demo on");
    // A separate interpreter, used only for the setup lines. The first failing line prints the
    // simulator's output to standard error and ends the program.
    CommandInterpreter setupCommands(sim);
    for (const QString &line : setup) {
        if (!setupCommands.execute(line).ok) {
            for (const Output &out : sim.takeOutput())
                std::fprintf(stderr, "vrk-sim: %s\n", qPrintable(out.text));
            return 2;
        }
    }

    QStringList script;
    if (parser.isSet(scriptOption)) {
        QFile file(parser.value(scriptOption));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "vrk-sim: %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
            return 2;
        }
        // A file ending in a newline produces an empty last line, which is queued like any other
        // line.
        script = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    }

    std::unique_ptr<SimPort> port;
    QString error;
    QString firstLine;
    if (parser.isSet(portOption)) {
        bool ok = false;
        const int baud = parser.value(baudOption).toInt(&ok);
        auto serial = std::make_unique<SerialLinePort>();
        // open is only attempted when the baud rate parsed as a number, so error is only printed
        // when open has filled it.
        if (!ok || !serial->open(parser.value(portOption), baud, &error)) {
            std::fprintf(stderr, "vrk-sim: %s\n", ok ? qPrintable(error) : "--baud wants a number");
            return 1;
        }
        // Tells the client which device and rate are served, for example "PORT /dev/ttyUSB0 9600".
        firstLine = QStringLiteral("PORT %1 %2").arg(parser.value(portOption)).arg(baud);
        port = std::move(serial);
    } else {
        auto pty = std::make_unique<PtyPort>();
        if (!pty->open(parser.value(linkOption), &error)) {
            std::fprintf(stderr, "vrk-sim: %s\n", qPrintable(error));
            return 1;
        }
        // The slave path is the device the PC side has to open.
        firstLine = QStringLiteral("PTY ") + pty->slavePath();
        port = std::move(pty);
    }

    // SIGINT and SIGTERM end the event loop, so the link is removed.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) {
        std::perror("vrk-sim: socketpair");
        return 1;
    }
    QSocketNotifier signalNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // With SIGPIPE ignored, writing to a reader that has gone away returns an error instead of
    // killing the process.
    std::signal(SIGPIPE, SIG_IGN);

    // Printed before anything else, so a client can read the device name from the first line.
    printLine(firstLine);
    Runner runner(sim, *port);
    // Prints or schedules what the setup commands left behind, now that a port exists to carry it.
    runner.drain();
    runner.listenToStdin();
    // From inside the event loop, so that a "quit" in the script ends it.
    QTimer::singleShot(0, &runner, [&runner, script] { runner.queue(script); });
    // Returns when "quit", a signal, or anything else calls QCoreApplication::quit.
    return QCoreApplication::exec();
}
