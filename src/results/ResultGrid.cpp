/*
 * Builds the result grid by handing the shared data-grid base a fixed table of column descriptions
 * and a hook that runs after each opening of the result query. The hook captures unit and texts by
 * reference, so both must outlive the grid. It passes the unit's output format and the status
 * display texts to ResultDataAfterOpen.
 */
#include "results/ResultGrid.h"

#include "db/TUsername.h"
#include "results/ResultDataQuery.h"
#include "language/SpeechTable.h"

namespace qv::results {

namespace {

// The sample of a column is the longest value it usually shows: order
// numbers of 11 digits, names of 20 characters, quantities up to 99999.99.
const qv::pages::GridColumn resultColumns[] = {
    {"ORDERNUMBER", "00000000000", Qt::AlignLeft, false},
    {"ORDERPOSITION", "000", Qt::AlignHCenter, true},
    {"QUALITY", "000", Qt::AlignHCenter, true},
    {"QUALITYNAME", "Hydraulic oil HLP 46", Qt::AlignLeft, false},
    {"VRK", "W", Qt::AlignHCenter, true},
    {"POINT", "00", Qt::AlignHCenter, true},
    // An integer field: right-aligned, as numbers are.
    {"USERNUMBER", "0000", Qt::AlignRight, false},
    {"USERNAME", "Bernhard Schwarzmann", Qt::AlignLeft, false},
    {"SOLL", "00000.00", Qt::AlignRight, false},
    {"IST", "00000.00", Qt::AlignRight, false},
    {"TOKEN", "00", Qt::AlignHCenter, true},
    {"LABEL", "Dispensing cancelled", Qt::AlignLeft, false},
    {"DISPENSINGDATETIME", qv::pages::DateTimeSample, Qt::AlignLeft, false},
    {"STATUS", nullptr, Qt::AlignLeft, false},
    {"ADDITIONAL", nullptr, Qt::AlignLeft, false},
    {"DISPENSING", nullptr, Qt::AlignLeft, false},
};

} // namespace

// The grid is registered under the name QueryGridResultData with the design-time result statement,
// and the columns come in the order of resultColumns.
ResultGrid::ResultGrid(QTableView *view, qv::db::GridSource &database, const qv::db::TUmrechnungsEinheit &unit,
    const qv::core::SpeechTexts &texts, const QString &settingsFile, QObject *parent)
    : DataGrid(
        view, QStringLiteral("QueryGridResultData"), DesignStatementResultData(), database, resultColumns,
        [&unit, &texts](qv::db::GridModel &grid) {
            // unit.Ausgabeformat is read here, each time the query opens, not when the grid is
            // built, so a changed display unit shows at the next opening.
            ResultDataAfterOpen(grid, unit.Ausgabeformat, qv::language::statusDisplay(texts));
        },
        settingsFile, parent)
{ }

} // namespace qv::results
