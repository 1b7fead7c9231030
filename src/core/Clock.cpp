#include "core/Clock.h"

namespace qv::core {

namespace {
std::optional<QDateTime> &fixedTime()
{
    static std::optional<QDateTime> time;
    return time;
}
} // namespace

QDateTime Clock::now()
{
    const auto &fixed = fixedTime();
    return fixed ? *fixed : QDateTime::currentDateTime();
}

void Clock::setFixed(const QDateTime &time)
{
    fixedTime() = time;
}

void Clock::reset()
{
    fixedTime().reset();
}

std::optional<QDateTime> Clock::fixed()
{
    return fixedTime();
}

void Clock::restore(const std::optional<QDateTime> &time)
{
    fixedTime() = time;
}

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
