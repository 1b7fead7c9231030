#pragma once

#include "pages/PageContext.h"

#include <array>
#include <memory>

class QComboBox;
class QPushButton;

namespace Ui {
class PageSettings;
}

namespace qv::masterdata {

class MasterDataStore;

// The settings tab: products at the dispensing points, product and operator names.
class PageSettings : public qv::pages::Page {
    Q_OBJECT
public:
    PageSettings(const qv::pages::PageContext &context, MasterDataStore &masterData, QWidget *parent = nullptr);
    ~PageSettings() override;

    // The tab is shown: the point lists are read on the first showing, the
    // list of operators with dispensings on every showing.
    void TabSheetSettingsShow();
    void tabShown() override { TabSheetSettingsShow(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Products at the points of the shown controller address.
    void ShowPointQualities(const QString &address);
    void UpDownProductClick(bool next);
    void ComboBoxProduct1Select(QComboBox *list);
    void ButtonSaveQuality1Click(QPushButton *button);

    // Product names.
    void UpDownQualityNrClick(bool next);
    void ButtonSaveQualityClick();
    void showProductName(const QString &product);
    void showGroupMark();

    // Operator names.
    void FillUserNumberList();
    void UpDownUserNumberClick(bool next);
    void ComboBoxUserNumberSelect();
    void ButtonSaveUserNameClick();
    void showOperator(const QString &number);

    std::unique_ptr<Ui::PageSettings> ui;
    MasterDataStore &m_masterData;
    // The lists and save buttons of points 1 to 10.
    std::array<QComboBox *, 10> m_pointLists{};
    std::array<QPushButton *, 10> m_pointButtons{};
};

} // namespace qv::masterdata
