#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageOverview;
}

namespace qv::tanks {

// The overview tab: tank levels and consumption figures.
class PageOverview : public qv::pages::Page {
    Q_OBJECT
public:
    explicit PageOverview(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~PageOverview() override;

private:
    std::unique_ptr<Ui::PageOverview> ui;
};

} // namespace qv::tanks
