#include "maintenance/PageDataBase.h"

#include "ui_PageDataBase.h"

#include "db/BackgroundRead.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "tanks/DatabaseFigures.h"

namespace qv::maintenance {

PageDataBase::PageDataBase(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageDataBase>())
{
    ui->setupUi(this);
    m_reader = new qv::db::BackgroundRead(this);
}

PageDataBase::~PageDataBase() = default;

void PageDataBase::TabSheetDataBaseShow()
{
    // The counts read the whole orders table, seconds on a large one: they
    // are read on a worker while the window and the line go on. The figures
    // shown before stay until the new ones are there.
    const qv::db::TUmrechnungsEinheit unit = context().username.Einheit;
    const bool started = m_reader->start<qv::tanks::DatabaseFigures>(
        context().datenmodul.connection().params(),
        [unit](qv::db::FbConnection &db) { return qv::tanks::ReadDatabaseFigures(db, unit); },
        [this, unit](const qv::tanks::DatabaseFigures &figures) {
            ui->ProgressFiguresBusy->setVisible(false);
            ui->LabelCountOpenOrders->setText(QString::number(figures.openOrders));
            ui->LabelCountAbgaben->setText(QString::number(figures.released));
            ui->LabelCountOrderInFuture->setText(QString::number(figures.inFuture));
            ui->LabelTotalQuantity->setText(qv::tanks::TotalQuantityText(figures.totalQuantity, unit));
            emit figuresShown();
        },
        [this](const QString &why) {
            ui->ProgressFiguresBusy->setVisible(false);
            context().shell.WriteErrorLog(QStringLiteral("Database figures: ") + why);
            emit figuresShown();
        });
    if (started)
        ui->ProgressFiguresBusy->setVisible(true);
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
