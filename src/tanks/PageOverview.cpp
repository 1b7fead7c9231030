#include "tanks/PageOverview.h"

#include "ui_PageOverview.h"

#include "core/HandlerErrors.h"
#include "db/DispensingTable.h"
#include "db/TUsername.h"
#include "masterdata/DisplayUnit.h"
#include "tanks/ConsumptionOverviewBox.h"
#include "tanks/TankGroupBox.h"
#include "tanks/TankStore.h"

#include <QHBoxLayout>

namespace qv::tanks {

PageOverview::PageOverview(const qv::pages::PageContext &context, TankStore &tanks,
    qv::masterdata::MasterDataStore &masterData, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageOverview>()), m_tanks(tanks)
{
    ui->setupUi(this);
    m_consumption = new ConsumptionOverviewBox(context, masterData, this);
    m_tank = new TankGroupBox(context, tanks, this);
    // Side by side; the consumption takes what the window gives beyond the
    // design size, the tank keeps its width and takes the height.
    m_consumption->setMinimumSize(598, 530);
    m_tank->setMinimumSize(300, 530);
    m_tank->setMaximumWidth(300);
    auto *boxes = new QHBoxLayout(this);
    boxes->setContentsMargins(0, 0, 0, 0);
    boxes->setSpacing(2);
    boxes->addWidget(m_consumption, 1);
    boxes->addWidget(m_tank, 0);
    // A booking, a new capacity, a removed tank or a new warning level: the
    // warnings are looked at again.
    connect(&tanks, &TankStore::tankChanged, this, qv::core::guarded(m_tank, this, &PageOverview::watchTankLevels));
    connect(&context.dispensings, &qv::db::DispensingTable::dispensingStored, this, &PageOverview::followDispensing);
    connect(&context.dispensings, &qv::db::DispensingTable::orderReleased, this, &PageOverview::followDispensing);
}

PageOverview::~PageOverview() = default;

void PageOverview::TabSheetOverviewShow()
{
    // A workstation runs for weeks: the dates start from the present.
    m_consumption->followClock();
    m_tank->followClock();
    if (m_tank->shownQuality().isEmpty())
        m_tank->FillTankQualityList();
    if (m_consumption->isEmpty())
        m_consumption->ShowConsumptionOverview();
    m_tank->ShowTankData(m_tank->shownQuality());
}

void PageOverview::ActualizeTankData()
{
    m_tank->refreshShownTank();
}

void PageOverview::followDispensing()
{
    // The tank level follows every dispensing while it is shown, and the
    // warning levels are watched whether it is shown or not. The dispensing
    // is stored already: a tank that cannot be read is logged.
    try {
        if (isVisible())
            ActualizeTankData();
        watchTankLevels();
    } catch (const std::exception &e) {
        context().shell.WriteErrorLog(QStringLiteral("Tank: ") + QString::fromUtf8(e.what()));
    }
}

void PageOverview::watchTankLevels()
{
    const TankWarning::Look look = m_tanks.lookAtWarnings(context().username.Einheit);
    QStringList crossed;
    QStringList low;
    for (const WatchedTank &tank : look.crossed)
        crossed << warningLine(tank);
    for (const WatchedTank &tank : look.low)
        low << warningLine(tank);
    emit tanksLow(crossed, low);
}

// "Tank at warning level: 5W-30 (011) 95.00 ltr"
QString PageOverview::warningLine(const WatchedTank &tank)
{
    const qv::db::TUmrechnungsEinheit &unit = context().username.Einheit;
    const QString name = m_tanks.productName(tank.quality).trimmed();
    return context().texts.text(10110) + QStringLiteral(": ") + name + QStringLiteral(" (") + tank.quality
        + QStringLiteral(") ") + qv::masterdata::FormatDisplayValue(tank.level, unit) + QLatin1Char(' ') + unit.Einheit;
}

void PageOverview::setAdminMode(bool loggedIn)
{
    m_tank->setAdminMode(loggedIn);
}

void PageOverview::placeTexts()
{
    m_consumption->placeTexts();
    m_tank->placeTexts();
}

} // namespace qv::tanks
