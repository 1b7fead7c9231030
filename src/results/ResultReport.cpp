/*
 * Reads the grid's rows again on a worker and lays the printable report out from them.
 */
#include "results/ResultReport.h"

#include "db/BackgroundWork.h"
#include "results/ReportDataSet.h"

namespace qv::results {

ReportDocument LayOutResultReport(qv::db::WorkContext &work, ResultReportRequest request)
{
    // VRK goes through ControllerAddressText, and the stop check lets the read end once the worker
    // is asked to stop.
    const ReportDataSet data = ReportDataSet::fromStatement(QStringLiteral("frxDBDatasetData"), work.attachment(),
        request.statement.sql, request.statement.parameters, {{QStringLiteral("VRK"), &ControllerAddressText}},
        [&work] { return work.stopRequested(); });
    return LayOutReport(request.layout, data, request.options);
}

} // namespace qv::results
