#pragma once

#include "pages/DataGrid.h"

namespace qv::db {
class GridSource;
struct TUmrechnungsEinheit;
} // namespace qv::db

namespace qv::core {
struct SpeechTexts;
}

namespace qv::orders {

// The open-orders grid: the data module's open-orders query in the orders
// tab's table, with its columns and display formats.
class OpenOrdersGrid : public qv::pages::DataGrid {
    Q_OBJECT
public:
    // unit is read at every opening, for the quantities' display format;
    // texts give the status names and marks, read when a cell is shown;
    // settingsFile keeps the widths the user gives the columns.
    OpenOrdersGrid(QTableView *view, qv::db::GridSource &database, const qv::db::TUmrechnungsEinheit &unit,
        const qv::core::SpeechTexts &texts, const QString &settingsFile, QObject *parent = nullptr);
};

} // namespace qv::orders
