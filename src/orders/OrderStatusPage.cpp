/*
 * Shows the order number of the grid's current row and enables at most one of three status
 * buttons, chosen by ActionForStatus from the row's status. The buttons set the status or delete
 * the order through context().dispensings, and the grid follows the table's change signal. A
 * single delete also tells the controllers while their port is open. Deleting all new orders needs
 * the user's confirmation first.
 */
#include "orders/OrderStatusPage.h"

#include "ui_OrderStatusPage.h"

#include "core/HandlerErrors.h"
#include "db/DispensingTable.h"
#include "orders/OpenOrdersGrid.h"
#include "orders/OpenOrdersQuery.h"
#include "orders/OrderEntry.h"
#include "orders/OrderStore.h"

namespace qv::orders {

OrderStatusPage::OrderStatusPage(const qv::pages::PageContext &context, OpenOrdersGrid &grid, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::OrderStatusPage>()), m_grid(grid)
{
    ui->setupUi(this);
    ui->LabelSelectOrdernumber->clear();
    connect(ui->ButtonNewOrderStatus, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonNewOrderStatus, this, &OrderStatusPage::ButtonNewOrderStatusClick));
    connect(ui->ButtonFinishedOrder, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonFinishedOrder, this, &OrderStatusPage::ButtonFinishedOrderClick));
    connect(ui->ButtonDeleteOrder, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDeleteOrder, this, &OrderStatusPage::ButtonDeleteOrderClick));
    connect(ui->ButtonDeleteAllNewOrders, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDeleteAllNewOrders, this, &OrderStatusPage::ButtonDeleteAllNewOrdersClick));
}

OrderStatusPage::~OrderStatusPage() = default;

void OrderStatusPage::placeTexts()
{
    qv::pages::placeCaptionAndValue(ui->LabelOrderOrdernumber, ui->LabelSelectOrdernumber);
}

void OrderStatusPage::showSelectedOrder()
{
    // All three start disabled, so only the button for the row's status is enabled, and
    // StatusAction::None leaves all of them off.
    ui->ButtonNewOrderStatus->setEnabled(false);
    ui->ButtonFinishedOrder->setEnabled(false);
    ui->ButtonDeleteOrder->setEnabled(false);
    const int row = m_grid.currentRow();
    if (m_grid.rowCount() == 0 || row < 0) {
        ui->LabelSelectOrdernumber->clear();
        return;
    }
    ui->LabelSelectOrdernumber->setText(m_grid.value(row, "ORDERNUMBER").toString());
    switch (ActionForStatus(m_grid.value(row, "STATUS").toInt())) {
    case StatusAction::DeleteOrder:
        ui->ButtonDeleteOrder->setEnabled(true);
        break;
    case StatusAction::SetNew:
        ui->ButtonNewOrderStatus->setEnabled(true);
        break;
    case StatusAction::SetFinished:
        ui->ButtonFinishedOrder->setEnabled(true);
        break;
    case StatusAction::None:
        break;
    }
}

void OrderStatusPage::setStatusOfCurrent(qv::db::DispensingStatus status)
{
    const qint64 key = m_grid.currentKey();
    // A negative key means there is no current order, so nothing is written.
    if (key < 0)
        return;
    // The grid follows the table's change signal.
    context().dispensings.setStatus(key, status);
}

void OrderStatusPage::ButtonNewOrderStatusClick()
{
    setStatusOfCurrent(qv::db::DispensingStatus::New);
}

void OrderStatusPage::ButtonFinishedOrderClick()
{
    setStatusOfCurrent(qv::db::DispensingStatus::Finished);
}

void OrderStatusPage::ButtonDeleteOrderClick()
{
    const int row = m_grid.currentRow();
    if (row < 0)
        return;
    // Number and position are read before the delete, because the row is gone afterwards.
    const qint64 key = m_grid.value(row, "DISPENSING").toLongLong();
    const QString number = m_grid.value(row, "ORDERNUMBER").toString();
    const QString position = m_grid.value(row, "ORDERPOSITION").toString();
    // The row goes first: should the delete fail, no controller has been
    // told to drop an order that is still there.
    context().dispensings.deleteOrder(key);
    // The controllers are told only while the port is open. The order number is padded with blanks
    // or zeros as m_blanks says.
    if (m_devicePortOpen)
        context().dispensings.announceOrderText(BuildDeleteOrderText(number, position, m_blanks));
}

void OrderStatusPage::ButtonDeleteAllNewOrdersClick()
{
    // If the user declines, nothing is deleted.
    if (!context().confirmDeletion())
        return;
    context().dispensings.deleteAllNewOrders();
}

} // namespace qv::orders
