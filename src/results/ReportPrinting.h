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

// Prints without a dialog: on the named printer, or on the system's default
// printer when printerName is empty, the given number of copies (at least
// one). Throws ReportError when there is no such printer or CUPS does not
// take the job.
void PrintReportOn(const ReportDocument &report, const QString &printerName, int copies);

// The two halves of PrintReportOn, for a printout made on a worker: the
// printer is looked up where the printer list lives (the window's thread),
// the job is submitted from any thread. ResolvePrinter gives the queue's
// name, or throws ReportError when there is no such printer.
QString ResolvePrinter(const QString &printerName);
void SubmitReport(const ReportDocument &report, const QString &resolvedPrinter, int copies);

} // namespace qv::results
