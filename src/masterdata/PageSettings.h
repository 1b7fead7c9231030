#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageSettings;
}

namespace qv::masterdata {

// The settings tab: products at the dispensing points, product and operator names.
class PageSettings : public qv::pages::Page {
    Q_OBJECT
public:
    explicit PageSettings(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~PageSettings() override;

    // The tab is shown: the point lists are read on the first showing, the
    // list of operators with dispensings on every showing.
    void TabSheetSettingsShow();

signals:
    // A product name was saved: the views that show product names follow.
    void productNameSaved();

private:
    std::unique_ptr<Ui::PageSettings> ui;
};

} // namespace qv::masterdata
