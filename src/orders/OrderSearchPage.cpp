/*
 * Collects the open-orders search criteria and emits searchRequested whenever they change; whoever
 * receives the signal reads currentSearch. The status buttons, the search button, the dates and
 * the period box ask at once. A text edit restarts a single-shot 750 ms timer and asks when it
 * fires. boolAuftragSuchen gates every request, so the reset can change several controls and then
 * ask just once.
 */
#include "orders/OrderSearchPage.h"

#include "ui_OrderSearchPage.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"

#include <QSignalBlocker>

namespace qv::orders {

OrderSearchPage::OrderSearchPage(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::OrderSearchPage>())
{
    ui->setupUi(this);
    TimerSearchOrder.setObjectName(QStringLiteral("TimerSearchOrder"));
    TimerSearchOrder.setInterval(750);
    // Single-shot, so a pause in typing gives one search and not a repeating one.
    TimerSearchOrder.setSingleShot(true);
    {
        const QSignalBlocker from(ui->DateTimePickerSearchFrom);
        const QSignalBlocker upTo(ui->DateTimePickerSearchUpTo);
        // The signal blockers keep these first dates from emitting dateChanged.
        ResetSearchDates();
    }

    // RadioButtonSearch1 has no branch in currentSearch, so while it is checked the search keeps
    // OrderSearch's default status.
    for (QRadioButton *b :
        {ui->RadioButtonSearch1, ui->RadioButtonSearchNewOrder, ui->RadioButtonSearchOrderEnable,
            ui->RadioButtonSearchOrderActiv, ui->RadioButtonSearchOrderInterrupted, ui->RadioButtonSearchOrderFinished})
        connect(b, &QRadioButton::clicked, this, qv::core::guarded(b, this, &OrderSearchPage::requestSearch));
    connect(ui->ButtonSearchOrder, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonSearchOrder, this, &OrderSearchPage::requestSearch));
    connect(ui->DateTimePickerSearchFrom, &QDateEdit::dateChanged, this,
        qv::core::guarded(ui->DateTimePickerSearchFrom, this, &OrderSearchPage::requestSearch));
    connect(ui->DateTimePickerSearchUpTo, &QDateEdit::dateChanged, this,
        qv::core::guarded(ui->DateTimePickerSearchUpTo, this, &OrderSearchPage::requestSearch));
    connect(ui->CheckBoxSearchDate, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxSearchDate, this, &OrderSearchPage::CheckBoxSearchDateClick));
    connect(ui->EditSearchOrder, &QLineEdit::textChanged, this,
        qv::core::guarded(ui->EditSearchOrder, this, &OrderSearchPage::EditSearchOrderChange));
    connect(&TimerSearchOrder, &QTimer::timeout, this, &OrderSearchPage::TimerSearchOrderTimer);
    connect(ui->ButtonResetSearch, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonResetSearch, this, &OrderSearchPage::ButtonResetSearchClick));
}

OrderSearchPage::~OrderSearchPage() = default;

void OrderSearchPage::requestSearch()
{
    if (boolAuftragSuchen)
        emit searchRequested();
}

OrderSearch OrderSearchPage::currentSearch() const
{
    OrderSearch s;
    // The buttons are tested in this order and the first checked one wins.
    if (ui->RadioButtonSearchNewOrder->isChecked())
        s.status = StatusChoice::New;
    else if (ui->RadioButtonSearchOrderEnable->isChecked())
        s.status = StatusChoice::Released;
    else if (ui->RadioButtonSearchOrderActiv->isChecked())
        s.status = StatusChoice::Running;
    else if (ui->RadioButtonSearchOrderInterrupted->isChecked())
        s.status = StatusChoice::Interrupted;
    else if (ui->RadioButtonSearchOrderFinished->isChecked())
        s.status = StatusChoice::Finished;
    s.text = ui->EditSearchOrder->text();
    // The dates are passed even when the box says to search without a period.
    s.withoutPeriod = ui->CheckBoxSearchDate->isChecked();
    s.from = ui->DateTimePickerSearchFrom->date();
    s.upTo = ui->DateTimePickerSearchUpTo->date();
    return s;
}

void OrderSearchPage::ResetSearchDates()
{
    const QDate today = qv::core::Clock::today();
    // On the 17th of a month the range runs from the 1st up to the 17th.
    ui->DateTimePickerSearchFrom->setDate(QDate(today.year(), today.month(), 1));
    ui->DateTimePickerSearchUpTo->setDate(today);
}

void OrderSearchPage::EditSearchOrderChange()
{
    // Restarting on every key means typing with keys 500 ms apart gives one search, 750 ms after
    // the last key.
    TimerSearchOrder.stop();
    TimerSearchOrder.start();
}

void OrderSearchPage::TimerSearchOrderTimer()
{
    TimerSearchOrder.stop();
    requestSearch();
}

void OrderSearchPage::CheckBoxSearchDateClick()
{
    // A checked box means no period, so the date pickers are disabled.
    const bool withPeriod = !ui->CheckBoxSearchDate->isChecked();
    ui->DateTimePickerSearchFrom->setEnabled(withPeriod);
    ui->DateTimePickerSearchUpTo->setEnabled(withPeriod);
    requestSearch();
}

void OrderSearchPage::ButtonResetSearchClick()
{
    // The control changes below would each ask for a search; with the flag false they ask for
    // nothing. The period box's handler still enables or disables the pickers.
    boolAuftragSuchen = false;
    ui->RadioButtonSearch1->setChecked(true);
    ui->EditSearchOrder->clear();
    ui->CheckBoxSearchDate->setChecked(true);
    ResetSearchDates();
    boolAuftragSuchen = true;
    requestSearch();
}

} // namespace qv::orders
