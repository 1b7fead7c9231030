/*
 * Runs the Data tab's show page: it hands the filter controls and export options to its owner and
 * turns user input into signals. Typing an order number is debounced by a single-shot 750 ms
 * timer, while date and time edits ask for a search at once. The flag boolAuftragSuchen mutes both
 * while resetPeriod moves several pickers. Toggling the automatic mode resets the period, enables
 * or disables the filter controls and asks for a new view. The headline and separator choices are
 * stored through the context's options as soon as the user changes them.
 */
#include "results/ResultViewPage.h"

#include "ui_ResultViewPage.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"

#include <QSignalBlocker>

namespace qv::results {

ResultViewPage::ResultViewPage(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::ResultViewPage>())
{
    ui->setupUi(this);
    ui->ComboBoxSeparator->addItems({QStringLiteral(";"), QStringLiteral(","), QStringLiteral("|"),
        QStringLiteral("TAB"), QStringLiteral("Space")});
    // Index 3 is the tab separator, the same default as ExportOptions.
    ui->ComboBoxSeparator->setCurrentIndex(3);
    TimerResultData.setObjectName(QStringLiteral("TimerResultData"));
    TimerResultData.setInterval(750);
    TimerResultData.setSingleShot(true);
    {
        // The reset runs before any control is connected and with the page's own signals blocked,
        // so building the page starts no search.
        const QSignalBlocker gate(this);
        resetPeriod();
    }
    // Enables or disables the filter controls for the checkbox's initial state as the form left
    // it.
    applyMode();

    connect(ui->CheckBoxAutoUpdate, &QCheckBox::clicked, this,
        qv::core::guarded(ui->CheckBoxAutoUpdate, this, &ResultViewPage::CheckBoxAutoUpdateClick));
    connect(ui->EditResultOrderNumber, &QLineEdit::textChanged, this,
        qv::core::guarded(ui->EditResultOrderNumber, this, &ResultViewPage::EditResultOrderNumberChange));
    connect(&TimerResultData, &QTimer::timeout, this, &ResultViewPage::TimerResultDataTimer);
    // All four pickers share one handler, since any change of the period is a new search.
    connect(ui->DateTimePickerResultDataFrom, &QDateEdit::dateChanged, this,
        qv::core::guarded(ui->DateTimePickerResultDataFrom, this, &ResultViewPage::DateTimePickerResultDataFromChange));
    connect(ui->DateTimePickerResultDataUpTo, &QDateEdit::dateChanged, this,
        qv::core::guarded(ui->DateTimePickerResultDataUpTo, this, &ResultViewPage::DateTimePickerResultDataFromChange));
    connect(ui->DateTimePickerFromTime, &QTimeEdit::timeChanged, this,
        qv::core::guarded(ui->DateTimePickerFromTime, this, &ResultViewPage::DateTimePickerResultDataFromChange));
    connect(ui->DateTimePickerUpToTime, &QTimeEdit::timeChanged, this,
        qv::core::guarded(ui->DateTimePickerUpToTime, this, &ResultViewPage::DateTimePickerResultDataFromChange));
    connect(ui->ButtonExportResultData, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonExportResultData, this, &ResultViewPage::exportRequested));
    connect(ui->ButtonReportResultData, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonReportResultData, this, &ResultViewPage::reportRequested));
    connect(ui->CheckBoxHeadline, &QCheckBox::clicked, this,
        qv::core::guarded(ui->CheckBoxHeadline, this, &ResultViewPage::CheckBoxHeadlineClick));
    // activated fires only on a user's choice, not on setCurrentIndex, so applyExportOptions
    // stores nothing back.
    connect(ui->ComboBoxSeparator, &QComboBox::activated, this,
        qv::core::guarded(ui->ComboBoxSeparator, this, &ResultViewPage::ComboBoxSeparatorSelect));
}

ResultViewPage::~ResultViewPage() = default;

bool ResultViewPage::autoUpdate() const
{
    return ui->CheckBoxAutoUpdate->isChecked();
}

QString ResultViewPage::orderNumberFilter() const
{
    return ui->EditResultOrderNumber->text();
}

QDateTime ResultViewPage::periodStart() const
{
    return QDateTime(ui->DateTimePickerResultDataFrom->date(), ui->DateTimePickerFromTime->time());
}

QDateTime ResultViewPage::periodEnd() const
{
    return QDateTime(ui->DateTimePickerResultDataUpTo->date(), ui->DateTimePickerUpToTime->time());
}

QDate ResultViewPage::fromDate() const
{
    return ui->DateTimePickerResultDataFrom->date();
}

QDate ResultViewPage::upToDate() const
{
    return ui->DateTimePickerResultDataUpTo->date();
}

bool ResultViewPage::exportHeadline() const
{
    return ui->CheckBoxHeadline->isChecked();
}

int ResultViewPage::exportSeparator() const
{
    return ui->ComboBoxSeparator->currentIndex();
}

void ResultViewPage::applyExportOptions(bool headline, int separator)
{
    const QSignalBlocker blockHeadline(ui->CheckBoxHeadline);
    ui->CheckBoxHeadline->setChecked(headline);
    // An index outside the five items falls back to 0, the semicolon; a stored 7, for example,
    // shows ";".
    ui->ComboBoxSeparator->setCurrentIndex(separator >= 0 && separator <= 4 ? separator : 0);
}

void ResultViewPage::resetPeriod()
{
    // Cleared first so that the four picker changes below start no search, and set again only
    // after the last one.
    boolAuftragSuchen = false;
    const QDate today = qv::core::Clock::today();
    ui->DateTimePickerResultDataFrom->setDate(QDate(today.year(), today.month(), 1));
    ui->DateTimePickerFromTime->setTime(QTime(0, 0, 0));
    ui->DateTimePickerResultDataUpTo->setDate(today);
    ui->DateTimePickerUpToTime->setTime(QTime(23, 59, 59, 999));
    boolAuftragSuchen = true;
}

void ResultViewPage::setBusy(bool busy)
{
    ui->ButtonExportResultData->setEnabled(!busy);
    ui->ButtonReportResultData->setEnabled(!busy);
    ui->ProgressResultDataBusy->setVisible(busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void ResultViewPage::applyMode()
{
    const bool automatic = ui->CheckBoxAutoUpdate->isChecked();
    for (QWidget *w :
        {static_cast<QWidget *>(ui->EditResultOrderNumber), static_cast<QWidget *>(ui->DateTimePickerResultDataFrom),
            static_cast<QWidget *>(ui->DateTimePickerFromTime),
            static_cast<QWidget *>(ui->DateTimePickerResultDataUpTo),
            static_cast<QWidget *>(ui->DateTimePickerUpToTime)})
        w->setEnabled(!automatic);
    // Entering the automatic mode clears the order number without its textChanged signal and stops
    // a pending debounce, so no filtered search fires after the switch.
    if (automatic) {
        const QSignalBlocker block(ui->EditResultOrderNumber);
        ui->EditResultOrderNumber->clear();
        TimerResultData.stop();
    }
}

void ResultViewPage::CheckBoxAutoUpdateClick()
{
    // The period is reset and the controls are set before the signals go out, so listeners read
    // the new mode's state.
    resetPeriod();
    applyMode();
    // Focus goes to the order number only when the filter controls have just been enabled.
    if (!ui->CheckBoxAutoUpdate->isChecked())
        ui->EditResultOrderNumber->setFocus();
    emit autoUpdateChanged(ui->CheckBoxAutoUpdate->isChecked());
    emit viewRequested();
}

void ResultViewPage::EditResultOrderNumberChange()
{
    // Restarting on every keystroke means the search runs 750 ms after the last change, not after
    // the first.
    TimerResultData.stop();
    TimerResultData.start();
}

void ResultViewPage::TimerResultDataTimer()
{
    TimerResultData.stop();
    // A reset in progress suppresses the search.
    if (boolAuftragSuchen)
        emit searchRequested();
}

void ResultViewPage::DateTimePickerResultDataFromChange()
{
    if (boolAuftragSuchen)
        emit searchRequested();
}

void ResultViewPage::CheckBoxHeadlineClick()
{
    context().options.storeExportHeadline(ui->CheckBoxHeadline->isChecked());
}

void ResultViewPage::ComboBoxSeparatorSelect(int index)
{
    context().options.storeExportSeparator(index);
}

} // namespace qv::results
