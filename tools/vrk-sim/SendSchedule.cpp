/*
 * Holds the simulator's pending sends, one queue per controller plus one for the line under key
 * -1, each entry stamped with its due time and a running sequence number. add sets the due time,
 * takeDue drains whatever is due and merges it in time order, and nextDue and isEmpty let the
 * caller plan its next wake-up.
 */
#include "SendSchedule.h"

#include <algorithm>
#include <limits>

namespace qv::sim {

qint64 SendSchedule::add(const Output &out, qint64 now)
{
    std::deque<Pending> &queue = m_queues[out.controller];
    // A negative delay counts as zero.
    qint64 due = now + std::max(0, out.delayMs);
    // A controller's send is due no earlier than its last queued one: with one due at 1200
    // waiting, a send made at 1000 with 50 ms delay becomes due at 1200. This keeps each
    // controller queue sorted, so takeDue can pop from the front.
    if (out.controller >= 0 && !queue.empty())
        due = std::max(due, queue.back().due);
    queue.push_back(Pending{due, m_nextSequence++, out});
    return due;
}

QList<Output> SendSchedule::takeDue(qint64 now)
{
    std::vector<Pending> due;
    for (auto &[controller, queue] : m_queues) {
        // The line's own sends are not held back by one another.
        if (controller < 0) {
            // The line's queue is not sorted by due time, so every due entry is picked out while
            // keeping their relative order.
            const auto ready
                = std::stable_partition(queue.begin(), queue.end(), [now](const Pending &p) { return p.due <= now; });
            due.insert(due.end(), queue.begin(), ready);
            queue.erase(queue.begin(), ready);
            continue;
        }
        while (!queue.empty() && queue.front().due <= now) {
            due.push_back(queue.front());
            queue.pop_front();
        }
    }
    // Equal due times go out in the order they were made.
    std::sort(due.begin(), due.end(),
        [](const Pending &a, const Pending &b) { return a.due != b.due ? a.due < b.due : a.sequence < b.sequence; });
    QList<Output> sends;
    for (const Pending &p : due)
        sends.append(p.out);
    return sends;
}

qint64 SendSchedule::nextDue() const
{
    // Every entry is scanned because the line's queue is unordered; with nothing held the result
    // stays at the largest qint64.
    qint64 next = std::numeric_limits<qint64>::max();
    for (const auto &[controller, queue] : m_queues)
        for (const Pending &p : queue)
            next = std::min(next, p.due);
    return next;
}

bool SendSchedule::isEmpty() const
{
    return std::all_of(m_queues.begin(), m_queues.end(), [](const auto &q) { return q.second.empty(); });
}

} // namespace qv::sim
