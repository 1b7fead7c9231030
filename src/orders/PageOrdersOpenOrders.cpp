// The orders page, its open-orders part: the grid with its columns and its
// cursor kept across refreshes, the search, and the status changes.

#include "orders/PageOrders.h"

#include "app/MainServices.h"
#include "db/GridModel.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "orders/OpenOrdersQuery.h"
#include "orders/OrderEntry.h"
#include "orders/OrderStore.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace qv::orders {

namespace {

struct GridColumn {
    const char *field;
    int width; // 0: hidden
    Qt::Alignment alignment;
    // When set, the column's title takes the same alignment as its cells.
    bool titleToo;
};

// The position of an entry here is its view column: attachGrid hides or sizes column i by entry i,
// and hands the fields to the model in the same order.
const GridColumn openOrdersColumns[] = {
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

// Sets the row height, row-header width and grid lines of the open-orders table; no model is
// involved yet.
void PageOrders::setupGrid()
{
    QTableView *grid = ui.DBGridOpenOrders;
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setFixedWidth(14);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setShowGrid(true);
}

// Takes the model as m_grid, tells it which fields to show and how to align them, then sizes the
// columns and connects the cursor keeping.
void PageOrders::attachGrid(qv::db::GridModel *model)
{
    m_grid = model;
    QStringList fields;
    for (const GridColumn &c : openOrdersColumns) {
        fields << QString::fromLatin1(c.field);
        model->setFieldAlignment(QString::fromLatin1(c.field), c.alignment, c.titleToo);
    }
    model->setDisplayColumns(fields);
    // setModel gives the view its selection model, so the currentRowChanged connection at the end
    // has to come after this line.
    ui.DBGridOpenOrders->setModel(model);
    for (int i = 0; i < int(std::size(openOrdersColumns)); ++i) {
        if (openOrdersColumns[i].width == 0)
            ui.DBGridOpenOrders->setColumnHidden(i, true);
        else
            ui.DBGridOpenOrders->setColumnWidth(i, openOrdersColumns[i].width);
    }

    // A refresh re-reads the rows; the cursor stays on its order, or on its
    // place when the order is gone.
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        // Taken before the rows go, for the reset lambda below: the cursor's place and its
        // DISPENSING key, -1 for both when no row is current.
        m_keptRow = currentRow();
        m_keptKey = m_keptRow >= 0 ? m_grid->rawValue(m_keptRow, QStringLiteral("DISPENSING")).toLongLong() : -1;
    });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        // The key is looked for first; when its row is gone the old place is clamped, so a kept
        // row 7 with 5 rows left selects row 4, and an empty result selects nothing.
        if (m_keptKey < 0 || !selectKey(m_keptKey)) {
            const int rows = m_grid->rowCount();
            if (rows > 0)
                ui.DBGridOpenOrders->selectRow(std::clamp(m_keptRow, 0, rows - 1));
        }
        // Called even when the selection did not move, so the labels and buttons show the status
        // just read.
        dsOpenOrdersDataChange();
    });
    connect(ui.DBGridOpenOrders->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &PageOrders::dsOpenOrdersDataChange);
}

// --- Open orders --------------------------------------------------------------

void PageOrders::openGrid(const QString &sql, const QVector<QPair<QString, QVariant>> &parameters)
{
    // Painting stops while the statement is swapped; the catch turns it back on before passing the
    // error up, otherwise the table would stay frozen.
    ui.DBGridOpenOrders->setUpdatesEnabled(false);
    // Not closed first: should the new statement fail, the grid keeps its
    // rows and stays open, so the next refresh tries again.
    m_grid->setStatement(sql);
    // Parameters of an earlier search are dropped, so the statement sees only those passed with
    // it.
    m_grid->clearParameters();
    for (const auto &[name, value] : parameters)
        m_grid->setParameter(name, value);
    try {
        m_grid->open(m_main.Datenmodul().connection());
        // The display formats are set again after every open, in the user's output unit.
        m_main.Datenmodul().QueryGridOpenOrdersAfterOpen(m_main.Username().Einheit.Ausgabeformat);
    } catch (...) {
        ui.DBGridOpenOrders->setUpdatesEnabled(true);
        throw;
    }
    ui.DBGridOpenOrders->setUpdatesEnabled(true);
}

void PageOrders::ShowOpenOrders()
{
    if (!m_grid)
        return;
    openGrid(ShowOpenOrdersStatement(m_main.Username().Einheit), {});
}

OrderSearch PageOrders::currentSearch() const
{
    OrderSearch s;
    // With none of these radio buttons checked, s.status keeps the default OrderSearch gives it.
    if (ui.RadioButtonSearchNewOrder->isChecked())
        s.status = StatusChoice::New;
    else if (ui.RadioButtonSearchOrderEnable->isChecked())
        s.status = StatusChoice::Released;
    else if (ui.RadioButtonSearchOrderActiv->isChecked())
        s.status = StatusChoice::Running;
    else if (ui.RadioButtonSearchOrderInterrupted->isChecked())
        s.status = StatusChoice::Interrupted;
    else if (ui.RadioButtonSearchOrderFinished->isChecked())
        s.status = StatusChoice::Finished;
    s.text = ui.EditSearchOrder->text();
    // Checked means the dates are ignored; from and upTo are still read either way.
    s.withoutPeriod = ui.CheckBoxSearchDate->isChecked();
    s.from = ui.DateTimePickerSearchFrom->date();
    s.upTo = ui.DateTimePickerSearchUpTo->date();
    return s;
}

void PageOrders::SearchOpenOrders()
{
    // boolAuftragSuchen is false while ButtonResetSearchClick sets its controls, so searches those
    // changes set off return here; the reset then runs one search itself.
    if (!boolAuftragSuchen || !m_grid || !m_main.Datenmodul().isConnected())
        return;
    const GridStatement statement = SearchOpenOrdersStatement(currentSearch(), m_main.Username().Einheit);
    openGrid(statement.sql, statement.parameters);
}

void PageOrders::RefreshGrid()
{
    if (!m_grid || !m_grid->isOpen())
        return;
    try {
        // Only std::exception is caught here; anything else passes to the caller.
        m_grid->refresh();
    } catch (const std::exception &e) {
        // The grid keeps showing what it showed, and the next refresh tries
        // again; the technician sees why on the debug monitor.
        if (m_main.DebugMonitorActive())
            m_main.DebugAnzeigeLog(
                QStringLiteral("open orders: refresh failed - ") + QString::fromUtf8(e.what()).simplified(), true);
    }
}

void PageOrders::EditSearchOrderChange()
{
    // Restarting on every keystroke means the search runs once, when typing pauses for the timer's
    // interval.
    TimerSearchOrder.stop();
    TimerSearchOrder.start();
}

void PageOrders::TimerSearchOrderTimer()
{
    TimerSearchOrder.stop();
    SearchOpenOrders();
}

void PageOrders::CheckBoxSearchDateClick()
{
    // The box marks a search without a period, so the date pickers are enabled only while it is
    // clear.
    const bool withPeriod = !ui.CheckBoxSearchDate->isChecked();
    ui.DateTimePickerSearchFrom->setEnabled(withPeriod);
    ui.DateTimePickerSearchUpTo->setEnabled(withPeriod);
    SearchOpenOrders();
}

void PageOrders::ButtonResetSearchClick()
{
    boolAuftragSuchen = false;
    ui.RadioButtonSearch1->setChecked(true);
    ui.EditSearchOrder->clear();
    ui.CheckBoxSearchDate->setChecked(true);
    ResetSearchDates();
    boolAuftragSuchen = true;
    SearchOpenOrders();
}

int PageOrders::currentRow() const
{
    const QModelIndex current = ui.DBGridOpenOrders->currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool PageOrders::selectKey(qint64 dispensing)
{
    if (!m_grid)
        return false;
    // Scans the rows in order; the first with the key becomes current. On no match it returns
    // false and the selection stays as it was.
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->rawValue(row, QStringLiteral("DISPENSING")).toLongLong() == dispensing) {
            ui.DBGridOpenOrders->selectRow(row);
            return true;
        }
    }
    return false;
}

void PageOrders::dsOpenOrdersDataChange()
{
    // All three status buttons start disabled; the switch below enables at most one, chosen by the
    // row's status.
    ui.ButtonNewOrderStatus->setEnabled(false);
    ui.ButtonFinishedOrder->setEnabled(false);
    ui.ButtonDeleteOrder->setEnabled(false);
    const int row = currentRow();
    // Without a current row the number, barcode label and preview are cleared and the barcode
    // button is turned off.
    if (!m_grid || m_grid->rowCount() == 0 || row < 0) {
        ui.LabelSelectOrdernumber->clear();
        ui.LabelBarcodeNumber->clear();
        ui.ButtonBarcode->setEnabled(false);
        ui.LabelPreviewBarcode->clear();
        return;
    }
    const QString number = m_grid->rawValue(row, QStringLiteral("ORDERNUMBER")).toString();
    ui.LabelSelectOrdernumber->setText(number);
    ui.LabelBarcodeNumber->setText(number);
    ui.ButtonBarcode->setEnabled(true);
    switch (ActionForStatus(m_grid->rawValue(row, QStringLiteral("STATUS")).toInt())) {
    case StatusAction::DeleteOrder:
        ui.ButtonDeleteOrder->setEnabled(true);
        break;
    case StatusAction::SetNew:
        ui.ButtonNewOrderStatus->setEnabled(true);
        break;
    case StatusAction::SetFinished:
        ui.ButtonFinishedOrder->setEnabled(true);
        break;
    case StatusAction::None:
        break;
    }
    updatePreview();
}

void PageOrders::setStatusOfCurrent(int status)
{
    const int row = currentRow();
    if (!m_grid || row < 0)
        return;
    // The row is found by its DISPENSING key, passed as text; the refresh afterwards keeps the
    // cursor on this order with its new status.
    const qint64 key = m_grid->rawValue(row, QStringLiteral("DISPENSING")).toLongLong();
    m_main.Datenmodul().UpdateOneTableDataRecord(QStringLiteral("DISPENSINGDATA"), QStringLiteral("STATUS"),
        qint64(status), QStringLiteral("DISPENSING"), QString::number(key));
    RefreshGrid();
}

void PageOrders::ButtonNewOrderStatusClick()
{
    setStatusOfCurrent(0);
}

void PageOrders::ButtonFinishedOrderClick()
{
    setStatusOfCurrent(6);
}

void PageOrders::ButtonDeleteOrderClick()
{
    const int row = currentRow();
    if (!m_grid || row < 0)
        return;
    // Read now, while the grid still holds the row; the delete telegram needs number and position
    // after the row is gone.
    const qint64 key = m_grid->rawValue(row, QStringLiteral("DISPENSING")).toLongLong();
    const QString number = m_grid->rawValue(row, QStringLiteral("ORDERNUMBER")).toString();
    const QString position = m_grid->rawValue(row, QStringLiteral("ORDERPOSITION")).toString();
    // The row goes first: should the delete fail, no controller has been
    // told to drop an order that is still there.
    DeleteOrder(m_main.Datenmodul().connection(), key);
    // The controllers are told only while their port is open; the checkbox decides whether the
    // number is padded with blanks.
    if (m_main.DevicePortOpen())
        m_main.NewOrderData(BuildDeleteOrderText(number, position, ui.CheckBoxLeerzeichen->isChecked()));
    RefreshGrid();
}

void PageOrders::ButtonDeleteAllNewOrdersClick()
{
    // A refused confirmation leaves every order as it is.
    if (!m_main.ConfirmDeletion())
        return;
    DeleteAllNewOrders(m_main.Datenmodul().connection());
    RefreshGrid();
}

} // namespace qv::orders
