#include "results/ResultGrid.h"

#include "db/TUsername.h"
#include "results/ResultDataQuery.h"
#include "language/SpeechTable.h"

namespace qv::results {

namespace {

const qv::pages::GridColumn resultColumns[] = {
    {"ORDERNUMBER", 80, Qt::AlignLeft, false},
    {"ORDERPOSITION", 55, Qt::AlignHCenter, true},
    {"QUALITY", 50, Qt::AlignHCenter, true},
    {"QUALITYNAME", 85, Qt::AlignLeft, false},
    {"VRK", 60, Qt::AlignHCenter, true},
    {"POINT", 50, Qt::AlignHCenter, true},
    // An integer field: right-aligned, as numbers are.
    {"USERNUMBER", 60, Qt::AlignRight, false},
    {"USERNAME", 85, Qt::AlignLeft, false},
    {"SOLL", 55, Qt::AlignRight, false},
    {"IST", 55, Qt::AlignRight, false},
    {"TOKEN", 45, Qt::AlignHCenter, true},
    {"LABEL", 75, Qt::AlignLeft, false},
    {"DISPENSINGDATETIME", 140, Qt::AlignLeft, false},
    {"STATUS", 0, Qt::AlignLeft, false},
    {"ADDITIONAL", 0, Qt::AlignLeft, false},
    {"DISPENSING", 0, Qt::AlignLeft, false},
};

} // namespace

ResultGrid::ResultGrid(
    QTableView *view, qv::db::TDatenmodul &datenmodul, const qv::db::TUmrechnungsEinheit &unit,
    const qv::language::SpeechTexts &texts, QObject *parent)
    : DataGrid(
        view, QStringLiteral("QueryGridResultData"), DesignStatementResultData(), datenmodul, resultColumns,
        [&unit, &texts](qv::db::GridModel &grid) {
            ResultDataAfterOpen(grid, unit.Ausgabeformat, qv::language::statusDisplay(texts));
        }, parent)
{ }

} // namespace qv::results
