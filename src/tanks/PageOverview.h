#pragma once

#include "pages/PageContext.h"
#include "tanks/TankWarning.h"

#include <QStringList>

#include <memory>

namespace Ui {
class PageOverview;
}

namespace qv::masterdata {
class MasterDataStore;
}

namespace qv::tanks {

class ConsumptionOverviewBox;
class TankGroupBox;
class TankStore;

// The overview tab: the consumption figures of a period beside the computed
// level of one product's tank. It also watches the tanks' warning levels,
// whether the tab is shown or not.
class PageOverview : public qv::pages::Page {
    Q_OBJECT
public:
    PageOverview(const qv::pages::PageContext &context, TankStore &tanks, qv::masterdata::MasterDataStore &masterData,
        QWidget *parent = nullptr);
    ~PageOverview() override;

    // The tab is shown: the product list is read the first time, the
    // overview is computed when it is empty, and the tank is shown anew.
    void TabSheetOverviewShow();
    void tabShown() override { TabSheetOverviewShow(); }
    // The shown tank's level anew.
    void ActualizeTankData();
    // The link released an order or stored a dispensing: the shown tank
    // follows and the warning levels are looked at.
    void followDispensing();
    // Looks at every tank with a warning level: after a dispensing, a refill
    // and at start-up. Tanks that went low since the last look are told
    // through tanksLow.
    void watchTankLevels();
    void setAdminMode(bool loggedIn);
    void placeTexts() override;

signals:
    // crossed: one line per tank that went low since the last look; low:
    // one line per tank at or below its warning level now (empty when none).
    void tanksLow(const QStringList &crossed, const QStringList &low);

private:
    QString warningLine(const WatchedTank &tank);

    std::unique_ptr<Ui::PageOverview> ui;
    ConsumptionOverviewBox *m_consumption;
    TankGroupBox *m_tank;
    TankStore &m_tanks;
};

} // namespace qv::tanks
