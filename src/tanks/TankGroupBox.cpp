#include "tanks/TankGroupBox.h"

#include "ui_TankGroupBox.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/DisplayFormats.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "masterdata/DisplayUnit.h"
#include "masterdata/MasterData.h"
#include "tanks/TankStock.h"
#include "tanks/TankStore.h"
#include "tanks/TankWarning.h"

#include <QEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>

namespace qv::tanks {

namespace {

// A capacity is shown in whole units, without grouping, so that it reads
// back as the number it is.
QString wholeUnits(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'f', 0);
}

} // namespace

TankGroupBox::TankGroupBox(const qv::pages::PageContext &context, TankStore &tanks, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::TankGroupBox>()), m_tanks(tanks)
{
    ui->setupUi(this);
    // Whatever was written to the shown tank (a booking, its capacity, its
    // removal, its warning level) shows at once.
    connect(&tanks, &TankStore::tankChanged, this, [this](const QString &quality) {
        if (quality == shownQuality())
            ShowTankData(quality);
    });
    connect(&context.options, &qv::db::WorkstationOptions::changed, this, [this](qv::db::WorkstationOptions::Option o) {
        if (qv::db::WorkstationOptions::changesQuantities(o))
            displayUnitChanged();
    });
    // Bookings are typed as plain numbers: digits and a decimal mark, with a
    // minus in front for a withdrawal or a correction.
    ui->EditTankZugang->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?[0-9.,]*")), ui->EditTankZugang));
    m_refillMoment = new qv::pages::FollowedMoment(
        {ui->DateTimePickerFuelDate, ui->DateTimePickerFuelTime},
        [this] {
            const QDateTime now = qv::core::Clock::now();
            ui->DateTimePickerFuelDate->setDate(now.date());
            ui->DateTimePickerFuelTime->setTime(now.time());
        },
        this);
    // The tab may stay open for hours: while it is shown the moment keeps
    // following the clock, so a refill is not booked at the time the tab
    // was opened.
    m_clockTimer = new QTimer(this);
    m_clockTimer->setInterval(1000);
    connect(m_clockTimer, &QTimer::timeout, this, qv::core::guarded(this, this, &TankGroupBox::followClock));
    ui->GaugeTankInhalt->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid #7a8794; background: white; text-align: center; }"
                       "QProgressBar::chunk { background-color: #1f5fbf; }"));
    clearValues();
    setAdminMode(false);
    connectHandlers();
}

TankGroupBox::~TankGroupBox() = default;

void TankGroupBox::connectHandlers()
{
    using qv::core::guarded;
    connect(ui->ComboBoxTankQuality, &QComboBox::activated, this,
        guarded(ui->ComboBoxTankQuality, this, &TankGroupBox::ComboBoxTankQualitySelect));
    connect(ui->UpDownTankQuality, &qv::pages::UpDownArrows::stepped, this,
        guarded(ui->UpDownTankQuality, this, &TankGroupBox::UpDownTankQualityClick));
    connect(ui->EditTankZugang, &QLineEdit::textChanged, this,
        guarded(ui->EditTankZugang, this, &TankGroupBox::EditTankZugangChange));
    connect(ui->DateTimePickerFuelDate, &QDateEdit::dateChanged, this,
        guarded(ui->DateTimePickerFuelDate, this, &TankGroupBox::EditTankZugangChange));
    connect(ui->DateTimePickerFuelTime, &QTimeEdit::timeChanged, this,
        guarded(ui->DateTimePickerFuelTime, this, &TankGroupBox::EditTankZugangChange));
    connect(ui->ButtonSaveTankdata, &QPushButton::clicked, this,
        guarded(ui->ButtonSaveTankdata, this, &TankGroupBox::ButtonSaveTankdataClick));
    connect(ui->ButtonDeleteTank, &QPushButton::clicked, this,
        guarded(ui->ButtonDeleteTank, this, &TankGroupBox::ButtonDeleteTankClick));
    connect(ui->EditTankWarnLevel, &QLineEdit::editingFinished, this,
        guarded(ui->EditTankWarnLevel, this, &TankGroupBox::EditTankWarnLevelExit));
    connect(ui->ButtonTankCapacity, &QPushButton::clicked, this,
        guarded(ui->ButtonTankCapacity, this, &TankGroupBox::ButtonTankCapacityClick));
    ui->EditTankZugang->installEventFilter(this);
    ui->ButtonSaveTankdata->installEventFilter(this);
    ui->ButtonDeleteTank->installEventFilter(this);
    ui->ButtonTankCapacity->installEventFilter(this);
}

bool TankGroupBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == ui->EditTankZugang) {
        qv::core::guarded(ui->EditTankZugang, this, &TankGroupBox::EditTankZugangEnter)();
    } else if (event->type() == QEvent::FocusOut) {
        // A caption that said "OK" after a save goes back when the focus
        // leaves its button.
        if (watched == ui->ButtonSaveTankdata)
            ui->ButtonSaveTankdata->setText(context().texts.TEXT_SAVE);
        else if (watched == ui->ButtonDeleteTank)
            ui->ButtonDeleteTank->setText(context().texts.TEXT_DELETE);
        else if (watched == ui->ButtonTankCapacity)
            ui->ButtonTankCapacity->setText(context().texts.text(10120));
    }
    return Page::eventFilter(watched, event);
}

void TankGroupBox::showEvent(QShowEvent *event)
{
    m_clockTimer->start();
    Page::showEvent(event);
}

void TankGroupBox::hideEvent(QHideEvent *event)
{
    m_clockTimer->stop();
    Page::hideEvent(event);
}

void TankGroupBox::placeTexts()
{
    // The captions of the language, as the tag walk has just set them.
    for (QLabel *caption : quantityCaptions()) {
        if (caption->text() != m_shownCaptions.value(caption))
            m_captions[caption] = caption->text();
    }
    ui->ButtonSaveTankdata->setText(context().texts.TEXT_SAVE);
    ui->ButtonDeleteTank->setText(context().texts.TEXT_DELETE);
    // The warning under the values is a text of the language too.
    displayUnitChanged();
}

QList<QLabel *> TankGroupBox::quantityCaptions() const
{
    return {ui->LabelMaxTankVolumen, ui->LabelActualVolumeTxt, ui->LabelChangingTxt, ui->LabelTankChangeValueTxt};
}

void TankGroupBox::showUnitInCaptions()
{
    // "Aktueller Füllstand (ltr):": the figures beside them are in the
    // display unit; the values themselves stay plain numbers.
    const QString unit = QStringLiteral(" (") + context().username.Einheit.Einheit + QLatin1Char(')');
    for (QLabel *caption : quantityCaptions()) {
        QString text = m_captions.value(caption, caption->text());
        const QString trimmed = text.trimmed();
        if (trimmed.endsWith(QLatin1Char(':')))
            text = trimmed.chopped(1) + unit + QLatin1Char(':');
        else
            text = trimmed + unit;
        caption->setText(text);
        m_shownCaptions[caption] = text;
    }
    placeRows();
}

void TankGroupBox::placeRows()
{
    // The values stand in one column after the longest caption of the
    // language, up to the gauge.
    const std::pair<QLabel *, QLabel *> rows[] = {
        {ui->LabelMaxTankVolumen, ui->LabelMaxInhalt},
        {ui->LabelActualVolumeTxt, ui->LabelActualVolume},
        {ui->LabelChangingTxt, ui->LabelChanging},
        {ui->LabelTankDateTimeTxt, ui->LabelTankDateTime},
        {ui->LabelTankChangeValueTxt, ui->LabelTankChangeValue},
        {ui->LabelSinceTxt, ui->LabelSince},
    };
    int captionWidth = 0;
    for (const auto &[caption, value] : rows)
        captionWidth = std::max(captionWidth, caption->fontMetrics().horizontalAdvance(caption->text()));
    const int valueX = ui->LabelMaxTankVolumen->x() + captionWidth + 5;
    const int valueWidth = ui->GaugeTankInhalt->x() - 2 - valueX;
    for (const auto &[caption, value] : rows) {
        caption->resize(captionWidth + 2, caption->height());
        value->setGeometry(valueX, value->y(), valueWidth, value->height());
    }
}

void TankGroupBox::displayUnitChanged()
{
    ui->LabelTankZugangUnit->setText(context().username.Einheit.Einheit);
    ui->LabelTankWarnUnit->setText(context().username.Einheit.Einheit);
    showUnitInCaptions();
    if (!shownQuality().isEmpty() && m_tanks.isConnected())
        ShowTankData(shownQuality());
}

void TankGroupBox::setAdminMode(bool loggedIn)
{
    m_admin = loggedIn;
    ui->ButtonSaveTankdata->setEnabled(loggedIn);
    ui->ButtonDeleteTank->setVisible(loggedIn);
    ui->ButtonTankCapacity->setVisible(loggedIn);
    ui->EditTankWarnLevel->setEnabled(loggedIn && ui->ButtonDeleteTank->isEnabled());
}

void TankGroupBox::followClock()
{
    // A first refill's preview takes off what was dispensed since the
    // moment; it is worked out again when the moment moved under a refill
    // being typed.
    const QDateTime before = refillTime();
    if (m_refillMoment->follow() && refillTime() != before && !ui->EditTankZugang->text().isEmpty())
        EditTankZugangChange();
}

QString TankGroupBox::shownQuality() const
{
    return ui->LabelTankQuality->text();
}

// --- Showing a tank ----------------------------------------------------------

void TankGroupBox::FillTankQualityList()
{
    QComboBox *box = ui->ComboBoxTankQuality;
    const QString remembered = box->currentText();
    const QStringList list = m_tanks.qualities();
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItems(list);
    box->setCurrentIndex(remembered.isEmpty() ? (box->count() > 0 ? 0 : -1) : box->findText(remembered));
    ui->LabelTankQuality->setText(box->currentText());
}

void TankGroupBox::clearValues()
{
    for (QLabel *label : {ui->LabelTankChangeValue, ui->LabelMaxInhalt, ui->LabelActualVolume, ui->LabelChanging,
             ui->LabelTankDateTime, ui->LabelSince, ui->LabelTankWarning})
        label->clear();
    // A range of 0..0 would make the bar a busy indicator.
    ui->GaugeTankInhalt->setRange(0, 1);
    ui->GaugeTankInhalt->setValue(0);
    ui->ButtonDeleteTank->setEnabled(false);
    ui->ButtonTankCapacity->setEnabled(false);
}

void TankGroupBox::ShowTankData(const QString &quality)
{
    const qv::db::TUmrechnungsEinheit &unit = context().username.Einheit;
    ui->LabelTankQuality->setText(quality);
    ui->LabelTankQualityName->setText(m_tanks.productName(quality));
    {
        // Emptying the field is no change of a refill to preview.
        const QSignalBlocker blocker(ui->EditTankZugang);
        ui->EditTankZugang->clear();
    }

    const TankDisplay tank = m_tanks.show(quality, unit);
    clearValues();
    if (tank.hasTank) {
        ui->LabelMaxInhalt->setText(wholeUnits(tank.capacity));
        ui->GaugeTankInhalt->setRange(0, std::max(tank.gaugeMaximum, 1));
        ui->GaugeTankInhalt->setValue(tank.gaugePosition);
        ui->LabelSince->setText(momentText(tank.levelDate));
        ui->LabelChanging->setText(quantityText(tank.lastRefill) + QLatin1Char(' '));
        ui->LabelTankDateTime->setText(momentText(tank.lastRefillDate));
        ui->LabelActualVolume->setText(quantityText(tank.level));
        ui->LabelTankChangeValue->setText(quantityText(tank.dispensed) + QLatin1Char(' '));
        ui->ButtonDeleteTank->setEnabled(true);
        ui->ButtonTankCapacity->setEnabled(true);
    }

    const std::optional<double> warnLevel = tank.hasTank ? m_tanks.warnLevel(quality, unit) : std::nullopt;
    m_shownWarnLevel = warnLevel ? quantityText(*warnLevel) : QString();
    ui->EditTankWarnLevel->setText(m_shownWarnLevel);
    ui->EditTankWarnLevel->setEnabled(m_admin && tank.hasTank);
    if (warnLevel && tank.level <= *warnLevel)
        ui->LabelTankWarning->setText(context().texts.text(10110));
}

void TankGroupBox::refreshShownTank()
{
    if (shownQuality().isEmpty())
        return;
    const QString typed = ui->EditTankZugang->text();
    const QString capacity = ui->LabelMaxInhalt->text();
    ShowTankData(shownQuality());
    if (ui->LabelTankDateTime->text().isEmpty() && !capacity.isEmpty()) {
        ui->LabelMaxInhalt->setText(capacity);
        ui->GaugeTankInhalt->setRange(0, std::max(qRound(TypedNumber(capacity)), 1));
    }
    // Typed back in: a first refill shows its preview again.
    ui->EditTankZugang->setText(typed);
}

QString TankGroupBox::quantityText(double value) const
{
    return qv::masterdata::FormatDisplayValue(value, context().username.Einheit);
}

QString TankGroupBox::quantityWithUnit(double value) const
{
    return quantityText(value) + QLatin1Char(' ') + context().username.Einheit.Einheit;
}

void TankGroupBox::refuseInput(const QString &caption, const QString &typed, TankInputError error, int outOfRangeTag)
{
    const auto &texts = context().texts;
    const qv::db::TUmrechnungsEinheit &unit = context().username.Einheit;
    QString why;
    if (error == TankInputError::OutOfRange) {
        why = texts.text(outOfRangeTag).arg(wholeUnits(MaxTankCapacity(unit)) + QLatin1Char(' ') + unit.Einheit);
    } else {
        // Either mark is taken; the example shows the ones this workstation
        // takes.
        const QString dotted = QStringLiteral("120.5");
        const QString local = QLocale().toString(120.5, 'f', 1);
        why = local == dotted ? texts.text(11210).arg(typed, dotted) : texts.text(11200).arg(typed, local, dotted);
    }
    QString field = caption.trimmed();
    if (field.endsWith(QLatin1Char(':')))
        field.chop(1);
    context().user.warning(context().texts.TEXT_ERROR, field + QStringLiteral(": ") + why);
}

bool TankGroupBox::confirmBooking(const BookingCheck &check)
{
    const auto &texts = context().texts;
    QString question;
    if (check.belowZero)
        question = texts.text(11240).arg(quantityWithUnit(check.levelAfter));
    else if (check.aboveCapacity)
        question = texts.text(11250).arg(quantityWithUnit(check.levelAfter),
            wholeUnits(check.capacity) + QLatin1Char(' ') + context().username.Einheit.Einheit);
    else
        return true;
    // Booking it anyway is the exception: Enter keeps the tank as it is.
    return context().user.question(ui->Label64->text(), question, qv::core::UserInteraction::DefaultAnswer::No);
}

// Short date, two blanks, long time and a trailing blank; empty for a moment
// the row does not hold.
QString TankGroupBox::momentText(const QDateTime &moment) const
{
    if (!moment.isValid())
        return QString();
    const QLocale locale;
    return qv::db::shortDateText(locale, moment.date()) + QStringLiteral("  ")
        + locale.toString(moment.time(), qv::db::longTimeFormat(locale)) + QLatin1Char(' ');
}

void TankGroupBox::ComboBoxTankQualitySelect(int index)
{
    if (index >= 0)
        ShowTankData(ui->ComboBoxTankQuality->itemText(index));
}

void TankGroupBox::UpDownTankQualityClick(bool next)
{
    ui->ButtonSaveTankdata->setText(context().texts.TEXT_SAVE);
    // The same stepping as the settings tab's product numbers.
    ShowTankData(qv::masterdata::SteppedProductNumber(
        shownQuality(), next ? qv::masterdata::Step::Next : qv::masterdata::Step::Previous));
}

// --- A new tank and its first refill -----------------------------------------

void TankGroupBox::EditTankZugangEnter()
{
    // Without a capacity (a product without a tank) the refill cannot be
    // typed: the capacity comes first.
    if (m_askingCapacity || !ui->LabelMaxInhalt->text().isEmpty())
        return;
    m_askingCapacity = true;
    AskTankCapacity();
    m_askingCapacity = false;
}

QString TankGroupBox::capacityPrompt() const
{
    return context().texts.text(3110) + QLatin1Char(' ') + context().username.Einheit.Einheit;
}

TankGroupBox::TypedCapacity TankGroupBox::askCapacity()
{
    const qv::db::TUmrechnungsEinheit &unit = context().username.Einheit;
    const auto &texts = context().texts;
    TypedCapacity answer;
    answer.typed = context().user.input(context().texts.text(3100), capacityPrompt(), texts.TEXT_OK, texts.TEXT_ABORT);
    if (answer.typed) {
        const TankInput capacity = ParseTankCapacity(*answer.typed, unit);
        answer.capacity = capacity.value;
        answer.error = capacity.error;
    }
    return answer;
}

void TankGroupBox::AskTankCapacity()
{
    const TypedCapacity answer = askCapacity();
    const std::optional<double> capacity = answer.capacity;
    if (!capacity) {
        // Refused or cancelled: the refill field is left; what was refused
        // is said.
        if (answer.typed)
            refuseInput(capacityPrompt(), *answer.typed, answer.error, 11220);
        ui->ComboBoxTankQuality->setFocus();
        return;
    }
    ui->LabelMaxInhalt->setText(wholeUnits(*capacity));
    ui->GaugeTankInhalt->setRange(0, std::max(qRound(*capacity), 1));
    // Through the list back into the refill field, so the refill can be
    // typed at once.
    ui->ComboBoxTankQuality->setFocus();
    ui->EditTankZugang->setFocus();
}

QDateTime TankGroupBox::refillTime() const
{
    return QDateTime(ui->DateTimePickerFuelDate->date(), ui->DateTimePickerFuelTime->time());
}

void TankGroupBox::EditTankZugangChange()
{
    // Only a product without a tank row previews its first refill; for a
    // tank that exists the refill is added to its level when saved.
    if (!ui->LabelTankDateTime->text().isEmpty() || shownQuality().isEmpty() || !m_tanks.isConnected())
        return;
    PreviewFirstTankFilling();
}

void TankGroupBox::PreviewFirstTankFilling()
{
    const double capacity = TypedNumber(ui->LabelMaxInhalt->text());
    const auto preview = m_tanks.previewFirstFilling(
        shownQuality(), TypedNumber(ui->EditTankZugang->text()), refillTime(), capacity, context().username.Einheit);
    ui->LabelTankChangeValue->setText(quantityText(preview.dispensed) + QLatin1Char(' '));
    ui->GaugeTankInhalt->setValue(preview.gaugePosition);
    ui->LabelActualVolume->setText(QString::number(preview.level));
    ui->LabelChanging->setText(ui->EditTankZugang->text() + QLatin1Char(' '));
}

// --- Saving and deleting -----------------------------------------------------

void TankGroupBox::ButtonSaveTankdataClick()
{
    const QString typed = ui->EditTankZugang->text().trimmed();
    if (typed.isEmpty() || ui->LabelMaxInhalt->text().isEmpty()) {
        // Into the field: it asks for the capacity when none is shown.
        ui->EditTankZugang->setFocus();
        return;
    }
    const TankInput booking = ParseTankBooking(typed);
    if (!booking.accepted()) {
        // "1.2.3" is no quantity: nothing is stored, rather than a refill
        // of 0 that would overwrite the last real one.
        refuseInput(ui->Label71->text(), typed, booking.error, 0);
        ui->EditTankZugang->setFocus();
        ui->EditTankZugang->selectAll();
        return;
    }
    const double refill = *booking.value;
    const QString quality = shownQuality();
    const qv::db::TUmrechnungsEinheit &unit = context().username.Einheit;
    const double capacity = TypedNumber(ui->LabelMaxInhalt->text());
    // The moment of the click, unless the user set one.
    m_refillMoment->follow();
    const BookingCheck check = m_tanks.checkBooking(quality, refill, unit, capacity, refillTime());
    if (check.refused) {
        // An empty tank gives nothing: its first booking fills it.
        context().user.warning(context().texts.TEXT_ERROR, context().texts.text(10140));
        ui->EditTankZugang->setFocus();
        return;
    }
    if (!confirmBooking(check)) {
        ui->EditTankZugang->setFocus();
        return;
    }
    m_tanks.book(quality, refill, refillTime(), capacity, unit);
    ui->ButtonSaveTankdata->setText(context().texts.TEXT_OK);
    // The next booking starts at the present again.
    m_refillMoment->release();
    m_refillMoment->follow();
}

void TankGroupBox::ButtonTankCapacityClick()
{
    const QString quality = shownQuality();
    if (!m_admin || quality.isEmpty() || ui->LabelTankDateTime->text().isEmpty())
        return;
    const TypedCapacity answer = askCapacity();
    if (!answer.capacity) {
        // A tank that exists keeps its capacity; what was refused is said.
        if (answer.typed)
            refuseInput(capacityPrompt(), *answer.typed, answer.error, 11220);
        return;
    }
    m_tanks.changeCapacity(quality, *answer.capacity, context().username.Einheit);
    ui->ButtonTankCapacity->setText(context().texts.TEXT_OK);
}

void TankGroupBox::ButtonDeleteTankClick()
{
    if (!context().confirmDeletion())
        return;
    const QString quality = shownQuality();
    m_tanks.remove(quality);
    ui->ButtonDeleteTank->setText(context().texts.TEXT_OK);
}

void TankGroupBox::EditTankWarnLevelExit()
{
    const QString typed = ui->EditTankWarnLevel->text().trimmed();
    if (typed == m_shownWarnLevel || shownQuality().isEmpty())
        return;
    const qv::db::TUmrechnungsEinheit &unit = context().username.Einheit;
    const WarnLevelInput input = ParseWarnLevel(typed, unit);
    if (!input.accepted) {
        // Back to the stored level; a typo must not become a warning level.
        ui->EditTankWarnLevel->setText(m_shownWarnLevel);
        refuseInput(ui->LabelTankWarnLevel->text(), typed, input.error, 11230);
        return;
    }
    const QString quality = shownQuality();
    m_tanks.saveWarnLevel(quality, input.level, unit);
}

} // namespace qv::tanks
