#pragma once

#include "results/ReportDocument.h"
#include "results/ReportRenderer.h"

class QPrinter;

namespace qv::results {

// Prints a laid-out report on a printer the caller has set up (printer name,
// copies, page range from a print dialog). Only the printer's page range is
// read here: all pages, or from..to as the dialog gave them. Returns false
// when progress stopped it; throws ReportError when the printer cannot be
// painted on.
bool PrintReport(const ReportDocument &report, QPrinter &printer, const ReportProgress &progress = {});

// Printing without a dialog, in two halves so that a printout can be made
// on a worker: the printer is looked up where the printer list lives (the
// window's thread), the job is submitted from any thread.
// ResolvePrinter gives the queue's name of the named printer, or of the
// system's default printer when printerName is empty; it throws ReportError
// when there is no such printer. SubmitReport prints the given number of
// copies (at least one) there; it throws ReportError when CUPS does not take
// the job.
QString ResolvePrinter(const QString &printerName);
void SubmitReport(const ReportDocument &report, const QString &resolvedPrinter, int copies);

} // namespace qv::results
