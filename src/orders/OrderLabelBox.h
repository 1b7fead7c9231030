#pragma once

#include "orders/BarcodeLabel.h"
#include "pages/PageContext.h"

#include <QHash>

#include <memory>

namespace Ui {
class OrderLabelBox;
}

namespace qv::masterdata {
class MasterDataStore;
}

namespace qv::orders {

class BarcodePrinter;
class OpenOrdersGrid;

// The order labels on the entry page: the label printer's model, the
// preview of the selected order's label (or of the label just printed), and
// the button that prints the selected order's label again. The controls are
// there only while the label printer's port is open.
class OrderLabelBox : public qv::pages::Page {
    Q_OBJECT
public:
    OrderLabelBox(const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData,
        BarcodePrinter &printer, const OpenOrdersGrid &grid, QWidget *parent = nullptr);
    ~OrderLabelBox() override;

    // The label model as stored ("VRK 2" when true); nothing is written back.
    void ApplyLabelModel(bool vrk2);
    void SetLabelControlsVisible(bool visible);
    // Whether order numbers are padded with blanks instead of zeros.
    void setOrderNumberBlanks(bool blanks) { m_blanks = blanks; }
    bool printerOpen() const;
    void PrintOrderLabel(const QString &orderNumber, const QString &quality, const QString &position, double litres,
                         double display);
    // The grid's cursor moved: the number, the button and the preview follow.
    void showSelectedOrder();
    void placeTexts() override;

private:
    void ButtonBarcodeClick();
    void RadioButtonBarcodeVrk3Click(bool checked);
    LabelTexts labelTexts(const QString &productCode, const QString &productName);
    OrderLabel buildLabel(const LabelOrder &order, const QString &productName);
    LabelOrder selectedOrder(int row);
    double storedLitres(qint64 dispensing);

    std::unique_ptr<Ui::OrderLabelBox> ui;
    qv::masterdata::MasterDataStore &m_masterData;
    BarcodePrinter &m_printer;
    const OpenOrdersGrid &m_grid;
    bool m_blanks = false;
    // The three captions of the label in the display language, read once
    // per language.
    QString m_orderCaption, m_quantityCaption, m_productCaption;
    // The presets of the orders seen, in litres as stored: the grid shows
    // them rounded in the display unit, the barcode needs them exact.
    QHash<qint64, double> m_litres;
};

} // namespace qv::orders
