#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class ResultDeletePage;
}

namespace qv::results {

class ResultGrid;

// The Data tab's deletion page: the results of a period counted and deleted,
// or the grid's cursor row deleted, each after the typed confirmation. Open
// orders (status below 3) are never touched here.
class ResultDeletePage : public qv::pages::Page {
    Q_OBJECT
public:
    ResultDeletePage(const qv::pages::PageContext &context, ResultGrid &grid, QWidget *parent = nullptr);
    ~ResultDeletePage() override;

    // The number of results in the period, with the button that deletes them.
    void CountResultDataInPeriod();
    // The grid's cursor moved: the order number and the button follow it.
    void showSelectedResult();

private:
    void ButtonDeleteOrdersClick();
    void ButtonDeleteOneOrderClick();

    std::unique_ptr<Ui::ResultDeletePage> ui;
    ResultGrid &m_grid;
};

} // namespace qv::results
