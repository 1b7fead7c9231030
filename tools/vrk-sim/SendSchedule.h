#pragma once

#include "Simulator.h"

#include <QList>

#include <deque>
#include <map>

namespace qv::sim {

// When the sends of the simulator go out. A send is due delayMs after it was
// made, but an answer never overtakes an earlier answer of the same
// controller, also when the controller's delay was shortened in between: a
// slow controller is slow in order, and the PC must not see an old status
// after a newer one. The echo belongs to the line and goes when it is made.
class SendSchedule {
public:
    // Takes a send made at now; returns when it is due (now or later).
    qint64 add(const Output &out, qint64 now);
    // The sends due at now, in the order they go out.
    QList<Output> takeDue(qint64 now);
    bool isEmpty() const;
    // When the earliest send still held is due; only when not empty.
    qint64 nextDue() const;

private:
    struct Pending {
        qint64 due;
        quint64 sequence;
        Output out;
    };
    std::map<int, std::deque<Pending>> m_queues; // by controller, -1 for the line
    quint64 m_nextSequence = 0;
};

} // namespace qv::sim
