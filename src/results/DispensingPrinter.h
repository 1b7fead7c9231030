#pragma once

#include "db/TUsername.h"
#include "results/BandReport.h"
#include "results/PrintingStore.h"

#include <QDateTime>

namespace qv::db {
class FbConnection;
class WorkContext;
}

namespace qv::pages {
struct PageContext;
}

namespace qv::results {

// What a printout of dispensings needs from the window's thread, so that
// it can be made anywhere: the layout with its texts, the display unit, the
// printer's queue and the copies.
struct PrintJob {
    PrintSelection selection = PrintSelection::Unprinted;
    QDateTime start;
    QDateTime end;
    BandReport layout;
    qv::db::TUmrechnungsEinheit unit;
    // The queue named in the settings; empty for the system's default. It
    // is looked up where the job runs (asking CUPS can take a while), and a
    // missing one is told only when there are rows to print.
    QString printer;
    int copies = 1;
};

// Prints dispensings without a dialog on the workstation's printer (the
// named one, or the system's default) with the set number of copies, and
// marks exactly the printed rows as printed. A printout that fails marks
// nothing, and says so on the status bar and in error.dat.
class DispensingPrinter {
public:
    explicit DispensingPrinter(const qv::pages::PageContext &context) : m_context(context) { }

    // The rows of the selection (the period only for PrintSelection::Period),
    // printed here and now. Returns the number of rows printed: 0 when there
    // was nothing to print or the printout failed.
    int PrintDispensings(PrintSelection selection, const QDateTime &start = {}, const QDateTime &end = {});

    // The job for a printout, made on the window's thread.
    PrintJob prepare(PrintSelection selection, const QDateTime &start = {}, const QDateTime &end = {}) const;
    // Reads the job's rows on db, marks them, prints them and commits the
    // marks: on any thread, with that thread's own attachment. Returns the
    // rows printed (0: nothing to print). Throws when anything fails; the
    // marks are then taken back, so the rows come with the next printout.
    static int Run(qv::db::FbConnection &db, const PrintJob &job);
    // The same on a worker, through the worker's own attachment.
    static int Run(qv::db::WorkContext &work, PrintJob job);
    // A printout that failed: the status bar and error.dat say why.
    void reportFailure(const QString &why) const;

private:
    const qv::pages::PageContext &m_context;
};

} // namespace qv::results
