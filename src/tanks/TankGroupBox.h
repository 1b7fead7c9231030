#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class TankGroupBox;
}

namespace qv::tanks {

// The tank group of the overview tab: one product's computed tank level with
// its gauge, refills and the warning level.
class TankGroupBox : public qv::pages::Page {
    Q_OBJECT
public:
    explicit TankGroupBox(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~TankGroupBox() override;

private:
    std::unique_ptr<Ui::TankGroupBox> ui;
};

} // namespace qv::tanks
