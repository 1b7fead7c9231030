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
    // Most counts read the whole orders table, seconds on a large one: they
    // are read on a worker, one after another, and each is shown as it
    // comes while the window and the line go on. The figures shown before
    // stay until their new ones are there.
    if (m_reader->busy())
        return;
    ui->ProgressFiguresBusy->setVisible(true);
    readFigure(0);
}

void PageDataBase::readFigure(int index)
{
    using qv::tanks::DatabaseFigure;
    if (index >= qv::tanks::DatabaseFigureCount) {
        ui->ProgressFiguresBusy->setVisible(false);
        emit figuresShown();
        return;
    }
    const auto figure = DatabaseFigure(index);
    const qv::db::TUmrechnungsEinheit unit = context().username.Einheit;
    m_reader->start<double>(
        context().datenmodul.connection().params(),
        [figure, unit](qv::db::FbConnection &db) { return qv::tanks::ReadDatabaseFigure(db, figure, unit); },
        [this, figure, unit, index](double value) {
            switch (figure) {
            case DatabaseFigure::OpenOrders:
                ui->LabelCountOpenOrders->setText(QString::number(qint64(value)));
                break;
            case DatabaseFigure::Released:
                ui->LabelCountAbgaben->setText(QString::number(qint64(value)));
                break;
            case DatabaseFigure::InFuture:
                ui->LabelCountOrderInFuture->setText(QString::number(qint64(value)));
                break;
            case DatabaseFigure::TotalQuantity:
                ui->LabelTotalQuantity->setText(qv::tanks::TotalQuantityText(value, unit));
                break;
            }
            readFigure(index + 1);
        },
        [this](const QString &why) {
            ui->ProgressFiguresBusy->setVisible(false);
            context().shell.WriteErrorLog(QStringLiteral("Database figures: ") + why);
            emit figuresShown();
        });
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
