#pragma once

#include "pages/DataGrid.h"
#include "results/ResultDataQuery.h"

namespace qv::db {
class GridSource;
struct TUmrechnungsEinheit;
} // namespace qv::db

namespace qv::core {
struct SpeechTexts;
}

namespace qv::results {

// The result grid: the data module's result query in the Data tab's table,
// with its columns and display formats.
class ResultGrid : public qv::pages::DataGrid {
    Q_OBJECT
public:
    // unit is read at every opening, for the quantities' display format;
    // texts give the status names and marks, read when a cell is shown;
    // settingsFile keeps the widths the user gives the columns.
    ResultGrid(QTableView *view, qv::db::GridSource &database, const qv::db::TUmrechnungsEinheit &unit,
        const qv::core::SpeechTexts &texts, const QString &settingsFile, QObject *parent = nullptr);
};

} // namespace qv::results
