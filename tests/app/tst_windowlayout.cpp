// The main window's size and room, through the real window offscreen on a
// 1920x1080 screen: the pages use a larger window, the window comes back
// where and how large it was left (and on a screen there is), and no tab
// caption, grid title or row number is cut, in German or in English.

#include "DbTest.h"
#include "ProgramFixture.h"

#include "app/QuorvaneApplication.h"
#include "app/TFormMain.h"
#include "app/WindowPlacement.h"
#include "core/IniFile.h"
#include "core/UserInteraction.h"

#include <QFile>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using test::Program;

namespace {

void showTab(Program &p, const char *page)
{
    p.tabs()->setCurrentWidget(p.find<QWidget>(page));
    QCoreApplication::processEvents();
}

// How many whole rows the grid shows at once.
int rowCapacity(const QTableView *grid)
{
    return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
}

// What the room of a control is: whole rows for a grid, else its area.
int room(const QWidget *control)
{
    if (const auto *grid = qobject_cast<const QTableView *>(control))
        return rowCapacity(grid);
    return control->width() * control->height();
}

void resizeAndSettle(Program &p, int width, int height)
{
    p.window->resize(width, height);
    QCoreApplication::processEvents();
}

// The user's answer to the closing question, then the next start of the
// program on the same program-data folder.
void closeAndStartAgain(Program &p)
{
    core::UserInteraction::setNextAnswer(true);
    QVERIFY(p.window->close());
    p.window.reset();
    p.ws.reset();
    p.create();
    p.start();
    QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
}

// The text of a tab as the style needs it: caption and the tab's margins.
int tabTextNeed(const QTabBar *bar, int index)
{
    const int margins = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
    return bar->fontMetrics().horizontalAdvance(bar->tabText(index)) + margins;
}

int headerTextNeed(const QHeaderView *header, const QString &text)
{
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    return header->fontMetrics().horizontalAdvance(text) + 2 * margin;
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    void pagesUseALargerWindow_data()
    {
        QTest::addColumn<QByteArray>("tab");
        QTest::addColumn<QByteArray>("control");
        QTest::newRow("open orders") << QByteArray("TabSheetOrders") << QByteArray("DBGridOpenOrders");
        QTest::newRow("results") << QByteArray("TabSheetData") << QByteArray("DBGridData");
        QTest::newRow("consumption") << QByteArray("TabSheetOverview") << QByteArray("ConsumptionOverviewBox");
        QTest::newRow("tank") << QByteArray("TabSheetOverview") << QByteArray("TankGroupBox");
        QTest::newRow("debug monitor") << QByteArray("TabSheetLog") << QByteArray("MemoDEBUG");
        QTest::newRow("status monitor") << QByteArray("TabSheetLog") << QByteArray("MemoStatus");
        QTest::newRow("language grid") << QByteArray("TabSheetSpeech") << QByteArray("DBGridSpeech");
    }
    void pagesUseALargerWindow()
    {
        QFETCH(QByteArray, tab);
        QFETCH(QByteArray, control);
        Program p;
        p.start();
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
        QCOMPARE(p.window->size(), QSize(app::TFormMain::WindowWidth, app::TFormMain::WindowHeight));
        if (tab == "TabSheetLog")
            p.toggleDebugMonitor();
        showTab(p, tab.constData());
        const QWidget *shown = p.find<QWidget>(control.constData());
        const int before = room(shown);
        QVERIFY(before > 0);
        resizeAndSettle(p, 1600, 1000);
        QCOMPARE(p.window->size(), QSize(1600, 1000));
        QVERIFY2(room(shown) > before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(room(shown))));
        // Never below the design size.
        resizeAndSettle(p, 600, 400);
        QCOMPARE(p.window->size(), QSize(app::TFormMain::WindowWidth, app::TFormMain::WindowHeight));
    }

    void placementComesBackAtTheNextStart_data()
    {
        QTest::addColumn<QRect>("left");
        QTest::addColumn<bool>("maximised");
        QTest::newRow("enlarged and moved") << QRect(100, 80, 1200, 800) << false;
        QTest::newRow("maximised") << QRect(120, 90, 1000, 700) << true;
    }
    void placementComesBackAtTheNextStart()
    {
        QFETCH(QRect, left);
        QFETCH(bool, maximised);
        Program p;
        p.start();
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
        p.window->setGeometry(left);
        QCoreApplication::processEvents();
        if (maximised) {
            p.window->showMaximized();
            QTRY_VERIFY(p.window->isMaximized());
        }
        closeAndStartAgain(p);
        QCOMPARE(p.window->isMaximized(), maximised);
        if (maximised) {
            QCOMPARE(p.window->geometry(), p.window->screen()->availableGeometry());
            // Back from maximised, the window stands where it stood.
            p.window->showNormal();
            QTRY_COMPARE(p.window->geometry(), left);
        } else {
            QCOMPARE(p.window->geometry(), left);
        }
    }

    // A monitor that has gone, or a smaller one: the window comes back on a
    // screen there is, whole.
    void storedPlacementOffTheScreensComesBackOnScreen_data()
    {
        QTest::addColumn<QRect>("stored");
        QTest::newRow("right of every screen") << QRect(5000, 300, 1000, 700);
        QTest::newRow("above and left") << QRect(-3000, -2000, 1000, 700);
        QTest::newRow("half off the right edge") << QRect(1500, 100, 1000, 700);
        QTest::newRow("larger than the screen") << QRect(-50, -50, 3000, 2000);
    }
    void storedPlacementOffTheScreensComesBackOnScreen()
    {
        QFETCH(QRect, stored);
        Program p;
        app::WindowPlacement{stored, false}.write(p.dir.settingsIni());
        p.start();
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect placed = p.window->geometry();
        QVERIFY2(screen.contains(placed),
            qPrintable(QStringLiteral("%1,%2 %3x%4")
                           .arg(placed.x())
                           .arg(placed.y())
                           .arg(placed.width())
                           .arg(placed.height())));
        QCOMPARE(placed.width(), std::min(stored.width(), screen.width()));
        QCOMPARE(placed.height(), std::min(stored.height(), screen.height()));
    }

    void firstStartIsCentredAtTheDesignSize()
    {
        Program p;
        p.start();
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
        QCOMPARE(p.window->size(), QSize(app::TFormMain::WindowWidth, app::TFormMain::WindowHeight));
        QCOMPARE(p.window->geometry().center(), QGuiApplication::primaryScreen()->availableGeometry().center());
        QVERIFY(p.window->windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    // At the design size, with every tab shown (no password, the debug
    // monitor on), in both languages.
    void nothingIsCutAtTheDesignSize_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::newRow("German") << QStringLiteral("DE");
        QTest::newRow("English") << QStringLiteral("EN");
    }
    void nothingIsCutAtTheDesignSize()
    {
        QFETCH(QString, speech);
        Program p;
        p.start();
        QVERIFY(QTest::qWaitForWindowExposed(p.window.get()));
        p.toggleDebugMonitor();
        p.ws->username().Speech = speech;
        p.ws->texts().reload();
        QCoreApplication::processEvents();

        const QTabBar *bar = p.tabs()->tabBar();
        int shownTabs = 0;
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i))
                continue;
            ++shownTabs;
            QVERIFY2(tabTextNeed(bar, i) <= bar->tabRect(i).width(), qPrintable(bar->tabText(i)));
            // Every tab lies on the bar: none behind a scroll button.
            QVERIFY2(bar->tabRect(i).right() < bar->width(), qPrintable(bar->tabText(i)));
        }
        QCOMPARE(shownTabs, 9);

        for (const auto &[tab, name] :
            {std::pair{"TabSheetOrders", "DBGridOpenOrders"}, std::pair{"TabSheetData", "DBGridData"}}) {
            showTab(p, tab);
            const QHeaderView *header = p.find<QTableView>(name)->horizontalHeader();
            int shownColumns = 0;
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column))
                    continue;
                ++shownColumns;
                const QString title = header->model()->headerData(column, Qt::Horizontal).toString();
                QVERIFY2(headerTextNeed(header, title) <= header->sectionSize(column),
                    qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), title)));
            }
            QVERIFY(shownColumns >= 10);
        }
    }

    // A grid's values: a date with its four-digit year and seconds in the
    // system's format, an order number of 11 digits.
    void longestValuesFitTheirColumns()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Program p;
        test::prepare(p,
            {QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST, "
                            "ACTUAL, DISPENSINGDATETIME) VALUES ('88888888888', '0000', '011', 3, 2, 1.5, 0, "
                            "'2026-12-28 23:58:58')")});
        p.start();
        showTab(p, "TabSheetData");
        auto *grid = p.find<QTableView>("DBGridData");
        QTRY_VERIFY(grid->model()->rowCount() > 0);
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const QString text = grid->model()->index(0, column).data().toString();
            // The text margins the style leaves in a cell.
            const int margin = grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1;
            const int need = grid->fontMetrics().horizontalAdvance(text) + 2 * margin;
            QVERIFY2(need <= grid->columnWidth(column), qPrintable(text));
        }
        QLocale::setDefault(QLocale::c());
    }

    // Row numbers of two and three digits are whole, with the rows there.
    void rowNumbersFitTheRowHeader()
    {
        Program p;
        QStringList orders;
        for (int i = 1; i <= 120; ++i)
            orders << QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, "
                                     "IST, ACTUAL, DISPENSINGDATETIME) VALUES ('%1', '0000', '011', 0, 2, 0, 0, "
                                     "'2026-12-01 08:00:00')")
                          .arg(i);
        test::prepare(p, orders);
        p.start();
        showTab(p, "TabSheetOrders");
        auto *grid = p.find<QTableView>("DBGridOpenOrders");
        QTRY_VERIFY(grid->model()->rowCount() >= 100);
        QCoreApplication::processEvents();
        const QHeaderView *rows = grid->verticalHeader();
        for (const int row : {10, 99, grid->model()->rowCount()})
            QVERIFY2(headerTextNeed(rows, QString::number(row)) <= rows->width(), qPrintable(QString::number(row)));
    }

    // The user widens a column; the next start shows it as wide, while a
    // column the user left keeps the width its title and values need.
    void widenedColumnsAreRemembered()
    {
        Program p;
        p.start();
        showTab(p, "TabSheetOrders");
        QHeaderView *header = p.find<QTableView>("DBGridOpenOrders")->horizontalHeader();
        const int fitted = header->sectionSize(0);
        const int other = header->sectionSize(3);
        header->resizeSection(0, fitted + 60); // as the mouse does
        closeAndStartAgain(p);
        QCOMPARE(core::IniReadString(p.dir.settingsIni(), QStringLiteral("GRID_QueryGridOpenOrders"),
                     QStringLiteral("ORDERNUMBER"), QString()),
            QString::number(fitted + 60));
        showTab(p, "TabSheetOrders");
        header = p.find<QTableView>("DBGridOpenOrders")->horizontalHeader();
        QCOMPARE(header->sectionSize(0), fitted + 60);
        QCOMPARE(header->sectionSize(3), other);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Interactive);
    }
};

int main(int argc, char **argv)
{
    // A screen as large as a workshop's monitor: the offscreen platform's
    // own is smaller than the window's design size.
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("screens.json"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            qFatal("cannot write %s", qPrintable(file));
        f.write(
            R"({"windowFrameMargins": false, "screens": [{"name": "Workshop", "x": 0, "y": 0, "width": 1920, "height": 1080,
                    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file).toUtf8());
    app::QuorvaneApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestWindowLayout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowlayout.moc"
