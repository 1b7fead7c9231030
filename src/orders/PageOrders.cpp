#include "orders/PageOrders.h"

#include "app/Clock.h"
#include "app/MainServices.h"
#include "db/GridModel.h"
#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "language/SpeechTable.h"
#include "orders/BarcodePrinter.h"
#include "orders/FieldFilters.h"
#include "orders/OrderEntry.h"
#include "orders/OrderStore.h"

#include <QEvent>
#include <QHeaderView>
#include <QSignalBlocker>

#include <functional>

namespace qv::orders {

namespace {

// Older databases lack this text; the notice must show all the same.
constexpr int NoProductTag = 2285;
const char *const NoProductFallback = "No product is assigned to a dispensing point.";

} // namespace

PageOrders::PageOrders(qv::app::MainServices &main, QWidget *parent) : QWidget(parent), m_main(main)
{
    ui.setupUi(this);
    TimerSearchOrder.setObjectName(QStringLiteral("TimerSearchOrder"));
    TimerSearchOrder.setInterval(750);
    TimerSearchOrder.setSingleShot(true);

    ui.EditAuftragsnummer->setValidator(new CharacterFilter(IsOrderNumberChar, this));
    ui.EditPosition->setValidator(new CharacterFilter(IsPositionChar, this));
    m_presetFilter = new PresetFilter(ui.EditVorwahlmenge, this);
    ui.EditVorwahlmenge->setValidator(m_presetFilter);
    for (QWidget *w : {static_cast<QWidget *>(ui.EditAuftragsnummer), static_cast<QWidget *>(ui.EditPosition),
             static_cast<QWidget *>(ui.EditVorwahlmenge), static_cast<QWidget *>(ui.ButtonAuftragSenden)})
        w->installEventFilter(this);

    ui.LabelOrderExist->setVisible(false);
    ui.LabelBarcodeNumber->clear();
    ui.LabelSelectOrdernumber->clear();
    ui.ButtonBarcode->setEnabled(false);
    SetLabelControlsVisible(false);
    {
        const QSignalBlocker from(ui.DateTimePickerSearchFrom);
        const QSignalBlocker upTo(ui.DateTimePickerSearchUpTo);
        ResetSearchDates();
    }
    ui.PageControlOrder->setCurrentWidget(ui.TabSheetNewOrder);
    setupGrid();
    connectHandlers();
}

void PageOrders::connectHandlers()
{
    connect(ui.ButtonAuftragSenden, &QPushButton::clicked, this, &PageOrders::ButtonAuftragSendenClick);
    connect(ui.CheckBoxLeerzeichen, &QCheckBox::toggled, this, &PageOrders::CheckBoxLeerzeichenClick);
    connect(ui.CheckBoxPosition, &QCheckBox::toggled, this, &PageOrders::CheckBoxPositionClick);
    connect(ui.CheckBoxVorwahlmenge, &QCheckBox::toggled, this, &PageOrders::CheckBoxVorwahlmengeClick);
    connect(ui.CheckBoxZusatztext, &QCheckBox::toggled, this, &PageOrders::CheckBoxZusatztextClick);
    connect(ui.CheckBoxQuality, &QCheckBox::toggled, this, &PageOrders::CheckBoxQualityClick);
    connect(ui.ComboBoxQuality, &QComboBox::currentIndexChanged, this, &PageOrders::ComboBoxQualityChange);
    connect(ui.PageControlOrder, &QTabWidget::currentChanged, this, &PageOrders::PageControlOrderChange);

    for (QRadioButton *b : {ui.RadioButtonSearch1, ui.RadioButtonSearchNewOrder, ui.RadioButtonSearchOrderEnable,
             ui.RadioButtonSearchOrderActiv, ui.RadioButtonSearchOrderInterrupted, ui.RadioButtonSearchOrderFinished})
        connect(b, &QRadioButton::clicked, this, &PageOrders::SearchOpenOrders);
    connect(ui.ButtonSearchOrder, &QPushButton::clicked, this, &PageOrders::SearchOpenOrders);
    connect(ui.DateTimePickerSearchFrom, &QDateEdit::dateChanged, this, &PageOrders::SearchOpenOrders);
    connect(ui.DateTimePickerSearchUpTo, &QDateEdit::dateChanged, this, &PageOrders::SearchOpenOrders);
    connect(ui.CheckBoxSearchDate, &QCheckBox::toggled, this, &PageOrders::CheckBoxSearchDateClick);
    connect(ui.EditSearchOrder, &QLineEdit::textChanged, this, &PageOrders::EditSearchOrderChange);
    connect(&TimerSearchOrder, &QTimer::timeout, this, &PageOrders::TimerSearchOrderTimer);
    connect(ui.ButtonResetSearch, &QPushButton::clicked, this, &PageOrders::ButtonResetSearchClick);

    connect(ui.ButtonNewOrderStatus, &QPushButton::clicked, this, &PageOrders::ButtonNewOrderStatusClick);
    connect(ui.ButtonFinishedOrder, &QPushButton::clicked, this, &PageOrders::ButtonFinishedOrderClick);
    connect(ui.ButtonDeleteOrder, &QPushButton::clicked, this, &PageOrders::ButtonDeleteOrderClick);
    connect(ui.ButtonDeleteAllNewOrders, &QPushButton::clicked, this, &PageOrders::ButtonDeleteAllNewOrdersClick);

    connect(ui.ButtonBarcode, &QPushButton::clicked, this, &PageOrders::ButtonBarcodeClick);
    connect(ui.RadioButtonBarcodeVrk3, &QRadioButton::toggled, this, &PageOrders::RadioButtonBarcodeVrk3Click);
}

bool PageOrders::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui.EditAuftragsnummer)
            EditAuftragsnummerExit();
        else if (watched == ui.EditPosition)
            EditPositionExit();
        else if (watched == ui.EditVorwahlmenge)
            EditVorwahlmengeExit();
        else if (watched == ui.ButtonAuftragSenden)
            ButtonAuftragSendenExit();
    }
    return QWidget::eventFilter(watched, event);
}

// --- Options --------------------------------------------------------------

void PageOrders::ApplyOrderOptions(const OrderOptions &o)
{
    const std::pair<QCheckBox *, bool> boxes[] = {
        {ui.CheckBoxLeerzeichen, o.blanks},
        {ui.CheckBoxPosition, o.position},
        {ui.CheckBoxVorwahlmenge, o.preset},
        {ui.CheckBoxZusatztext, o.additional},
        {ui.CheckBoxQuality, o.quality},
    };
    for (const auto &[box, checked] : boxes) {
        {
            const QSignalBlocker blocker(box);
            box->setChecked(checked);
        }
        // The handler applies the effect whether or not the state changed.
        emit box->toggled(checked);
    }
}

void PageOrders::ApplyLabelModel(bool vrk2)
{
    (vrk2 ? ui.RadioButtonBarcodeVrk2 : ui.RadioButtonBarcodeVrk3)->setChecked(true);
}

void PageOrders::SetLabelControlsVisible(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(ui.ButtonBarcode), static_cast<QWidget *>(ui.LabelBarcodeNumber),
             static_cast<QWidget *>(ui.RadioButtonBarcodeVrk3), static_cast<QWidget *>(ui.RadioButtonBarcodeVrk2)})
        w->setVisible(visible);
}

void PageOrders::ShowAbgabeLimits(double min, double max)
{
    ui.LabelMinAbgabeWert->setText(FormatPreset(min) + QLatin1Char(' '));
    ui.LabelMaxAbgabeWert->setText(FormatPreset(max) + QLatin1Char(' '));
    auto follow = [](QLabel *label, const QWidget *after, int gap) {
        label->adjustSize();
        label->move(after->x() + after->width() + gap, label->y());
    };
    ui.LabelMinAbgabe->adjustSize();
    follow(ui.LabelMinAbgabeWert, ui.LabelMinAbgabe, 6);
    follow(ui.LabelMaxAbgabe, ui.LabelMinAbgabeWert, 12);
    follow(ui.LabelMaxAbgabeWert, ui.LabelMaxAbgabe, 6);
    m_presetFilter->write(FormatPreset(min));
}

void PageOrders::ResetSearchDates()
{
    const QDate today = qv::app::Clock::today();
    ui.DateTimePickerSearchFrom->setDate(QDate(today.year(), today.month(), 1));
    ui.DateTimePickerSearchUpTo->setDate(today);
}

void PageOrders::storeOption(const char *column, bool value)
{
    if (m_main.Programmstart())
        return;
    m_main.Datenmodul().UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QString::fromLatin1(column),
        qint64(value ? 1 : 0), QStringLiteral("IDENTIFICATIONNUMBER"), m_main.Username().WorkstationKey);
}

void PageOrders::CheckBoxLeerzeichenClick()
{
    EditAuftragsnummerExit();
    storeOption("ORDERNUMBERZERO", ui.CheckBoxLeerzeichen->isChecked());
}

void PageOrders::CheckBoxPositionClick()
{
    const bool on = ui.CheckBoxPosition->isChecked();
    ui.EditPosition->setEnabled(on);
    if (!on)
        ui.EditPosition->setText(QStringLiteral("0000"));
    storeOption("ORDERPOSITION", on);
}

void PageOrders::CheckBoxVorwahlmengeClick()
{
    ui.EditVorwahlmenge->setEnabled(ui.CheckBoxVorwahlmenge->isChecked());
    storeOption("ORDERPRESELECTION", ui.CheckBoxVorwahlmenge->isChecked());
}

void PageOrders::CheckBoxZusatztextClick()
{
    const bool on = ui.CheckBoxZusatztext->isChecked();
    ui.Editzusatztext->setEnabled(on);
    if (!on)
        ui.Editzusatztext->clear();
    storeOption("ORDERTEXT", on);
}

void PageOrders::CheckBoxQualityClick()
{
    const bool on = ui.CheckBoxQuality->isChecked();
    ui.ComboBoxQuality->setEnabled(on);
    {
        const QSignalBlocker blocker(ui.ComboBoxQuality);
        ui.ComboBoxQuality->setCurrentIndex(on && ui.ComboBoxQuality->count() > 0 ? 0 : -1);
    }
    ComboBoxQualityChange();
    storeOption("ORDERQUALITY", on);
}

void PageOrders::ComboBoxQualityChange()
{
    if (ui.ComboBoxQuality->isEnabled()) {
        const QString quality = ui.ComboBoxQuality->currentText();
        ui.LabelProductName->setText(
            quality.isEmpty() ? QString() : GetQualitynameForNumber(m_main.Datenmodul().connection(), quality));
    } else {
        ui.LabelProductName->setText(m_main.GetSpeechText(2270));
    }
}

void PageOrders::FillOrderQualityList()
{
    QComboBox *box = ui.ComboBoxQuality;
    const QString remembered = box->currentText();
    const bool on = ui.CheckBoxQuality->isChecked();
    const QStringList list = OrderQualityList(m_main.Datenmodul().connection());
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(list);
    int index = on ? box->findText(remembered) : 0;
    if (index < 0)
        index = 0;
    box->setCurrentIndex(box->count() > 0 ? index : -1);
}

void PageOrders::TabSheetOrdersShow()
{
    if (m_grid && !m_grid->isOpen())
        ShowOpenOrders();
    if (ui.ComboBoxQuality->count() == 0) {
        FillOrderQualityList();
        ComboBoxQualityChange();
    }
}

void PageOrders::PageControlOrderChange()
{
    if (ui.PageControlOrder->currentWidget() == ui.TabSheetNewOrder && m_grid && m_main.Datenmodul().isConnected())
        ShowOpenOrders();
}

// --- Order entry ------------------------------------------------------------

void PageOrders::EditAuftragsnummerExit()
{
    ui.EditAuftragsnummer->setText(
        OrderNumberFieldText(ui.EditAuftragsnummer->text(), ui.CheckBoxLeerzeichen->isChecked()));
}

void PageOrders::EditPositionExit()
{
    ui.EditPosition->setText(PositionFieldText(ui.EditPosition->text()));
}

void PageOrders::EditVorwahlmengeExit()
{
    m_presetFilter->write(PresetFieldText(ui.EditVorwahlmenge->text(), m_main.MinPreset(), m_main.MaxPreset()));
}

void PageOrders::ButtonAuftragSendenExit()
{
    ui.ButtonAuftragSenden->setText(m_main.Texts().TEXT_CREATE);
    ui.LabelOrderExist->setVisible(false);
}

void PageOrders::ButtonAuftragSendenClick()
{
    // 1. The number without blanks and leading zeros; nothing left is no number.
    const QString number = NormalizeOrderNumber(ui.EditAuftragsnummer->text());
    if (number.isEmpty()) {
        ui.EditAuftragsnummer->setFocus();
        return;
    }
    // 2.-3. Position (a field typed into but not left yet is padded all the
    // same, so the telegram keeps its layout) and additional text.
    const QString position = PositionFieldText(ui.EditPosition->text());
    const QString additional = ui.CheckBoxZusatztext->isChecked() ? ui.Editzusatztext->text().trimmed() : QString();

    // With the product option on, an order must name a product; with no
    // product at any dispensing point there is none to name.
    const bool withQuality = ui.CheckBoxQuality->isChecked();
    if (withQuality && ui.ComboBoxQuality->currentText().size() != 3) {
        QString notice = m_main.GetSpeechText(NoProductTag);
        if (notice == qv::language::SpeechTable::missingText(NoProductTag))
            notice = QString::fromLatin1(NoProductFallback);
        m_main.ShowError(notice);
        return;
    }

    // 4. An open order with this number and position blocks a second one.
    qv::db::FbConnection &db = m_main.Datenmodul().connection();
    if (CheckOrderExists(db, number, position)) {
        ui.LabelOrderExist->setVisible(true);
        return;
    }

    // 5.-6. Product and preset quantity. A quantity typed in but not left
    // yet is held to the limits here too, or the telegram's field overflows.
    const QString quality = withQuality ? ui.ComboBoxQuality->currentText() : QStringLiteral("000");
    double entered = 0;
    double litres = 0;
    if (ui.CheckBoxVorwahlmenge->isChecked()) {
        entered = std::clamp(ParsePreset(ui.EditVorwahlmenge->text(), 0), m_main.MinPreset(), m_main.MaxPreset());
        litres = LitresFromEntered(entered, m_main.Username().Einheit.FaktorZahl);
    }

    // 7. The row.
    NewOrder order;
    order.orderNumber = number;
    order.position = position;
    order.quality = quality;
    order.additional = additional;
    order.soll = litres;
    order.created = qv::app::Clock::now();
    const qint64 key = InsertOrder(db, order);

    // 8. The grid shows it, with the cursor on it.
    RefreshGrid();
    selectKey(key);

    // 9.-11. Every online controller learns of it.
    const bool blanks = ui.CheckBoxLeerzeichen->isChecked();
    QString labelNumber = number;
    if (m_main.DevicePortOpen()) {
        OrderTextFields fields;
        fields.orderNumber = number;
        fields.blanks = blanks;
        fields.quality = quality;
        fields.litres = litres;
        fields.gateway = m_main.GatewayOption();
        fields.position = position;
        fields.additional = additional;
        m_main.NewOrderData(BuildOrderText(fields));
        labelNumber = PaddedOrderNumber(number, blanks);
    }

    // 12. Its label.
    if (m_main.LabelPrinter().isOpen())
        PrintOrderLabel(labelNumber, quality, position, litres, entered);
    ui.ButtonAuftragSenden->setText(m_main.Texts().TEXT_OK);
}

// --- Labels -----------------------------------------------------------------

OrderLabel PageOrders::buildLabel(const LabelOrder &order)
{
    LabelTexts texts;
    texts.orderCaption = m_main.GetSpeechText(3120);
    texts.quantityCaption = m_main.GetSpeechText(3130);
    texts.productCaption = m_main.GetSpeechText(3150);
    texts.unit = m_main.Username().Einheit.Einheit;
    texts.productText = GetQualitynameForNumber(m_main.Datenmodul().connection(), order.productCode);
    return BuildOrderLabel(order, ui.RadioButtonBarcodeVrk2->isChecked() ? LabelModel::Vrk2 : LabelModel::Vrk3,
        ui.CheckBoxLeerzeichen->isChecked(), texts);
}

void PageOrders::PrintOrderLabel(
    const QString &orderNumber, const QString &quality, const QString &position, double litres, double display)
{
    LabelOrder order;
    order.orderNumber = orderNumber;
    order.productCode = quality;
    order.position = position;
    order.litres = litres;
    order.display = display;
    const OrderLabel label = buildLabel(order);
    ui.LabelPreviewBarcode->setLabel(label);
    if (m_main.DebugMonitorActive())
        for (const QString &line : label.echo)
            m_main.StatusMonitorLine(line);
    if (!m_main.LabelPrinter().write(label.bytes()))
        m_main.ShowError(m_main.LabelPrinter().errorText());
}

LabelOrder PageOrders::labelForRow(int row) const
{
    LabelOrder order;
    order.orderNumber = m_grid->rawValue(row, QStringLiteral("ORDERNUMBER")).toString();
    order.productCode = m_grid->rawValue(row, QStringLiteral("QUALITY")).toString();
    order.position = m_grid->rawValue(row, QStringLiteral("ORDERPOSITION")).toString();
    // The grid shows the preset in the display unit, rounded; the label
    // encodes litres, so they are read as stored.
    qv::db::SqlQuery q(m_main.Datenmodul().connection(),
        QStringLiteral("SELECT SOLL FROM DISPENSINGDATA WHERE DISPENSING = :DISPENSING"));
    q.bind(QStringLiteral("DISPENSING"), m_grid->rawValue(row, QStringLiteral("DISPENSING")));
    q.exec();
    order.litres = q.next() ? q.value(0).toDouble() : 0;
    order.display = order.litres * m_main.Username().Einheit.FaktorZahl;
    return order;
}

void PageOrders::ButtonBarcodeClick()
{
    const int row = currentRow();
    if (!m_grid || row < 0)
        return;
    const LabelOrder order = labelForRow(row);
    PrintOrderLabel(order.orderNumber, order.productCode, order.position, order.litres, order.display);
}

void PageOrders::updatePreview()
{
    const int row = currentRow();
    if (!m_grid || row < 0) {
        ui.LabelPreviewBarcode->clear();
        return;
    }
    try {
        ui.LabelPreviewBarcode->setLabel(buildLabel(labelForRow(row)));
    } catch (const std::exception &) {
        // A row whose product cannot be split makes no label.
        ui.LabelPreviewBarcode->clear();
    }
}

void PageOrders::RadioButtonBarcodeVrk3Click(bool)
{
    updatePreview();
    if (m_main.Programmstart())
        return;
    m_main.Datenmodul().UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QStringLiteral("BARCODE"),
        ui.RadioButtonBarcodeVrk2->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
        QStringLiteral("IDENTIFICATIONNUMBER"), m_main.Username().WorkstationKey);
}

} // namespace qv::orders
