/*
 * Deletes ended results from the Data tab's page, either every result in a day range or the grid's
 * current row. Both date pickers and both buttons are connected through qv::core::guarded. Each
 * date change recounts the period, and the period button is enabled only when the count is above
 * zero. showSelectedResult keeps the single-row label and its button in step with the grid's
 * cursor. After either deletion the count is taken again.
 */
#include "results/ResultDeletePage.h"

#include "ui_ResultDeletePage.h"

#include "core/HandlerErrors.h"
#include "db/DispensingTable.h"
#include "db/GridSource.h"
#include "results/ResultDataQuery.h"
#include "results/ResultGrid.h"

namespace qv::results {

ResultDeletePage::ResultDeletePage(const qv::pages::PageContext &context, ResultGrid &grid, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::ResultDeletePage>()), m_grid(grid)
{
    ui->setupUi(this);
    // The period starts on a day nobody has results for: deleting needs a
    // period chosen on purpose.
    ui->DateTimePickerDeleteFrom->setDate(QDate(2000, 1, 1));
    ui->DateTimePickerDeleteUpTo->setDate(QDate(2000, 1, 1));
    ui->LabelDeleteOneOrder->clear();
    connect(ui->DateTimePickerDeleteFrom, &QDateEdit::dateChanged, this,
        qv::core::guarded(ui->DateTimePickerDeleteFrom, this, &ResultDeletePage::CountResultDataInPeriod));
    connect(ui->DateTimePickerDeleteUpTo, &QDateEdit::dateChanged, this,
        qv::core::guarded(ui->DateTimePickerDeleteUpTo, this, &ResultDeletePage::CountResultDataInPeriod));
    connect(ui->ButtonDeleteOrders, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDeleteOrders, this, &ResultDeletePage::ButtonDeleteOrdersClick));
    connect(ui->ButtonDeleteOneOrder, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDeleteOneOrder, this, &ResultDeletePage::ButtonDeleteOneOrderClick));
}

ResultDeletePage::~ResultDeletePage() = default;

void ResultDeletePage::CountResultDataInPeriod()
{
    // Without a connection the label and the button keep whatever they last showed.
    if (!context().database.isConnected())
        return;
    const int count = context().dispensings.countResultsInPeriod(
        DeletionPeriodStart(ui->DateTimePickerDeleteFrom->date()), DeletionPeriodEnd(ui->DateTimePickerDeleteUpTo->date()));
    ui->LabelNumberToDelete->setText(QStringLiteral("(%1)").arg(count));
    ui->ButtonDeleteOrders->setEnabled(count > 0);
}

void ResultDeletePage::showSelectedResult()
{
    const int row = m_grid.currentRow();
    // An empty grid or a grid without a current row clears the label and disables the button.
    if (m_grid.rowCount() > 0 && row >= 0) {
        ui->LabelDeleteOneOrder->setText(m_grid.value(row, "ORDERNUMBER").toString());
        ui->ButtonDeleteOneOrder->setEnabled(true);
    } else {
        ui->LabelDeleteOneOrder->clear();
        ui->ButtonDeleteOneOrder->setEnabled(false);
    }
}

void ResultDeletePage::ButtonDeleteOrdersClick()
{
    if (!context().confirmDeletion())
        return;
    // The grid follows the table's change signal.
    context().dispensings.deleteResultsInPeriod(
        DeletionPeriodStart(ui->DateTimePickerDeleteFrom->date()), DeletionPeriodEnd(ui->DateTimePickerDeleteUpTo->date()));
    CountResultDataInPeriod();
}

void ResultDeletePage::ButtonDeleteOneOrderClick()
{
    const int row = m_grid.currentRow();
    // Row and key are read before the confirmation dialog. A negative key means there is nothing
    // to delete.
    const qint64 key = m_grid.currentKey();
    if (key < 0 || !context().confirmDeletion())
        return;
    context().dispensings.deleteResultRow(key);
    // Back to the place of the deleted row (its successor moved up there).
    m_grid.selectRow(std::min(row, m_grid.rowCount() - 1));
    CountResultDataInPeriod();
}

} // namespace qv::results
