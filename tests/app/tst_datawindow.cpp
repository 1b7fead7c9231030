// The Data tab, driven through the real window by object names: the
// automatic and the filtered result view with its period and order-number
// filter, the deletion page, the export and the report (read on a worker
// while the page shows that it is busy), the printing schedule and its
// switch to printing after each dispensing, and dispensings run through
// vrk-sim reaching the grid (and the printer) without a click.

#include "CupsQueue.h"
#include "ProgramFixture.h"
#include "SimulatorLink.h"

#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/UserInteraction.h"
#include "db/GridModel.h"
#include "device/DeviceLink.h"
#include "results/PrintingPage.h"
#include "results/PrintingSchedule.h"
#include "results/ReportDocument.h"
#include "results/ReportPreview.h"
#include "results/ResultExport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>
#include <optional>

using namespace qv;
using test::Program;

namespace {

// A result or order row; keys rise in the order of the statements.
QString row(const char *number, int status, const char *moment, const char *quality = "011")
{
    // Orders not yet dispensed have dispensed nothing.
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST, ACTUAL, "
                          "DISPENSINGDATETIME) VALUES ('%1', '0000', '%2', %3, 2, %4, 0, '%5')")
        .arg(QLatin1String(number), QLatin1String(quality))
        .arg(status)
        .arg(status >= 3 ? 1.5 : 0.0)
        .arg(QLatin1String(moment));
}

// Printing after each dispensing switched on, one copy on the queue.
QString printEachDispensingOn(const test::CupsQueue &queue)
{
    return QStringLiteral("UPDATE ADMINISTRATION SET PRINT_EACH = 1, DEFAULT_PRINTER = 0, PRINTER = '%1', "
                          "PRINTINGS = 1 WHERE ID = 1")
        .arg(queue.name());
}

void showDataTab(Program &p, const char *page = "TabSheetAbgabeDaten")
{
    p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetData"));
    p.find<QTabWidget>("PageControlDispensingData")->setCurrentWidget(p.find<QWidget>(page));
    // The focus moves with the mode: that needs an active window.
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
}

// The order numbers the result grid shows, top to bottom.
QStringList shown(const Program &p)
{
    QAbstractItemModel *m = p.find<QTableView>("DBGridData")->model();
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList numbers;
    for (int r = 0; r < m->rowCount(); ++r)
        numbers << m->index(r, 0).data().toString();
    return numbers;
}

QDateTime periodFrom(const Program &p)
{
    return QDateTime(
        p.find<QDateEdit>("DateTimePickerResultDataFrom")->date(), p.find<QTimeEdit>("DateTimePickerFromTime")->time());
}

QDateTime periodUpTo(const Program &p)
{
    return QDateTime(
        p.find<QDateEdit>("DateTimePickerResultDataUpTo")->date(), p.find<QTimeEdit>("DateTimePickerUpToTime")->time());
}

const char *const FilterControls[] = {"EditResultOrderNumber", "DateTimePickerResultDataFrom", "DateTimePickerFromTime",
    "DateTimePickerResultDataUpTo", "DateTimePickerUpToTime"};

// The controls of the printing schedule, which printing after each
// dispensing replaces.
const char *const ScheduleControls[] = {"ComboBoxPrintingDay", "ComboBoxPrintingHour", "ComboBoxPrintingMinute",
    "ButtonSavePrinting", "CheckListBoxPrinting", "ButtonDeletePrinting"};

QStringList lines(const QListWidget *list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

QStringList column(Program &p, const QString &sql)
{
    db::SqlQuery q(p.ws->datenmodul().connection(), sql);
    q.exec();
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

// While the export or the report is read, the page shows its busy bar and
// takes no second click.
bool busy(const Program &p)
{
    return !p.find<QProgressBar>("ProgressResultDataBusy")->isHidden()
        && !p.find<QPushButton>("ButtonExportResultData")->isEnabled()
        && !p.find<QPushButton>("ButtonReportResultData")->isEnabled();
}

bool idle(const Program &p)
{
    return p.find<QProgressBar>("ProgressResultDataBusy")->isHidden()
        && p.find<QPushButton>("ButtonExportResultData")->isEnabled()
        && p.find<QPushButton>("ButtonReportResultData")->isEnabled();
}

// An export to file: the click starts it on the worker and returns at
// once, the page busy; it ends by itself.
void exportTo(Program &p, const QString &file)
{
    core::UserInteraction::setNextFileName(file);
    QTest::mouseClick(p.find<QPushButton>("ButtonExportResultData"), Qt::LeftButton);
    QVERIFY(busy(p));
    QTRY_VERIFY_WITH_TIMEOUT(idle(p), 10000);
}

// The report of the shown rows: read on the worker, then shown in the
// preview, which is closed again here.
void reportShown(Program &p, std::optional<results::ReportDocument> &shown)
{
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *preview = qobject_cast<results::ReportPreview *>(QApplication::activeModalWidget())) {
            shown = preview->report();
            preview->reject();
        }
    });
    closer.start();
    QTest::mouseClick(p.find<QPushButton>("ButtonReportResultData"), Qt::LeftButton);
    QVERIFY(busy(p));
    QTRY_VERIFY_WITH_TIMEOUT(shown.has_value(), 10000);
    QVERIFY(idle(p));
}

QString writtenMessage(Program &p, int rows, const QString &file)
{
    return p.ws->text(3040) + QStringLiteral("\n%1 rows written to \"%2\".").arg(rows).arg(file);
}

// The status mark and name a grid shows for an order ("N new order"); empty
// when the grid lacks the order.
QString statusShown(const Program &p, const char *grid, const QString &order)
{
    auto *model = qobject_cast<db::GridModel *>(p.find<QTableView>(grid)->model());
    while (model->canFetchMore({}))
        model->fetchMore({});
    const auto column = [model](const char *field) {
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->columnField(c) == QLatin1String(field))
                return c;
        return -1;
    };
    for (int r = 0; r < model->rowCount(); ++r)
        if (model->index(r, column("ORDERNUMBER")).data().toString().trimmed() == order)
            return model->index(r, column("TOKEN")).data().toString() + QLatin1Char(' ')
                + model->index(r, column("LABEL")).data().toString();
    return {};
}

void switchLanguage(Program &p)
{
    QTest::keyClick(p.window.get(), Qt::Key_F12, Qt::AltModifier);
}

void doubleClick(QListWidget *list, int line)
{
    const QRect r = list->visualItemRect(list->item(line));
    // On the text, away from the check mark; as the window system delivers
    // it: a click, then the second press as a double click, then its release.
    const QPoint at(r.right() - 4, r.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestDataWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    // Automatic: every result, newest first, the filter locked. Filtered:
    // the period from the first of the month 00:00:00 to today
    // 23:59:59.999, newest key first. Every click on the box sets that
    // period anew from the clock.
    void theTwoModesAndThePeriod()
    {
        core::FixedClock clock(QDateTime(QDate(2026, 3, 17), QTime(10, 30)));
        Program p;
        test::prepare(p,
            {row("312", 6, "2026-03-10 12:00:00"), row("1203", 4, "2026-03-17 09:00:00"),
                row("45", 6, "2026-02-28 23:59:59.999"), row("4500", 5, "2026-03-18 00:00:00"),
                row("12", 3, "2026-03-01 00:00:00"), row("1204", 6, "2026-03-17 23:59:59.500"),
                row("99", 0, "2026-03-05 08:00:00"), row("98", 2, "2026-03-05 09:00:00")});
        p.start();
        showDataTab(p);
        auto *automatic = p.find<QCheckBox>("CheckBoxAutoUpdate");
        auto *number = p.find<QLineEdit>("EditResultOrderNumber");
        auto *printShown = p.find<QPushButton>("ButtonPrintAllDispensings");

        QVERIFY(automatic->isChecked());
        for (const char *name : FilterControls)
            QVERIFY2(!p.find<QWidget>(name)->isEnabled(), name);
        QVERIFY(printShown->isHidden());
        QCOMPARE(shown(p), (QStringList{"4500", "1204", "1203", "312", "12", "45"}));
        QCOMPARE(periodFrom(p), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        QCOMPARE(periodUpTo(p), QDateTime(QDate(2026, 3, 17), QTime(23, 59, 59, 999)));

        automatic->click();
        for (const char *name : FilterControls)
            QVERIFY2(p.find<QWidget>(name)->isEnabled(), name);
        QVERIFY(!printShown->isHidden());
        QCOMPARE(QApplication::focusWidget(), number);
        // Both ends count, to the millisecond.
        QCOMPARE(shown(p), (QStringList{"1204", "12", "1203", "312"}));

        p.find<QDateEdit>("DateTimePickerResultDataFrom")->setDate(QDate(2026, 2, 1));
        p.find<QTimeEdit>("DateTimePickerUpToTime")->setTime(QTime(9, 0));
        QCOMPARE(shown(p), (QStringList{"12", "45", "1203", "312"}));
        number->setText(QStringLiteral("3"));
        automatic->click();
        QVERIFY(number->text().isEmpty());
        for (const char *name : FilterControls)
            QVERIFY2(!p.find<QWidget>(name)->isEnabled(), name);
        QVERIFY(printShown->isHidden());
        QCOMPARE(periodFrom(p), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        QCOMPARE(periodUpTo(p), QDateTime(QDate(2026, 3, 17), QTime(23, 59, 59, 999)));
        QCOMPARE(shown(p), (QStringList{"4500", "1204", "1203", "312", "12", "45"}));
        // The number typed before stays without effect: its search is off.
        QTest::qWait(1000);
        QCOMPARE(shown(p), (QStringList{"4500", "1204", "1203", "312", "12", "45"}));

        // A day and a month later the period follows the clock.
        clock.set(QDateTime(QDate(2026, 4, 2), QTime(7, 0)));
        p.exec(row("400", 6, "2026-04-01 06:00:00"));
        automatic->click();
        QCOMPARE(periodFrom(p), QDateTime(QDate(2026, 4, 1), QTime(0, 0)));
        QCOMPARE(periodUpTo(p), QDateTime(QDate(2026, 4, 2), QTime(23, 59, 59, 999)));
        QCOMPARE(shown(p), QStringList{"400"});
    }

    // The order number filters 750 ms after the last key, by any part of
    // the number.
    void theOrderNumberFilter()
    {
        core::FixedClock clock(QDateTime(QDate(2026, 3, 17), QTime(10, 30)));
        Program p;
        test::prepare(p,
            {row("12", 6, "2026-03-02 08:00:00"), row("312", 6, "2026-03-03 08:00:00"),
                row("1203", 3, "2026-03-04 08:00:00"), row("45", 6, "2026-03-05 08:00:00"),
                row("21", 6, "2026-03-06 08:00:00"), row("120", 0, "2026-03-07 08:00:00")});
        p.start();
        showDataTab(p);
        p.find<QCheckBox>("CheckBoxAutoUpdate")->click();
        const QStringList all{"21", "45", "1203", "312", "12"};
        QCOMPARE(shown(p), all);

        auto *number = p.find<QLineEdit>("EditResultOrderNumber");
        QTest::keyClick(number, Qt::Key_1);
        QTest::qWait(200);
        QCOMPARE(shown(p), all);
        QTest::keyClick(number, Qt::Key_2); // starts the 750 ms again
        QTest::qWait(200);
        QCOMPARE(shown(p), all);
        QTRY_COMPARE_WITH_TIMEOUT(shown(p), (QStringList{"1203", "312", "12"}), 3000);

        number->clear();
        QTRY_COMPARE_WITH_TIMEOUT(shown(p), all, 3000);
    }

    // The deletion page counts the results of its period and deletes them,
    // or the grid's cursor row, only after the typed word; open orders stay.
    void theDeletionPage()
    {
        Program p;
        test::prepare(p,
            {row("A1", 6, "2026-03-02 08:00:00"), row("A2", 3, "2026-03-03 23:59:59.999"),
                row("O0", 0, "2026-03-02 09:00:00"), row("O1", 1, "2026-03-02 10:00:00"),
                row("O2", 2, "2026-03-02 11:00:00"), row("B1", 6, "2026-03-04 00:00:00"),
                row("D7", 6, "2026-02-10 08:00:00"), row("D7", 4, "2026-02-11 08:00:00"),
                row("C1", 5, "2026-03-01 23:59:59.999")});
        p.start();
        showDataTab(p, "TabSheetAbgabeDatenDelete");
        auto *count = p.find<QLabel>("LabelNumberToDelete");
        auto *deletePeriod = p.find<QPushButton>("ButtonDeleteOrders");
        auto *from = p.find<QDateEdit>("DateTimePickerDeleteFrom");
        auto *upTo = p.find<QDateEdit>("DateTimePickerDeleteUpTo");
        QCOMPARE(from->date(), QDate(2000, 1, 1));
        QCOMPARE(count->text(), QStringLiteral("(0)"));
        QVERIFY(!deletePeriod->isEnabled());

        upTo->setDate(QDate(2026, 3, 3));
        from->setDate(QDate(2026, 3, 2));
        QCOMPARE(count->text(), QStringLiteral("(2)"));
        QVERIFY(deletePeriod->isEnabled());

        // Cancelled, or a wrong word: nothing goes, nothing is shown.
        for (const std::optional<QString> &typed : {std::optional<QString>(), std::optional<QString>("nein")}) {
            core::UserInteraction::setNextInput(typed);
            QTest::mouseClick(deletePeriod, Qt::LeftButton);
            QCOMPARE(test::count(p.ws->datenmodul().connection(), QStringLiteral("DISPENSINGDATA")), 9);
        }
        core::UserInteraction::setNextInput(p.ws->text(1090).toUpper());
        QTest::mouseClick(deletePeriod, Qt::LeftButton);
        QCOMPARE(column(p, "SELECT ORDERNUMBER || '/' || STATUS FROM DISPENSINGDATA ORDER BY DISPENSING"),
            (QStringList{"O0/0", "O1/1", "O2/2", "B1/6", "D7/6", "D7/4", "C1/5"}));
        QCOMPARE(count->text(), QStringLiteral("(0)"));
        QVERIFY(!deletePeriod->isEnabled());
        QCOMPARE(shown(p), (QStringList{"B1", "C1", "D7", "D7"}));

        // One row: the cursor's, not the other one with its number.
        auto *grid = p.find<QTableView>("DBGridData");
        auto *deleteOne = p.find<QPushButton>("ButtonDeleteOneOrder");
        auto *selected = p.find<QLabel>("LabelDeleteOneOrder");
        grid->selectRow(2);
        QCOMPARE(selected->text(), QStringLiteral("D7"));
        QVERIFY(deleteOne->isEnabled());
        core::UserInteraction::setNextInput(QStringLiteral("nein"));
        QTest::mouseClick(deleteOne, Qt::LeftButton);
        QCOMPARE(shown(p).size(), 4);
        core::UserInteraction::setNextInput(p.ws->text(1090));
        QTest::mouseClick(deleteOne, Qt::LeftButton);
        QCOMPARE(column(p, "SELECT ORDERNUMBER || '/' || STATUS FROM DISPENSINGDATA WHERE ORDERNUMBER = 'D7'"),
            QStringList{"D7/6"});
        QCOMPARE(shown(p), (QStringList{"B1", "C1", "D7"}));
        // The cursor stays at the place, now on the row that moved up.
        QCOMPARE(selected->text(), QStringLiteral("D7"));

        // The last results go: no row, no button.
        from->setDate(QDate(2026, 1, 1));
        upTo->setDate(QDate(2026, 12, 31));
        QCOMPARE(count->text(), QStringLiteral("(3)"));
        core::UserInteraction::setNextInput(p.ws->text(1090));
        QTest::mouseClick(deletePeriod, Qt::LeftButton);
        QVERIFY(shown(p).isEmpty());
        QVERIFY(selected->text().isEmpty());
        QVERIFY(!deleteOne->isEnabled());
        QCOMPARE(test::count(p.ws->datenmodul().connection(), QStringLiteral("DISPENSINGDATA")), 3);
        QVERIFY(core::UserInteraction::takeShownMessages().isEmpty());
    }

    // The controller shows as it shows itself ("A" for index 10) in the grid
    // and the report; the export keeps the stored index. A click on a
    // column's title sorts the filtered view by it, a second one the other
    // way, and the filter stays.
    void controllerLettersAndSorting()
    {
        Program p;
        test::prepare(p,
            {row("S2", 6, "2026-03-02 08:00:00"), row("S1", 6, "2026-03-03 08:00:00"),
                row("S3", 6, "2026-03-01 08:00:00"), row("X9", 6, "2026-03-04 08:00:00"),
                QStringLiteral("UPDATE DISPENSINGDATA SET VRK = 10, POINT = 2 WHERE ORDERNUMBER = 'S1'"),
                QStringLiteral("UPDATE DISPENSINGDATA SET VRK = 3, POINT = 1 WHERE ORDERNUMBER <> 'S1'")});
        p.start();
        showDataTab(p);
        QTableView *grid = p.find<QTableView>("DBGridData");
        auto *model = qobject_cast<db::GridModel *>(grid->model());
        QVERIFY(model);
        const int vrk = int(model->displayColumns().indexOf(QStringLiteral("VRK")));
        const auto cell = [&](const QString &number, int column) {
            for (int r = 0; r < model->rowCount(); ++r)
                if (model->index(r, 0).data().toString() == number)
                    return model->index(r, column).data().toString();
            return QString();
        };
        QCOMPARE(cell(QStringLiteral("S1"), vrk), QStringLiteral("A"));
        QCOMPARE(cell(QStringLiteral("S2"), vrk), QStringLiteral("3"));
        std::optional<results::ReportDocument> report;
        reportShown(p, report);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(report->rows.size(), 4);
        QStringList reported;
        for (const auto &cells : std::as_const(report->rows))
            for (const results::ReportCell &c : cells)
                reported << c.text;
        QVERIFY2(reported.contains(QStringLiteral("A")) && !reported.contains(QStringLiteral("10")),
            qPrintable(reported.join(',')));

        QTemporaryDir out;
        exportTo(p, out.filePath(QStringLiteral("letters.csv")));
        QFile exported(out.filePath(QStringLiteral("letters.csv")));
        QVERIFY(exported.open(QIODevice::ReadOnly));
        const QByteArray bytes = exported.readAll();
        QVERIFY2(bytes.contains("S1\t0000\t011\t") && bytes.contains("\t10\t2\t"), bytes.constData());

        // Filtered to the "S" orders, then sorted by order number.
        p.find<QCheckBox>("CheckBoxAutoUpdate")->click();
        p.find<QDateEdit>("DateTimePickerResultDataFrom")->setDate(QDate(2026, 1, 1));
        p.find<QDateEdit>("DateTimePickerResultDataUpTo")->setDate(QDate(2026, 12, 31));
        QTest::keyClicks(p.find<QLineEdit>("EditResultOrderNumber"), QStringLiteral("S"));
        QTRY_COMPARE_WITH_TIMEOUT(shown(p), (QStringList{"S3", "S1", "S2"}), 3000);
        QHeaderView *header = grid->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        const QStringList first = shown(p);
        QVERIFY2(first == (QStringList{"S1", "S2", "S3"}) || first == (QStringList{"S3", "S2", "S1"}),
            qPrintable(first.join(',')));
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(0) + header->sectionSize(0) / 2, header->height() / 2));
        QStringList reversed = first;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(shown(p), reversed);
        QCOMPARE(p.find<QLineEdit>("EditResultOrderNumber")->text(), QStringLiteral("S"));
    }

    // The export writes what the grid shows, every line ended by CR LF, on
    // the worker, and says what it wrote; an empty grid asks nothing.
    void theExport()
    {
        core::FixedClock clock(QDateTime(QDate(2026, 3, 17), QTime(10, 30)));
        Program p;
        test::prepare(p,
            {row("E1", 6, "2026-03-02 08:00:00"), row("E2", 3, "2026-03-03 08:00:00"),
                row("E3", 6, "2026-02-03 08:00:00")});
        p.start();
        showDataTab(p);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("results.csv"));
        exportTo(p, file);
        QCOMPARE(core::UserInteraction::takeShownMessages(), QStringList{writtenMessage(p, 3, file)});

        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // The grid's titles, an empty line, then the rows newest first: a
        // tab after each value, NULL empty, the quantities in the display
        // format, the moment in the locale's short date and long time.
        QByteArray expected;
        const QAbstractItemModel *model = p.find<QTableView>("DBGridData")->model();
        for (int c = 0; c < 13; ++c)
            expected += results::EncodeWindows1252(model->headerData(c, Qt::Horizontal).toString()) + '\t';
        expected += "\r\n\r\n"
                    "E2\t0000\t011\t\t\t\t\t\t2.00\t1.50\tI\tinterrupted\t3 Mar 2026 08:00:00\t\r\n"
                    "E1\t0000\t011\t\t\t\t\t\t2.00\t1.50\tF\tfinished\t2 Mar 2026 08:00:00\t\r\n"
                    "E3\t0000\t011\t\t\t\t\t\t2.00\t1.50\tF\tfinished\t3 Feb 2026 08:00:00\t\r\n";
        QCOMPARE(bytes, expected);
        // The next export's dialog opens in this folder.
        QCOMPARE(
            core::IniReadString(p.dir.settingsIni(), QStringLiteral("EXPORT"), QStringLiteral("Folder"), QString()),
            out.path());
        QCOMPARE(results::ExportFolder(p.dir.settingsIni()), out.path());

        // A name typed without an extension gets the one of its separator
        // (tab: text); a file of that name is replaced only when the user
        // says so.
        const QString typed = out.filePath(QStringLiteral("results"));
        exportTo(p, typed);
        QVERIFY(!QFile::exists(typed));
        QVERIFY(QFile::exists(typed + QStringLiteral(".txt")));
        QCOMPARE(core::UserInteraction::takeShownMessages(), QStringList{writtenMessage(p, 3, typed + ".txt")});
        QFile::resize(typed + QStringLiteral(".txt"), 0);
        core::UserInteraction::setNextFileName(typed);
        core::UserInteraction::setNextAnswer(false);
        QTest::mouseClick(p.find<QPushButton>("ButtonExportResultData"), Qt::LeftButton);
        QVERIFY(idle(p));
        QCOMPARE(QFileInfo(typed + QStringLiteral(".txt")).size(), 0);
        core::UserInteraction::setNextAnswer(true);
        exportTo(p, typed);
        QCOMPARE(QFileInfo(typed + QStringLiteral(".txt")).size(), bytes.size());
        QCOMPARE(core::UserInteraction::takeShownMessages(), QStringList{writtenMessage(p, 3, typed + ".txt")});

        // Filtered to a period without results: nothing to export, no
        // dialog (an unanswered one would fail here).
        p.find<QCheckBox>("CheckBoxAutoUpdate")->click();
        p.find<QDateEdit>("DateTimePickerResultDataFrom")->setDate(QDate(2026, 3, 10));
        QVERIFY(shown(p).isEmpty());
        QFile::remove(file);
        QTest::mouseClick(p.find<QPushButton>("ButtonExportResultData"), Qt::LeftButton);
        QVERIFY(idle(p));
        QVERIFY(!QFile::exists(file));
        QVERIFY(core::UserInteraction::takeShownMessages().isEmpty());
    }

    // A file that cannot be written: the page says why, as a warning, and
    // takes the next click again; no file is left behind.
    void aFailedExport()
    {
        Program p;
        test::prepare(p, {row("F1", 6, "2026-03-02 08:00:00")});
        p.start();
        showDataTab(p);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("missing/results.csv"));
        exportTo(p, file);
        const QStringList messages = core::UserInteraction::takeShownMessages();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(p.window->windowTitle() + QLatin1Char('\n'))
                && messages[0].contains(QStringLiteral("Cannot write \"%1\"").arg(file)),
            qPrintable(messages[0]));
        QVERIFY(QDir(out.path()).isEmpty());

        // The page works as before: the next export goes through.
        exportTo(p, out.filePath(QStringLiteral("results.csv")));
        QCOMPARE(core::UserInteraction::takeShownMessages(),
            QStringList{writtenMessage(p, 1, out.filePath(QStringLiteral("results.csv")))});
    }

    // The program ends while an export runs: the window goes at once, the
    // worker is waited for, and no half file is left (the export gives up,
    // or it had written everything).
    void theProgramEndsDuringAnExport()
    {
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("results.csv"));
        const int rows = 40000;
        {
            Program p;
            {
                db::FbConnection db;
                test::attachFile(db, p.dir.databaseFile());
                db.executeImmediate(
                    QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                   "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, "
                                   "IST, DISPENSINGDATETIME) VALUES (:I, '0001', '011', 6, 2, 1.5, "
                                   "DATEADD(:I SECOND TO TIMESTAMP '2026-01-01 00:00:00')); I = I + 1; END END")
                        .arg(rows));
                db.detach();
            }
            p.start();
            showDataTab(p);
            core::UserInteraction::setNextFileName(file);
            QTest::mouseClick(p.find<QPushButton>("ButtonExportResultData"), Qt::LeftButton);
            QVERIFY(busy(p));
            p.window.reset();
            // Nothing runs on any more: what is there now stays.
            const QStringList left = QDir(out.path()).entryList(QDir::Files | QDir::Hidden);
            QVERIFY2(left.isEmpty() || left == QStringList{"results.csv"}, qPrintable(left.join(", ")));
            if (!left.isEmpty()) {
                QFile f(file);
                QVERIFY(f.open(QIODevice::ReadOnly));
                QCOMPARE(f.readAll().count('\n'), rows + 2);
            }
        }
        QVERIFY(core::UserInteraction::takeShownMessages().isEmpty());
    }

    // The schedule: a time saved once is one line and one key (day digit,
    // hour and minute two digits each), the double click sets every line to
    // the opposite of the first, the checked lines go. Printing after each
    // dispensing locks the schedule.
    void theSchedule()
    {
        Program p;
        p.start();
        showDataTab(p, "TabSheetPrinting");
        auto *day = p.find<QComboBox>("ComboBoxPrintingDay");
        auto *hour = p.find<QComboBox>("ComboBoxPrintingHour");
        auto *minute = p.find<QComboBox>("ComboBoxPrintingMinute");
        auto *save = p.find<QPushButton>("ButtonSavePrinting");
        auto *list = p.find<QListWidget>("CheckListBoxPrinting");
        const QString daily = p.ws->text(10080);
        QCOMPARE(day->count(), 8);
        QCOMPARE(day->currentText(), daily);
        QCOMPARE(hour->currentText(), QStringLiteral("12"));
        QCOMPARE(minute->currentText(), QStringLiteral("00"));
        QVERIFY(list->count() == 0);
        QVERIFY(!p.ws->username().Printing.Active);

        QTest::mouseClick(save, Qt::LeftButton);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(lines(list), QStringList{daily + QStringLiteral(" 12:00")});
        QCOMPARE(column(p, "SELECT ID || '/' || DAY_VALUE || '/' || HOUR_VALUE || '/' || MINUTE_VALUE FROM INTERVALL"),
            QStringList{"01200/0/12/0"});
        QVERIFY(p.ws->username().Printing.Active);

        // Keys with leading zeros: every day 00:00 and 08:00, Wednesday 07:05.
        hour->setCurrentText(QStringLiteral("0"));
        QTest::mouseClick(save, Qt::LeftButton);
        hour->setCurrentText(QStringLiteral("8"));
        QTest::mouseClick(save, Qt::LeftButton);
        day->setCurrentIndex(3);
        hour->setCurrentText(QStringLiteral("7"));
        minute->setCurrentText(QStringLiteral("05"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(column(p, "SELECT ID FROM INTERVALL ORDER BY ID"), (QStringList{"00000", "00800", "01200", "30705"}));
        QCOMPARE(lines(list),
            (QStringList{daily + " 00:00", daily + " 08:00", daily + " 12:00", QLocale().dayName(3) + " 07:05"}));

        doubleClick(list, 2);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Checked);
        list->item(1)->setCheckState(Qt::Unchecked);
        doubleClick(list, 1);
        for (int i = 0; i < list->count(); ++i)
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);

        list->item(0)->setCheckState(Qt::Checked);
        list->item(1)->setCheckState(Qt::Checked);
        QTest::mouseClick(p.find<QPushButton>("ButtonDeletePrinting"), Qt::LeftButton);
        QCOMPARE(column(p, "SELECT ID FROM INTERVALL ORDER BY ID"), (QStringList{"01200", "30705"}));
        QCOMPARE(lines(list), (QStringList{daily + " 12:00", QLocale().dayName(3) + " 07:05"}));

        auto *each = p.find<QCheckBox>("CheckBoxPrintAfterEachDispensing");
        each->click();
        for (const char *name : ScheduleControls)
            QVERIFY2(!p.find<QWidget>(name)->isEnabled(), name);
        QCOMPARE(p.scalar("SELECT PRINT_EACH FROM ADMINISTRATION WHERE ID = 1").toInt(), 1);
        QVERIFY(p.ws->username().Printing.Autoprinting);
        each->click();
        for (const char *name : ScheduleControls)
            QVERIFY2(p.find<QWidget>(name)->isEnabled(), name);
        QCOMPARE(p.scalar("SELECT PRINT_EACH FROM ADMINISTRATION WHERE ID = 1").toInt(), 0);
        QVERIFY(!p.ws->username().Printing.Autoprinting);

        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setCheckState(Qt::Checked);
        QTest::mouseClick(p.find<QPushButton>("ButtonDeletePrinting"), Qt::LeftButton);
        QCOMPARE(list->count(), 0);
        QCOMPARE(test::count(p.ws->datenmodul().connection(), QStringLiteral("INTERVALL")), 0);
        QVERIFY(!p.ws->username().Printing.Active);

        // The list and the schedule's timer follow the schedule, whoever
        // changed it.
        p.ws->printingSchedule().save(0, 6, 30);
        QCOMPARE(lines(list), QStringList{daily + QStringLiteral(" 06:30")});
        QVERIFY(p.ws->username().Printing.Active);
        auto *printing = p.window->findChild<results::PrintingPage *>();
        QVERIFY(printing->timerRunning());
        p.ws->printingSchedule().remove({630});
        QCOMPARE(list->count(), 0);
        QVERIFY(!printing->timerRunning());
    }

    // A dispensing recorded by the link reaches the result grid by itself
    // in the automatic mode; in the filtered mode only when the view is
    // loaded again.
    // After a refresh the newest rows are in sight for whoever looked at the
    // top; whoever scrolled down keeps the row they were on in sight.
    void theNewestStayInSightAtTheTop()
    {
        Program p;
        QStringList rows;
        for (int i = 0; i < 60; ++i)
            rows << row(qPrintable(QString::number(7000 + i)), 6,
                qPrintable(QStringLiteral("2026-12-01 08:%1:00").arg(i, 2, 10, QLatin1Char('0'))));
        test::prepare(p, rows);
        p.start();
        showDataTab(p);
        auto *view = p.find<QTableView>("DBGridData");
        QVERIFY(p.find<QCheckBox>("CheckBoxAutoUpdate")->isChecked());
        // The cursor on the lowest row wholly in sight: each newer row pushes
        // it down, out of sight.
        const int lowest = view->rowAt(view->viewport()->height() - 1) - 1;
        QVERIFY(lowest > 0);
        view->selectRow(lowest);
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());

        const auto storeNewer = [&](const char *number, const char *moment) {
            p.exec(row(number, 6, moment));
            p.ws->dispensings().announceLinkChange(true, true);
        };
        storeNewer("8001", "2026-12-02 08:00:00");
        storeNewer("8002", "2026-12-02 09:00:00");
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->minimum());
        QCOMPARE(view->model()->index(view->rowAt(0), 0).data().toString(), QStringLiteral("8002"));

        // Scrolled down to a row of its own: it stays in sight.
        view->selectRow(40);
        const QString kept = view->model()->index(40, 0).data().toString();
        view->scrollTo(view->model()->index(40, 0), QAbstractItemView::PositionAtTop);
        QVERIFY(view->verticalScrollBar()->value() > view->verticalScrollBar()->minimum());
        storeNewer("8003", "2026-12-02 10:00:00");
        QVERIFY(view->verticalScrollBar()->value() > view->verticalScrollBar()->minimum());
        const QModelIndex current = view->currentIndex();
        QCOMPARE(current.siblingAtColumn(0).data().toString(), kept);
        QVERIFY(view->viewport()->rect().intersects(view->visualRect(current)));
    }

    void aDispensingReachesTheGrid()
    {
        Program p;
        p.timeScale = 0.2;
        test::prepare(p, {row("5001", 0, "2026-01-01 08:00:00"), row("5002", 0, "2026-01-01 08:00:00", "012")});
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t")});
        p.start();
        test::connectToSimulator(p, sim);
        if (QTest::currentTestFailed())
            return;
        showDataTab(p);
        QVERIFY(shown(p).isEmpty());

        sim.command(QStringLiteral("flow 0 1 1 1.5 3 17"));
        sim.command(QStringLiteral("key 0 1 5001"));
        QVERIFY2(!sim.waitFor(QStringLiteral("END 0 1 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(shown(p), QStringList{"5001"}, 10000);

        p.find<QCheckBox>("CheckBoxAutoUpdate")->click();
        QCOMPARE(shown(p), QStringList{"5001"});
        sim.command(QStringLiteral("flow 0 2 1 1.5 3 17"));
        sim.command(QStringLiteral("key 0 2 5002"));
        QVERIFY2(!sim.waitFor(QStringLiteral("END 0 2 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
        // Stored, and the window told: the grid stays as it was.
        QTRY_COMPARE_WITH_TIMEOUT(
            p.scalar("SELECT STATUS FROM DISPENSINGDATA WHERE ORDERNUMBER = '5002'").toInt(), 3, 10000);
        QTest::qWait(200);
        QCOMPARE(shown(p), QStringList{"5001"});

        QTest::keyClicks(p.find<QLineEdit>("EditResultOrderNumber"), QStringLiteral("500"));
        QTRY_COMPARE_WITH_TIMEOUT(shown(p), (QStringList{"5002", "5001"}), 3000);
    }

    // In German, the link's texts on the status bar while a dispensing runs
    // and the grids' status names are German; back in English the grids'
    // are English again at once, without a new read of the grids.
    void theLinkAndTheGridsSpeakTheDisplayLanguage()
    {
        Program p;
        p.timeScale = 0.2;
        test::prepare(p,
            {row("5001", 0, "2026-01-01 08:00:00"), row("5002", 0, "2026-01-01 08:00:00"),
                row("4711", 6, "2025-12-01 08:00:00")});
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t")});
        p.start();
        test::connectToSimulator(p, sim);
        if (QTest::currentTestFailed())
            return;
        // The open-orders grid opens when its tab is shown.
        p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetOrders"));
        showDataTab(p);
        switchLanguage(p);
        QCOMPARE(p.ws->username().Speech, QStringLiteral("DE"));
        QCOMPARE(statusShown(p, "DBGridOpenOrders", "5002"), QStringLiteral("N neuer Auftrag"));
        QCOMPARE(statusShown(p, "DBGridData", "4711"), QStringLiteral("B beendet"));

        QStringList panel3;
        QObject listening; // goes before panel3
        connect(p.link, &device::DeviceLink::statusText, &listening, [&panel3](int position, const QString &value) {
            if (position == 3 && !value.isEmpty())
                panel3 << value;
        });
        sim.command(QStringLiteral("flow 0 1 0.5 1.5 3 17"));
        sim.command(QStringLiteral("key 0 1 5001"));
        QVERIFY2(!sim.waitFor(QStringLiteral("END 0 1 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QTRY_VERIFY_WITH_TIMEOUT(panel3.size() > 0 && panel3.last().startsWith(QStringLiteral("Beendet: ")), 10000);
        const QString seen = panel3.join(QLatin1Char('|'));
        for (const char *start : {"Prüfung: ", "Freigabe: ", "Aktiv: ", "Abgabe: ", "Beendet: "}) {
            const QString word = QString::fromUtf8(start);
            QVERIFY2(std::any_of(panel3.cbegin(), panel3.cend(), [&](const QString &v) { return v.startsWith(word); }),
                qPrintable(word + QStringLiteral(" in ") + seen));
        }
        for (const char *english : {"check: ", "enable: ", "active: ", "dispense: ", "finished: "})
            QVERIFY2(!seen.contains(QLatin1String(english)), qPrintable(seen));
        QVERIFY2(panel3.last().contains(QStringLiteral("5001")), qPrintable(seen));

        // The ended dispensing in the result grid, interrupted short of its preset.
        QTRY_COMPARE_WITH_TIMEOUT(statusShown(p, "DBGridData", "5001"), QStringLiteral("U unterbrochen"), 10000);
        switchLanguage(p);
        QCOMPARE(p.ws->username().Speech, QStringLiteral("EN"));
        QCOMPARE(statusShown(p, "DBGridData", "5001"), QStringLiteral("I interrupted"));
        QCOMPARE(statusShown(p, "DBGridData", "4711"), QStringLiteral("F finished"));
        QCOMPARE(statusShown(p, "DBGridOpenOrders", "5002"), QStringLiteral("N new order"));
    }

    // The export says what it wrote, or why it could not, in the display
    // language.
    void theExportMessageInGerman()
    {
        Program p;
        test::prepare(p, {row("E1", 6, "2026-03-02 08:00:00"), row("E2", 3, "2026-03-03 08:00:00")});
        p.start();
        showDataTab(p);
        switchLanguage(p);
        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("results.csv"));
        exportTo(p, file);
        QCOMPARE(core::UserInteraction::takeShownMessages(),
            QStringList{p.ws->text(3040) + QStringLiteral("\n2 Zeilen in „%1“ geschrieben.").arg(file)});

        const QString unwritable = out.filePath(QStringLiteral("missing/results.csv"));
        exportTo(p, unwritable);
        const QStringList failed = core::UserInteraction::takeShownMessages();
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed[0].contains(QStringLiteral("\n„%1“ kann nicht geschrieben werden: ").arg(unwritable)),
            qPrintable(failed[0]));
    }

    // Printing after each dispensing prints ended dispensings with their
    // quantity. A release prints nothing of the released order (the rows
    // ended before it, yes); its end prints it with what was dispensed.
    // Released again after a status 3 end, it prints again at its next end,
    // with its new total. Rows printed before stay out.
    void printingAfterEachDispensing()
    {
        test::CupsQueue queue;
        QV_REQUIRE_CUPS(queue);
        Program p;
        p.timeScale = 0.2;
        test::prepare(p,
            {row("6000", 6, "2026-01-01 07:00:00"), row("5999", 6, "2025-12-01 07:00:00"),
                QStringLiteral("UPDATE DISPENSINGDATA SET PRINTED = 1 WHERE ORDERNUMBER = '5999'"),
                row("6001", 0, "2026-01-01 08:00:00"),
                QStringLiteral("UPDATE DISPENSINGDATA SET SOLL = 0 WHERE ORDERNUMBER = '6001'"),
                printEachDispensingOn(queue)});
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t")});
        p.start();
        QVERIFY(p.ws->username().Printing.Autoprinting);
        test::connectToSimulator(p, sim);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(queue.jobs().isEmpty());

        const auto state = [&] {
            return QStringLiteral("rows %1; jobs %2; status bar: %3; error.dat: %4")
                .arg(column(p,
                    "SELECT ORDERNUMBER || ' status ' || STATUS || ' printed ' || PRINTED FROM "
                    "DISPENSINGDATA ORDER BY DISPENSING")
                         .join(", "))
                .arg(queue.jobs().size())
                .arg(p.statusText(3), p.errorLog());
        };
        const auto printed = [&](int job) {
            const QList<int> jobs = queue.jobs();
            if (job >= jobs.size() || queue.waitForPdf(jobs[job]).isEmpty())
                return QString();
            QProcess text;
            text.start(QStringLiteral("pdftotext"), {queue.jobDocument(jobs[job]), QStringLiteral("-")});
            text.waitForFinished(30000);
            return QString::fromUtf8(text.readAllStandardOutput()).simplified();
        };
        const QRegularExpression oneLitre(QStringLiteral("\\b1[.,]00\\b"));
        const QRegularExpression twoLitres(QStringLiteral("\\b2[.,]00\\b"));

        sim.command(QStringLiteral("flow 0 1 1 1 3 17"));
        sim.command(QStringLiteral("key 0 1 6001"));
        QVERIFY2(!sim.waitFor(QStringLiteral("RELEASED 0 1")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QTRY_VERIFY2_WITH_TIMEOUT(queue.jobs().size() == 1, qPrintable(state()), 10000);
        QString text = printed(0);
        QVERIFY2(text.contains(QStringLiteral("6000")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("6001")) && !text.contains(QStringLiteral("5999")), qPrintable(text));

        QVERIFY2(!sim.waitFor(QStringLiteral("END 0 1 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QTRY_VERIFY2_WITH_TIMEOUT(queue.jobs().size() == 2, qPrintable(state()), 10000);
        text = printed(1);
        QVERIFY2(text.contains(QStringLiteral("6001")) && text.contains(oneLitre), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("6000")), qPrintable(text));
        QCOMPARE(p.scalar("SELECT STATUS FROM DISPENSINGDATA WHERE ORDERNUMBER = '6001'").toInt(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(
            p.scalar("SELECT PRINTED FROM DISPENSINGDATA WHERE ORDERNUMBER = '6001'").toInt(), 1, 10000);

        // The same order keyed in again once the point is free: the release
        // prints nothing (every ended row is printed), the end prints 2
        // litres in all.
        QVERIFY2(!sim.waitFor(QStringLiteral("DELETED 0 1")).isEmpty(), qPrintable(sim.lines.join('\n')));
        sim.lines.clear();
        sim.command(QStringLiteral("key 0 1 6001"));
        QVERIFY2(!sim.waitFor(QStringLiteral("END 0 1 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QTRY_VERIFY2_WITH_TIMEOUT(queue.jobs().size() == 3, qPrintable(state()), 10000);
        text = printed(2);
        QVERIFY2(text.contains(QStringLiteral("6001")) && text.contains(twoLitres), qPrintable(text));
        QTest::qWait(500);
        QCOMPARE(queue.jobs().size(), 3);
        QVERIFY2(!p.errorLog().contains(QStringLiteral("Printing")), qPrintable(p.errorLog()));
    }

    // A printout after a dispensing that fails (the marks are refused) is
    // noted in error.dat; the controller still gets its release, and the
    // dispensing is stored.
    void aFailingPrintoutHoldsNoReleaseBack()
    {
        test::CupsQueue queue;
        QV_REQUIRE_CUPS(queue);
        Program p;
        p.timeScale = 0.2;
        test::prepare(p,
            {row("7000", 6, "2026-01-01 07:00:00"), row("7001", 0, "2026-01-01 08:00:00"),
                QStringLiteral("CREATE EXCEPTION E_NO_MARK 'marks refused by the test'"),
                QStringLiteral("CREATE TRIGGER T_NO_MARK FOR DISPENSINGDATA ACTIVE BEFORE UPDATE AS BEGIN "
                               "IF (NEW.PRINTED = 1 AND OLD.PRINTED = 0) THEN EXCEPTION E_NO_MARK; END"),
                printEachDispensingOn(queue)});
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t")});
        p.start();
        test::connectToSimulator(p, sim);
        if (QTest::currentTestFailed())
            return;

        sim.command(QStringLiteral("flow 0 1 1 2 3 17"));
        sim.command(QStringLiteral("key 0 1 7001"));
        QVERIFY2(!sim.waitFor(QStringLiteral("RELEASED 0 1")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QVERIFY2(!sim.waitFor(QStringLiteral("END 0 1 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(
            p.scalar("SELECT STATUS FROM DISPENSINGDATA WHERE ORDERNUMBER = '7001'").toInt(), 6, 10000);
        // The printout is made on a worker: its failure is told when it is done.
        QTRY_VERIFY2_WITH_TIMEOUT(
            p.errorLog().contains(QStringLiteral("marks refused by the test")), qPrintable(p.errorLog()), 10000);
        // Nothing went to the printer, and nothing counts as printed.
        QVERIFY(queue.jobs().isEmpty());
        QCOMPARE(p.scalar("SELECT COUNT(*) FROM DISPENSINGDATA WHERE PRINTED = 1").toInt(), 0);
        QCOMPARE(sim.countOf(QStringLiteral("RELEASED 0 1")), 1);
    }
};

QTEST_MAIN(TestDataWindow)
#include "tst_datawindow.moc"
