#include "results/PageData.h"

#include "ui_PageData.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/BackgroundWork.h"
#include "db/DispensingTable.h"
#include "db/GridModel.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "db/WorkstationSettings.h"
#include "masterdata/MasterDataStore.h"
#include "pages/BusyCursor.h"
#include "results/BandReport.h"
#include "results/DispensingPrinter.h"
#include "results/PrintingPage.h"
#include "results/ReportDataSet.h"
#include "results/ReportLayouts.h"
#include "results/ReportPreview.h"
#include "results/ReportRenderer.h"
#include "results/ResultDataQuery.h"
#include "results/ResultDeletePage.h"
#include "results/ResultExport.h"
#include "results/ResultGrid.h"
#include "results/ResultReport.h"
#include "results/ResultViewPage.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>

namespace qv::results {

PageData::PageData(const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData,
    PrintingSchedule &printingSchedule, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageData>())
{
    ui->setupUi(this);
    m_grid = new ResultGrid(ui->DBGridData, context.database, context.username.Einheit, context.texts,
        context.shell.SettingsIniFile(), this);
    followQuantityOptions([this] { ShowResultData(); });
    m_viewWorker = new qv::db::BackgroundWork(this);
    m_printWorker = new qv::db::BackgroundWork(this);
    m_view = new ResultViewPage(context);
    m_delete = new ResultDeletePage(context, *m_grid);
    m_printing = new PrintingPage(context, printingSchedule);
    // The captions are the tagged texts; these stand until they are placed.
    ui->PageControlDispensingData->addTab(m_view, QStringLiteral("Anzeigen"));
    ui->PageControlDispensingData->addTab(m_delete, QStringLiteral("Löschen"));
    ui->PageControlDispensingData->addTab(m_printing, QStringLiteral("Drucken"));
    ui->PageControlDispensingData->setCurrentWidget(m_view);

    connect(m_grid, &ResultGrid::currentRowChanged, this,
        qv::core::guarded(ui->DBGridData, this, &PageData::dsResultDataDataChange));
    connect(m_grid, &ResultGrid::refreshFailed, this, [this](const QString &reason) {
        if (this->context().shell.DebugMonitorActive())
            this->context().shell.DebugAnzeigeLog(QStringLiteral("result data: refresh failed - ") + reason, true);
    });
    connect(m_view, &ResultViewPage::viewRequested, this, &PageData::loadView);
    connect(m_view, &ResultViewPage::searchRequested, this, &PageData::SearchResultData);
    connect(m_view, &ResultViewPage::autoUpdateChanged, m_printing, &PrintingPage::setAutoUpdateMode);
    connect(m_view, &ResultViewPage::exportRequested, this, &PageData::ButtonExportResultDataClick);
    connect(m_view, &ResultViewPage::reportRequested, this, &PageData::ButtonReportResultDataClick);
    connect(m_printing, &PrintingPage::printRequested, this, &PageData::PrintDispensings);
    connect(&context.dispensings, &qv::db::DispensingTable::resultsChanged, this, &PageData::refreshResults);
    // A renamed product shows at once in the grid.
    connect(&masterData, &qv::masterdata::MasterDataStore::productRenamed, this, &PageData::refreshResults);
    connect(&context.dispensings, &qv::db::DispensingTable::dispensingStored, this, &PageData::dispensingStored);
    // What ended before a release is printed then, not only at the next end.
    connect(&context.dispensings, &qv::db::DispensingTable::orderReleased, this, &PageData::printAfterLinkChange);
    connect(ui->PageControlDispensingData, &QTabWidget::currentChanged, this,
        qv::core::guarded(ui->PageControlDispensingData, this, &PageData::PageControlDispensingDataChange));
    m_printing->setAutoUpdateMode(m_view->autoUpdate());

    // A click on a column's title sorts by it, a second one the other way.
    QHeaderView *header = ui->DBGridData->horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setSortIndicator(-1, Qt::DescendingOrder);
    connect(header, &QHeaderView::sortIndicatorChanged, this,
        qv::core::guarded(ui->DBGridData, this, &PageData::sortByColumn));
}

PageData::~PageData() = default;

void PageData::placeTexts()
{
    m_grid->model().redisplay();
}

void PageData::setAdminMode(bool loggedIn)
{
    qv::pages::setTabPageVisible(ui->PageControlDispensingData, m_delete, loggedIn);
    qv::pages::setTabPageVisible(ui->PageControlDispensingData, m_printing, loggedIn);
    if (loggedIn)
        ui->PageControlDispensingData->setCurrentWidget(m_view);
}

void PageData::applyStoredOptions(const qv::db::WorkstationRow &row)
{
    m_view->applyExportOptions(row.exportHeadline != 0, row.exportSeparator);
}

void PageData::loadPrinting()
{
    m_printing->FillPrintingSchedule();
}

bool PageData::ResultAutoUpdate() const
{
    return m_view->autoUpdate();
}

// --- The views -------------------------------------------------------------------

void PageData::ShowResultData()
{
    openView({true, {}, m_order});
}

void PageData::openView(const ResultView &view)
{
    const ResultStatement statement = ResultViewStatement(view, context().username.Einheit);
    m_grid->open(statement.sql, statement.parameters);
    m_shown = statement;
}

void PageData::sortByColumn(int column, Qt::SortOrder order)
{
    // Sorted on the database, in the same view with the same filter: the
    // grid reads its rows as they are scrolled to, so it cannot sort them
    // itself. Sorting a large view takes a moment.
    const QString field = m_grid->model().columnField(column);
    if (field.isEmpty())
        return;
    m_order = ResultOrder{field, order == Qt::DescendingOrder};
    const qv::pages::BusyCursor busy;
    loadView();
}

void PageData::SearchResultData()
{
    if (!context().database.isConnected())
        return;
    openView({false, {m_view->orderNumberFilter(), m_view->periodStart(), m_view->periodEnd()}, m_order});
}

void PageData::loadView()
{
    if (m_view->autoUpdate())
        ShowResultData();
    else
        SearchResultData();
}

void PageData::refreshResults()
{
    // An export or a report in progress reads its rows on a statement of its
    // own: the grid follows the results meanwhile.
    m_grid->refresh();
}

void PageData::TabSheetDataShow()
{
    if (!m_grid->isOpen())
        loadView();
    if (!m_printing->optionsLoaded())
        m_printing->LoadPrintingOptions();
}

void PageData::PageControlDispensingDataChange()
{
    if (ui->PageControlDispensingData->currentWidget() == m_delete)
        m_delete->CountResultDataInPeriod();
    else if (ui->PageControlDispensingData->currentWidget() == m_printing && !m_printing->optionsLoaded())
        m_printing->LoadPrintingOptions();
}

void PageData::dsResultDataDataChange()
{
    m_delete->showSelectedResult();
}

// --- Export and report -----------------------------------------------------------

void PageData::showBusy(bool busy)
{
    m_view->setBusy(busy);
}

void PageData::ButtonExportResultDataClick()
{
    qv::db::GridModel &grid = m_grid->model();
    if (m_viewWorker->busy() || !grid.isOpen() || grid.rowCount() == 0)
        return;
    const QString caption = context().texts.text(3040);
    const QString settingsIni = context().shell.SettingsIniFile();
    // The dialog says which code page the file is written in: spreadsheets
    // ask for it when they read a text file.
    const int separator = m_view->exportSeparator();
    const QString csv = QStringLiteral("CSV, Windows-1252 (*.csv)");
    const QString text = QStringLiteral("Text, Windows-1252 (*.txt)");
    const bool tabs = ExportFileName(QStringLiteral("x"), separator).endsWith(QLatin1String(".txt"));
    const QString chosen = context().user.saveFileName(caption + QStringLiteral(" (Windows-1252)"),
        QDir(ExportFolder(settingsIni)).filePath(ProposedExportFileName(caption)),
        tabs ? text + QStringLiteral(";;") + csv : csv + QStringLiteral(";;") + text);
    if (chosen.isEmpty())
        return;
    // The extension is added when none was typed; a file of that name was
    // not shown to the user as one to replace, so it is asked about here.
    const QString file = ExportFileName(chosen, separator);
    if (file != chosen && QFileInfo::exists(file)
        && !context().user.question(
            caption, QDir::toNativeSeparators(file) + QStringLiteral("\n\n") + context().texts.text(10150)))
        return;

    // The rows are read again on the worker, on its own attachment, with
    // the statement of the rows shown, and written there: the window and
    // the line to the controllers never wait for a hundred thousand rows.
    ExportRequest request{m_shown, file, {}};
    ExportOptions &options = request.options;
    options.headline = m_view->exportHeadline();
    options.separatorIndex = separator;
    options.displayFormat = context().username.Einheit.Ausgabeformat;
    options.cannotWrite = context().texts.text(10690);
    for (int c = 0; c < grid.columnCount(); ++c)
        options.titles << grid.headerData(c, Qt::Horizontal).toString();
    const bool started = m_viewWorker->start(
        context().database.params(), ExportResultRows, request,
        [this, caption, settingsIni, file](qsizetype rows) {
            showBusy(false);
            if (rows == 0) {
                // Deleted since they were shown: no file was touched.
                context().user.information(caption, context().texts.text(10510).arg(QDir::toNativeSeparators(file)));
                return;
            }
            try {
                RememberExportFolder(settingsIni, file);
            } catch (const std::exception &e) {
                // The export is written; only the folder is not remembered.
                context().shell.WriteErrorLog(QString::fromUtf8(e.what()));
            }
            context().user.information(
                caption, context().texts.text(10500).arg(rows).arg(QDir::toNativeSeparators(file)));
        },
        [this](const QString &why) {
            showBusy(false);
            context().user.warning(window()->windowTitle(), why);
        });
    if (started)
        showBusy(true);
}

void PageData::ButtonReportResultDataClick()
{
    qv::db::GridModel &grid = m_grid->model();
    if (m_viewWorker->busy() || !grid.isOpen() || grid.rowCount() == 0)
        return;
    BandReport report = frxReportData();
    FillResultReport(
        report, [this](int tag) { return context().texts.text(tag); }, context().username.Speech,
        context().username.Einheit.Nachkommastellen, m_view->fromDate(), m_view->upToDate());
    // The rows of the view are read again and laid out on the worker; the
    // preview (and any printout from it) is the window's, with the pages
    // handed over.
    const ResultReportRequest request{report, LayoutOptions{QLocale(), qv::core::Clock::now()}, m_shown};
    const bool started = m_viewWorker->start(
        context().database.params(), LayOutResultReport, request,
        [this](ReportDocument document) {
            showBusy(false);
            ReportPreview preview(
                std::move(document), context().user, [this](int tag) { return context().texts.text(tag); }, window());
            preview.exec();
        },
        [this](const QString &why) {
            showBusy(false);
            context().user.warning(window()->windowTitle(), why);
        });
    if (started)
        showBusy(true);
}

// --- Printing ---------------------------------------------------------------------

void PageData::PrintDispensings(PrintSelection selection)
{
    if (selection == PrintSelection::Period && (!m_grid->isOpen() || m_grid->rowCount() == 0))
        return;
    DispensingPrinter(context()).PrintDispensings(selection, m_view->periodStart(), m_view->periodEnd());
}

void PageData::dispensingStored()
{
    if (ResultAutoUpdate())
        refreshResults();
    printAfterLinkChange();
}

void PageData::printAfterLinkChange()
{
    // Rows the printout could not read or mark stay unprinted and come with
    // the next one; what the link wrote is stored either way.
    try {
        printAfterDispensing();
    } catch (const std::exception &e) {
        context().shell.WriteErrorLog(QStringLiteral("# Printing: ") + QString::fromUtf8(e.what()));
    }
}

void PageData::printAfterDispensing()
{
    if (!context().username.Printing.Autoprinting || !context().database.isConnected())
        return;
    // Made on a worker: the line to the controllers never waits for the
    // printer. A dispensing that ends while a printout is being made is
    // printed by the next one, started when this one is done.
    if (m_printWorker->busy()) {
        m_printAgain = true;
        return;
    }
    m_printAgain = false;
    const DispensingPrinter printer(context());
    const PrintJob job = printer.prepare(PrintSelection::Unprinted);
    const auto next = [this] {
        if (m_printAgain)
            printAfterDispensing();
    };
    m_printWorker->start(
        context().database.params(), DispensingPrinter::Run, job, [next](int) { next(); },
        [this, next](const QString &why) {
            DispensingPrinter(context()).reportFailure(why);
            next();
        });
}

} // namespace qv::results
