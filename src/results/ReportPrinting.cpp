#include "results/ReportPrinting.h"

#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace qv::results {

bool PrintReport(const ReportDocument &report, QPrinter &printer, const ReportProgress &progress)
{
    if (report.pageCount() == 0)
        return true;
    printer.setDocName(report.name);
    int from = 0;
    int to = report.pageCount() - 1;
    // The dialog's pages count from 1; 0 means it gave none.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = printer.fromPage() - 1;
        to = std::min(to, std::max(printer.toPage(), printer.fromPage()) - 1);
    }
    if (from > to)
        return true;
    return PaintReport(report, printer, from, to, progress);
}

void PrintReportOn(const ReportDocument &report, const QString &printerName, int copies)
{
    const QPrinterInfo info
        = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    // Without this check Qt would quietly print into a PDF file instead.
    if (info.isNull())
        throw ReportError(printerName.isEmpty() ? std::string("there is no default printer")
                                                : "there is no printer " + printerName.toStdString());
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setCopyCount(std::max(1, copies));
    PrintReport(report, printer);
}

} // namespace qv::results
