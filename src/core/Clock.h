#pragma once

#include <QDateTime>

#include <optional>

namespace qv::core {

// The one clock everything time-dependent reads, so tests can fix the time.
class Clock {
public:
    static QDateTime now();
    static QDate today() { return now().date(); }
    // Tests fix the time through FixedClock, which cannot forget to undo it.
    static void setFixed(const QDateTime &time);
    static void reset();

private:
    friend class FixedClock;
    static std::optional<QDateTime> fixed();
    static void restore(const std::optional<QDateTime> &time);
};

// Fixes the clock for as long as it lives and then puts back what was there
// before (the running clock or an outer FixedClock), so a test function that
// fails half-way cannot leave the time fixed for the ones after it.
class FixedClock {
public:
    explicit FixedClock(const QDateTime &time);
    ~FixedClock();
    FixedClock(const FixedClock &) = delete;
    FixedClock &operator=(const FixedClock &) = delete;

    // Moves the fixed time on; the destructor still restores the state from
    // before the constructor.
    void set(const QDateTime &time);

private:
    std::optional<QDateTime> m_previous;
};

} // namespace qv::core
