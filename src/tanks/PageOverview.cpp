#include "tanks/PageOverview.h"

#include "ui_PageOverview.h"

namespace qv::tanks {

PageOverview::PageOverview(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageOverview>())
{
    ui->setupUi(this);
}

PageOverview::~PageOverview() = default;

} // namespace qv::tanks
