#pragma once

#include "orders/OpenOrdersQuery.h"
#include "pages/PageContext.h"

#include <QTimer>

#include <memory>

namespace Ui {
class OrderSearchPage;
}

namespace qv::orders {

// The page that searches the open orders: status, text (searched 750 ms
// after the last key) and period. Every change asks for a search.
class OrderSearchPage : public qv::pages::Page {
    Q_OBJECT
public:
    explicit OrderSearchPage(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~OrderSearchPage() override;

    OrderSearch currentSearch() const;
    // The dates: the first of the month up to today.
    void ResetSearchDates();

signals:
    void searchRequested();

private:
    void requestSearch();
    void EditSearchOrderChange();
    void TimerSearchOrderTimer();
    void CheckBoxSearchDateClick();
    void ButtonResetSearchClick();

    std::unique_ptr<Ui::OrderSearchPage> ui;
    QTimer TimerSearchOrder;
    // While false, control changes start no search (a reset changes several).
    bool boolAuftragSuchen = true;
};

} // namespace qv::orders
