#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class OrderEntryPage;
}

namespace qv::orders {

class BarcodePrinter;
class OpenOrdersGrid;
class OrderLabelBox;
class PresetFilter;

// The page that creates an order: number, position, preset quantity,
// product and additional text with their five options, the button that
// stores the order, tells the controllers and prints its label, and the
// label box beside them.
class OrderEntryPage : public qv::pages::Page {
    Q_OBJECT
public:
    OrderEntryPage(const qv::pages::PageContext &context, OpenOrdersGrid &grid, BarcodePrinter &labelPrinter,
        QWidget *parent = nullptr);
    ~OrderEntryPage() override;

    // The five order options as stored for the workstation: their effects
    // are applied, nothing is written back.
    struct OrderOptions {
        bool blanks = false;
        bool position = false;
        bool preset = true;
        bool additional = false;
        bool quality = true;
    };
    void ApplyOrderOptions(const OrderOptions &options);
    // The preset limits in the display unit; the field is reset to the minimum.
    void ShowAbgabeLimits(double min, double max);
    void setGateway(bool gateway) { m_gateway = gateway; }
    // While the controller port is open, new orders go to the controllers.
    void setDevicePortOpen(bool open) { m_devicePortOpen = open; }
    bool orderNumberBlanks() const;
    OrderLabelBox &labels() const { return *m_labels; }

    void FillOrderQualityList();
    // A product was renamed: the name shown for a new order follows.
    void qualityNamesChanged();
    // The product list is read when the tab is first shown.
    void fillProductsOnce();
    void placeTexts() override;

signals:
    // A new order is stored: its telegram text for every online controller.
    void orderCreated(const QString &orderText);
    // Order numbers are now padded with blanks (true) or zeros.
    void orderNumberBlanksChanged(bool blanks);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();
    void ButtonAuftragSendenClick();
    void ButtonAuftragSendenExit();
    void EditAuftragsnummerExit();
    void EditPositionExit();
    void EditVorwahlmengeExit();
    void ComboBoxQualityChange();
    // The notices beside the order number and the preset quantity say what
    // keeps an order from being created as typed. The number's follows every
    // change; the preset's appears when the field is left or the button
    // clicked (not while a quantity is half typed) and follows every change
    // from then on.
    void showOrderNumberNotice();
    void showPresetNotice(bool appear);
    void CheckBoxLeerzeichenClick();
    void CheckBoxPositionClick();
    void CheckBoxVorwahlmengeClick();
    void CheckBoxZusatztextClick();
    void CheckBoxQualityClick();

    std::unique_ptr<Ui::OrderEntryPage> ui;
    OpenOrdersGrid &m_grid;
    OrderLabelBox *m_labels;
    // Every text the program puts into the preset field goes through it.
    PresetFilter *m_presetFilter = nullptr;
    double m_minPreset = 0;
    double m_maxPreset = 99.99;
    bool m_gateway = false;
    bool m_devicePortOpen = false;
};

} // namespace qv::orders
