#pragma once

// The controller end of a pseudo-terminal: the link opens the slave path as
// its serial port, the peer reads the PC's frames from the master side and
// writes answers back. Everything runs in the test's event loop, so answers
// go out while the QTRY_ macros wait.

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace qv::test {

class PtyPeer : public QObject {
public:
    PtyPeer()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            return;
        m_slavePath = QString::fromLocal8Bit(name);
        // Raw from the start: no echo, no CR/LF translation, before and
        // after the link has the port open. The slave end stays open here,
        // so the master never sees a hang-up while the link has it closed.
        termios tio{};
        ::tcgetattr(m_slave, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(m_slave, TCSANOW, &tio);
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        m_readNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Read);
        connect(m_readNotifier.get(), &QSocketNotifier::activated, this, [this] { readMaster(); });
        m_writeNotifier = std::make_unique<QSocketNotifier>(m_master, QSocketNotifier::Write);
        m_writeNotifier->setEnabled(false);
        connect(m_writeNotifier.get(), &QSocketNotifier::activated, this, [this] { flush(); });
    }

    ~PtyPeer() override
    {
        m_readNotifier.reset();
        m_writeNotifier.reset();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }

    bool isValid() const { return m_master >= 0 && !m_slavePath.isEmpty(); }
    QString slavePath() const { return m_slavePath; }

    // How the terminal is set up. Both ends of the link's port share one
    // terminal, so what the link set on its end is read here. (A
    // pseudo-terminal always has 8 data bits and no parity, whatever is set.)
    struct LineSettings {
        int speed = 0; // bits per second, also for rates without a B constant
        int stopBits = 1;
        bool hardwareFlow = false; // RTS/CTS
        bool softwareFlow = false; // XON/XOFF either way
    };
    LineSettings lineSettings() const
    {
        LineSettings line;
        termios tio{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0)
            return line;
        KernelTermios2 tio2{};
        if (::ioctl(m_slave, TCGETS2_, &tio2) == 0)
            line.speed = int(tio2.c_ospeed);
        line.stopBits = (tio.c_cflag & CSTOPB) ? 2 : 1;
        line.hardwareFlow = tio.c_cflag & CRTSCTS;
        line.softwareFlow = tio.c_iflag & (IXON | IXOFF);
        return line;
    }
    // Sets the terminal up otherwise (before the link opens it), raw still;
    // the speed one of 1200, 2400, 4800.
    bool setLineSettings(const LineSettings &line)
    {
        termios tio{};
        if (m_slave < 0 || ::tcgetattr(m_slave, &tio) != 0)
            return false;
        const speed_t speed = line.speed == 1200 ? B1200 : line.speed == 2400 ? B2400 : line.speed == 4800 ? B4800 : B0;
        if (speed == B0)
            return false;
        ::cfmakeraw(&tio);
        ::cfsetspeed(&tio, speed);
        tio.c_cflag &= ~(CSTOPB | CRTSCTS);
        if (line.stopBits == 2)
            tio.c_cflag |= CSTOPB;
        if (line.hardwareFlow)
            tio.c_cflag |= CRTSCTS;
        if (line.softwareFlow)
            tio.c_iflag |= IXON | IXOFF;
        if (::tcsetattr(m_slave, TCSANOW, &tio) != 0)
            return false;
        const LineSettings set = lineSettings();
        return set.speed == line.speed && set.stopBits == line.stopBits && set.hardwareFlow == line.hardwareFlow
            && set.softwareFlow == line.softwareFlow;
    }

    // Everything received, as it came.
    QByteArray received;
    // Received lines, without "\r\n".
    QStringList lines;
    // Called for each received line; may answer with write() or writeLine().
    std::function<void(const QString &line)> onLine;

    void write(const QByteArray &bytes)
    {
        m_pending += bytes;
        flush();
    }
    // A controller ends its telegrams with a line feed.
    void writeLine(const QString &line) { write(line.toLatin1() + '\n'); }
    bool allWritten() const { return m_pending.isEmpty(); }

    // The controller end goes away, as an adapter that is pulled out.
    void hangUp()
    {
        m_readNotifier.reset();
        m_writeNotifier.reset();
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
        m_master = m_slave = -1;
    }

private:
    // The kernel's struct termios2, which carries the speed as a number
    // (<asm/termbits.h> cannot be included beside <termios.h>).
    struct KernelTermios2 {
        tcflag_t c_iflag, c_oflag, c_cflag, c_lflag;
        cc_t c_line;
        cc_t c_cc[19];
        speed_t c_ispeed, c_ospeed;
    };
    static constexpr unsigned long TCGETS2_ = _IOR('T', 0x2A, KernelTermios2);

    void readMaster()
    {
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            received.append(buffer, n);
            m_partial.append(buffer, n);
        }
        qsizetype lf;
        while ((lf = m_partial.indexOf('\n')) >= 0) {
            QByteArray line = m_partial.left(lf);
            m_partial.remove(0, lf + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            const QString text = QString::fromLatin1(line);
            lines << text;
            if (onLine)
                onLine(text);
        }
    }

    // The terminal's input buffer is small; what does not fit goes when the
    // link has read some.
    void flush()
    {
        while (!m_pending.isEmpty()) {
            const ssize_t n = ::write(m_master, m_pending.constData(), size_t(m_pending.size()));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            m_pending.remove(0, n);
        }
        if (m_writeNotifier)
            m_writeNotifier->setEnabled(!m_pending.isEmpty());
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_partial;
    QByteArray m_pending;
    std::unique_ptr<QSocketNotifier> m_readNotifier;
    std::unique_ptr<QSocketNotifier> m_writeNotifier;
};

} // namespace qv::test
