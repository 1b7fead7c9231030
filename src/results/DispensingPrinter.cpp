#include "results/DispensingPrinter.h"

#include "db/BackgroundWork.h"
#include "db/DispensingTable.h"
#include "db/FbError.h"
#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "pages/PageContext.h"
#include "results/BandReport.h"
#include "results/ReportDataSet.h"
#include "results/ReportLayouts.h"
#include "results/ReportPrinting.h"
#include "results/ReportRenderer.h"

namespace qv::results {

namespace {

// The printout's rows as the printing layout reads them.
ReportDataSet readRows(qv::db::FbConnection &db, const ResultStatement &statement, QList<qint64> &keys)
{
    qv::db::SqlQuery q(db, statement.sql);
    for (const auto &[name, value] : statement.parameters)
        q.bind(name, value);
    q.exec();
    ReportDataSet data;
    int keyField = -1;
    while (q.next()) {
        if (data.fields().isEmpty()) {
            data = ReportDataSet(QStringLiteral("frxDBDatasetPrint"), q.columnNames());
            keyField = data.fieldIndex(QStringLiteral("DISPENSING"));
        }
        QVector<QVariant> values;
        values.reserve(data.fields().size());
        for (int i = 0; i < data.fields().size(); ++i)
            values << q.value(i);
        keys << values.value(keyField).toLongLong();
        data.addRow(std::move(values));
    }
    return data;
}

} // namespace

PrintJob DispensingPrinter::prepare(PrintSelection selection, const QDateTime &start, const QDateTime &end) const
{
    const qv::db::TUsername &u = m_context.username;
    PrintJob job;
    job.selection = selection;
    job.start = start;
    job.end = end;
    job.layout = frxReportPrinting();
    FillPrintingReport(
        job.layout, [this](int tag) { return m_context.texts.text(tag); }, u.Einheit.Einheit, u.Einheit.Ausgabeformat);
    job.unit = u.Einheit;
    job.printer = u.Printing.DefaultPrinter ? QString() : u.Printing.Printer;
    job.copies = std::max(1, u.Printing.Number);
    return job;
}

int DispensingPrinter::Run(qv::db::FbConnection &db, const PrintJob &job)
{
    QList<qint64> keys;
    const ReportDataSet data
        = readRows(db, PrintDispensingsStatement(job.selection, job.unit, job.start, job.end), keys);
    if (data.rowCount() == 0)
        return 0;
    // A missing printer is told only when there is something to print.
    const QString printer = ResolvePrinter(job.printer);
    // The rows are marked before the printer gets them and the marks are
    // committed once it has: a mark the database refuses stops the printout
    // before anything is on paper, and a printout that fails takes its marks
    // back (the transaction rolls back as it goes), so the rows come again
    // with the next one.
    qv::db::FbTransaction marks(db, qv::db::FbTransaction::Kind::Write);
    qv::db::DispensingTable(db).markPrinted(keys, &marks);
    SubmitReport(LayOutReport(job.layout, data), printer, job.copies);
    marks.commit();
    return data.rowCount();
}

int DispensingPrinter::Run(qv::db::WorkContext &work, PrintJob job)
{
    return Run(work.attachment(), job);
}

void DispensingPrinter::reportFailure(const QString &why) const
{
    m_context.shell.StatusAnzeige(3, why);
    m_context.shell.WriteErrorLog(QStringLiteral("# Printing: ") + why);
}

int DispensingPrinter::PrintDispensings(PrintSelection selection, const QDateTime &start, const QDateTime &end)
{
    try {
        return Run(m_context.dispensings.connection(), prepare(selection, start, end));
    } catch (const std::exception &e) {
        reportFailure(qv::db::ErrorText(e));
    }
    return 0;
}

} // namespace qv::results
