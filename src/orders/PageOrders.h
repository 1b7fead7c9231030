#pragma once

#include "orders/OrderEntryPage.h"
#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageOrders;
}
namespace qv::db {
class GridModel;
}
namespace qv::device {
class DeviceLink;
}

namespace qv::masterdata {
class MasterDataStore;
}

namespace qv::orders {

class BarcodePrinter;
class OpenOrdersGrid;
class OrderSearchPage;
class OrderStatusPage;

// The orders tab: the open-orders grid above, and below it the pages that
// create an order (with its label), search the grid and change an order's
// status.
class PageOrders : public qv::pages::Page {
    Q_OBJECT
public:
    PageOrders(const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData,
        BarcodePrinter &labelPrinter, qv::device::DeviceLink &link, QWidget *parent = nullptr);
    ~PageOrders() override;

    const qv::db::GridModel &grid() const;

    // --- What the window tells the tab
    using OrderOptions = OrderEntryPage::OrderOptions;
    void ApplyOrderOptions(const OrderOptions &options);
    // The label model as stored ("VRK 2" when true); nothing is written back.
    void ApplyLabelModel(bool vrk2);
    // The preset limits as the stored gateway option and unit say (at
    // start-up; later changes it follows itself).
    void applyGatewayOption();
    // Creating orders and changing their status are for the administrator.
    void setAdminMode(bool loggedIn);
    void placeTexts() override;

    // --- The views
    // The open orders anew, in the display unit (after a change of unit or
    // decimals too).
    void ShowOpenOrders();
    // Re-runs the grid's statement as it stands; the cursor stays on its row.
    void RefreshGrid();
    // The tab is shown: the grid and the product list are read the first time.
    void TabSheetOrdersShow();
    void tabShown() override { TabSheetOrdersShow(); }
    void FillOrderQualityList();
    // A product was renamed on the settings tab.
    void qualityNamesChanged();

private:
    void setLabelPortOpen(bool open);
    void setDevicePortOpen(bool open);
    void SearchOpenOrders();
    void PageControlOrderChange();
    void dsOpenOrdersDataChange();

    std::unique_ptr<Ui::PageOrders> ui;
    OpenOrdersGrid *m_grid;
    OrderEntryPage *m_entry;
    OrderSearchPage *m_search;
    OrderStatusPage *m_status;
};

} // namespace qv::orders
