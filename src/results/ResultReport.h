#pragma once

#include "results/BandReport.h"
#include "results/ReportDocument.h"
#include "results/ReportRenderer.h"
#include "results/ResultDataQuery.h"

namespace qv::db {
class WorkContext;
}

namespace qv::results {

// The result report as the result view asks for it on its own thread: the
// layout with the display language's texts, how it is written, and the
// statement of the rows the grid shows.
struct ResultReportRequest {
    BandReport layout;
    LayoutOptions options;
    ResultStatement statement;
};

// Reads the rows of the statement again through the worker's own attachment
// (data set "frxDBDatasetData", the controller as its address letter) and
// lays the report out, ready for the preview. It gives up when the worker
// goes; database errors throw qv::db::FbError, the layout's ReportError.
ReportDocument LayOutResultReport(qv::db::WorkContext &work, ResultReportRequest request);

} // namespace qv::results
