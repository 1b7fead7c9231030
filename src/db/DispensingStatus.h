#pragma once

namespace qv::db {

// The STATUS of a row of DISPENSINGDATA: an order's way from its creation to
// the stored end of its dispensing. The numbers are what the database, the
// other workstations and the previous generation's data hold.
enum class DispensingStatus {
    New = 0, // created, not yet keyed in at a point
    Released = 1, // released to a dispensing point
    Running = 2, // the oil flows
    Interrupted = 3, // ended before the preset was reached
    UnderHalfLitre = 4, // ended with less than half a litre
    Cancelled = 5, // ended at the point without a dispensing
    Finished = 6, // ended at its preset, or closed by hand
};

constexpr int statusValue(DispensingStatus status)
{
    return static_cast<int>(status);
}

// Whether a row with this status is still an open order: not ended, or
// interrupted (it may be keyed in again).
constexpr bool isOpenOrder(int status)
{
    return status >= statusValue(DispensingStatus::New) && status <= statusValue(DispensingStatus::Interrupted);
}

// Whether the dispensing of a row with this status has ended.
constexpr bool hasEnded(int status)
{
    return status >= statusValue(DispensingStatus::Interrupted) && status <= statusValue(DispensingStatus::Finished);
}

} // namespace qv::db
