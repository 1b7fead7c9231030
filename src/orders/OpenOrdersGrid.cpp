#include "orders/OpenOrdersGrid.h"

#include "db/TUsername.h"
#include "orders/OpenOrdersQuery.h"
#include "language/SpeechTable.h"

namespace qv::orders {

namespace {

const qv::pages::GridColumn openOrdersColumns[] = {
    {"ORDERNUMBER", 100, Qt::AlignLeft, false},
    {"ORDERPOSITION", 60, Qt::AlignHCenter, true},
    {"QUALITY", 55, Qt::AlignHCenter, true},
    {"QUALITYNAME", 100, Qt::AlignLeft, false},
    {"TOKEN", 60, Qt::AlignHCenter, true},
    {"LABEL", 90, Qt::AlignLeft, false},
    {"SOLL", 60, Qt::AlignRight, false},
    {"IST", 60, Qt::AlignRight, false},
    {"ACTUAL", 60, Qt::AlignRight, false},
    {"ADDITIONAL", 120, Qt::AlignLeft, false},
    {"STATUS", 0, Qt::AlignLeft, false},
    {"DISPENSING", 0, Qt::AlignLeft, false},
    {"VRK", 0, Qt::AlignLeft, false},
    {"POINT", 0, Qt::AlignLeft, false},
    {"USERNUMBER", 0, Qt::AlignLeft, false},
    {"USERNAME", 0, Qt::AlignLeft, false},
    {"DISPENSINGDATETIME", 0, Qt::AlignLeft, false},
};

} // namespace

OpenOrdersGrid::OpenOrdersGrid(
    QTableView *view, qv::db::TDatenmodul &datenmodul, const qv::db::TUmrechnungsEinheit &unit,
    const qv::language::SpeechTexts &texts, QObject *parent)
    : DataGrid(
        view, QStringLiteral("QueryGridOpenOrders"), DesignStatementOpenOrders(), datenmodul, openOrdersColumns,
        [&unit, &texts](qv::db::GridModel &grid) {
            OpenOrdersAfterOpen(grid, unit.Ausgabeformat, qv::language::statusDisplay(texts));
        }, parent)
{ }

} // namespace qv::orders
