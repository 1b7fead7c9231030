// The consumption overview on the overview tab and the figures of the
// database tab, driven through the real window by object names: the
// overview is computed on the tab's first showing and then only on request,
// the copy gives its plain text, the text marks headings and figures, the
// chart shows the same quantities, and the database figures follow every
// showing of their tab.

#include "ProgramFixture.h"

#include "core/Clock.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QDateEdit>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

using namespace qv;
using test::Program;

namespace {

const QDateTime kNow(QDate(2026, 3, 17), QTime(10, 30));

// A row of the orders table; operator 0 means none yet (an open order).
QString row(const char *quality, double litres, const char *moment, int operatorNumber = 7)
{
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, VRK, USERNUMBER, STATUS, IST, "
                          "DISPENSINGDATETIME) VALUES ('1', '%1', %2, %3, %4, %5, '%6')")
        .arg(QLatin1String(quality))
        .arg(operatorNumber ? QStringLiteral("1") : QStringLiteral("NULL"))
        .arg(operatorNumber ? QString::number(operatorNumber) : QStringLiteral("NULL"))
        .arg(operatorNumber ? 6 : 0)
        .arg(litres)
        .arg(QLatin1String(moment));
}


// The overview and the figures are read on a worker: until it has handed
// them over, the refresh button is off and the busy bars show.
bool settled(const Program &p)
{
    return p.find<QPushButton>("ButtonDataRefresh")->isEnabled()
        && p.find<QProgressBar>("ProgressConsumptionBusy")->isHidden()
        && p.find<QProgressBar>("ProgressFiguresBusy")->isHidden();
}

void showTab(Program &p, const char *name)
{
    p.window->pageControl()->setCurrentWidget(p.find<QWidget>(name));
    QTRY_VERIFY_WITH_TIMEOUT(settled(p), 20000);
}

void refresh(Program &p)
{
    QTest::mouseClick(p.find<QPushButton>("ButtonDataRefresh"), Qt::LeftButton);
    // Busy until the worker's figures are there; the window goes on.
    QVERIFY(!p.find<QPushButton>("ButtonDataRefresh")->isEnabled());
    QVERIFY(!p.find<QProgressBar>("ProgressConsumptionBusy")->isHidden());
    QTRY_VERIFY_WITH_TIMEOUT(settled(p), 20000);
}

// Away and back: the tab's show handler runs again.
void showTabAgain(Program &p, const char *name)
{
    showTab(p, "TabSheetQuorvane");
    showTab(p, name);
}

QStringList outputLines(const Program &p)
{
    return p.find<QTextEdit>("RichEditAusgabe")->toPlainText().split(QLatin1Char('\n'));
}

// The line of the output that starts with text, or an empty one.
QString lineStarting(const Program &p, const QString &text)
{
    for (const QString &line : outputLines(p))
        if (line.startsWith(text))
            return line;
    return {};
}

struct Bars {
    QStringList names; // top to bottom
    QList<qreal> values;
};

Bars barsOf(const Program &p, const char *chartName)
{
    QChart *chart = p.find<QChartView>(chartName)->chart();
    Bars bars;
    const auto series = chart->series();
    if (series.size() != 1)
        return bars;
    auto *bar = qobject_cast<QHorizontalBarSeries *>(series.first());
    if (!bar || bar->barSets().size() != 1)
        return bars;
    for (QAbstractAxis *axis : bar->attachedAxes())
        if (auto *names = qobject_cast<QBarCategoryAxis *>(axis))
            bars.names = names->categories();
    QBarSet *set = bar->barSets().first();
    for (int i = 0; i < set->count(); ++i)
        bars.values << set->at(i);
    // Horizontal bars run from the bottom up.
    std::reverse(bars.names.begin(), bars.names.end());
    std::reverse(bars.values.begin(), bars.values.end());
    return bars;
}

// The character format of the text piece that starts with text.
QTextCharFormat formatOf(const Program &p, const QString &text)
{
    const QTextDocument *doc = p.find<QTextEdit>("RichEditAusgabe")->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().startsWith(text))
                return it.fragment().charFormat();
    return {};
}

} // namespace

class TestOverviewWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    // The first showing computes the overview of this month so far; later
    // showings keep it, the refresh button computes it anew, and the copy
    // gives its plain text.
    void computedOnFirstShowingThenOnRequest()
    {
        core::FixedClock clock(kNow);
        Program p;
        test::prepare(p,
            {row("011", 12.5, "2026-03-01 00:00:00"), row("012", 4, "2026-03-17 23:59:59.900", 12),
                row("011", 100, "2026-02-28 23:59:59.999"), row("013", 50, "2026-03-10 08:00:00", 0)});
        p.start();
        auto *output = p.find<QTextEdit>("RichEditAusgabe");
        QCOMPARE(p.find<QDateEdit>("DateTimePickerDataFrom")->date(), QDate(2026, 3, 1));
        QCOMPARE(p.find<QDateEdit>("DateTimePickerDataUpTo")->date(), QDate(2026, 3, 17));
        QVERIFY(output->toPlainText().isEmpty());

        showTab(p, "TabSheetOverview");
        const QString count = p.window->GetSpeechText(3080) + QStringLiteral(": ");
        const QString total = p.window->GetSpeechText(3090) + QStringLiteral(": ");
        QCOMPARE(lineStarting(p, QStringLiteral("011 ")), QStringLiteral("011         \t12.50"));
        QCOMPARE(lineStarting(p, QStringLiteral("012 ")), QStringLiteral("012         \t4.00"));
        QCOMPARE(lineStarting(p, QStringLiteral("12\t")), QStringLiteral("12\t012\t\t4.00"));
        QCOMPARE(lineStarting(p, count), count + QStringLiteral("2"));
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("16.50"));
        QVERIFY(formatOf(p, p.window->GetSpeechText(7020)).fontUnderline());
        QCOMPARE(formatOf(p, p.window->GetSpeechText(7020)).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatOf(p, QStringLiteral("16.50")).foreground().color(), QColor(Qt::red));
        QCOMPARE(formatOf(p, QStringLiteral("16.50")).fontWeight(), int(QFont::Bold));
        QVERIFY(formatOf(p, total).fontWeight() != int(QFont::Bold));

        // Not computed again on the next showing.
        p.exec(row("011", 7.5, "2026-03-17 09:00:00"));
        showTabAgain(p, "TabSheetOverview");
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("16.50"));

        refresh(p);
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("24.00"));
        QCOMPARE(lineStarting(p, QStringLiteral("011 ")), QStringLiteral("011         \t20.00"));

        // A period chosen by hand.
        p.find<QDateEdit>("DateTimePickerDataFrom")->setDate(QDate(2026, 2, 1));
        p.find<QDateEdit>("DateTimePickerDataUpTo")->setDate(QDate(2026, 2, 28));
        refresh(p);
        QCOMPARE(outputLines(p).at(1),
            QLocale().toString(QDate(2026, 2, 1), QLocale::ShortFormat) + QStringLiteral(" - ")
                + QLocale().toString(QDate(2026, 2, 28), QLocale::ShortFormat));
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("100.00"));

        QApplication::clipboard()->clear();
        QTest::mouseClick(p.find<QPushButton>("ButtonKopieData"), Qt::LeftButton);
        const QString copied = QApplication::clipboard()->text();
        QCOMPARE(copied, output->toPlainText());
        QVERIFY2(copied.contains(QStringLiteral("\n011         \t100.00\n")), qPrintable(copied));
        QVERIFY(!QApplication::clipboard()->mimeData()->hasHtml());
        QVERIFY(p.errorLog().isEmpty());
    }

    // The charts show the quantities of the text, in the order of the text,
    // in the display unit; an empty period leaves them without bars.
    void theChartsFollowTheText()
    {
        core::FixedClock clock(kNow);
        Program p;
        test::prepare(p,
            {QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = 'Gear oil' WHERE QUALITY = '012'"),
                row("011", 12.5, "2026-03-02 08:00:00", 7), row("012", 30, "2026-03-03 08:00:00", 7),
                row("013", 5.25, "2026-03-04 08:00:00", 12), row("013", 1, "2026-03-05 08:00:00", 0)});
        p.start();
        showTab(p, "TabSheetOverview");

        const Bars products = barsOf(p, "ChartProducts");
        QCOMPARE(products.names, (QStringList{"011", "013", "Gear oil"}));
        QCOMPARE(products.values, (QList<qreal>{12.5, 5.25, 30}));
        const Bars operators = barsOf(p, "ChartOperators");
        QCOMPARE(operators.names, (QStringList{"007", "012"}));
        QCOMPARE(operators.values, (QList<qreal>{42.5, 5.25}));
        QCOMPARE(p.find<QChartView>("ChartProducts")->chart()->title(), p.window->GetSpeechText(7020) + " (ltr)");
        QCOMPARE(p.find<QChartView>("ChartOperators")->chart()->title(), p.window->GetSpeechText(3070) + " (ltr)");

        p.find<QDateEdit>("DateTimePickerDataFrom")->setDate(QDate(2025, 1, 1));
        p.find<QDateEdit>("DateTimePickerDataUpTo")->setDate(QDate(2025, 1, 31));
        refresh(p);
        QVERIFY(barsOf(p, "ChartProducts").values.isEmpty());
        QVERIFY(barsOf(p, "ChartOperators").values.isEmpty());
        const QString total = p.window->GetSpeechText(3090) + QStringLiteral(": ");
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("0.00"));
    }

    // "-" until the tab is first shown; every showing counts anew.
    void databaseFiguresOnEveryShowing()
    {
        // The database compares with its own clock, which the program's
        // fixed clock does not reach.
        const auto moment = [](int days) {
            return QDateTime::currentDateTime().addDays(days).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
        };
        const QByteArray past = moment(-10);
        const QByteArray soon = moment(1);
        Program p;
        test::prepare(p,
            {row("011", 10, past.constData()), row("011", 0, past.constData(), 0), row("012", 2.5, soon.constData())});
        p.start();
        const char *values[] = {"LabelCountOpenOrders", "LabelCountAbgaben", "LabelCountOrderInFuture",
            "LabelTotalQuantity"};
        for (const char *name : values)
            QCOMPARE(p.find<QLabel>(name)->text(), QStringLiteral("-"));

        showTab(p, "TabSheetDataBase");
        QCOMPARE(p.find<QLabel>("LabelCountOpenOrders")->text(), QStringLiteral("1"));
        QCOMPARE(p.find<QLabel>("LabelCountAbgaben")->text(), QStringLiteral("2"));
        QCOMPARE(p.find<QLabel>("LabelCountOrderInFuture")->text(), QStringLiteral("1"));
        QCOMPARE(p.find<QLabel>("LabelTotalQuantity")->text(), QStringLiteral("12.50  ltr"));

        p.exec(row("013", 0, past.constData(), 0));
        p.exec(row("013", 7.25, past.constData()));
        showTabAgain(p, "TabSheetDataBase");
        QCOMPARE(p.find<QLabel>("LabelCountOpenOrders")->text(), QStringLiteral("2"));
        QCOMPARE(p.find<QLabel>("LabelCountAbgaben")->text(), QStringLiteral("3"));
        QCOMPARE(p.find<QLabel>("LabelCountOrderInFuture")->text(), QStringLiteral("1"));
        QCOMPARE(p.find<QLabel>("LabelTotalQuantity")->text(), QStringLiteral("19.75  ltr"));
        QVERIFY(p.errorLog().isEmpty());
    }
};

QTEST_MAIN(TestOverviewWindow)
#include "tst_overviewwindow.moc"
