#include "tanks/TankGroupBox.h"

#include "ui_TankGroupBox.h"

namespace qv::tanks {

TankGroupBox::TankGroupBox(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::TankGroupBox>())
{
    ui->setupUi(this);
}

TankGroupBox::~TankGroupBox() = default;

} // namespace qv::tanks
