#include "masterdata/PageSettings.h"

#include "ui_PageSettings.h"

namespace qv::masterdata {

PageSettings::PageSettings(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageSettings>())
{
    ui->setupUi(this);
}

PageSettings::~PageSettings() = default;

void PageSettings::TabSheetSettingsShow() { }

} // namespace qv::masterdata
