#pragma once

#include "pages/PageContext.h"
#include "results/PrintingStore.h"
#include "results/ResultDataQuery.h"

#include <memory>

namespace Ui {
class PageData;
}
namespace qv::db {
struct WorkstationRow;
}

namespace qv::db {
class BackgroundWork;
}
namespace qv::masterdata {
class MasterDataStore;
}

namespace qv::results {

class PrintingPage;
class PrintingSchedule;
class ResultDeletePage;
class ResultGrid;
class ResultViewPage;

// The Data tab: the result grid above, and below it the pages that show
// (automatic or filtered), export and report the results, delete them, and
// print them on a schedule or after each dispensing.
class PageData : public qv::pages::Page {
    Q_OBJECT
public:
    PageData(const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData,
        PrintingSchedule &printingSchedule, QWidget *parent = nullptr);
    ~PageData() override;

    // The result grid's status names and marks in the new language.
    void placeTexts() override;

    // The deletion and printing pages are there only for the administrator;
    // logging in shows the result display.
    void setAdminMode(bool loggedIn);
    // The export options as stored; nothing is written back.
    void applyStoredOptions(const qv::db::WorkstationRow &row);
    // The printing settings and the schedule as stored; the schedule's timer
    // runs when it has entries.
    void loadPrinting();

    // Whether the result grid follows every recorded result.
    bool ResultAutoUpdate() const;
    // The unfiltered view anew, in the display unit (also after a change of
    // unit or decimals). A statement that fails leaves the grid as it was.
    void ShowResultData();
    // Re-runs the grid's statement as it stands, if it is open.
    void refreshResults();
    // After every recorded dispensing: what is not printed yet, when
    // printing after each dispensing is on, printed on a worker.
    void printAfterDispensing();
    // A dispensing was stored: the view follows when it updates itself, and
    // the printout after each dispensing is made.
    void dispensingStored();
    // After every write of the link, the printout after each dispensing.
    void printAfterLinkChange();
    // The tab is shown: the view is read the first time.
    void TabSheetDataShow();
    void tabShown() override { TabSheetDataShow(); }

    // A printout of the unprinted rows or of the result view's period.
    void PrintDispensings(PrintSelection selection);

private:
    void ButtonExportResultDataClick();
    void ButtonReportResultDataClick();
    void SearchResultData();
    void openView(const ResultView &view);
    void loadView();
    // The export or the report is read on the worker: the view page shows it.
    void showBusy(bool busy);
    void sortByColumn(int column, Qt::SortOrder order);
    void PageControlDispensingDataChange();
    void dsResultDataDataChange();

    std::unique_ptr<Ui::PageData> ui;
    ResultGrid *m_grid;
    ResultViewPage *m_view;
    ResultDeletePage *m_delete;
    PrintingPage *m_printing;
    ResultStatement m_shown; // the statement of the rows the grid shows
    qv::db::BackgroundWork *m_viewWorker = nullptr; // the export and the report, one at a time
    qv::db::BackgroundWork *m_printWorker = nullptr; // the printouts after each dispensing
    bool m_printAgain = false; // a dispensing ended while one was being made
    ResultOrder m_order; // the column the user sorted by; empty: the view's own order
};

} // namespace qv::results
