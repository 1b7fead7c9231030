#pragma once

#include "results/PrintingStore.h"

#include <QDateTime>

namespace qv::pages {
struct PageContext;
}

namespace qv::results {

// Prints dispensings without a dialog on the workstation's printer (the
// named one, or the system's default) with the set number of copies, and
// marks exactly the printed rows as printed. A printout that fails marks
// nothing, and says so on the status bar and in error.dat.
class DispensingPrinter {
public:
    explicit DispensingPrinter(const qv::pages::PageContext &context) : m_context(context) { }

    // The rows of the selection (the period only for PrintSelection::Period).
    // Returns the number of rows printed: 0 when there was nothing to print
    // or the printout failed.
    int PrintDispensings(PrintSelection selection, const QDateTime &start = {}, const QDateTime &end = {});

private:
    const qv::pages::PageContext &m_context;
};

} // namespace qv::results
