#pragma once

#include "orders/OrderEntry.h"
#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class OrderEntryPage;
}

namespace qv::masterdata {
class MasterDataStore;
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
    OrderEntryPage(const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData,
        OpenOrdersGrid &grid, BarcodePrinter &labelPrinter, QWidget *parent = nullptr);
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
    // The preset limits and the quantities as the gateway option and the
    // unit stand in the settings record; followed on every change of them.
    void applyGatewayOption();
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
    void EditAuftragsnummerEdited(const QString &text);
    // What did not fit into the order number: said beside it.
    void orderNumberCut(const QString &kept, const QString &cut);
    // The notices beside the order number and the preset quantity, in the
    // display language, from the state below.
    void showNotices();
    void CheckBoxLeerzeichenClick();
    void CheckBoxPositionClick();
    void CheckBoxVorwahlmengeClick();
    void CheckBoxZusatztextClick();
    void CheckBoxQualityClick();

    std::unique_ptr<Ui::OrderEntryPage> ui;
    qv::masterdata::MasterDataStore &m_masterData;
    OpenOrdersGrid &m_grid;
    OrderLabelBox *m_labels;
    // Every text the program puts into the preset field goes through it.
    PresetFilter *m_presetFilter = nullptr;
    double m_minPreset = 0;
    double m_maxPreset = 99.99;
    // A field the program corrected or cut says so beside it until the user
    // edits it. Unseen: the next click on the button is refused, and the
    // notice adds that nothing was created (Refused). A cut order number
    // goes on refusing until the field is changed; a corrected preset has
    // been seen after that one refusal.
    enum class Notice { None, Unseen, Refused };
    Notice m_numberNotice = Notice::None;
    QString m_numberCut; // what was not taken since the user's last edit
    QString m_numberKept; // the field's text after the cut
    Notice m_presetNotice = Notice::None;
    QString m_presetTyped;
    PresetProblem m_presetProblem = PresetProblem::None;
    bool m_devicePortOpen = false;
};

} // namespace qv::orders
