#pragma once

// The parts of the soak run that stand in for the rest of the world: a
// trace file of everything that happened, the main window as the device
// link sees it, and the controllers (vrk-sim as a child process) with what
// their points are doing.

#include "db/TUsername.h"
#include "device/DeviceLink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <functional>
#include <map>

namespace qv::soak {

// One event line of the simulator, "WORD A P ...": the address is one
// character, the point one or two digits; what follows starts at rest (for
// most words the order number, 11 characters, blanks and all). ok when the
// address and the point were read.
struct SimEventLine {
    QString word;
    int address = -1;
    int point = 0;
    qsizetype rest = 0;
    bool ok = false;
};
SimEventLine ParseSimEventLine(const QString &line);

// Everything worth reading after a failed run, one line per event with the
// seconds since the start: the link's debug and decision lines (idle polls
// left out), the simulator's events and the soak's own doings. Written
// through a buffer; read back by the report of a discrepancy.
class Trace {
public:
    bool open(const QString &path);
    void line(const char *source, const QString &text);
    void flush() { m_file.flush(); }
    QString path() const { return m_file.fileName(); }
    double seconds() const { return double(m_clock.elapsed()) / 1000.0; }

private:
    QFile m_file;
    QElapsedTimer m_clock;
};

// Resident memory of a process in kB (VmRSS), 0 when it cannot be read.
qint64 residentKb(qint64 pid = 0);

// The main window as the link sees it. The debug monitor is on, and like
// the real one it keeps lines; here only the last MonitorLines, so a long
// run measures the link and not an ever-growing text view. Every line is
// counted by its kind.
// What the window would show of the link: the link's signals feed it (the
// link runs on its own thread, as in the program), and it counts the
// frames sent and received and the error lines of the debug monitor.
class SoakHost {
public:
    static constexpr std::size_t MonitorLines = 2000;

    explicit SoakHost(Trace &trace) : m_trace(trace) { }

    // The workstation's settings as the soak sets them; the link gets a copy.
    db::TUsername username;

    // Feeds this from the link's signals, on the caller's thread.
    void listenTo(device::DeviceLink &link);

    // A debug monitor line as the link sends it (with its time in front
    // where it has one).
    void debugLine(const QString &line);
    void statusMonitorLine(const QString &line);
    void statusText(int position, const QString &value);
    void portStatus(bool open);
    void portError(const QString &message);
    void escapedError(const QString &line);

    // Frames the PC sent, by kind letter (T, F, L, V).
    qint64 sent() const { return m_sent; }
    const std::map<QChar, qint64> &sentByKind() const { return m_sentByKind; }
    // Lines received with a valid checksum.
    qint64 received() const { return m_received; }
    // Error lines of the debug monitor by kind, and lines of no known kind.
    const std::map<QString, qint64> &errorLines() const { return m_errors; }
    qint64 escapedErrors() const { return m_escaped; }
    QStringList portErrors() const { return m_portErrors; }
    // Examples of lines counted as "other", at most a few.
    QStringList otherExamples() const { return m_otherExamples; }

    // The kind of a debug monitor line that reports a fault; empty for a
    // telegram sent or received and for the link's ordinary lines.
    static QString errorKind(const QString &line);

private:
    void keep(std::deque<QString> &monitor, const QString &line);

    Trace &m_trace;
    std::deque<QString> m_debugMonitor;
    std::deque<QString> m_statusMonitor;
    std::array<QString, 4> m_panels;
    qint64 m_sent = 0;
    std::map<QChar, qint64> m_sentByKind;
    qint64 m_received = 0;
    std::map<QString, qint64> m_errors;
    qint64 m_escaped = 0;
    qint64 m_refreshes = 0;
    QStringList m_portErrors;
    QStringList m_otherExamples;
};

// What a dispensing point of the simulator is doing, as its events say.
struct SimPoint {
    enum class State { Idle, Requesting, Running, Ended };
    State state = State::Idle;
    QString order; // 11 characters as the point shows it
    qint64 sinceMs = 0; // when the state was entered, soak clock
};

// vrk-sim as a child process on a pseudo-terminal of its own, with the
// state of every point followed from the events it prints.
class SimulatorChild {
public:
    SimulatorChild(Trace &trace, const QElapsedTimer &clock) : m_trace(trace), m_clock(clock) { }
    ~SimulatorChild();

    // Starts it and waits for the name of its pseudo-terminal.
    bool start(const QString &program, const QStringList &arguments, QString *error);
    QString ptyPath() const { return m_pty; }
    qint64 pid() const { return m_process.processId(); }
    void command(const QString &line);
    // Ends it with "quit".
    void stop();

    SimPoint &point(int address, int number) { return m_points[std::size_t(address)][std::size_t(number)]; }
    int busyPoints(int address) const;
    // When a point last changed its state, soak clock.
    qint64 lastChangeMs() const { return m_lastChange; }
    // Lines the simulator received and sent, and its complaints.
    qint64 linesReceived() const { return m_received; }
    qint64 linesSent() const { return m_sentLines; }
    const std::map<QString, qint64> &notes() const { return m_notes; }

    // Called with every END event: address index, point.
    std::function<void(int, int)> onEnd;

private:
    void readOutput();
    void handle(const QString &line);
    void setState(int address, int number, SimPoint::State state, const QString &order);

    Trace &m_trace;
    const QElapsedTimer &m_clock;
    QProcess m_process;
    QString m_pty;
    std::array<std::array<SimPoint, 11>, 36> m_points{};
    qint64 m_lastChange = 0;
    qint64 m_received = 0;
    qint64 m_sentLines = 0;
    std::map<QString, qint64> m_notes; // LOST, WARN, ERROR by first word and reason
};

} // namespace qv::soak
