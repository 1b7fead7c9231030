#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class ConsumptionOverviewBox;
}

namespace qv::tanks {

// The consumption overview of the overview tab: the dispensed quantity of a
// period per product and per operator, the count and the total, as text that
// can be copied, and beside it as a bar chart.
class ConsumptionOverviewBox : public qv::pages::Page {
    Q_OBJECT
public:
    explicit ConsumptionOverviewBox(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~ConsumptionOverviewBox() override;

    // Nothing computed yet: the tab computes it on its first showing.
    bool isEmpty() const;
    // Rebuilds the text and the chart for the chosen period.
    void ShowConsumptionOverview();

private:
    std::unique_ptr<Ui::ConsumptionOverviewBox> ui;
};

} // namespace qv::tanks
