#include "results/DispensingPrinter.h"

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

int DispensingPrinter::PrintDispensings(PrintSelection selection, const QDateTime &start, const QDateTime &end)
{
    const qv::db::TUsername &u = m_context.username;
    qv::db::FbConnection &db = m_context.datenmodul.connection();
    QList<qint64> keys;
    const ReportDataSet data = readRows(db, PrintDispensingsStatement(selection, u.Einheit, start, end), keys);
    if (data.rowCount() == 0)
        return 0;

    BandReport layout = frxReportPrinting();
    FillPrintingReport(
        layout, [this](int tag) { return m_context.shell.GetSpeechText(tag); }, u.Einheit.Einheit,
        u.Einheit.Ausgabeformat);
    const QString printer = u.Printing.DefaultPrinter ? QString() : u.Printing.Printer;
    // The rows are marked before the printer gets them and the marks are
    // committed once it has: a mark the database refuses stops the printout
    // before anything is on paper, and a printout that fails takes its marks
    // back, so the rows come again with the next one.
    qv::db::FbTransaction marks(db, qv::db::FbTransaction::Kind::Write);
    MarkPrinted(db, keys, &marks);
    try {
        PrintReportOn(LayOutReport(layout, data), printer, std::max(1, u.Printing.Number));
    } catch (const std::exception &e) {
        marks.rollback();
        const QString why = QString::fromUtf8(e.what());
        m_context.shell.StatusAnzeige(3, why);
        m_context.shell.WriteErrorLog(QStringLiteral("# Printing: ") + why);
        return 0;
    }
    marks.commit();
    return data.rowCount();
}

} // namespace qv::results
