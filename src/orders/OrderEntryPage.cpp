#include "orders/OrderEntryPage.h"

#include "ui_OrderEntryPage.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "masterdata/ProductNames.h"
#include "language/SpeechTable.h"
#include "orders/FieldFilters.h"
#include "orders/OpenOrdersGrid.h"
#include "orders/OrderEntry.h"
#include "orders/OrderLabelBox.h"
#include "orders/OrderStore.h"

#include <QEvent>
#include <QSignalBlocker>

namespace qv::orders {

namespace {

// Older databases lack this text; the notice must show all the same.
constexpr int NoProductTag = 2285;
const char *const NoProductFallback = "No product is assigned to a dispensing point.";

} // namespace

OrderEntryPage::OrderEntryPage(
    const qv::pages::PageContext &context, OpenOrdersGrid &grid, BarcodePrinter &labelPrinter, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::OrderEntryPage>()), m_grid(grid)
{
    ui->setupUi(this);
    m_labels = new OrderLabelBox(context, labelPrinter, grid, this);
    m_labels->move(620, 4);

    ui->EditAuftragsnummer->setValidator(new CharacterFilter(IsOrderNumberChar, this));
    ui->EditPosition->setValidator(new CharacterFilter(IsPositionChar, this));
    m_presetFilter = new PresetFilter(ui->EditVorwahlmenge, this);
    ui->EditVorwahlmenge->setValidator(m_presetFilter);
    for (QWidget *w : {static_cast<QWidget *>(ui->EditAuftragsnummer), static_cast<QWidget *>(ui->EditPosition),
             static_cast<QWidget *>(ui->EditVorwahlmenge), static_cast<QWidget *>(ui->ButtonAuftragSenden)})
        w->installEventFilter(this);
    ui->LabelOrderExist->setVisible(false);
    connectHandlers();
}

OrderEntryPage::~OrderEntryPage() = default;

void OrderEntryPage::connectHandlers()
{
    connect(ui->ButtonAuftragSenden, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonAuftragSenden, this, &OrderEntryPage::ButtonAuftragSendenClick));
    connect(ui->CheckBoxLeerzeichen, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxLeerzeichen, this, &OrderEntryPage::CheckBoxLeerzeichenClick));
    connect(ui->CheckBoxPosition, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxPosition, this, &OrderEntryPage::CheckBoxPositionClick));
    connect(ui->CheckBoxVorwahlmenge, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxVorwahlmenge, this, &OrderEntryPage::CheckBoxVorwahlmengeClick));
    connect(ui->CheckBoxZusatztext, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxZusatztext, this, &OrderEntryPage::CheckBoxZusatztextClick));
    connect(ui->CheckBoxQuality, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxQuality, this, &OrderEntryPage::CheckBoxQualityClick));
    connect(ui->ComboBoxQuality, &QComboBox::currentIndexChanged, this,
        qv::core::guarded(ui->ComboBoxQuality, this, &OrderEntryPage::ComboBoxQualityChange));
}

bool OrderEntryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->EditAuftragsnummer)
            EditAuftragsnummerExit();
        else if (watched == ui->EditPosition)
            EditPositionExit();
        else if (watched == ui->EditVorwahlmenge)
            EditVorwahlmengeExit();
        else if (watched == ui->ButtonAuftragSenden)
            ButtonAuftragSendenExit();
    }
    return QWidget::eventFilter(watched, event);
}

void OrderEntryPage::placeTexts()
{
    // The product label names the chosen product, not its caption; the
    // preset limits follow the captions they stand beside.
    ComboBoxQualityChange();
    ShowAbgabeLimits(m_minPreset, m_maxPreset);
    m_labels->placeTexts();
}

// --- Options --------------------------------------------------------------

void OrderEntryPage::ApplyOrderOptions(const OrderOptions &o)
{
    const std::pair<QCheckBox *, bool> boxes[] = {
        {ui->CheckBoxLeerzeichen, o.blanks},
        {ui->CheckBoxPosition, o.position},
        {ui->CheckBoxVorwahlmenge, o.preset},
        {ui->CheckBoxZusatztext, o.additional},
        {ui->CheckBoxQuality, o.quality},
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

void OrderEntryPage::ShowAbgabeLimits(double min, double max)
{
    m_minPreset = min;
    m_maxPreset = max;
    ui->LabelMinAbgabeWert->setText(FormatPreset(min) + QLatin1Char(' '));
    ui->LabelMaxAbgabeWert->setText(FormatPreset(max) + QLatin1Char(' '));
    auto follow = [](QLabel *label, const QWidget *after, int gap) {
        label->adjustSize();
        label->move(after->x() + after->width() + gap, label->y());
    };
    ui->LabelMinAbgabe->adjustSize();
    follow(ui->LabelMinAbgabeWert, ui->LabelMinAbgabe, 6);
    follow(ui->LabelMaxAbgabe, ui->LabelMinAbgabeWert, 12);
    follow(ui->LabelMaxAbgabeWert, ui->LabelMaxAbgabe, 6);
    m_presetFilter->write(FormatPreset(min));
}

bool OrderEntryPage::orderNumberBlanks() const
{
    return ui->CheckBoxLeerzeichen->isChecked();
}

void OrderEntryPage::storeOption(const char *column, bool value)
{
    if (context().shell.Programmstart())
        return;
    context().datenmodul.UpdateOneTableDataRecord(QStringLiteral("SETTINGS"), QString::fromLatin1(column),
        qint64(value ? 1 : 0), QStringLiteral("IDENTIFICATIONNUMBER"), context().username.WorkstationKey);
}

void OrderEntryPage::CheckBoxLeerzeichenClick()
{
    EditAuftragsnummerExit();
    m_labels->setOrderNumberBlanks(ui->CheckBoxLeerzeichen->isChecked());
    emit orderNumberBlanksChanged(ui->CheckBoxLeerzeichen->isChecked());
    storeOption("ORDERNUMBERZERO", ui->CheckBoxLeerzeichen->isChecked());
}

void OrderEntryPage::CheckBoxPositionClick()
{
    const bool on = ui->CheckBoxPosition->isChecked();
    ui->EditPosition->setEnabled(on);
    if (!on)
        ui->EditPosition->setText(QStringLiteral("0000"));
    storeOption("ORDERPOSITION", on);
}

void OrderEntryPage::CheckBoxVorwahlmengeClick()
{
    ui->EditVorwahlmenge->setEnabled(ui->CheckBoxVorwahlmenge->isChecked());
    storeOption("ORDERPRESELECTION", ui->CheckBoxVorwahlmenge->isChecked());
}

void OrderEntryPage::CheckBoxZusatztextClick()
{
    const bool on = ui->CheckBoxZusatztext->isChecked();
    ui->Editzusatztext->setEnabled(on);
    if (!on)
        ui->Editzusatztext->clear();
    storeOption("ORDERTEXT", on);
}

void OrderEntryPage::CheckBoxQualityClick()
{
    const bool on = ui->CheckBoxQuality->isChecked();
    ui->ComboBoxQuality->setEnabled(on);
    {
        const QSignalBlocker blocker(ui->ComboBoxQuality);
        ui->ComboBoxQuality->setCurrentIndex(on && ui->ComboBoxQuality->count() > 0 ? 0 : -1);
    }
    ComboBoxQualityChange();
    storeOption("ORDERQUALITY", on);
}

void OrderEntryPage::ComboBoxQualityChange()
{
    if (ui->ComboBoxQuality->isEnabled()) {
        const QString quality = ui->ComboBoxQuality->currentText();
        ui->LabelProductName->setText(
            quality.isEmpty() ? QString()
                              : qv::masterdata::GetQualitynameForNumber(context().datenmodul.connection(), quality));
    } else {
        ui->LabelProductName->setText(context().shell.GetSpeechText(2270));
    }
}

void OrderEntryPage::qualityNamesChanged()
{
    if (ui->CheckBoxQuality->isChecked())
        ComboBoxQualityChange();
}

void OrderEntryPage::FillOrderQualityList()
{
    QComboBox *box = ui->ComboBoxQuality;
    const QString remembered = box->currentText();
    const bool on = ui->CheckBoxQuality->isChecked();
    const QStringList list = OrderQualityList(context().datenmodul.connection());
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(list);
    int index = on ? box->findText(remembered) : 0;
    if (index < 0)
        index = 0;
    box->setCurrentIndex(box->count() > 0 ? index : -1);
}

void OrderEntryPage::fillProductsOnce()
{
    if (ui->ComboBoxQuality->count() == 0) {
        FillOrderQualityList();
        ComboBoxQualityChange();
    }
}

// --- Order entry ------------------------------------------------------------

void OrderEntryPage::EditAuftragsnummerExit()
{
    ui->EditAuftragsnummer->setText(
        OrderNumberFieldText(ui->EditAuftragsnummer->text(), ui->CheckBoxLeerzeichen->isChecked()));
}

void OrderEntryPage::EditPositionExit()
{
    ui->EditPosition->setText(PositionFieldText(ui->EditPosition->text()));
}

void OrderEntryPage::EditVorwahlmengeExit()
{
    m_presetFilter->write(PresetFieldText(ui->EditVorwahlmenge->text(), m_minPreset, m_maxPreset));
}

void OrderEntryPage::ButtonAuftragSendenExit()
{
    ui->ButtonAuftragSenden->setText(context().texts.TEXT_CREATE);
    ui->LabelOrderExist->setVisible(false);
}

void OrderEntryPage::ButtonAuftragSendenClick()
{
    // The number without blanks and leading zeros; nothing left is no number.
    const QString number = NormalizeOrderNumber(ui->EditAuftragsnummer->text());
    if (number.isEmpty()) {
        ui->EditAuftragsnummer->setFocus();
        return;
    }
    // Position (a field typed into but not left yet is padded all the same,
    // so the telegram keeps its layout) and additional text.
    const QString position = PositionFieldText(ui->EditPosition->text());
    const QString additional = ui->CheckBoxZusatztext->isChecked() ? ui->Editzusatztext->text().trimmed() : QString();

    // With the product option on, an order must name a product; with no
    // product at any dispensing point there is none to name.
    const bool withQuality = ui->CheckBoxQuality->isChecked();
    if (withQuality && ui->ComboBoxQuality->currentText().size() != 3) {
        QString notice = context().shell.GetSpeechText(NoProductTag);
        if (notice == qv::language::SpeechTable::missingText(NoProductTag))
            notice = QString::fromLatin1(NoProductFallback);
        context().user.warning(window()->windowTitle(), notice);
        return;
    }

    // An open order with this number and position blocks a second one.
    qv::db::FbConnection &db = context().datenmodul.connection();
    if (CheckOrderExists(db, number, position)) {
        ui->LabelOrderExist->setVisible(true);
        return;
    }

    // Product and preset quantity. A quantity typed in but not left yet is
    // held to the limits here too, or the telegram's field overflows.
    const QString quality = withQuality ? ui->ComboBoxQuality->currentText() : QStringLiteral("000");
    double entered = 0;
    double litres = 0;
    if (ui->CheckBoxVorwahlmenge->isChecked()) {
        entered = std::clamp(ParsePreset(ui->EditVorwahlmenge->text(), 0), m_minPreset, m_maxPreset);
        litres = LitresFromEntered(entered, context().username.Einheit.FaktorZahl);
    }

    NewOrder order;
    order.orderNumber = number;
    order.position = position;
    order.quality = quality;
    order.additional = additional;
    order.soll = litres;
    order.created = qv::core::Clock::now();
    const qint64 key = InsertOrder(db, order);

    // The grid shows it, with the cursor on it.
    m_grid.refresh();
    m_grid.selectKey(key);

    // Every online controller learns of it; the label then carries the
    // number as the controllers have it.
    const bool blanks = ui->CheckBoxLeerzeichen->isChecked();
    QString labelNumber = number;
    if (m_devicePortOpen) {
        OrderTextFields fields;
        fields.orderNumber = number;
        fields.blanks = blanks;
        fields.quality = quality;
        fields.litres = litres;
        fields.gateway = m_gateway;
        fields.position = position;
        fields.additional = additional;
        emit orderCreated(BuildOrderText(fields));
        labelNumber = PaddedOrderNumber(number, blanks);
    }

    if (m_labels->printerOpen())
        m_labels->PrintOrderLabel(labelNumber, quality, position, litres, entered);
    ui->ButtonAuftragSenden->setText(context().texts.TEXT_OK);
}

} // namespace qv::orders
