/*
 * Keeps one process-wide optional fixed time behind a mutex: now() returns it when it is set, and
 * the system time otherwise. FixedClock saves the current optional when it is built and puts it
 * back when it is destroyed, so nested ones unwind innermost first.
 */
#include "core/Clock.h"

#include <QMutex>

namespace qv::core {

namespace {
// The device link reads the clock on its own thread while a test may fix it
// on the window's.
QMutex &timeLock()
{
    static QMutex lock;
    return lock;
}

std::optional<QDateTime> &fixedTime()
{
    static std::optional<QDateTime> time;
    return time;
}
} // namespace

QDateTime Clock::now()
{
    {
        const QMutexLocker locked(&timeLock());
        if (const auto &fixed = fixedTime())
            return *fixed;
    }
    // The lock covers only the check, so reading the system time holds no lock.
    return QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &time)
{
    const QMutexLocker locked(&timeLock());
    fixedTime() = time;
}

void Clock::reset()
{
    const QMutexLocker locked(&timeLock());
    fixedTime().reset();
}

std::optional<QDateTime> Clock::fixed()
{
    const QMutexLocker locked(&timeLock());
    return fixedTime();
}

void Clock::restore(const std::optional<QDateTime> &time)
{
    const QMutexLocker locked(&timeLock());
    fixedTime() = time;
}

// The previous value is captured before fixing, so restore brings back either none or an outer
// FixedClock's time.
FixedClock::FixedClock(const QDateTime &time) : m_previous(Clock::fixed())
{
    Clock::setFixed(time);
}

FixedClock::~FixedClock()
{
    Clock::restore(m_previous);
}

void FixedClock::set(const QDateTime &time)
{
    Clock::setFixed(time);
}

} // namespace qv::core
