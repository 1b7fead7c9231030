#include "tanks/ConsumptionOverviewBox.h"

#include "ui_ConsumptionOverviewBox.h"

namespace qv::tanks {

ConsumptionOverviewBox::ConsumptionOverviewBox(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::ConsumptionOverviewBox>())
{
    ui->setupUi(this);
}

ConsumptionOverviewBox::~ConsumptionOverviewBox() = default;

bool ConsumptionOverviewBox::isEmpty() const
{
    return true;
}

void ConsumptionOverviewBox::ShowConsumptionOverview() { }

} // namespace qv::tanks
