#include "tanks/PageOverview.h"

#include "ui_PageOverview.h"

#include "tanks/ConsumptionOverviewBox.h"
#include "tanks/TankGroupBox.h"

namespace qv::tanks {

PageOverview::PageOverview(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageOverview>())
{
    ui->setupUi(this);
    m_consumption = new ConsumptionOverviewBox(context, this);
    m_consumption->setGeometry(0, 0, 610, 530);
    m_tank = new TankGroupBox(context, this);
    m_tank->setGeometry(612, 0, 285, 530);
}

PageOverview::~PageOverview() = default;

void PageOverview::TabSheetOverviewShow()
{
    if (m_consumption->isEmpty())
        m_consumption->ShowConsumptionOverview();
}

void PageOverview::ActualizeTankData() { }

void PageOverview::setAdminMode(bool) { }

void PageOverview::placeTexts()
{
    m_consumption->placeTexts();
    m_tank->placeTexts();
}

} // namespace qv::tanks
