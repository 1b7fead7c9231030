#pragma once

#include "db/DispensingStatus.h"

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class OrderStatusPage;
}

namespace qv::orders {

class OpenOrdersGrid;

// The page that changes the selected order's status: back to new, finished,
// deleted (which the controllers learn of), and all new orders deleted
// after the typed confirmation.
class OrderStatusPage : public qv::pages::Page {
    Q_OBJECT
public:
    OrderStatusPage(const qv::pages::PageContext &context, OpenOrdersGrid &grid, QWidget *parent = nullptr);
    ~OrderStatusPage() override;

    // Whether order numbers are padded with blanks instead of zeros (the
    // delete telegram names the order as the controllers have it).
    void setOrderNumberBlanks(bool blanks) { m_blanks = blanks; }
    // While the controller port is open, deleted orders go to the controllers.
    void setDevicePortOpen(bool open) { m_devicePortOpen = open; }
    // The grid's cursor moved: the number and the buttons follow its order.
    void showSelectedOrder();
    void placeTexts() override;

private:
    void setStatusOfCurrent(qv::db::DispensingStatus status);
    void ButtonNewOrderStatusClick();
    void ButtonFinishedOrderClick();
    void ButtonDeleteOrderClick();
    void ButtonDeleteAllNewOrdersClick();

    std::unique_ptr<Ui::OrderStatusPage> ui;
    OpenOrdersGrid &m_grid;
    bool m_blanks = false;
    bool m_devicePortOpen = false;
};

} // namespace qv::orders
