#pragma once

#include <QApplication>

namespace qv::pages {

// The busy cursor for as long as it lives: for work the user waits for, such
// as a long read from the database, on every path out, errors included.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

} // namespace qv::pages
