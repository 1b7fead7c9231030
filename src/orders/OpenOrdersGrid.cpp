/*
 * Binds the open-orders query to a table view through DataGrid. The design statement is the
 * starting statement, and the column table gives each field its sample width and alignment. An
 * after-open callback sets the quantity formats and the status display each time the grid opens.
 */
#include "orders/OpenOrdersGrid.h"

#include "db/TUsername.h"
#include "orders/OpenOrdersQuery.h"
#include "language/SpeechTable.h"

namespace qv::orders {

namespace {

// The sample of a column is the longest value it usually shows: order
// numbers of 11 digits, names of 20 characters, quantities up to 99999.99.
const qv::pages::GridColumn openOrdersColumns[] = {
    {"ORDERNUMBER", "00000000000", Qt::AlignLeft, false},
    {"ORDERPOSITION", "000", Qt::AlignHCenter, true},
    {"QUALITY", "000", Qt::AlignHCenter, true},
    {"QUALITYNAME", "Hydraulic oil HLP 46", Qt::AlignLeft, false},
    {"TOKEN", "00", Qt::AlignHCenter, true},
    {"LABEL", "Dispensing cancelled", Qt::AlignLeft, false},
    {"SOLL", "00000.00", Qt::AlignRight, false},
    {"IST", "00000.00", Qt::AlignRight, false},
    {"ACTUAL", "00000.00", Qt::AlignRight, false},
    {"ADDITIONAL", "Customer waits at 11", Qt::AlignLeft, false},
    {"STATUS", nullptr, Qt::AlignLeft, false},
    {"DISPENSING", nullptr, Qt::AlignLeft, false},
    {"VRK", nullptr, Qt::AlignLeft, false},
    {"POINT", nullptr, Qt::AlignLeft, false},
    {"USERNUMBER", nullptr, Qt::AlignLeft, false},
    {"USERNAME", nullptr, Qt::AlignLeft, false},
    {"DISPENSINGDATETIME", nullptr, Qt::AlignLeft, false},
};

} // namespace

// The lambda captures unit and texts by reference, so both must outlive this grid. The fixed
// string QueryGridOpenOrders and the column table are passed to DataGrid as they stand.
OpenOrdersGrid::OpenOrdersGrid(QTableView *view, qv::db::GridSource &database, const qv::db::TUmrechnungsEinheit &unit,
    const qv::core::SpeechTexts &texts, const QString &settingsFile, QObject *parent)
    : DataGrid(
        view, QStringLiteral("QueryGridOpenOrders"), DesignStatementOpenOrders(), database, openOrdersColumns,
        [&unit, &texts](qv::db::GridModel &grid) {
            // Ausgabeformat and the status display are read when the callback runs, not at
            // construction, so a unit changed later takes effect at the next opening.
            OpenOrdersAfterOpen(grid, unit.Ausgabeformat, qv::language::statusDisplay(texts));
        },
        settingsFile, parent)
{ }

} // namespace qv::orders
