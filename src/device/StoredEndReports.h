#pragma once

#include "device/PointReport.h"

#include <array>
#include <optional>

namespace qv::db {
class FbConnection;
class FbTransaction;
} // namespace qv::db

namespace qv::device {

// Per controller point, the end report stored last. A controller repeats
// its end report until it has dropped the order (its delete-order telegram
// may be lost), also across a restart of this program; such a repeat must
// not be stored a second time. The memory is kept in the database, written
// in the same transaction as the dispensing, and read once per link.
//
// An entry stands until the point asks for a release, or until it reports
// another end than the noted one (which is stored and becomes the note). A
// point that reports idle keeps its entry: after a power cut a controller
// may answer with no busy point for a moment and then report its ended,
// unacknowledged dispensing again. A controller cannot start another
// dispensing at a point without a request for release that the PC sees and
// answers (the request stands until it is answered), so between two real
// dispensings at a point the PC always sees a request, and two real
// dispensings are never taken for one, whatever their figures.
class StoredEndReports {
public:
    // The coarsest step a controller reports a quantity in (hundredths of a
    // litre through the gateway), with room for the floating point: a
    // repeat may come back rounded to it.
    static constexpr double QuantityTolerance = 0.011;

    explicit StoredEndReports(qv::db::FbConnection &db) : m_db(db) {}

    // Whether report repeats the end report stored last at its point: the
    // same order and position, operator and quantity (within the rounding
    // above). The end digit may differ.
    bool isRepeat(const PointReport &report);
    // Writes the entry inside tra, the transaction that stores the
    // dispensing; stored() takes it into memory after the commit.
    void write(qv::db::FbTransaction &tra, const PointReport &report, qint64 dispensing);
    void stored(const PointReport &report);
    // The point asks for a release; throws when the entry cannot be
    // removed (the report is then handed on again).
    void forget(int addressIndex, int point);
    // Whether an entry stands for the point (read from the database first).
    bool has(int addressIndex, int point);

private:
    struct Entry {
        QString orderNumber;
        QString orderPosition;
        int operatorNumber = 0;
        double quantity = 0;
    };
    static Entry entryOf(const PointReport &report);
    std::optional<Entry> &at(int addressIndex, int point)
    {
        return m_entries[std::size_t(addressIndex) * PointCount + std::size_t(point - 1)];
    }
    void load();

    qv::db::FbConnection &m_db;
    bool m_loaded = false;
    std::array<std::optional<Entry>, std::size_t(VrkCount) * PointCount> m_entries{};
};

} // namespace qv::device
