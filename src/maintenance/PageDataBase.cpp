#include "maintenance/PageDataBase.h"

#include "ui_PageDataBase.h"

#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "pages/BusyCursor.h"
#include "tanks/DatabaseFigures.h"

namespace qv::maintenance {

PageDataBase::PageDataBase(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageDataBase>())
{
    ui->setupUi(this);
}

PageDataBase::~PageDataBase() = default;

void PageDataBase::TabSheetDataBaseShow()
{
    const qv::pages::BusyCursor busy; // the counts read the whole orders table
    const qv::tanks::DatabaseFigures figures
        = qv::tanks::ReadDatabaseFigures(context().datenmodul.connection(), context().username.Einheit);
    ui->LabelCountOpenOrders->setText(QString::number(figures.openOrders));
    ui->LabelCountAbgaben->setText(QString::number(figures.released));
    ui->LabelCountOrderInFuture->setText(QString::number(figures.inFuture));
    ui->LabelTotalQuantity->setText(qv::tanks::TotalQuantityText(figures.totalQuantity, context().username.Einheit));
}

void PageDataBase::placeTexts()
{
    // The captions stand in a column with their figures beside them.
    for (QLabel *caption : {ui->Label12, ui->Label17, ui->Label27, ui->Label16})
        caption->setText(caption->text() + QLatin1Char(':'));
}

void PageDataBase::setDatabaseInformation(const QString &information)
{
    ui->LabelInformation->setToolTip(information);
}

} // namespace qv::maintenance
