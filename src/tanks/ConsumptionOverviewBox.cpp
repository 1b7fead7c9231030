#include "tanks/ConsumptionOverviewBox.h"

#include "ui_ConsumptionOverviewBox.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"
#include "db/BackgroundRead.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "tanks/ConsumptionOverview.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHorizontalBarSeries>
#include <QSet>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace qv::tanks {

namespace {

// The charts' area beside the text, from the height of the heading above
// it down to the text's bottom edge.
constexpr int ChartLeft = 392;
constexpr int ChartTop = 6;
constexpr int ChartWidth = 204;
constexpr int ChartHeight = 385;
constexpr int ChartGap = 4;
// Title and value axis of one chart, and the least room a chart gets.
constexpr int ChartOverhead = 50;
constexpr int ChartMinimum = 90;
// Category names longer than this are cut, so the bars keep their room.
constexpr int NameWidth = 70;

QFont smallFont(int pointSize, bool bold = false)
{
    QFont f = QGuiApplication::font();
    f.setPointSize(pointSize);
    f.setBold(bold);
    return f;
}

QChartView *makeChartView(const QString &name, QWidget *parent)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(0);
    chart->setTitleFont(smallFont(8, true));
    chart->setBackgroundVisible(false);
    auto *view = new QChartView(chart, parent);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setObjectName(name);
    view->setRenderHint(QPainter::Antialiasing);
    view->setFrameShape(QFrame::NoFrame);
    return view;
}

// Bar names as the category axis shows them: cut to the room there is, and
// each one distinct, since the axis merges categories of the same name.
QStringList categoryNames(const QStringList &names, const QFont &font)
{
    const QFontMetrics metrics(font);
    QStringList shown;
    QSet<QString> seen;
    for (const QString &name : names) {
        QString text = metrics.elidedText(name.trimmed(), Qt::ElideRight, NameWidth);
        while (seen.contains(text))
            text += QChar(0x200B); // a zero-width space: unseen, yet another name
        seen.insert(text);
        shown << text;
    }
    return shown;
}

} // namespace

ConsumptionOverviewBox::ConsumptionOverviewBox(const qv::pages::PageContext &context, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::ConsumptionOverviewBox>())
{
    ui->setupUi(this);
    // The padded names and the tabs line up in a font of fixed pitch.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(8);
    ui->RichEditAusgabe->document()->setDefaultFont(fixed);
    ui->RichEditAusgabe->setTabStopDistance(QFontMetricsF(fixed).horizontalAdvance(QLatin1Char('x')) * 13);

    // The period is this month up to today until the user sets it.
    m_period = new qv::pages::FollowedMoment(
        {ui->DateTimePickerDataFrom, ui->DateTimePickerDataUpTo},
        [this] {
            const QDate today = qv::core::Clock::today();
            ui->DateTimePickerDataFrom->setDate(QDate(today.year(), today.month(), 1));
            ui->DateTimePickerDataUpTo->setDate(today);
        },
        this);

    m_productChart = makeChartView(QStringLiteral("ChartProducts"), this);
    m_operatorChart = makeChartView(QStringLiteral("ChartOperators"), this);
    placeCharts(0, 0);

    m_reader = new qv::db::BackgroundRead(this);
    connect(ui->ButtonDataRefresh, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDataRefresh, this, &ConsumptionOverviewBox::ButtonDataRefreshClick));
    connect(ui->ButtonKopieData, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonKopieData, this, &ConsumptionOverviewBox::ButtonKopieDataClick));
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
    const QDate from = ui->DateTimePickerDataFrom->date();
    const QDate upTo = ui->DateTimePickerDataUpTo->date();
    const qv::db::TUmrechnungsEinheit unit = context().username.Einheit;
    const bool started = m_reader->start<ConsumptionOverview>(
        context().datenmodul.connection().params(),
        [from, upTo, unit](qv::db::FbConnection &db) { return ReadConsumptionOverview(db, from, upTo, unit); },
        [this](const ConsumptionOverview &overview) {
            showBusy(false);
            writeText(overview);
            showCharts(overview);
            emit overviewShown();
        },
        [this](const QString &why) {
            showBusy(false);
            context().shell.WriteErrorLog(QStringLiteral("Overview: ") + why);
            emit overviewShown();
        });
    if (started)
        showBusy(true);
}

bool ConsumptionOverviewBox::isBusy() const
{
    return m_reader->busy();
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

void ConsumptionOverviewBox::writeText(const ConsumptionOverview &overview)
{
    qv::pages::ProgramShell &shell = context().shell;
    const ConsumptionHeadings headings{shell.GetSpeechText(7020), shell.GetSpeechText(3050),
        shell.GetSpeechText(3060), shell.GetSpeechText(3070), shell.GetSpeechText(3080), shell.GetSpeechText(3090)};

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
    for (const OverviewLine &line : ConsumptionOverviewLines(overview, headings, context().username.Einheit)) {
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

void ConsumptionOverviewBox::showCharts(const ConsumptionOverview &overview)
{
    QStringList names;
    QVector<double> values;
    for (const ProductConsumption &p : overview.products) {
        names << p.name;
        values << p.quantity;
    }
    fillChart(m_productChart, context().shell.GetSpeechText(7020), names, values);

    names.clear();
    values.clear();
    for (const OperatorConsumption &o : overview.operators) {
        // An operator without a name is still told apart by the number.
        names << (o.name.trimmed().isEmpty() ? o.number : o.name);
        values << o.quantity;
    }
    fillChart(m_operatorChart, context().shell.GetSpeechText(3070), names, values);
    placeCharts(int(overview.products.size()), int(overview.operators.size()));
}

void ConsumptionOverviewBox::placeCharts(int productBars, int operatorBars)
{
    const int room = ChartHeight - ChartGap;
    const int bars = std::max(productBars, 1) + std::max(operatorBars, 1);
    const int share = ChartOverhead
        + (room - 2 * ChartOverhead) * std::max(productBars, 1) / bars;
    const int productHeight = std::clamp(share, ChartMinimum, room - ChartMinimum);
    m_productChart->setGeometry(ChartLeft, ChartTop, ChartWidth, productHeight);
    m_operatorChart->setGeometry(
        ChartLeft, ChartTop + productHeight + ChartGap, ChartWidth, room - productHeight);
}

void ConsumptionOverviewBox::fillChart(
    QChartView *view, const QString &title, const QStringList &names, const QVector<double> &values)
{
    QChart *chart = view->chart();
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    // The unit stands in the title, as in the text's headings: an axis title
    // would take a line of the little height there is.
    chart->setTitle(title + QStringLiteral(" (") + context().username.Einheit.Einheit + QLatin1Char(')'));

    const QFont labelFont = smallFont(7);
    // The first row of the text stands at the top; horizontal bars are drawn
    // from the bottom up.
    QStringList categories = categoryNames(names, labelFont);
    std::reverse(categories.begin(), categories.end());
    auto *set = new QBarSet(title);
    double largest = 0;
    for (qsizetype i = values.size() - 1; i >= 0; --i) {
        *set << values[i];
        largest = std::max(largest, values[i]);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(set);
    series->setBarWidth(0.7);
    chart->addSeries(series);

    auto *nameAxis = new QBarCategoryAxis;
    nameAxis->append(categories);
    nameAxis->setLabelsFont(labelFont);
    nameAxis->setGridLineVisible(false);
    // The names are cut to their room already; the axis would cut them to
    // "..." by its own, narrower measure.
    nameAxis->setTruncateLabels(false);
    chart->addAxis(nameAxis, Qt::AlignLeft);
    series->attachAxis(nameAxis);

    auto *quantities = new QValueAxis;
    quantities->setRange(0, largest > 0 ? largest : 1);
    quantities->setTickCount(3);
    quantities->applyNiceNumbers();
    quantities->setLabelFormat(quantities->max() >= 10 ? QStringLiteral("%.0f") : QStringLiteral("%.1f"));
    quantities->setLabelsFont(labelFont);
    chart->addAxis(quantities, Qt::AlignBottom);
    series->attachAxis(quantities);
}

} // namespace qv::tanks
