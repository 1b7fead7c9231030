#include "results/ReportPrinting.h"

#include "results/ReportExport.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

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

QString ResolvePrinter(const QString &printerName)
{
    const QPrinterInfo info
        = printerName.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(printerName);
    // Without this check Qt would quietly print into a PDF file instead.
    if (info.isNull())
        throw ReportError(printerName.isEmpty() ? std::string("there is no default printer")
                                                : "there is no printer " + printerName.toStdString());
    return info.printerName();
}

void SubmitReport(const ReportDocument &report, const QString &resolvedPrinter, int copies)
{
    // The job goes to CUPS as a PDF of our own, submitted here: Qt submits
    // its job after painting and drops the answer, so a queue that refuses
    // jobs would look like a printout, and its rows would count as printed.
    QTemporaryFile pdf(QDir::tempPath() + QStringLiteral("/quorvane-print-XXXXXX.pdf"));
    if (!pdf.open())
        throw ReportError("cannot write the printout for the printer: " + pdf.errorString().toStdString());
    pdf.close();
    if (report.pageCount() == 0)
        return;
    ExportReportPdf(report, pdf.fileName());
    cups_option_t *options = nullptr;
    int count = cupsAddOption("copies", QByteArray::number(std::max(1, copies)).constData(), 0, &options);
    const QByteArray destination = resolvedPrinter.toUtf8();
    const int job = cupsPrintFile(destination.constData(), QFile::encodeName(pdf.fileName()).constData(),
                                  report.name.toUtf8().constData(), count, options);
    cupsFreeOptions(count, options);
    if (job == 0)
        throw ReportError("the printer " + resolvedPrinter.toStdString()
                          + " did not take the printout: " + std::string(cupsLastErrorString()));
}

} // namespace qv::results
