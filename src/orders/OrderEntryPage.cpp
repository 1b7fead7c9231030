#include "orders/OrderEntryPage.h"

#include "orders/CreateOrder.h"

#include "ui_OrderEntryPage.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/GridSource.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "language/SpeechTable.h"
#include "masterdata/DisplayUnit.h"
#include "masterdata/MasterDataStore.h"
#include "orders/FieldFilters.h"
#include "orders/OpenOrdersGrid.h"
#include "orders/OrderEntry.h"
#include "orders/OrderLabelBox.h"
#include "orders/OrderStore.h"

#include <QEvent>
#include <QSignalBlocker>

#include <stdexcept>

namespace qv::orders {

namespace {

// The notice of an order that must name a product when no point has one.
constexpr int NoProductTag = 2285;
// The notices beside the fields (an older database gets them at start-up).
constexpr int OrderNumberCutTag = 11400; // %1 the most characters, %2 what was not taken
constexpr int PresetNotANumberTag = 11410; // %1 the typed text, %2 the field's new text
constexpr int PresetAboveMaximumTag = 11420; // %1 typed, %2 the maximum and unit, %3 the new text
constexpr int PresetBelowMinimumTag = 11430; // %1 typed, %2 the minimum and unit, %3 the new text
constexpr int NotCreatedTag = 11440; // added to a notice when a click on the button was refused

} // namespace

OrderEntryPage::OrderEntryPage(const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData,
    OpenOrdersGrid &grid, BarcodePrinter &labelPrinter, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::OrderEntryPage>()), m_masterData(masterData), m_grid(grid)
{
    ui->setupUi(this);
    m_labels = new OrderLabelBox(context, masterData, labelPrinter, grid, this);
    m_labels->move(620, 4);
    connect(&context.options, &qv::db::WorkstationOptions::changed, this, [this](qv::db::WorkstationOptions::Option o) {
        if (o == qv::db::WorkstationOptions::Option::Gateway || o == qv::db::WorkstationOptions::Option::Unit)
            applyGatewayOption();
    });

    ui->EditAuftragsnummer->setValidator(
        new OrderNumberFilter([this](const QString &kept, const QString &cut) { orderNumberCut(kept, cut); }, this));
    ui->EditPosition->setValidator(new CharacterFilter(IsPositionChar, this));
    m_presetFilter = new PresetFilter(ui->EditVorwahlmenge, this);
    ui->EditVorwahlmenge->setValidator(m_presetFilter);
    for (QWidget *w : {static_cast<QWidget *>(ui->EditAuftragsnummer), static_cast<QWidget *>(ui->EditPosition),
             static_cast<QWidget *>(ui->EditVorwahlmenge), static_cast<QWidget *>(ui->ButtonAuftragSenden)})
        w->installEventFilter(this);
    ui->LabelOrderExist->setVisible(false);
    ui->LabelOrderNumberNotice->setVisible(false);
    ui->LabelPresetNotice->setVisible(false);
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
    // Only the user's own edits take a notice away; the program's texts
    // (the field tidied when left) do not.
    connect(ui->EditAuftragsnummer, &QLineEdit::textEdited, this,
        qv::core::guarded(ui->EditAuftragsnummer, this, &OrderEntryPage::EditAuftragsnummerEdited));
    connect(ui->EditVorwahlmenge, &QLineEdit::textEdited, this, qv::core::guarded(ui->EditVorwahlmenge, [this] {
        m_presetNotice = Notice::None;
        showNotices();
    }));
    // The boxes show what is stored; only the user's click stores.
    using Option = qv::db::WorkstationOptions::OrderEntryOption;
    const std::pair<QCheckBox *, Option> stored[] = {
        {ui->CheckBoxLeerzeichen, Option::Blanks},
        {ui->CheckBoxPosition, Option::Position},
        {ui->CheckBoxVorwahlmenge, Option::Preset},
        {ui->CheckBoxZusatztext, Option::Additional},
        {ui->CheckBoxQuality, Option::Product},
    };
    for (const auto &[box, option] : stored)
        connect(box, &QCheckBox::clicked, this, qv::core::guarded(box, [this, box = box, option = option] {
            context().options.storeOrderEntryOption(option, box->isChecked());
        }));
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
    showNotices();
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

void OrderEntryPage::applyGatewayOption()
{
    const qv::db::TUsername &u = context().username;
    ShowAbgabeLimits(0, qv::masterdata::MaxPresetFor(u.Gateway, u.Einheit.FaktorZahl));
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
    m_presetNotice = Notice::None;
    showNotices();
}

bool OrderEntryPage::orderNumberBlanks() const
{
    return ui->CheckBoxLeerzeichen->isChecked();
}

void OrderEntryPage::CheckBoxLeerzeichenClick()
{
    EditAuftragsnummerExit();
    m_labels->setOrderNumberBlanks(ui->CheckBoxLeerzeichen->isChecked());
    emit orderNumberBlanksChanged(ui->CheckBoxLeerzeichen->isChecked());
}

void OrderEntryPage::CheckBoxPositionClick()
{
    const bool on = ui->CheckBoxPosition->isChecked();
    ui->EditPosition->setEnabled(on);
    if (!on)
        ui->EditPosition->setText(QStringLiteral("0000"));
}

void OrderEntryPage::CheckBoxVorwahlmengeClick()
{
    ui->EditVorwahlmenge->setEnabled(ui->CheckBoxVorwahlmenge->isChecked());
    // Without a preset the order takes nothing from the field.
    m_presetNotice = Notice::None;
    showNotices();
}

void OrderEntryPage::CheckBoxZusatztextClick()
{
    const bool on = ui->CheckBoxZusatztext->isChecked();
    ui->Editzusatztext->setEnabled(on);
    if (!on)
        ui->Editzusatztext->clear();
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
}

void OrderEntryPage::ComboBoxQualityChange()
{
    if (ui->ComboBoxQuality->isEnabled()) {
        const QString quality = ui->ComboBoxQuality->currentText();
        ui->LabelProductName->setText(quality.isEmpty() ? QString() : m_masterData.productName(quality));
    } else {
        ui->LabelProductName->setText(context().texts.text(2270));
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
    const QStringList list = m_masterData.orderProducts();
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
    const QString typed = ui->EditVorwahlmenge->text();
    const PresetCorrection corrected = CorrectPreset(typed, m_minPreset, m_maxPreset);
    m_presetFilter->write(corrected.text);
    if (corrected.problem == PresetProblem::None)
        return;
    m_presetTyped = typed.trimmed();
    m_presetProblem = corrected.problem;
    m_presetNotice = Notice::Unseen;
    showNotices();
}

void OrderEntryPage::orderNumberCut(const QString &kept, const QString &cut)
{
    // Keys refused one after the other add up to what a paste would have
    // lost, until the user changes the field.
    if (m_numberNotice == Notice::None)
        m_numberCut.clear();
    m_numberCut += cut;
    m_numberKept = kept;
    m_numberNotice = Notice::Unseen;
    showNotices();
}

void OrderEntryPage::EditAuftragsnummerEdited(const QString &text)
{
    // The cut itself arrives as an edit that leaves the kept text.
    if (m_numberNotice == Notice::None || text == m_numberKept)
        return;
    m_numberNotice = Notice::None;
    showNotices();
}

void OrderEntryPage::showNotices()
{
    const auto &texts = context().texts;
    const QString notCreated = QLatin1Char(' ') + texts.text(NotCreatedTag);
    QLabel *number = ui->LabelOrderNumberNotice;
    if (m_numberNotice != Notice::None)
        number->setText(texts.text(OrderNumberCutTag).arg(QString::number(OrderNumberLength), m_numberCut)
            + (m_numberNotice == Notice::Refused ? notCreated : QString()));
    number->setVisible(m_numberNotice != Notice::None);

    QLabel *preset = ui->LabelPresetNotice;
    if (m_presetNotice != Notice::None) {
        const QString unit = QLatin1Char(' ') + context().username.Einheit.Einheit;
        const QString now = ui->EditVorwahlmenge->text();
        QString text;
        switch (m_presetProblem) {
        case PresetProblem::NotANumber:
            text = texts.text(PresetNotANumberTag).arg(m_presetTyped, now + unit);
            break;
        case PresetProblem::AboveMaximum:
            text = texts.text(PresetAboveMaximumTag).arg(m_presetTyped, FormatPreset(m_maxPreset) + unit, now);
            break;
        case PresetProblem::BelowMinimum:
            text = texts.text(PresetBelowMinimumTag).arg(m_presetTyped, FormatPreset(m_minPreset) + unit, now);
            break;
        case PresetProblem::None:
            break;
        }
        preset->setText(text + (m_presetNotice == Notice::Refused ? notCreated : QString()));
    }
    preset->setVisible(m_presetNotice != Notice::None);
}

void OrderEntryPage::ButtonAuftragSendenExit()
{
    ui->ButtonAuftragSenden->setText(context().texts.TEXT_CREATE);
    ui->LabelOrderExist->setVisible(false);
}

void OrderEntryPage::ButtonAuftragSendenClick()
{
    const bool withPreset = ui->CheckBoxVorwahlmenge->isChecked();
    // A click that did not take the focus (a key, the program) leaves the
    // field as typed; it is corrected as if it had been left.
    if (withPreset)
        EditVorwahlmengeExit();
    // An order is never created from a value the user has not seen: a cut
    // order number is most likely not the intended one and holds the button
    // until the field is changed; a corrected preset holds it for one click,
    // after which the corrected value is the one the user has seen.
    QLineEdit *check = nullptr;
    if (m_numberNotice != Notice::None) {
        m_numberNotice = Notice::Refused;
        check = ui->EditAuftragsnummer;
    }
    if (withPreset && m_presetNotice == Notice::Unseen) {
        m_presetNotice = Notice::Refused;
        if (!check)
            check = ui->EditVorwahlmenge;
    }
    if (check) {
        showNotices();
        check->setFocus();
        return;
    }

    OrderInput input;
    input.orderNumber = ui->EditAuftragsnummer->text();
    input.position = ui->EditPosition->text();
    input.withAdditional = ui->CheckBoxZusatztext->isChecked();
    input.additional = ui->Editzusatztext->text();
    input.withQuality = ui->CheckBoxQuality->isChecked();
    input.quality = ui->ComboBoxQuality->currentText();
    input.withPreset = withPreset;
    input.preset = ui->EditVorwahlmenge->text();
    input.minPreset = m_minPreset;
    input.maxPreset = m_maxPreset;
    input.unitFactor = context().username.Einheit.FaktorZahl;
    input.blanks = ui->CheckBoxLeerzeichen->isChecked();
    input.gateway = context().username.Gateway;
    input.devicePortOpen = m_devicePortOpen;
    input.created = qv::core::Clock::now();
    const CreatedOrder order = CreateOrder(context().dispensings, input);

    switch (order.outcome) {
    case CreatedOrder::Outcome::NoNumber:
        ui->EditAuftragsnummer->setFocus();
        return;
    case CreatedOrder::Outcome::NumberTooLong:
    case CreatedOrder::Outcome::PresetNotANumber:
    case CreatedOrder::Outcome::PresetBelowMinimum:
    case CreatedOrder::Outcome::PresetAboveMaximum:
        // The fields hold the number and the preset to what the controllers
        // take before this point; getting here is a fault of the page.
        throw std::logic_error("order entry: the fields let through what the controllers cannot take");
    case CreatedOrder::Outcome::NoProduct: {
        // An older database gets the text at start-up (the schema check).
        context().user.warning(window()->windowTitle(), context().texts.text(NoProductTag));
        return;
    }
    case CreatedOrder::Outcome::AlreadyOpen:
        ui->LabelOrderExist->setVisible(true);
        return;
    case CreatedOrder::Outcome::Created:
        break;
    }
    m_numberNotice = Notice::None;
    m_presetNotice = Notice::None;
    showNotices();

    // The grid shows it (it follows the table's change signal), with the
    // cursor on it; every online controller learns of it; the label carries
    // the number as the controllers have it.
    m_grid.selectKey(order.key);
    if (!order.orderText.isEmpty())
        context().dispensings.announceOrderText(order.orderText);
    if (m_labels->printerOpen())
        m_labels->PrintOrderLabel(order.labelNumber, order.quality, order.position, order.litres, order.entered);
    ui->ButtonAuftragSenden->setText(context().texts.TEXT_OK);
}

} // namespace qv::orders
