#include "tanks/ConsumptionOverviewBox.h"

#include "ui_ConsumptionOverviewBox.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/BackgroundWork.h"
#include "db/DispensingTable.h"
#include "db/TDatenmodul.h"
#include "db/WorkstationOptions.h"
#include "masterdata/MasterDataStore.h"
#include "tanks/ConsumptionChart.h"

#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>

#include <utility>

namespace qv::tanks {

ConsumptionOverviewBox::ConsumptionOverviewBox(
    const qv::pages::PageContext &context, qv::masterdata::MasterDataStore &masterData, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::ConsumptionOverviewBox>())
{
    ui->setupUi(this);
    // The padded names and the tabs line up in a font of fixed pitch; a line
    // longer than the room there is wraps rather than being cut.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(8);
    ui->RichEditAusgabe->document()->setDefaultFont(fixed);
    ui->RichEditAusgabe->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(QLatin1Char('x')) * 13);
    // The busy bar comes and goes without moving the text and the charts.
    QSizePolicy busyPolicy = ui->ProgressConsumptionBusy->sizePolicy();
    busyPolicy.setRetainSizeWhenHidden(true);
    ui->ProgressConsumptionBusy->setSizePolicy(busyPolicy);
    // The charts stand on the box's own background.
    for (QScrollArea *area : {ui->ScrollChartProducts, ui->ScrollChartOperators}) {
        area->viewport()->setAutoFillBackground(false);
        area->widget()->setAutoFillBackground(false);
    }

    // The period is this month up to today until the user sets it.
    m_period = new qv::pages::FollowedMoment(
        {ui->DateTimePickerDataFrom, ui->DateTimePickerDataUpTo},
        [this] {
            const QDate today = qv::core::Clock::today();
            ui->DateTimePickerDataFrom->setDate(QDate(today.year(), today.month(), 1));
            ui->DateTimePickerDataUpTo->setDate(today);
        },
        this);

    m_reader = new qv::db::BackgroundWork(this);
    connect(ui->ButtonDataRefresh, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDataRefresh, this, &ConsumptionOverviewBox::ButtonDataRefreshClick));
    connect(ui->ButtonKopieData, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonKopieData, this, &ConsumptionOverviewBox::ButtonKopieDataClick));

    // The quantities are converted and rounded by the database, and the
    // names joined there: a new unit, new decimals or a new name is read.
    connect(&context.options, &qv::db::WorkstationOptions::changed, this,
        [this](qv::db::WorkstationOptions::Option option) {
            if (qv::db::WorkstationOptions::changesQuantities(option))
                readAgain();
        });
    connect(&masterData, &qv::masterdata::MasterDataStore::productRenamed, this, &ConsumptionOverviewBox::readAgain);

    m_dispensingDelay = new QTimer(this);
    m_dispensingDelay->setSingleShot(true);
    m_dispensingDelay->setInterval(DispensingDelayMs);
    connect(m_dispensingDelay, &QTimer::timeout, this, &ConsumptionOverviewBox::readAgain);
    connect(&context.dispensings, &qv::db::DispensingTable::dispensingStored, this,
        &ConsumptionOverviewBox::followDispensing);
}

ConsumptionOverviewBox::~ConsumptionOverviewBox() = default;

void ConsumptionOverviewBox::followClock()
{
    m_period->follow();
}

bool ConsumptionOverviewBox::isEmpty() const
{
    return ui->RichEditAusgabe->document()->isEmpty();
}

void ConsumptionOverviewBox::ShowConsumptionOverview()
{
    // A year on a large database takes seconds: the figures are read on a
    // worker while the window and the line go on, and the box shows that it
    // is busy. They are read before anything is cleared: a failed read keeps
    // what was shown, and an overview never shown stays empty, so the next
    // showing of the tab tries again.
    const ConsumptionRequest request{
        ui->DateTimePickerDataFrom->date(), ui->DateTimePickerDataUpTo->date(), context().username.Einheit};
    const qv::db::TUmrechnungsEinheit unit = request.unit;
    const bool started = m_reader->start(
        context().database.params(), ReadConsumptionOverview, request,
        [this, unit](const ConsumptionOverview &overview) {
            showBusy(false);
            m_shown = Shown{overview, unit};
            showOverview();
            emit overviewShown();
            if (std::exchange(m_readAfterRunning, false))
                readAgain();
        },
        [this](const QString &why) {
            showBusy(false);
            m_readAfterRunning = false;
            context().shell.WriteErrorLog(QStringLiteral("Overview: ") + why);
            emit overviewShown();
        });
    if (started) {
        // Whatever asked for a read meanwhile is answered by this one.
        m_readWhenShown = false;
        m_dispensingDelay->stop();
        showBusy(true);
    }
}

bool ConsumptionOverviewBox::isBusy() const
{
    return m_reader->busy();
}

void ConsumptionOverviewBox::readAgain()
{
    // Never computed: the tab's first showing does it.
    if (!m_shown)
        return;
    if (m_reader->busy()) {
        // The running read may have started before the change.
        m_readAfterRunning = true;
        return;
    }
    // Nobody looks: the next showing reads, once for every change since.
    if (!isVisible()) {
        m_readWhenShown = true;
        return;
    }
    ShowConsumptionOverview();
}

void ConsumptionOverviewBox::followDispensing()
{
    // A dispensing is stored with the present moment: only a period that
    // includes today has more now. A burst of them is read once.
    const QDate today = qv::core::Clock::today();
    if (!m_shown || ui->DateTimePickerDataFrom->date() > today || ui->DateTimePickerDataUpTo->date() < today)
        return;
    if (!m_dispensingDelay->isActive())
        m_dispensingDelay->start();
}

void ConsumptionOverviewBox::showEvent(QShowEvent *event)
{
    Page::showEvent(event);
    // After the tab's own show handler, which may move the period to today.
    if (m_readWhenShown)
        QTimer::singleShot(0, this, &ConsumptionOverviewBox::readAgain);
}

void ConsumptionOverviewBox::placeTexts()
{
    // The same figures, in the new language.
    if (m_shown)
        showOverview();
}

void ConsumptionOverviewBox::showBusy(bool busy)
{
    ui->ButtonDataRefresh->setEnabled(!busy);
    ui->ProgressConsumptionBusy->setVisible(busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void ConsumptionOverviewBox::ButtonDataRefreshClick()
{
    ShowConsumptionOverview();
}

void ConsumptionOverviewBox::ButtonKopieDataClick()
{
    QGuiApplication::clipboard()->setText(ui->RichEditAusgabe->toPlainText());
}

void ConsumptionOverviewBox::showOverview()
{
    writeText(*m_shown);
    showCharts(*m_shown);
}

void ConsumptionOverviewBox::writeText(const Shown &shown)
{
    const auto &texts = context().texts;
    const ConsumptionHeadings headings{
        texts.text(7020), texts.text(3050), texts.text(3060), texts.text(3070), texts.text(3080), texts.text(3090)};

    QTextCharFormat plain;
    plain.setForeground(Qt::black);
    QTextCharFormat heading = plain;
    heading.setFontWeight(QFont::Bold);
    heading.setFontUnderline(true);
    QTextCharFormat figure = plain;
    figure.setFontWeight(QFont::Bold);
    figure.setForeground(Qt::red);

    QTextDocument *document = ui->RichEditAusgabe->document();
    document->clear();
    QTextCursor cursor(document);
    bool first = true;
    for (const OverviewLine &line : ConsumptionOverviewLines(shown.overview, headings, shown.unit)) {
        // Every line a block of its own, so the plain text is the lines
        // joined by line breaks, as the copy gives it.
        if (!first)
            cursor.insertBlock(QTextBlockFormat(), plain);
        first = false;
        cursor.setCharFormat(plain);
        for (const OverviewSpan &span : line) {
            const QTextCharFormat &format = span.style == OverviewSpan::Style::Heading ? heading
                : span.style == OverviewSpan::Style::Figure                            ? figure
                                                                                       : plain;
            cursor.insertText(span.text, format);
        }
    }
    ui->RichEditAusgabe->moveCursor(QTextCursor::Start);
}

void ConsumptionOverviewBox::showCharts(const Shown &shown)
{
    // The unit stands in the titles, as in the text's headings.
    const QString unit = QStringLiteral(" (") + shown.unit.Einheit + QLatin1Char(')');
    const QVector<ConsumptionBar> products = ProductBars(shown.overview, shown.unit);
    const QVector<ConsumptionBar> operators = OperatorBars(shown.overview, shown.unit);
    ui->ChartProducts->setBars(context().texts.text(7020) + unit, products);
    ui->ChartOperators->setBars(context().texts.text(3070) + unit, operators);
    // The two charts share the height; one that needs less than its half
    // leaves the rest to the other, and a chart that needs more scrolls.
    fitHeight(ui->ScrollChartProducts);
    fitHeight(ui->ScrollChartOperators);
}

void ConsumptionOverviewBox::fitHeight(QScrollArea *area)
{
    int height = area->widget()->sizeHint().height() + 2 * area->frameWidth();
    if (area->widget()->minimumSizeHint().width() > area->viewport()->width())
        height += area->horizontalScrollBar()->sizeHint().height();
    area->setMaximumHeight(height);
}

} // namespace qv::tanks
