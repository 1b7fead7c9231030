/*
 * Drives the Data tab's printing page: it loads the stored printing options into its controls,
 * shows the schedule as a checkable list, and emits printRequested when the timer reaches a due
 * slot or the user asks for the view's period. Every edit goes through store(), a PrintingStore
 * made from the shared PrintingSchedule at each call. Additions and removals come back through the
 * schedule's changed signal to FillPrintingSchedule, which rebuilds the list and starts or stops
 * the one-second timer. While LoadPrintingOptions runs, SetDefaultPrinterValues is set, so the
 * handlers it calls only adjust the page. The printer box and the copies edit are stored when they
 * lose focus, which the event filter catches.
 */
#include "results/PrintingPage.h"

#include "ui_PrintingPage.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/TUsername.h"

#include <QEvent>
#include <QIntValidator>
#include <QPrinterInfo>
#include <QSignalBlocker>

namespace qv::results {

namespace {
// Zero-pads to two digits: 5 gives "05", and 30 stays "30".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}
} // namespace

PrintingPage::PrintingPage(const qv::pages::PageContext &context, PrintingSchedule &schedule, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PrintingPage>()), m_schedule(schedule)
{
    ui->setupUi(this);
    TimerPrinting.setObjectName(QStringLiteral("TimerPrinting"));
    // The timer ticks every second; ScheduleTicker decides which tick answers a slot, so a late or
    // skipped tick does not lose it.
    TimerPrinting.setInterval(1000);
    // While typing, the entry is limited to 0 to 9; EditNumberOfPrintingsExit then shows the text
    // that the store returns.
    ui->EditNumberOfPrintings->setValidator(new QIntValidator(0, 9, this));
    // Hidden until setAutoUpdateMode reports the filtered mode.
    ui->ButtonPrintAllDispensings->setVisible(false);
    // These two controls are stored when they lose focus, which eventFilter catches.
    for (QWidget *w : {static_cast<QWidget *>(ui->ComboBoxPrinter), static_cast<QWidget *>(ui->EditNumberOfPrintings)})
        w->installEventFilter(this);

    connect(&TimerPrinting, &QTimer::timeout, this, &PrintingPage::TimerPrintingTimer);
    connect(ui->ButtonSavePrinting, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonSavePrinting, this, &PrintingPage::ButtonSavePrintingClick));
    connect(ui->ButtonDeletePrinting, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDeletePrinting, this, &PrintingPage::ButtonDeletePrintingClick));
    connect(ui->CheckListBoxPrinting, &QListWidget::itemDoubleClicked, this,
        qv::core::guarded(ui->CheckListBoxPrinting, this, &PrintingPage::CheckListBoxPrintingDblClick));
    connect(ui->CheckBoxPrintAfterEachDispensing, &QCheckBox::toggled, this,
        qv::core::guarded(
            ui->CheckBoxPrintAfterEachDispensing, this, &PrintingPage::CheckBoxPrintAfterEachDispensingClick));
    connect(ui->CheckBoxDefaultPrinter, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxDefaultPrinter, this, &PrintingPage::CheckBoxDefaultPrinterClick));
    // A printer picked from the list counts at once, not only when the
    // focus leaves the box.
    connect(ui->ComboBoxPrinter, &QComboBox::activated, this,
        qv::core::guarded(ui->ComboBoxPrinter, this, &PrintingPage::ComboBoxPrinterExit));
    // The page does not print anything itself: the manual printout goes out as a Period request.
    connect(ui->ButtonPrintAllDispensings, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonPrintAllDispensings, [this] { emit printRequested(PrintSelection::Period); }));
    // The list and the timer follow every change of the schedule.
    connect(&m_schedule, &PrintingSchedule::changed, this, &PrintingPage::FillPrintingSchedule);
}

PrintingPage::~PrintingPage() = default;

bool PrintingPage::eventFilter(QObject *watched, QEvent *event)
{
    // Only focus loss is acted on. The event then goes on to the base filter unchanged, so the
    // widget still handles it.
    if (event->type() == QEvent::FocusOut) {
        if (watched == ui->ComboBoxPrinter)
            ComboBoxPrinterExit();
        else if (watched == ui->EditNumberOfPrintings)
            EditNumberOfPrintingsExit();
    }
    return QWidget::eventFilter(watched, event);
}

PrintingStore PrintingPage::store()
{
    // Builds a new PrintingStore on each call, on the data module's current connection.
    return m_schedule.settings();
}

bool PrintingPage::optionsLoaded() const
{
    // Only LoadPrintingOptions fills the day box, so a non-empty day list means the options were
    // loaded at least once.
    return ui->ComboBoxPrintingDay->count() > 0;
}

void PrintingPage::LoadPrintingOptions()
{
    // Stays set for the whole load: the two Click handlers called below only enable or disable
    // controls and store nothing.
    SetDefaultPrinterValues = true;
    const qv::db::TPrinting &p = context().username.Printing;
    ui->ComboBoxPrintingDay->clear();
    // Index 0 is the every-day entry, so a day-box index equals the table's day value (0 every
    // day, 1 Monday to 7 Sunday), which ButtonSavePrintingClick relies on.
    ui->ComboBoxPrintingDay->addItem(context().texts.text(10080));
    ui->ComboBoxPrintingDay->addItems(LongDayNames());
    ui->ComboBoxPrintingDay->setCurrentIndex(0);
    ui->ComboBoxPrintingHour->clear();
    for (int hour = 0; hour < 24; ++hour)
        ui->ComboBoxPrintingHour->addItem(QString::number(hour));
    ui->ComboBoxPrintingHour->setCurrentIndex(12);
    ui->ComboBoxPrintingMinute->clear();
    // Offers minutes in steps of SlotMinutes (00, 05, ..., 55), the only minutes ScheduleKey
    // accepts.
    for (int minute = 0; minute < 60; minute += ScheduleTicker::SlotMinutes)
        ui->ComboBoxPrintingMinute->addItem(twoDigits(minute));
    ui->ComboBoxPrintingMinute->setCurrentIndex(0);

    ui->ComboBoxPrinter->clear();
    ui->ComboBoxPrinter->addItems(QPrinterInfo::availablePrinterNames());
    ui->CheckBoxDefaultPrinter->setChecked(p.DefaultPrinter);
    // Called directly because setChecked emits toggled only on a change; without this call, the
    // printer box's enabled state could disagree with an unchanged check box.
    CheckBoxDefaultPrinterClick();
    if (!p.DefaultPrinter)
        ui->ComboBoxPrinter->setCurrentIndex(ui->ComboBoxPrinter->findText(p.Printer));
    ui->EditNumberOfPrintings->setText(QString::number(p.Number));
    ui->CheckBoxPrintAfterEachDispensing->setChecked(p.Autoprinting);
    // Called directly for the same reason: enableSchedule must follow the check box even when
    // toggled did not fire.
    CheckBoxPrintAfterEachDispensingClick();
    SetDefaultPrinterValues = false;
}

void PrintingPage::FillPrintingSchedule()
{
    // Rebuilt from the database on each change, so the list shows what is stored.
    const QList<ScheduleLine> lines = m_schedule.lines(context().texts.text(10080), LongDayNames());
    ui->CheckListBoxPrinting->clear();
    for (const ScheduleLine &line : lines) {
        auto *item = new QListWidgetItem(line.text, ui->CheckListBoxPrinting);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // The key is kept as a number for deletion; ScheduleKey turns it back into five digits.
        item->setData(Qt::UserRole, line.id);
    }
    qv::db::TPrinting &p = context().username.Printing;
    // Sets the shared settings record's Active flag from whether entries exist; nothing is written
    // to the database here.
    p.Active = !lines.isEmpty();
    // The timer also starts when printing after each dispensing is on; its first tick stops it
    // again.
    runTimer(p.Active);
}

void PrintingPage::runTimer(bool run)
{
    // Only a fresh start makes a new ticker. A timer that is already running keeps its ticker, so
    // no slot is repeated or skipped.
    if (run && !TimerPrinting.isActive()) {
        // Slots that passed before the timer started do not fire.
        m_ticker.emplace(qv::core::Clock::now());
        TimerPrinting.start();
    } else if (!run) {
        TimerPrinting.stop();
    }
}

void PrintingPage::TimerPrintingTimer()
{
    // Printing after each dispensing replaces the schedule; this tick still
    // looks at it once.
    if (context().username.Printing.Autoprinting)
        TimerPrinting.stop();
    // Made here when the method is called without runTimer having started it; its start is now, so
    // no earlier slot fires.
    if (!m_ticker)
        m_ticker.emplace(qv::core::Clock::now());
    // Example: started at 12:03:20, the next slot is 12:05. A tick at 12:05:00.8 returns 12:05,
    // and the one at 12:05:01.8 returns nothing.
    const std::optional<ScheduleSlot> slot = m_ticker->tick(qv::core::Clock::now());
    // The database is asked only when a slot has come; a due slot requests the printout of
    // everything not yet printed.
    if (slot && m_schedule.isDue(slot->date, slot->hour, slot->minute))
        emit printRequested(PrintSelection::Unprinted);
}

void PrintingPage::setAutoUpdateMode(bool automatic)
{
    ui->ButtonPrintAllDispensings->setVisible(!automatic);
}

void PrintingPage::enableSchedule(bool enabled)
{
    // These controls are disabled while printing after each dispensing replaces the schedule.
    for (QWidget *w :
        {static_cast<QWidget *>(ui->ComboBoxPrintingDay), static_cast<QWidget *>(ui->ComboBoxPrintingHour),
            static_cast<QWidget *>(ui->ComboBoxPrintingMinute), static_cast<QWidget *>(ui->ButtonSavePrinting),
            static_cast<QWidget *>(ui->CheckListBoxPrinting), static_cast<QWidget *>(ui->ButtonDeletePrinting)})
        w->setEnabled(enabled);
}

void PrintingPage::ButtonSavePrintingClick()
{
    // The day is the box index. Hour and minute are parsed from the shown text ("05" gives 5). The
    // list is refreshed through the changed signal.
    m_schedule.save(ui->ComboBoxPrintingDay->currentIndex(), ui->ComboBoxPrintingHour->currentText().toInt(),
        ui->ComboBoxPrintingMinute->currentText().toInt());
}

void PrintingPage::ButtonDeletePrintingClick()
{
    QList<qint64> checked;
    // Collects the keys of the checked items; remove deletes each of them and then announces the
    // change once.
    for (int i = ui->CheckListBoxPrinting->count() - 1; i >= 0; --i) {
        const QListWidgetItem *item = ui->CheckListBoxPrinting->item(i);
        if (item->checkState() == Qt::Checked)
            checked << item->data(Qt::UserRole).toLongLong();
    }
    m_schedule.remove(checked);
}

void PrintingPage::CheckListBoxPrintingDblClick()
{
    QListWidget *list = ui->CheckListBoxPrinting;
    if (list->count() == 0)
        return;
    // Sets every item to the opposite of the first item's state: if the first is checked, all
    // become unchecked; otherwise all become checked.
    const Qt::CheckState state = list->item(0)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
}

void PrintingPage::CheckBoxPrintAfterEachDispensingClick()
{
    const bool each = ui->CheckBoxPrintAfterEachDispensing->isChecked();
    // The schedule controls follow the check box even while loading; only the storing below is
    // skipped.
    enableSchedule(!each);
    if (SetDefaultPrinterValues)
        return;
    store().setAutoprinting(each);
    // Turning it off restarts the timer when the schedule has entries; turning it on leaves the
    // timer to stop at its next tick.
    if (!each)
        runTimer(context().username.Printing.Active);
}

void PrintingPage::CheckBoxDefaultPrinterClick()
{
    const bool useDefault = ui->CheckBoxDefaultPrinter->isChecked();
    ui->ComboBoxPrinter->setEnabled(!useDefault);
    if (SetDefaultPrinterValues)
        return;
    store().setDefaultPrinter(useDefault);
    if (useDefault) {
        // With the default printer, no printer is shown as selected.
        ui->ComboBoxPrinter->setCurrentIndex(-1);
    } else {
        // Otherwise the first printer is picked and the box gets focus, so leaving it stores a
        // printer.
        ui->ComboBoxPrinter->setCurrentIndex(ui->ComboBoxPrinter->count() > 0 ? 0 : -1);
        ui->ComboBoxPrinter->setFocus();
    }
}

void PrintingPage::ComboBoxPrinterExit()
{
    // Nothing is stored while loading, or while the default printer disables the box.
    if (SetDefaultPrinterValues || !ui->ComboBoxPrinter->isEnabled())
        return;
    store().setPrinter(ui->ComboBoxPrinter->currentText());
}

void PrintingPage::EditNumberOfPrintingsExit()
{
    if (SetDefaultPrinterValues)
        return;
    // The edit shows the text that setNumberOfPrintings returns, not the typed one.
    ui->EditNumberOfPrintings->setText(store().setNumberOfPrintings(ui->EditNumberOfPrintings->text()));
}

} // namespace qv::results
