#include "results/PageData.h"

#include "ui_PageData.h"

namespace qv::results {

PageData::PageData(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageData>())
{
    ui->setupUi(this);
    ui->PageControlData->setCurrentIndex(0);
}

PageData::~PageData() = default;

void PageData::setAdminMode(bool loggedIn)
{
    qv::pages::setTabPageVisible(ui->PageControlData, ui->TabSheetAbgabeDatenDelete, loggedIn);
    qv::pages::setTabPageVisible(ui->PageControlData, ui->TabSheetPrinting, loggedIn);
    if (loggedIn)
        ui->PageControlData->setCurrentWidget(ui->TabSheetAbgabeDaten);
}

} // namespace qv::results
