#include "orders/PageOrders.h"

#include "db/WorkstationOptions.h"
#include "device/DeviceLink.h"
#include "orders/BarcodePrinter.h"

#include "ui_PageOrders.h"

#include "core/HandlerErrors.h"
#include "db/DispensingTable.h"
#include "db/GridModel.h"
#include "db/GridSource.h"
#include "db/TUsername.h"
#include "masterdata/MasterDataStore.h"
#include "orders/OpenOrdersGrid.h"
#include "orders/OpenOrdersQuery.h"
#include "orders/OrderLabelBox.h"
#include "orders/OrderSearchPage.h"
#include "orders/OrderStatusPage.h"

namespace qv::orders {

PageOrders::PageOrders(const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData,
    BarcodePrinter &labelPrinter, qv::device::DeviceLink &link, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageOrders>())
{
    ui->setupUi(this);
    m_grid = new OpenOrdersGrid(ui->DBGridOpenOrders, context.database, context.username.Einheit, context.texts,
        context.shell.SettingsIniFile(), this);
    m_entry = new OrderEntryPage(context, masterData, *m_grid, labelPrinter);
    m_search = new OrderSearchPage(context);
    m_status = new OrderStatusPage(context, *m_grid);
    // The captions are the tagged texts; these stand until they are placed.
    ui->PageControlOrder->addTab(m_entry, QStringLiteral("Auftrag anlegen"));
    ui->PageControlOrder->addTab(m_search, QStringLiteral("Suchen"));
    ui->PageControlOrder->addTab(m_status, QStringLiteral("Status setzen"));
    ui->PageControlOrder->setCurrentWidget(m_entry);

    // The cursor moves with a click into the table: what the pages read for
    // the new row must not unwind through the table's own code.
    connect(m_grid, &OpenOrdersGrid::currentRowChanged, this,
        qv::core::guarded(ui->DBGridOpenOrders, this, &PageOrders::dsOpenOrdersDataChange));
    connect(m_grid, &OpenOrdersGrid::refreshFailed, this, [this](const QString &reason) {
        // The technician sees why on the debug monitor.
        if (this->context().shell.DebugMonitorActive())
            this->context().shell.DebugAnzeigeLog(QStringLiteral("open orders: refresh failed - ") + reason, true);
    });
    connect(m_search, &OrderSearchPage::searchRequested, this, &PageOrders::SearchOpenOrders);
    // The label controls show while the label printer's port is open; the
    // controllers' port decides whether a deletion is told to them.
    connect(&labelPrinter, &BarcodePrinter::opened, this, [this] { setLabelPortOpen(true); });
    connect(&labelPrinter, &BarcodePrinter::closed, this, [this] { setLabelPortOpen(false); });
    connect(&link, &qv::device::DeviceLink::portStatusChanged, this, &PageOrders::setDevicePortOpen);
    followQuantityOptions([this] { ShowOpenOrders(); });
    connect(m_entry, &OrderEntryPage::orderNumberBlanksChanged, m_status, &OrderStatusPage::setOrderNumberBlanks);
    connect(ui->PageControlOrder, &QTabWidget::currentChanged, this,
        qv::core::guarded(ui->PageControlOrder, this, &PageOrders::PageControlOrderChange));
    // Whoever changed the open orders (this workstation's pages or its
    // link), the grid shows them; a refresh that fails keeps what it shows.
    connect(&context.dispensings, &qv::db::DispensingTable::ordersChanged, this, &PageOrders::RefreshGrid);
    // A renamed product shows at once in the grid and in the order entry.
    connect(&masterData, &qv::masterdata::MasterDataStore::productRenamed, this, [this] {
        RefreshGrid();
        qualityNamesChanged();
    });
}

PageOrders::~PageOrders() = default;

const qv::db::GridModel &PageOrders::grid() const
{
    return m_grid->model();
}

void PageOrders::ApplyOrderOptions(const OrderOptions &options)
{
    m_entry->ApplyOrderOptions(options);
}

void PageOrders::ApplyLabelModel(bool vrk2)
{
    m_entry->labels().ApplyLabelModel(vrk2);
}

void PageOrders::setLabelPortOpen(bool open)
{
    m_entry->labels().SetLabelControlsVisible(open);
}

void PageOrders::setDevicePortOpen(bool open)
{
    m_entry->setDevicePortOpen(open);
    m_status->setDevicePortOpen(open);
}

void PageOrders::applyGatewayOption()
{
    m_entry->applyGatewayOption();
}

void PageOrders::setAdminMode(bool loggedIn)
{
    qv::pages::setTabPageVisible(ui->PageControlOrder, m_entry, loggedIn);
    qv::pages::setTabPageVisible(ui->PageControlOrder, m_status, loggedIn);
    if (loggedIn)
        ui->PageControlOrder->setCurrentWidget(m_entry);
}

void PageOrders::placeTexts()
{
    for (qv::pages::Page *page : {static_cast<qv::pages::Page *>(m_entry), static_cast<qv::pages::Page *>(m_search),
             static_cast<qv::pages::Page *>(m_status)})
        page->placeTexts();
    // The status names and marks in the new language.
    m_grid->model().redisplay();
}

void PageOrders::FillOrderQualityList()
{
    m_entry->FillOrderQualityList();
}

void PageOrders::qualityNamesChanged()
{
    m_entry->qualityNamesChanged();
}

void PageOrders::TabSheetOrdersShow()
{
    if (!m_grid->isOpen())
        ShowOpenOrders();
    m_entry->fillProductsOnce();
}

void PageOrders::PageControlOrderChange()
{
    if (ui->PageControlOrder->currentWidget() == m_entry && context().database.isConnected())
        ShowOpenOrders();
}

void PageOrders::ShowOpenOrders()
{
    m_grid->open(ShowOpenOrdersStatement(context().username.Einheit), {});
}

void PageOrders::SearchOpenOrders()
{
    if (!context().database.isConnected())
        return;
    const GridStatement statement = SearchOpenOrdersStatement(m_search->currentSearch(), context().username.Einheit);
    m_grid->open(statement.sql, statement.parameters);
}

void PageOrders::RefreshGrid()
{
    m_grid->refresh();
}

void PageOrders::dsOpenOrdersDataChange()
{
    m_status->showSelectedOrder();
    m_entry->labels().showSelectedOrder();
}

} // namespace qv::orders
