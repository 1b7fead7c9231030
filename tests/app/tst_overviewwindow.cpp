// The consumption overview on the overview tab and the figures of the
// database tab, driven through the real window by object names: the
// overview is computed on the tab's first showing and then only on request,
// the copy gives its plain text, the text marks headings and figures, the
// charts show the same quantities, and the database figures follow every
// showing of their tab. The charts show every product and operator, largest
// first, readable however many there are; text and charts follow a new
// language, unit or product name and stored dispensings without Refresh.

#include "ProgramFixture.h"

#include "core/Clock.h"
#include "tanks/ConsumptionChart.h"
#include "tanks/ConsumptionOverviewBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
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
    p.tabs()->setCurrentWidget(p.find<QWidget>(name));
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

tanks::ConsumptionChart *chart(const Program &p, const char *name)
{
    return p.find<tanks::ConsumptionChart>(name);
}

// A chart's bars from the top down, each "name=value".
QStringList barsOf(const Program &p, const char *name)
{
    QStringList bars;
    for (const tanks::ConsumptionBar &bar : chart(p, name)->bars())
        bars << bar.name + QLatin1Char('=') + bar.value;
    return bars;
}

// Every bar can be read: its name and its value whole, beside the bar and
// inside the chart, each row at least a line of text high, the rows apart.
void verifyReadable(const tanks::ConsumptionChart *c)
{
    const QFontMetrics metrics = c->fontMetrics();
    for (int i = 0; i < c->bars().size(); ++i) {
        const tanks::ConsumptionBar &bar = c->bars().at(i);
        const QRect name = c->nameRect(i);
        const QRect drawn = c->barRect(i);
        const QRect value = c->valueRect(i);
        const QByteArray where = c->objectName().toLatin1() + ' ' + bar.name.toUtf8();
        QVERIFY2(name.width() >= metrics.horizontalAdvance(bar.name), where);
        QVERIFY2(value.width() >= metrics.horizontalAdvance(bar.value), where);
        QVERIFY2(name.height() >= metrics.height() && value.height() >= metrics.height(), where);
        QVERIFY2(drawn.width() > 0 && drawn.height() >= metrics.height() / 2, where);
        QVERIFY2(name.right() < drawn.left() && drawn.right() < value.left(), where);
        QVERIFY2(c->rect().contains(name) && c->rect().contains(value), where);
        QVERIFY2(i == 0 || c->nameRect(i - 1).bottom() < name.top(), where);
    }
    QVERIFY(c->titleRect().bottom() < (c->bars().isEmpty() ? c->height() : c->nameRect(0).top()));
}

// The whole text can be read without scrolling sideways.
void verifyTextNotCut(const Program &p)
{
    auto *output = p.find<QTextEdit>("RichEditAusgabe");
    QVERIFY2(output->document()->idealWidth() <= output->viewport()->width(),
        qPrintable(QStringLiteral("%1 > %2").arg(output->document()->idealWidth()).arg(output->viewport()->width())));
}

tanks::ConsumptionOverviewBox *overviewBox(const Program &p)
{
    return p.window->findChild<tanks::ConsumptionOverviewBox *>();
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
        const QString count = p.ws->text(3080) + QStringLiteral(": ");
        const QString total = p.ws->text(3090) + QStringLiteral(": ");
        QCOMPARE(lineStarting(p, QStringLiteral("011 ")), QStringLiteral("011         \t12.50"));
        QCOMPARE(lineStarting(p, QStringLiteral("012 ")), QStringLiteral("012         \t4.00"));
        QCOMPARE(lineStarting(p, QStringLiteral("12\t")), QStringLiteral("12\t012\t\t4.00"));
        QCOMPARE(lineStarting(p, count), count + QStringLiteral("2"));
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("16.50"));
        QVERIFY(formatOf(p, p.ws->text(7020)).fontUnderline());
        QCOMPARE(formatOf(p, p.ws->text(7020)).fontWeight(), int(QFont::Bold));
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

    // Six products and twelve operators: every one a bar with its name and
    // its quantity, largest first, each readable; an empty period leaves
    // the charts without bars.
    void chartsShowEveryBarLargestFirst()
    {
        core::FixedClock clock(kNow);
        Program p;
        QStringList statements;
        const char *names[] = {"Engine 5W30", "Gear oil", "ATF", "Hydraulic", "Coolant", "Brake fluid"};
        for (int i = 0; i < 6; ++i)
            statements << QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = '%1' WHERE QUALITY = '01%2'")
                              .arg(QLatin1String(names[i]))
                              .arg(i + 1);
        statements << QStringLiteral("UPDATE USERNAME SET USERNAME = 'Miller' WHERE USERNUMBER = 3");
        // Operator n dispenses n + 0.25 litres of product 01((n - 1) % 6 + 1).
        for (int n = 1; n <= 12; ++n) {
            const QByteArray quality = QByteArray("01") + QByteArray::number((n - 1) % 6 + 1);
            statements << row(quality.constData(), n + 0.25, "2026-03-05 08:00:00", n);
        }
        test::prepare(p, statements);
        p.start();
        showTab(p, "TabSheetOverview");

        QCOMPARE(barsOf(p, "ChartProducts"),
            (QStringList{"Brake fluid=18.50", "Coolant=16.50", "Hydraulic=14.50", "ATF=12.50", "Gear oil=10.50",
                "Engine 5W30=8.50"}));
        QCOMPARE(barsOf(p, "ChartOperators"),
            (QStringList{"012=12.25", "011=11.25", "010=10.25", "009=9.25", "008=8.25", "007=7.25", "006=6.25",
                "005=5.25", "004=4.25", "Miller=3.25", "002=2.25", "001=1.25"}));
        QCOMPARE(chart(p, "ChartProducts")->title(), p.ws->text(7020) + " (ltr)");
        QCOMPARE(chart(p, "ChartOperators")->title(), p.ws->text(3070) + " (ltr)");
        verifyReadable(chart(p, "ChartProducts"));
        verifyReadable(chart(p, "ChartOperators"));
        verifyTextNotCut(p);
        // The text keeps its order.
        QCOMPARE(lineStarting(p, QStringLiteral("ATF ")), QStringLiteral("ATF         \t12.50"));
        QVERIFY(outputLines(p).indexOf(QStringLiteral("ATF         \t12.50"))
            < outputLines(p).indexOf(QStringLiteral("Hydraulic   \t14.50")));

        p.find<QDateEdit>("DateTimePickerDataFrom")->setDate(QDate(2025, 1, 1));
        p.find<QDateEdit>("DateTimePickerDataUpTo")->setDate(QDate(2025, 1, 31));
        refresh(p);
        QVERIFY(barsOf(p, "ChartProducts").isEmpty());
        QVERIFY(barsOf(p, "ChartOperators").isEmpty());
        const QString total = p.ws->text(3090) + QStringLiteral(": ");
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("0.00"));
    }

    // Forty products: each bar keeps its height and its labels, and the
    // chart scrolls instead of squeezing them.
    void manyBarsScroll()
    {
        core::FixedClock clock(kNow);
        Program p;
        QStringList statements;
        QStringList expected;
        // Products 001 to 044 without the group numbers, the later ones more.
        int n = 0;
        for (int number = 1; n < 40; ++number) {
            if (number % 10 == 0)
                continue;
            ++n;
            const QByteArray quality = QString::number(number).rightJustified(3, QLatin1Char('0')).toLatin1();
            statements << row(quality.constData(), n, "2026-03-05 08:00:00", 1 + n % 12);
            expected.prepend(
                QString::fromLatin1(quality) + QLatin1Char('=') + QString::number(n) + QStringLiteral(".00"));
        }
        test::prepare(p, statements);
        p.start();
        showTab(p, "TabSheetOverview");

        tanks::ConsumptionChart *products = chart(p, "ChartProducts");
        QCOMPARE(barsOf(p, "ChartProducts"), expected);
        QCOMPARE(barsOf(p, "ChartOperators").size(), 12);
        verifyReadable(products);
        verifyReadable(chart(p, "ChartOperators"));
        auto *area = p.find<QScrollArea>("ScrollChartProducts");
        QCOMPARE(area->widget(), products);
        QVERIFY(products->height() > products->valueRect(39).bottom());
        QVERIFY2(area->verticalScrollBar()->maximum() >= products->height() - area->viewport()->height()
                && area->verticalScrollBar()->maximum() > 0,
            qPrintable(QStringLiteral("%1 in %2").arg(products->height()).arg(area->viewport()->height())));
    }

    // A new display language, unit or product name shows without Refresh:
    // the language at once from what was read, the unit and the name read
    // anew, while the tab is shown or on its next showing.
    void followsLanguageUnitAndNameWithoutRefresh()
    {
        core::FixedClock clock(kNow);
        Program p;
        test::prepare(p, {row("011", 10, "2026-03-02 08:00:00", 7), row("012", 4, "2026-03-03 08:00:00", 7)});
        p.start();
        showTab(p, "TabSheetOverview");
        QSignalSpy shown(overviewBox(p), &tanks::ConsumptionOverviewBox::overviewShown);
        const QString english = p.ws->text(7020);

        // Language, chosen on its tab.
        auto *languages = p.find<QComboBox>("ComboBoxSpeech");
        p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetSpeech"));
        languages->setCurrentIndex(languages->findText(QStringLiteral("DE")));
        emit languages->activated(languages->currentIndex());
        const QString german = p.ws->text(7020);
        QVERIFY(german != english);
        showTab(p, "TabSheetOverview");
        QVERIFY2(lineStarting(p, german.leftJustified(12) + QLatin1Char('\t')).endsWith(QStringLiteral(" (ltr)")),
            qPrintable(outputLines(p).join(QLatin1Char('\n'))));
        QVERIFY(lineStarting(p, english.leftJustified(12) + QLatin1Char('\t')).isEmpty());
        QCOMPARE(chart(p, "ChartProducts")->title(), german + " (ltr)");
        QCOMPARE(chart(p, "ChartOperators")->title(), p.ws->text(3070) + " (ltr)");
        verifyTextNotCut(p);
        QCOMPARE(shown.count(), 0);

        // Unit, switched while the overview is shown: 10 litres are 2.64 gal.
        p.find<QRadioButton>("RadioButtonGallons")->click();
        QTRY_COMPARE_WITH_TIMEOUT(lineStarting(p, QStringLiteral("011 ")), QStringLiteral("011         \t2.64"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(p), 20000);
        QCOMPARE(lineStarting(p, QStringLiteral("7\t")), QStringLiteral("7\t007\t\t3.70"));
        QCOMPARE(barsOf(p, "ChartProducts"), (QStringList{"011=2.64", "012=1.06"}));
        QCOMPARE(chart(p, "ChartProducts")->title(), german + " (gal)");
        QVERIFY(lineStarting(p, german.leftJustified(12) + QLatin1Char('\t')).endsWith(QStringLiteral(" (gal)")));

        // A product renamed on the settings tab, shown on the next showing.
        showTab(p, "TabSheetSettings");
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("011"));
        auto *name = p.find<QLineEdit>("EditQuality");
        name->clear();
        QTest::keyClicks(name, "Motoroel");
        QTest::mouseClick(p.find<QPushButton>("ButtonSaveQuality"), Qt::LeftButton);
        const int before = int(shown.count());
        p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetOverview"));
        QTRY_COMPARE_WITH_TIMEOUT(int(shown.count()), before + 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(p), 20000);
        QCOMPARE(barsOf(p, "ChartProducts"), (QStringList{"Motoroel=2.64", "012=1.06"}));
        QCOMPARE(lineStarting(p, QStringLiteral("Motoroel")), QStringLiteral("Motoroel    \t2.64"));
        QVERIFY(p.errorLog().isEmpty());
    }

    // Dispensings stored while the period includes today are read once a
    // burst is over, without Refresh; a period that ends before today is
    // left alone.
    void followsStoredDispensings()
    {
        core::FixedClock clock(kNow);
        Program p;
        test::prepare(p, {row("011", 10, "2026-03-02 08:00:00")});
        p.start();
        showTab(p, "TabSheetOverview");
        const QString total = p.ws->text(3090) + QStringLiteral(": ");
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("10.00"));
        QSignalSpy shown(overviewBox(p), &tanks::ConsumptionOverviewBox::overviewShown);

        // The link stores five dispensings in a row.
        for (int i = 0; i < 5; ++i) {
            p.exec(row("012", 3, "2026-03-17 10:29:00", 12));
            p.ws->dispensings().announceLinkChange(true, true);
        }
        QTRY_COMPARE_WITH_TIMEOUT(int(shown.count()), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(settled(p), 20000);
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("25.00"));
        QCOMPARE(barsOf(p, "ChartProducts"), (QStringList{"012=15.00", "011=10.00"}));
        QTest::qWait(2 * tanks::ConsumptionOverviewBox::DispensingDelayMs);
        QCOMPARE(int(shown.count()), 1);

        // A period of the past.
        p.find<QDateEdit>("DateTimePickerDataUpTo")->setDate(QDate(2026, 3, 16));
        refresh(p);
        QCOMPARE(lineStarting(p, total), total + QStringLiteral("10.00"));
        shown.clear();
        p.exec(row("012", 2, "2026-03-17 10:29:30", 12));
        p.ws->dispensings().announceLinkChange(true, true);
        QTest::qWait(2 * tanks::ConsumptionOverviewBox::DispensingDelayMs);
        QCOMPARE(int(shown.count()), 0);
        QVERIFY(settled(p));
        QVERIFY(p.errorLog().isEmpty());
    }

    // "-" until the tab is first shown; every showing counts anew.
    void databaseFiguresOnEveryShowing()
    {
        // The database compares with its own clock, which the program's
        // fixed clock does not reach.
        const auto moment = [](int days) {
            return QDateTime::currentDateTime()
                .addDays(days)
                .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                .toLatin1();
        };
        const QByteArray past = moment(-10);
        const QByteArray soon = moment(1);
        Program p;
        test::prepare(p,
            {row("011", 10, past.constData()), row("011", 0, past.constData(), 0), row("012", 2.5, soon.constData())});
        p.start();
        const char *values[]
            = {"LabelCountOpenOrders", "LabelCountAbgaben", "LabelCountOrderInFuture", "LabelTotalQuantity"};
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
