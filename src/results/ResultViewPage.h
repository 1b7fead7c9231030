#pragma once

#include "pages/PageContext.h"

#include <QDateTime>
#include <QTimer>

#include <memory>

namespace Ui {
class ResultViewPage;
}

namespace qv::results {

// The Data tab's "show" page: the automatic or the filtered mode with its
// order number and period, the export options and the export and report
// buttons.
class ResultViewPage : public qv::pages::Page {
    Q_OBJECT
public:
    explicit ResultViewPage(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~ResultViewPage() override;

    // Automatic mode: every result, refreshed after each recorded one.
    bool autoUpdate() const;
    QString orderNumberFilter() const;
    QDateTime periodStart() const;
    QDateTime periodEnd() const;
    QDate fromDate() const;
    QDate upToDate() const;
    bool exportHeadline() const;
    int exportSeparator() const;
    // The export options as stored; nothing is written back.
    void applyExportOptions(bool headline, int separator);
    // The period: the first of this month 00:00:00 up to today 23:59:59.999.
    void resetPeriod();
    // An export or a report is being read: the busy bar shows, and the two
    // buttons wait until it is done.
    void setBusy(bool busy);

signals:
    // The mode changed: the view of the new mode is loaded.
    void viewRequested();
    // The filter changed (in the filtered mode).
    void searchRequested();
    void autoUpdateChanged(bool on);
    void exportRequested();
    void reportRequested();

private:
    void CheckBoxAutoUpdateClick();
    void EditResultOrderNumberChange();
    void TimerResultDataTimer();
    void DateTimePickerResultDataFromChange();
    void CheckBoxHeadlineClick();
    void ComboBoxSeparatorSelect(int index);
    void applyMode();

    std::unique_ptr<Ui::ResultViewPage> ui;
    QTimer TimerResultData;
    // While false, control changes start no search (a reset changes several).
    bool boolAuftragSuchen = true;
};

} // namespace qv::results
