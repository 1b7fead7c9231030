#include "maintenance/PageDataBase.h"

#include "ui_PageDataBase.h"

namespace qv::maintenance {

PageDataBase::PageDataBase(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageDataBase>())
{
    ui->setupUi(this);
}

PageDataBase::~PageDataBase() = default;

void PageDataBase::TabSheetDataBaseShow() { }

void PageDataBase::setDatabaseInformation(const QString &information)
{
    ui->LabelInformation->setToolTip(information);
}

} // namespace qv::maintenance
