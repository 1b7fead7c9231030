#pragma once

#include "pages/PageContext.h"
#include "results/PrintingSchedule.h"
#include "results/PrintingStore.h"

#include <QTimer>

#include <memory>
#include <optional>

namespace Ui {
class PrintingPage;
}

namespace qv::results {

// The Data tab's printing page: the schedule of times at which everything
// not yet printed is printed, or printing after each dispensing instead;
// the printer, the number of copies, and the manual printout of the result
// view's period.
class PrintingPage : public qv::pages::Page {
    Q_OBJECT
public:
    PrintingPage(const qv::pages::PageContext &context, PrintingSchedule &schedule, QWidget *parent = nullptr);
    ~PrintingPage() override;

    // The lists and controls from the stored settings; nothing is written back.
    void LoadPrintingOptions();
    bool optionsLoaded() const;
    // The schedule anew from the database; the timer runs exactly when it
    // has entries and printing after each dispensing is off.
    void FillPrintingSchedule();
    // "Anzeige drucken" is there only in the filtered mode of the result view.
    void setAutoUpdateMode(bool automatic);
    // One tick of the schedule's timer, at the given time (tests give it).
    void TimerPrintingTimer();
    bool timerRunning() const { return TimerPrinting.isActive(); }

signals:
    // A printout is due: the schedule's slot came (Unprinted), or the user
    // asked for the result view's period (Period).
    void printRequested(PrintSelection selection);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ButtonSavePrintingClick();
    void ButtonDeletePrintingClick();
    void CheckListBoxPrintingDblClick();
    void CheckBoxPrintAfterEachDispensingClick();
    void CheckBoxDefaultPrinterClick();
    void ComboBoxPrinterExit();
    void EditNumberOfPrintingsExit();
    void enableSchedule(bool enabled);
    void runTimer(bool run);
    PrintingStore store();

    std::unique_ptr<Ui::PrintingPage> ui;
    PrintingSchedule &m_schedule;
    QTimer TimerPrinting;
    std::optional<ScheduleTicker> m_ticker;
    // True while the controls are set from the stored settings: the
    // handlers then apply their effect on the page but store nothing.
    bool SetDefaultPrinterValues = false;
};

} // namespace qv::results
