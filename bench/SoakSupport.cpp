/*
 * Supplies the soak's outside world. Trace writes one escaped, time-stamped line per event to a
 * file. SoakHost takes the device link's signals, keeps bounded monitor copies and counts frames
 * and error lines by kind, passing all but idle polls and answers on to the trace. SimulatorChild
 * runs the simulator as a child process, reads its output line by line, follows each point's state
 * from its event lines and calls onEnd for every END.
 */
#include "SoakSupport.h"

#include "device/Telegram.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QRegularExpression>

#include <cstdio>

namespace qv::soak {

namespace {

// Polls and the answers of controllers with nothing going on make up most
// of the line; the trace is for what happened, so they stay out of it.
bool idleTraffic(const QString &line)
{
    // A sent frame with T at index 5 counts as idle.
    if (line.startsWith(QLatin1String("-> >")))
        return line.size() > 5 && line.at(5) == u'T';
    if (!line.startsWith(QLatin1String("<- >")) || line.size() < 7)
        return false;
    // Received: an i answer is idle only with 0 at index 6, and a t answer only when it has at
    // least 70 characters and 0 at each of indexes 6, 26, 46 and 66.
    if (line.at(5) == u'i')
        return line.at(6) == u'0';
    if (line.at(5) != u't' || line.size() < 70)
        return false;
    for (const int digit : {6, 26, 46, 66})
        if (line.at(digit) != u'0')
            return false;
    return true;
}

} // namespace

bool Trace::open(const QString &path)
{
    // The clock starts here, so every line's seconds count from the opening.
    m_clock.start();
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void Trace::line(const char *source, const QString &text)
{
    // Without an open file each line is dropped.
    if (!m_file.isOpen())
        return;
    // One event, one line: database errors come in several lines, and the
    // noise on the line holds any byte at all.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        // A line feed becomes " | ", and each character below 0x20 or from 0x7f to 0x9f becomes \x
        // and two hex digits, so a bell is written as \x07.
        if (c == u'\n')
            clean += QStringLiteral(" | ");
        else if (c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            clean += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            clean += c;
    }
    // Seconds right-aligned in 10 places with 3 decimals, then the source left-aligned in 4: 12.5
    // s from "pc" gives "    12.500 pc   ".
    m_file.write(QStringLiteral("%1 %2 ").arg(seconds(), 10, 'f', 3).arg(QLatin1String(source), -4).toUtf8());
    m_file.write(clean.toUtf8());
    m_file.write("\n");
}

qint64 residentKb(qint64 pid)
{
    // A pid of 0 or less reads the own process.
    QFile status(pid > 0 ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // From "VmRSS:    12345 kB" the text after the colon is trimmed and its first word, 12345,
        // returned; 0 when the file cannot be opened or lacks the line.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// --- The window -----------------------------------------------------------------

QString SoakHost::errorKind(const QString &line)
{
    static const QRegularExpression storeError(QStringLiteral("^(Error\\(\\d+\\))"));
    if (line.startsWith(QLatin1String("<- ** "))) {
        // "<- ** CRC error ** ...", "<- ** Error Status Telegram 2**": the
        // words between the stars name the kind.
        QString kind = line.mid(6);
        // With no closing stars, indexOf gives -1 and left(-1) keeps the whole rest.
        kind = kind.left(kind.indexOf(QLatin1String("**"))).trimmed();
        // Grouped under one kind whatever follows these words.
        if (kind.startsWith(QLatin1String("Receive buffer overflow")))
            return QStringLiteral("Receive buffer overflow");
        return kind;
    }
    if (line.startsWith(QLatin1String("-> ")) || line.startsWith(QLatin1String("<- ")))
        return {};
    // A ----- line ending neither way falls through to the checks below.
    if (line.startsWith(QLatin1String("-----"))) {
        if (line.endsWith(QLatin1String(" TIME OUT")))
            return QStringLiteral("TIME OUT");
        if (line.endsWith(QLatin1String("] lost")))
            return QStringLiteral("Device lost");
    }
    // A line such as "Error(12) ..." is counted under its "Error(12)" prefix.
    if (const QRegularExpressionMatch m = storeError.match(line); m.hasMatch())
        return m.captured(1);
    return QStringLiteral("other");
}

void SoakHost::keep(std::deque<QString> &monitor, const QString &line)
{
    monitor.push_back(line);
    // Bounded at MonitorLines, dropping the oldest first.
    while (monitor.size() > MonitorLines)
        monitor.pop_front();
}

void SoakHost::listenTo(device::DeviceLink &link)
{
    using device::DeviceLink;
    // Each connection has the link as its context object, so it is cut when the link is destroyed.
    QObject::connect(&link, &DeviceLink::debugLine, &link, [this](const QString &line) { debugLine(line); });
    QObject::connect(
        &link, &DeviceLink::statusMonitorLine, &link, [this](const QString &line) { statusMonitorLine(line); });
    QObject::connect(&link, &DeviceLink::statusText, &link,
        [this](int position, const QString &value) { statusText(position, value); });
    QObject::connect(&link, &DeviceLink::tableDataChanged, &link, [this] { ++m_refreshes; });
    QObject::connect(&link, &DeviceLink::openOrdersChanged, &link, [this] { ++m_refreshes; });
    QObject::connect(&link, &DeviceLink::portStatusChanged, &link, [this](bool open) { portStatus(open); });
    QObject::connect(&link, &DeviceLink::portError, &link, [this](const QString &message) { portError(message); });
    QObject::connect(&link, &DeviceLink::errorOccurred, &link, [this](const QString &line) { escapedError(line); });
}

void SoakHost::debugLine(const QString &line)
{
    keep(m_debugMonitor, line);
    // "hh:mm:ss:zzz # " in front of the lines the link stamps.
    static const QRegularExpression stamp(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d:\\d\\d\\d # "));
    const QRegularExpressionMatch m = stamp.match(line);
    // The stamp is stripped before the checks; a line without one is taken whole.
    const QString value = m.hasMatch() ? line.mid(m.capturedLength()) : line;
    if (value.startsWith(QLatin1String("-> "))) {
        ++m_sent;
        // The character at index 5 of a sent line is its kind letter.
        if (value.size() > 5)
            ++m_sentByKind[value.at(5)];
    } else if (value.startsWith(QLatin1String("<- >"))) {
        // Only "<- >" lines count as received; the "<- ** " error lines do not.
        ++m_received;
    }
    const QString kind = errorKind(value);
    if (!kind.isEmpty()) {
        ++m_errors[kind];
        // At most five distinct other lines are kept as examples.
        if (kind == QLatin1String("other") && m_otherExamples.size() < 5 && !m_otherExamples.contains(value))
            m_otherExamples << value;
    }
    if (!idleTraffic(value))
        m_trace.line("pc", value);
}

void SoakHost::statusMonitorLine(const QString &line)
{
    keep(m_statusMonitor, line);
    m_trace.line("pc", line);
}

void SoakHost::statusText(int position, const QString &value)
{
    // Positions outside the four panels are ignored.
    if (position >= 0 && position < int(m_panels.size()))
        m_panels[std::size_t(position)] = value;
}

void SoakHost::portStatus(bool open)
{
    m_trace.line("pc", open ? QStringLiteral("port open") : QStringLiteral("port closed"));
}

void SoakHost::portError(const QString &message)
{
    m_portErrors << message;
    m_trace.line("pc", QStringLiteral("port error: ") + message);
}

void SoakHost::escapedError(const QString &line)
{
    ++m_escaped;
    m_trace.line("pc", QStringLiteral("escaped a tick: ") + line);
}

// --- The controllers ----------------------------------------------------------------

SimulatorChild::~SimulatorChild()
{
    stop();
}

bool SimulatorChild::start(const QString &program, const QStringList &arguments, QString *error)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    // Standard error goes straight to this process's own; standard output is parsed line by line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] { readOutput(); });
    m_process.start();
    // error must point to a string: it is written on each failure.
    if (!m_process.waitForStarted(10000)) {
        *error = program + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    QDeadlineTimer deadline(10000);
    // Up to 10 s in all for the PTY line: each wait uses only what is left of the deadline, and
    // handle sets m_pty when the line arrives.
    while (m_pty.isEmpty() && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
        readOutput();
    }
    if (m_pty.isEmpty())
        *error = QStringLiteral("vrk-sim named no pseudo-terminal");
    return !m_pty.isEmpty();
}

void SimulatorChild::command(const QString &line)
{
    m_trace.line("cmd", line);
    m_process.write(line.toUtf8() + '\n');
}

void SimulatorChild::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // quit gets up to 5 s; after that the process is killed and given 2 s more.
    m_process.write("quit\n");
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
    // Lines still buffered are handled, so their events and counts are not lost.
    readOutput();
}

int SimulatorChild::busyPoints(int address) const
{
    int busy = 0;
    // Every slot of the address is counted, slot 0 included, when its state is not Idle.
    for (const SimPoint &p : m_points[std::size_t(address)])
        busy += p.state != SimPoint::State::Idle ? 1 : 0;
    return busy;
}

void SimulatorChild::readOutput()
{
    // Only whole lines are taken; a partial one waits in the buffer, and chopped(1) drops the line
    // feed.
    while (m_process.canReadLine())
        handle(QString::fromUtf8(m_process.readLine()).chopped(1));
}

void SimulatorChild::setState(int address, int number, SimPoint::State state, const QString &order)
{
    // A failed parse gives address -1, which stops here; points run 1 to 10, so slot 0 is never
    // set here.
    if (address < 0 || number < 1 || number > 10)
        return;
    SimPoint &p = point(address, number);
    p.state = state;
    p.order = order;
    p.sinceMs = m_clock.elapsed();
    m_lastChange = p.sinceMs;
}

SimEventLine ParseSimEventLine(const QString &line)
{
    SimEventLine event;
    const qsizetype afterWord = line.indexOf(u' ') + 1;
    // No blank: the whole line is the word and ok stays false.
    if (afterWord == 0) {
        event.word = line;
        return event;
    }
    event.word = line.left(afterWord - 1);
    event.address = line.size() > afterWord ? device::AddressIndex(line.at(afterWord)) : -1;
    const qsizetype end = line.indexOf(u' ', afterWord + 2);
    bool ok = false;
    // For "KEYED B 12 ...": afterWord is 6, the address comes from B, the point is read from index
    // 8 up to the blank at 10, so 12, and rest is 11.
    event.point = line.mid(afterWord + 2, end - afterWord - 2).toInt(&ok);
    event.rest = end + 1;
    event.ok = ok && event.address >= 0;
    return event;
}

void SimulatorChild::handle(const QString &line)
{
    // Telegram lines are only counted and stay out of the trace.
    if (line.startsWith(QLatin1String("<- "))) {
        ++m_received;
        return;
    }
    if (line.startsWith(QLatin1String("-> "))) {
        ++m_sentLines;
        return;
    }
    if (line.startsWith(QLatin1String("PTY "))) {
        m_pty = line.mid(4);
        return;
    }
    m_trace.line("sim", line);

    const SimEventLine event = ParseSimEventLine(line);
    const QString &word = event.word;
    const auto point = [&](qsizetype &next) {
        next = event.rest;
        // A failed parse yields address -1, which setState ignores and which keeps onEnd from
        // being called.
        return event.ok ? std::pair{event.address, event.point} : std::pair{-1, 0};
    };
    using State = SimPoint::State;
    qsizetype next = 0;
    if (word == QLatin1String("KEYED") || word == QLatin1String("RELEASED") || word == QLatin1String("REFUSED")
        || word == QLatin1String("CANCELLED") || word == QLatin1String("DELETED")) {
        const auto [address, number] = point(next);
        const QString order = line.mid(next, 11);
        const State state = word == QLatin1String("KEYED") ? State::Requesting
            : word == QLatin1String("RELEASED")            ? State::Running
                                                           : State::Idle;
        setState(address, number, state, state == State::Idle ? QString() : order);
    } else if (word == QLatin1String("END")) {
        const auto [address, number] = point(next);
        // The order of an END line starts two characters later than for the other words.
        setState(address, number, State::Ended, line.mid(next + 2, 11));
        if (onEnd && address >= 0)
            onEnd(address, number);
    } else if (word == QLatin1String("LOST")) {
        // Characters 7 and 8 decide: "<-" counts as an unheard delete telegram, anything else as a
        // lost acknowledgement.
        ++m_notes[line.mid(7, 2) == QLatin1String("<-") ? QStringLiteral("delete telegram unheard (LOST <-)")
                                                        : QStringLiteral("acknowledgement lost (LOST ->)")];
    } else if (word == QLatin1String("WARN")) {
        const qsizetype colon = line.indexOf(u':');
        // Counted by the text before the first colon, or by the first 40 characters when there is
        // none.
        ++m_notes[colon > 0 ? line.left(colon) : line.left(40)];
    } else if (word == QLatin1String("ERROR")) {
        // A command the point had moved on from (a stop just after the end,
        // a cancel just after the release): by its command word.
        const qsizetype in = line.lastIndexOf(QLatin1String("(in: "));
        // Counted by the word after "(in: ", or by characters 6 to 35 when that is missing.
        ++m_notes[QStringLiteral("command too late: ")
            + (in >= 0 ? line.mid(in + 5).section(u' ', 0, 0) : line.mid(6, 30))];
    }
}

} // namespace qv::soak
