/*
 * Injects random faults into a running soak. A single-shot timer calls injectFault, which first
 * schedules the next shot and then picks one of thirteen cases. Each case switches a fault on in
 * the simulator, the database or the communication log, and most queue a timed action that
 * switches it off again. m_away marks controllers taken off the line, so that neither a new fault
 * nor a switch-off command reaches them. allFaultsOff stops the chain, lifts every fault and
 * brings back each controller still away.
 */
#include "Soak.h"

#include "device/Telegram.h"

#include <QDir>
#include <QFile>

namespace qv::soak {

using device::AddressChar;

// --- Faults --------------------------------------------------------------------

void Soak::note(const QString &fault)
{
    // Counted per name, so the same fault injected again only raises its count.
    ++m_faults[fault];
}

void Soak::later(int ms, std::function<void()> action)
{
    QTimer::singleShot(ms, [action = std::move(action)] { action(); });
}

void Soak::scheduleFault()
{
    m_faultTimer.setSingleShot(true);
    // A short run spaces faults by between(150, 900) ms, otherwise by between(400, 2500) ms.
    m_faultTimer.start(m_options.shortRun ? between(150, 900) : between(400, 2500));
}

void Soak::setRefusal(bool on)
{
    // Only a change is sent, so a timed switch-off arriving after allFaultsOff costs no statement.
    if (on == m_refusing)
        return;
    m_refusing = on;
    // GEN_ID adds its increment, and the increment here is the target minus the current value, so
    // the generator ends at exactly 1 or 0 whatever it held: holding 0, on adds 1; holding 1, off
    // adds -1.
    m_control.executeImmediate(QStringLiteral("EXECUTE BLOCK AS DECLARE X BIGINT; BEGIN "
                                              "X = GEN_ID(SOAK_REFUSE, %1 - GEN_ID(SOAK_REFUSE, 0)); END")
                                   .arg(on ? 1 : 0));
    m_trace.line(
        "soak", on ? QStringLiteral("FAULT database writes refused") : QStringLiteral("database writes allowed"));
}

void Soak::setLogBroken(bool on)
{
    // Nothing is done without a link, and only a change is acted on.
    if (on == m_logBroken || !m_link)
        return;
    m_logBroken = on;
    // A folder where today's log file should be: nobody can open it for
    // writing, not even root, as with a full disk or a lost share.
    const QString file = device::CommunicationLog(m_settingsDir).currentFileName();
    const QString held = file + QStringLiteral(".held");
    if (on) {
        // A left-over .held file would make the rename fail, so it is removed first.
        QFile::remove(held);
        QFile::rename(file, held);
        QDir().mkdir(file);
    } else {
        // The folder must go before the file can be renamed back into its name.
        QDir().rmdir(file);
        QFile::rename(held, file);
    }
    m_trace.line("soak",
        on ? QStringLiteral("FAULT communication log cannot be written")
           : QStringLiteral("communication log writable"));
}

void Soak::injectFault()
{
    if (!m_faulting)
        return;
    // Scheduled before any early return, so the chain of faults goes on even when this shot
    // injects nothing.
    scheduleFault();
    const bool quick = m_options.shortRun;
    const int duration = quick ? between(300, 2500) : between(500, 6000);
    int address = between(0, Controllers - 1);
    // Walks on from a random address to the first one not away; when every controller is away, the
    // shot is skipped.
    for (int tries = 0; m_away[std::size_t(address)] && tries < Controllers; ++tries)
        address = (address + 1) % Controllers;
    if (m_away[std::size_t(address)])
        return;
    const QString a(AddressChar(address));
    // A quarter of the faults go to every controller at once through the address "*".
    const QString who = chance(0.25) ? QStringLiteral("*") : a;
    // Switching a controller's fault off once it has left would only earn
    // an error line: it comes back without faults.
    const auto off = [this, address, who](const QString &command) {
        return [this, address, who, command] {
            // A fault sent to "*" is always switched off; one sent to a single address is switched
            // off only while that controller is not away.
            if (who == QLatin1String("*") || !m_away[std::size_t(address)])
                m_sim->command(command);
        };
    };
    const auto faultFor = [&](const QString &on, const QString &offCommand, const QString &name) {
        m_trace.line("soak", QStringLiteral("FAULT %1 on %2 for %3 ms").arg(name, who).arg(duration));
        note(name);
        m_sim->command(on);
        later(duration, off(offCommand));
    };

    // Cases 7 and 8, and 10 and 11, share their fault, so each of those two faults holds two of
    // the thirteen case values.
    switch (between(0, 12)) {
    case 0:
        faultFor(QStringLiteral("fault %1 badcrc").arg(who), QStringLiteral("fault %1 badcrc off").arg(who),
            QStringLiteral("wrong checksums"));
        break;
    case 1: {
        // Shorter than four polls: time-outs. Longer: the controller is lost
        // and found again by the offline rotation.
        const int silent = chance(0.5) ? between(50, 400) : between(1500, 6000);
        m_trace.line("soak", QStringLiteral("FAULT silence of %1 for %2 ms").arg(a).arg(silent));
        note(QStringLiteral("silence"));
        m_sim->command(QStringLiteral("fault %1 silence").arg(a));
        later(silent, [this, address] {
            if (!m_away[std::size_t(address)])
                m_sim->command(QStringLiteral("fault %1 silence off").arg(AddressChar(address)));
        });
        break;
    }
    case 2: {
        const int bytes = chance(0.3) ? between(1000, 2000) : between(5, 300);
        faultFor(QStringLiteral("fault %1 garbage %2").arg(a).arg(bytes), QStringLiteral("fault %1 garbage 0").arg(a),
            QStringLiteral("garbage without line feed"));
        break;
    }
    case 3:
        note(QStringLiteral("garbage with line feed"));
        m_trace.line("soak", QStringLiteral("FAULT garbage with line feed on %1").arg(who));
        // Sent once, with no switch-off to queue.
        m_sim->command(QStringLiteral("garbage %1 %2 lf").arg(who).arg(between(1, 200)));
        break;
    case 4:
        faultFor(QStringLiteral("fault %1 echo").arg(who), QStringLiteral("fault %1 echo off").arg(who),
            QStringLiteral("echo"));
        break;
    case 5: {
        static constexpr double Factors[] = {0.4, 1.5, 3.0, 8.0};
        // A factor of the time-out, at least 1 ms: with a 200 ms time-out, factor 0.4 gives 80 ms
        // and 8.0 gives 1600 ms.
        const int late = std::max(1, int(timeoutMs() * Factors[between(0, 3)]));
        faultFor(QStringLiteral("fault %1 late %2").arg(a).arg(late), QStringLiteral("fault %1 late 0").arg(a),
            QStringLiteral("late answers"));
        break;
    }
    case 6: {
        // Switched off and on again: only a controller with nothing going
        // on, since this simulator forgets its points when it is removed.
        if (m_sim->busyPoints(address) != 0 || m_nextNumber == FirstOrderNumber)
            break;
        m_away[std::size_t(address)] = true;
        note(QStringLiteral("controller leaves and returns"));
        m_trace.line("soak", QStringLiteral("FAULT controller %1 leaves for %2 ms").arg(a).arg(duration));
        m_sim->command(QStringLiteral("controller %1 off").arg(a));
        later(duration, [this, address] {
            // allFaultsOff may already have brought it back; then no second controller command is
            // sent.
            if (!m_away[std::size_t(address)])
                return;
            m_away[std::size_t(address)] = false;
            m_sim->command(QStringLiteral("controller %1 %2").arg(AddressChar(address)).arg(kindOf(address)));
        });
        break;
    }
    case 7:
    case 8:
        faultFor(QStringLiteral("fault %1 lostdelete").arg(who), QStringLiteral("fault %1 lostdelete off").arg(who),
            QStringLiteral("lost delete-order telegrams"));
        break;
    case 9:
        faultFor(QStringLiteral("fault %1 lostack").arg(who), QStringLiteral("fault %1 lostack off").arg(who),
            QStringLiteral("lost acknowledgements"));
        break;
    case 10:
    case 11:
        note(QStringLiteral("database writes refused"));
        setRefusal(true);
        later(duration, [this] { setRefusal(false); });
        break;
    case 12:
        note(QStringLiteral("communication log cannot be written"));
        setLogBroken(true);
        later(duration, [this] { setLogBroken(false); });
        break;
    }
}

void Soak::allFaultsOff()
{
    // Cleared first, so that a shot already due returns at once from injectFault.
    m_faulting = false;
    m_faultTimer.stop();
    setRefusal(false);
    setLogBroken(false);
    m_sim->command(QStringLiteral("fault * none"));
    for (int a = 0; a < Controllers; ++a) {
        if (m_away[std::size_t(a)]) {
            m_away[std::size_t(a)] = false;
            m_sim->command(QStringLiteral("controller %1 %2").arg(AddressChar(a)).arg(kindOf(a)));
        }
        // Besides the broadcast, each address is cleared on its own, including those just brought
        // back.
        m_sim->command(QStringLiteral("fault %1 none").arg(AddressChar(a)));
    }
    m_trace.line("soak", QStringLiteral("all faults off"));
}
} // namespace qv::soak
