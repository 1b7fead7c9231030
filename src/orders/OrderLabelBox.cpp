/*
 * Shows and prints order labels, either for the open-orders grid's current row or for an order
 * passed in directly, and previews the last label built. showSelectedOrder and ButtonBarcodeClick
 * read the row through selectedOrder, and buildLabel combines it with the checked label model, the
 * blank padding and the texts from labelTexts. Each order's exact preset is read from the
 * dispensings once and kept in m_litres, keyed by dispensing. The captions stay cached until
 * placeTexts clears them. Only a user's click on a model button stores the model, so
 * ApplyLabelModel can check one without writing back.
 */
#include "orders/OrderLabelBox.h"

#include "ui_OrderLabelBox.h"

#include "core/HandlerErrors.h"
#include "db/DispensingTable.h"
#include "db/GridSource.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "masterdata/MasterDataStore.h"
#include "masterdata/ProductNames.h"
#include "orders/BarcodePrinter.h"
#include "orders/OpenOrdersGrid.h"
#include "orders/OrderStore.h"

namespace qv::orders {

OrderLabelBox::OrderLabelBox(const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData,
    BarcodePrinter &printer, const OpenOrdersGrid &grid, QWidget *parent)
    : Page(context, parent),
      ui(std::make_unique<Ui::OrderLabelBox>()),
      m_masterData(masterData),
      m_printer(printer),
      m_grid(grid)
{
    ui->setupUi(this);
    ui->LabelBarcodeNumber->clear();
    ui->ButtonBarcode->setEnabled(false);
    // The controls start hidden and the button disabled; SetLabelControlsVisible and
    // showSelectedOrder decide later.
    SetLabelControlsVisible(false);
    connect(ui->ButtonBarcode, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonBarcode, this, &OrderLabelBox::ButtonBarcodeClick));
    // Connected to toggled, so a model set through ApplyLabelModel redraws the preview as well as
    // a user's click does.
    connect(ui->RadioButtonBarcodeVrk3, &QRadioButton::toggled, this,
        qv::core::guarded(ui->RadioButtonBarcodeVrk3, this, &OrderLabelBox::RadioButtonBarcodeVrk3Click));
    // The model shown is the one stored; only the user's choice stores.
    for (QRadioButton *model : {ui->RadioButtonBarcodeVrk3, ui->RadioButtonBarcodeVrk2})
        connect(model, &QRadioButton::clicked, this, qv::core::guarded(model, [this] {
            // The flag stored is true for "VRK 2" and false for "VRK 3", read after the click has
            // checked the button.
            this->context().options.storeLabelModel(ui->RadioButtonBarcodeVrk2->isChecked());
        }));
}

OrderLabelBox::~OrderLabelBox() = default;

void OrderLabelBox::placeTexts()
{
    // An empty order caption makes the next labelTexts call read all three captions again in the
    // current language.
    m_orderCaption.clear();
    // The printer's failures are told by the page that prints the labels.
    m_printer.setTexts(BarcodePrinter::Texts::from([this](int tag) { return context().texts.text(tag); }));
    // Redraws the preview so it carries the new captions.
    showSelectedOrder();
}

void OrderLabelBox::ApplyLabelModel(bool vrk2)
{
    (vrk2 ? ui->RadioButtonBarcodeVrk2 : ui->RadioButtonBarcodeVrk3)->setChecked(true);
}

void OrderLabelBox::SetLabelControlsVisible(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(ui->ButtonBarcode), static_cast<QWidget *>(ui->LabelBarcodeNumber),
             static_cast<QWidget *>(ui->RadioButtonBarcodeVrk3), static_cast<QWidget *>(ui->RadioButtonBarcodeVrk2)})
        w->setVisible(visible);
}

bool OrderLabelBox::printerOpen() const
{
    return m_printer.isOpen();
}

LabelTexts OrderLabelBox::labelTexts(const QString &productCode, const QString &productName)
{
    // All three captions are read and cached together, so the order caption being empty stands for
    // all three.
    if (m_orderCaption.isEmpty()) {
        m_orderCaption = context().texts.text(3120);
        m_quantityCaption = context().texts.text(3130);
        m_productCaption = context().texts.text(3150);
    }
    LabelTexts texts;
    texts.orderCaption = m_orderCaption;
    texts.quantityCaption = m_quantityCaption;
    texts.productCaption = m_productCaption;
    texts.unit = context().username.Einheit.Einheit;
    // A null name, as PrintOrderLabel passes, makes the name be looked up by product code; any
    // other name is used as given.
    texts.productText = productName.isNull() ? m_masterData.productName(productCode) : productName;
    return texts;
}

OrderLabel OrderLabelBox::buildLabel(const LabelOrder &order, const QString &productName)
{
    return BuildOrderLabel(order, ui->RadioButtonBarcodeVrk2->isChecked() ? LabelModel::Vrk2 : LabelModel::Vrk3,
        m_blanks, labelTexts(order.productCode, productName));
}

void OrderLabelBox::PrintOrderLabel(
    const QString &orderNumber, const QString &quality, const QString &position, double litres, double display)
{
    LabelOrder order;
    order.orderNumber = orderNumber;
    order.productCode = quality;
    order.position = position;
    order.litres = litres;
    order.display = display;
    const OrderLabel label = buildLabel(order, QString());
    ui->LabelPreviewBarcode->setLabel(label);
    if (context().shell.DebugMonitorActive())
        for (const QString &line : label.echo)
            context().shell.StatusMonitorLine(line);
    // The preview already shows the label, even when the write fails and the warning is raised.
    if (!m_printer.write(label.bytes()))
        context().user.warning(window()->windowTitle(), m_printer.errorText());
}

// The first call for a dispensing reads its preset and caches it. Later calls return the cached
// value until ButtonBarcodeClick removes it.
double OrderLabelBox::storedLitres(qint64 dispensing)
{
    const auto known = m_litres.constFind(dispensing);
    if (known != m_litres.constEnd())
        return *known;
    const double litres = context().dispensings.presetQuantity(dispensing);
    m_litres.insert(dispensing, litres);
    return litres;
}

LabelOrder OrderLabelBox::selectedOrder(int row)
{
    LabelOrder order;
    order.orderNumber = m_grid.value(row, "ORDERNUMBER").toString();
    order.productCode = m_grid.value(row, "QUALITY").toString();
    order.position = m_grid.value(row, "ORDERPOSITION").toString();
    order.litres = storedLitres(m_grid.value(row, "DISPENSING").toLongLong());
    // The display quantity is the stored litres times the unit's factor: 10 litres with a factor
    // of 0.5 shows 5.
    order.display = order.litres * context().username.Einheit.FaktorZahl;
    return order;
}

void OrderLabelBox::ButtonBarcodeClick()
{
    const int row = m_grid.currentRow();
    if (row < 0)
        return;
    // Printed as stored now, not as it was when the cursor came to the row.
    m_litres.remove(m_grid.value(row, "DISPENSING").toLongLong());
    const LabelOrder order = selectedOrder(row);
    PrintOrderLabel(order.orderNumber, order.productCode, order.position, order.litres, order.display);
}

void OrderLabelBox::showSelectedOrder()
{
    const int row = m_grid.currentRow();
    // With no rows or no cursor there is nothing to preview or print.
    if (m_grid.rowCount() == 0 || row < 0) {
        ui->LabelBarcodeNumber->clear();
        ui->ButtonBarcode->setEnabled(false);
        ui->LabelPreviewBarcode->clear();
        return;
    }
    ui->LabelBarcodeNumber->setText(m_grid.value(row, "ORDERNUMBER").toString());
    ui->ButtonBarcode->setEnabled(true);
    // The number and the enabled button stay even when building the preview throws.
    try {
        // The grid's row names the product; only the exact preset is read,
        // once per order.
        ui->LabelPreviewBarcode->setLabel(buildLabel(
            selectedOrder(row), qv::masterdata::ShownQualityName(m_grid.value(row, "QUALITYNAME").toString())));
    } catch (const std::exception &) {
        // A row whose product cannot be split makes no label.
        ui->LabelPreviewBarcode->clear();
    }
}

void OrderLabelBox::RadioButtonBarcodeVrk3Click(bool)
{
    // The flag is ignored; the preview is rebuilt from whichever model is checked now.
    showSelectedOrder();
}

} // namespace qv::orders
