#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageOverview;
}

namespace qv::tanks {

class ConsumptionOverviewBox;
class TankGroupBox;

// The overview tab: the consumption figures of a period beside the computed
// level of one product's tank.
class PageOverview : public qv::pages::Page {
    Q_OBJECT
public:
    explicit PageOverview(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~PageOverview() override;

    // The tab is shown: the product list is read the first time, the
    // overview is computed when it is empty, and the tank is shown anew.
    void TabSheetOverviewShow();
    // A dispensing was recorded or an order released while the tab is shown:
    // the tank level follows.
    void ActualizeTankData();
    void setAdminMode(bool loggedIn);
    void placeTexts() override;

private:
    std::unique_ptr<Ui::PageOverview> ui;
    ConsumptionOverviewBox *m_consumption;
    TankGroupBox *m_tank;
};

} // namespace qv::tanks
