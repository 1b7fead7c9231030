#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageData;
}

namespace qv::results {

// The data tab: result display, deletion and printing pages above the result grid.
class PageData : public qv::pages::Page {
    Q_OBJECT
public:
    explicit PageData(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~PageData() override;

    // The deletion and printing pages are there only for the administrator;
    // logging in shows the result display.
    void setAdminMode(bool loggedIn);

private:
    std::unique_ptr<Ui::PageData> ui;
};

} // namespace qv::results
