// The settings tab driven through the real window by object names: the
// lists filled on the first showing, the address arrows, saving products at
// points, product names (with whatever shows them following the master data
// at once) and
// operator names, and a blank name that saves nothing.

#include "ProgramFixture.h"

#include "core/Clock.h"
#include "core/UserInteraction.h"
#include "db/GridModel.h"
#include "masterdata/MasterDataStore.h"
#include "masterdata/PageSettings.h"
#include "orders/PageOrders.h"
#include "pages/UpDownArrows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

using namespace qv;
using test::Program;

namespace {

QString dispensingBy(int operatorNumber)
{
    // Both %1 markers take the same number, so dispensingBy(7) inserts order 'R7' for product 011
    // with status 6 and operator 7. The operator list is built from rows like this one.
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, USERNUMBER) "
                          "VALUES ('R%1', '011', 6, %1)")
        .arg(operatorNumber);
}

void showTab(Program &p, const char *tab)
{
    // Making the page current is what counts as its showing. The first showing fills the settings
    // lists, and later showings re-read only some of them.
    p.tabs()->setCurrentWidget(p.find<QWidget>(tab));
    // Focus changes (a button left) need an active window.
    p.window->activateWindow();
    // If the window never becomes active, the failure ends only this helper, and the calling test
    // goes on.
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
}

void step(Program &p, const char *arrows, bool next)
{
    auto *a = p.find<pages::UpDownArrows>(arrows);
    // With next true the forward button is clicked; otherwise the back button is clicked.
    QTest::mouseClick(next ? a->nextButton() : a->previousButton(), Qt::LeftButton);
}

QComboBox *pointList(Program &p, int point)
{
    // The object names are built from the point number, e.g. point 7 gives "ComboBoxProduct7". The
    // qPrintable buffer lives only until the end of this full expression, so find must use it
    // here.
    return p.find<QComboBox>(qPrintable(QStringLiteral("ComboBoxProduct%1").arg(point)));
}

QPushButton *pointButton(Program &p, int point)
{
    // Save buttons follow the same pattern, e.g. point 3 gives "ButtonSaveQuality3".
    return p.find<QPushButton>(qPrintable(QStringLiteral("ButtonSaveQuality%1").arg(point)));
}

QStringList pointCaptions(Program &p)
{
    QStringList captions;
    // Collects the ten save captions in point order, so comparisons notice which point changed.
    for (int point = 1; point <= 10; ++point)
        captions << pointButton(p, point)->text();
    return captions;
}

QStringList items(const QComboBox *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->itemText(i);
    return out;
}

// The product name the open-orders grid shows for an order; a null text when
// the order is not there.
QString gridName(Program &p, const QString &number)
{
    // The grid is read through the orders page's model, so the test sees what the page holds and
    // does not depend on what the view draws. The first row with the order number wins.
    const db::GridModel &grid = p.find<orders::PageOrders>("TabSheetOrders")->grid();
    for (int row = 0; row < grid.rowCount(); ++row)
        if (grid.rawValue(row, QStringLiteral("ORDERNUMBER")).toString() == number)
            return grid.rawValue(row, QStringLiteral("QUALITYNAME")).toString();
    return {};
}

// The product's current name as the result grid read it with a result's
// row (the name column keeps the one stored with the dispensing).
QString resultName(Program &p, const QString &number)
{
    // If the view's model is not a GridModel, the cast yields null and the loop never runs, so the
    // result is a null text.
    const auto *grid = qobject_cast<const db::GridModel *>(p.find<QTableView>("DBGridData")->model());
    for (int row = 0; grid && row < grid->rowCount(); ++row)
        if (grid->rawValue(row, QStringLiteral("ORDERNUMBER")).toString() == number)
            return grid->rawValue(row, QStringLiteral("Q1")).toString();
    return {};
}

// The consumption overview's line for a product, found by its name's start.
QString consumptionLine(Program &p, const QString &name)
{
    // Only the text edit's plain text is searched, one line at a time.
    const QStringList lines = p.find<QTextEdit>("RichEditAusgabe")->toPlainText().split(QLatin1Char('\n'));
    for (const QString &line : lines)
        if (line.startsWith(name + QLatin1Char(' ')))
            return line;
    return {};
}

bool overviewSettled(Program &p)
{
    // The overview counts as settled only when the refresh button is usable again and the busy bar
    // is hidden.
    return p.find<QPushButton>("ButtonDataRefresh")->isEnabled()
        && p.find<QProgressBar>("ProgressConsumptionBusy")->isHidden();
}

} // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function and before every data row, so no window state carries over
    // between them.
    void init() { test::resetWindowTest(); }

    void firstShowingFillsTheListsFromTheDatabase()
    {
        Program p;
        // Point 1 gets product 021 with a name. Point 4 gets group number 010, which is not
        // offered. Point 9's row is removed. Operator 7 gets two dispensings, and operator 5 gets
        // one and a name.
        test::prepare(p,
            {
                "UPDATE QUALITY SET QUALITY = '021' WHERE VRK = 0 AND POINT = 1",
                // A group number is not offered: that list shows nothing.
                "UPDATE QUALITY SET QUALITY = '010' WHERE VRK = 0 AND POINT = 4",
                "DELETE FROM QUALITY WHERE VRK = 0 AND POINT = 9",
                "UPDATE QUALITYNAME SET QUALITYNAME = 'Getriebe' WHERE QUALITY = '021'",
                "UPDATE USERNAME SET USERNAME = 'Meier' WHERE USERNUMBER = 5",
                dispensingBy(7),
                dispensingBy(5),
                dispensingBy(7),
            });
        p.start();
        // The lists stay empty until the settings tab is first shown.
        QCOMPARE(pointList(p, 1)->count(), 0);

        showTab(p, "TabSheetSettings");
        QStringList offered;
        // Numbers 1 to 99 without multiples of ten, padded to three digits, e.g. 7 → "007". That
        // is 89 entries, and every point list must equal them.
        for (int i = 1; i <= 99; ++i)
            if (i % 10)
                offered << QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
        QStringList shown;
        for (int point = 1; point <= 10; ++point) {
            QCOMPARE(items(pointList(p, point)), offered);
            QCOMPARE(pointButton(p, point)->toolTip(), QString::number(point));
            shown << pointList(p, point)->currentText();
        }
        // Point 4 is blank because 010 is not in the list. Point 9 is blank because it has no row.
        QCOMPARE(shown, (QStringList{"021", "012", "013", "", "015", "011", "012", "013", "", "015"}));
        QCOMPARE(p.find<QLabel>("LabelVRKAdresse")->text(), QStringLiteral("0"));
        // Address "0" and its first point's product 021 are shown, along with that product's
        // stored name.
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("021"));
        QCOMPARE(p.find<QLineEdit>("EditQuality")->text(), QStringLiteral("Getriebe"));

        // The operators with dispensings; the lower one is selected, and the
        // number and the name both belong to it.
        auto *operators = p.find<QComboBox>("ComboBoxUserNumber");
        // Operator 7 appears once despite two dispensings, and the list is in ascending order.
        QCOMPARE(items(operators), (QStringList{"5", "7"}));
        QCOMPARE(operators->currentText(), QStringLiteral("5"));
        QCOMPARE(p.find<QLabel>("LabelUserNo")->text(), QStringLiteral("5"));
        QCOMPARE(p.find<QLineEdit>("EditUserName")->text(), QStringLiteral("Meier"));
        // A save without editing rewrites operator 5's own name.
        QTest::mouseClick(p.find<QPushButton>("ButtonSaveUserName"), Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 5").toString(), QStringLiteral("Meier"));
        // Names that equal the three-digit number, like "005" for operator 5, are not counted.
        // Exactly one other name remaining means the save touched no other operator.
        QCOMPARE(p.scalar("SELECT COUNT(*) FROM USERNAME WHERE USERNAME <> LPAD(USERNUMBER, 3, '0')").toInt(), 1);

        // A later showing keeps the point lists as they are but reads the
        // operators again, keeping the chosen one.
        p.exec("UPDATE QUALITY SET QUALITY = '031' WHERE VRK = 0 AND POINT = 1");
        p.exec(dispensingBy(3));
        showTab(p, "TabSheetOrders");
        showTab(p, "TabSheetSettings");
        // Point 1 still shows 021 although the database now holds 031, because the point lists are
        // not read again.
        QCOMPARE(pointList(p, 1)->currentText(), QStringLiteral("021"));
        // Operator 3 now has a dispensing, so the re-read list starts with it. The selection stays
        // on 5 instead of moving to the first entry.
        QCOMPARE(items(operators), (QStringList{"3", "5", "7"}));
        QCOMPARE(operators->currentText(), QStringLiteral("5"));
        QCOMPARE(p.find<QLabel>("LabelUserNo")->text(), QStringLiteral("5"));
    }

    void addressArrowsLoadTheControllerAndResetTheCaptions()
    {
        Program p;
        // Address 35 point 1 gets 099 so the wrap-around can be seen. Point 4 of address 0 gets a
        // group number, leaving its list without a selection.
        test::prepare(p,
            {
                "UPDATE QUALITY SET QUALITY = '099' WHERE VRK = 35 AND POINT = 1",
                "UPDATE QUALITY SET QUALITY = '010' WHERE VRK = 0 AND POINT = 4",
            });
        p.start();
        showTab(p, "TabSheetSettings");
        const QString save = p.ws->text(1000);
        const QString ok = p.ws->text(1020);
        // Ten copies of the save caption.
        const QStringList allSave(10, save);
        QCOMPARE(pointCaptions(p), allSave);

        // A list without a selection saves nothing.
        QTest::mouseClick(pointButton(p, 4), Qt::LeftButton);
        QCOMPARE(pointButton(p, 4)->text(), save);
        QCOMPARE(p.scalar("SELECT QUALITY FROM QUALITY WHERE VRK = 0 AND POINT = 4").toString(), QStringLiteral("010"));

        QTest::mouseClick(pointButton(p, 1), Qt::LeftButton);
        QTest::mouseClick(pointButton(p, 10), Qt::LeftButton);
        // The saved button shows the text held as ok.
        QCOMPARE(pointButton(p, 10)->text(), ok);
        // Leaving a button puts its caption back.
        QCOMPARE(pointButton(p, 1)->text(), save);
        // Point 2 is saved right before stepping, so the check after the step shows that stepping
        // resets even a fresh ok caption.
        QTest::mouseClick(pointButton(p, 2), Qt::LeftButton);

        // Stepping back from the first address wraps to the one whose rows have VRK 35, labelled
        // Z, as its 099 shows.
        step(p, "UpDownProduct", false);
        QCOMPARE(p.find<QLabel>("LabelVRKAdresse")->text(), QStringLiteral("Z"));
        QCOMPARE(pointCaptions(p), allSave);
        QCOMPARE(pointList(p, 1)->currentText(), QStringLiteral("099"));
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("099"));
        // 099 has no stored name, so the field shows the number itself.
        QCOMPARE(p.find<QLineEdit>("EditQuality")->text(), QStringLiteral("099"));

        QTest::mouseClick(pointButton(p, 3), Qt::LeftButton);
        step(p, "UpDownProduct", true);
        QCOMPARE(p.find<QLabel>("LabelVRKAdresse")->text(), QStringLiteral("0"));
        QCOMPARE(pointCaptions(p), allSave);
        QCOMPARE(pointList(p, 1)->currentText(), QStringLiteral("011"));
        // Back at address 0, point 4 again has no selection because its 010 is not offered.
        QCOMPARE(pointList(p, 4)->currentIndex(), -1);

        // Point 7 of address "B" is the row of controller index 11.
        for (int i = 0; i < 11; ++i)
            step(p, "UpDownProduct", true);
        QCOMPARE(p.find<QLabel>("LabelVRKAdresse")->text(), QStringLiteral("B"));
        pointList(p, 7)->setCurrentIndex(pointList(p, 7)->findText("042"));
        QTest::mouseClick(pointButton(p, 7), Qt::LeftButton);
        QCOMPARE(pointButton(p, 7)->text(), ok);
        QCOMPARE(
            p.scalar("SELECT QUALITY FROM QUALITY WHERE VRK = 11 AND POINT = 7").toString(), QStringLiteral("042"));
        // 042 occurs once in the whole table, so the save wrote no other address or point.
        QCOMPARE(p.scalar("SELECT COUNT(*) FROM QUALITY WHERE QUALITY = '042'").toInt(), 1);
    }

    // A group's name is edited as stored; its mark stands beside the field,
    // so saving it unchanged stores it unchanged.
    void aGroupNameIsSavedUnchanged()
    {
        Program p;
        test::prepare(p, {"UPDATE QUALITYNAME SET QUALITYNAME = '100 LHM' WHERE QUALITY = '011'"});
        p.start();
        showTab(p, "TabSheetSettings");
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("011"));
        QCOMPARE(p.find<QLineEdit>("EditQuality")->text(), QStringLiteral("100 LHM"));
        // For this stored name the group mark is shown beside the field, while the field holds the
        // name unchanged.
        QCOMPARE(p.find<QLabel>("LabelQualityGroup")->text(), QStringLiteral("(Group)"));
        QTest::mouseClick(p.find<QPushButton>("ButtonSaveQuality"), Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = '011'").toString(),
            QStringLiteral("100 LHM"));
        // Moving to the next number clears the mark.
        step(p, "UpDownQualityNr", true);
        QCOMPARE(p.find<QLabel>("LabelQualityGroup")->text(), QString());
    }

    void savingAProductNameShowsInTheOpenOrdersAtOnce()
    {
        Program p;
        test::prepare(p,
            {"INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL) "
             "VALUES ('A100', '0000', '011', 0, 5)"});
        p.start();
        showTab(p, "TabSheetOrders");
        // Without a name, the grid shows the product number.
        QCOMPARE(gridName(p, "A100"), QStringLiteral("011"));
        showTab(p, "TabSheetSettings");
        // The spy is attached after the first showing, so only the save below can be counted.
        QSignalSpy saved(&p.ws->masterData(), &masterdata::MasterDataStore::productRenamed);
        auto *name = p.find<QLineEdit>("EditQuality");
        auto *button = p.find<QPushButton>("ButtonSaveQuality");
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("011"));

        name->clear();
        QTest::keyClicks(name, "Motoroel");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), p.ws->text(1020));
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.at(0).at(0).toString(), QStringLiteral("011"));
        QCOMPARE(p.scalar("SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = '011'").toString(),
            QStringLiteral("Motoroel"));
        // The orders tab is not shown again, yet its grid already holds the new name.
        QCOMPARE(gridName(p, "A100"), QStringLiteral("Motoroel"));

        // The arrows step past the group numbers and show each number's name.
        step(p, "UpDownQualityNr", true);
        QCOMPARE(button->text(), p.ws->text(1000));
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("012"));
        QCOMPARE(name->text(), QStringLiteral("012"));
        // Two steps back from 012 give 011 then 009, because group number 010 is skipped.
        for (int i = 0; i < 2; ++i)
            step(p, "UpDownQualityNr", false);
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("009"));
        step(p, "UpDownQualityNr", true);
        QCOMPARE(name->text(), QStringLiteral("Motoroel"));
        // Choosing a point's product shows its name as well.
        pointList(p, 6)->setFocus();
        QTest::keyClick(pointList(p, 6), Qt::Key_Home);
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("001"));
        QCOMPARE(name->text(), QStringLiteral("001"));
        QTest::keyClick(pointList(p, 6), Qt::Key_End);
        QCOMPARE(p.find<QLabel>("LabelQualityNr")->text(), QStringLiteral("099"));

        // A pasted name longer than the field is stored as the field cut it.
        name->selectAll();
        // insert bypasses typing the characters one by one, but the field's length limit still
        // cuts the text.
        name->insert(QStringLiteral("Getriebeoel 75W90"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = '099'").toString(),
            QStringLiteral("Getriebeoel"));
    }

    // Whatever shows product names follows the master data itself: a name
    // saved through the store, without the settings tab, reaches the open
    // orders, the order entry, the results and the consumption overview.
    void aRenamedProductShowsWhereverNamesAreShown()
    {
        // The time the program reads through the clock is fixed while this object lives, so the
        // result row's stored time is the same distance from now on every run.
        core::FixedClock clock(QDateTime(QDate(2026, 3, 17), QTime(10, 30)));
        Program p;
        // A: an open order. R: a finished dispensing (status 6) by operator 7 at address 1, which
        // the result grid lists.
        test::prepare(p,
            {"INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL) "
             "VALUES ('A100', '0000', '011', 0, 5)",
                "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, VRK, USERNUMBER, STATUS, SOLL, "
                "IST, DISPENSINGDATETIME) VALUES ('R200', '0000', '011', 1, 7, 6, 2, 2, '2026-03-10 12:00:00')"});
        p.start();
        showTab(p, "TabSheetData");
        // The result view is read on a worker.
        QTRY_COMPARE_WITH_TIMEOUT(resultName(p, "R200"), QStringLiteral("011"), 20000);
        showTab(p, "TabSheetOverview");
        // The overview is read on a worker too.
        QTRY_VERIFY_WITH_TIMEOUT(!consumptionLine(p, "011").isEmpty() && overviewSettled(p), 20000);
        showTab(p, "TabSheetOrders");
        QCOMPARE(gridName(p, "A100"), QStringLiteral("011"));
        p.find<QCheckBox>("CheckBoxQuality")->setChecked(true);
        p.find<QComboBox>("ComboBoxQuality")->setCurrentText(QStringLiteral("011"));
        auto *entryName = p.find<QLabel>("LabelProductName");
        // The entry label shows the product name followed by a space, and it keeps that form after
        // the rename.
        QCOMPARE(entryName->text(), QStringLiteral("011 "));

        // The name is saved through the store alone. The settings tab is never shown in this test.
        QVERIFY(p.ws->masterData().saveProductName(QStringLiteral("011"), QStringLiteral("Motoroel")));
        QCOMPARE(gridName(p, "A100"), QStringLiteral("Motoroel"));
        QCOMPARE(entryName->text(), QStringLiteral("Motoroel "));
        // The result grid is not read again; its row already shows the new name.
        QCOMPARE(resultName(p, "R200"), QStringLiteral("Motoroel"));
        // The overview is read again on its next showing.
        showTab(p, "TabSheetOverview");
        QTRY_VERIFY_WITH_TIMEOUT(!consumptionLine(p, "Motoroel").isEmpty(), 20000);
        // After the re-read the old name's line is gone, not kept beside the new one.
        QVERIFY(consumptionLine(p, "011").isEmpty());
        QVERIFY(p.errorLog().isEmpty());
    }

    void savingAnOperatorName()
    {
        Program p;
        // Two operators with dispensings and no stored names.
        test::prepare(p, {dispensingBy(12), dispensingBy(40)});
        p.start();
        showTab(p, "TabSheetSettings");
        auto *number = p.find<QLabel>("LabelUserNo");
        auto *name = p.find<QLineEdit>("EditUserName");
        auto *button = p.find<QPushButton>("ButtonSaveUserName");
        // The lower number is selected first.
        QCOMPARE(number->text(), QStringLiteral("12"));

        // The list's other operator, chosen with the keyboard.
        auto *operators = p.find<QComboBox>("ComboBoxUserNumber");
        operators->setFocus();
        QTest::keyClick(operators, Qt::Key_Down);
        QCOMPARE(number->text(), QStringLiteral("40"));
        // An operator without a name shows the number padded to three digits. The number label
        // shows "40" as listed, while the arrows below show padded numbers.
        QCOMPARE(name->text(), QStringLiteral("040"));

        step(p, "UpDownUserNumber", true);
        QCOMPARE(number->text(), QStringLiteral("041"));
        // Created only now, so the selection change above cannot be counted.
        QSignalSpy renamed(&p.ws->masterData(), &masterdata::MasterDataStore::operatorRenamed);
        name->clear();
        QTest::keyClicks(name, "  Huber  ");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(button->text(), p.ws->text(1020));
        // Blanks typed at both ends are not stored.
        QCOMPARE(p.scalar("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 41").toString(), QStringLiteral("Huber"));
        QCOMPARE(renamed.count(), 1);
        QCOMPARE(renamed.at(0).at(0).toInt(), 41);
        name->setFocus();
        // Focusing the field again puts the save caption back.
        QCOMPARE(button->text(), p.ws->text(1000));

        // Stepping round the ends and back shows each number's own name.
        for (int i = 0; i < 41; ++i)
            step(p, "UpDownUserNumber", false);
        QCOMPARE(number->text(), QStringLiteral("999"));
        QCOMPARE(name->text(), QStringLiteral("999"));
        step(p, "UpDownUserNumber", true);
        QCOMPARE(number->text(), QStringLiteral("001"));
        for (int i = 0; i < 40; ++i)
            step(p, "UpDownUserNumber", true);
        QCOMPARE(name->text(), QStringLiteral("Huber"));

        // Pasted beyond the field's 20 characters, the name is stored cut.
        name->selectAll();
        name->insert(QStringLiteral("Maximilian Huber-Schoenfeld"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 41").toString(),
            QStringLiteral("Maximilian Huber-Sch"));
    }

    void blankNameMovesTheFocusAndSavesNothing_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("stored");

        // Each row names the edit field, its save button and a query for the value it would
        // overwrite, for product 011 and operator 1.
        QTest::newRow("product name") << "EditQuality"
                                      << "ButtonSaveQuality"
                                      << "SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = '011'";
        QTest::newRow("operator name") << "EditUserName"
                                       << "ButtonSaveUserName"
                                       << "SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 1";
    }

    void blankNameMovesTheFocusAndSavesNothing()
    {
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(QString, stored);
        Program p;
        // No prepare step: the rows are checked against the database as it starts.
        p.start();
        showTab(p, "TabSheetSettings");
        QSignalSpy productRenamed(&p.ws->masterData(), &masterdata::MasterDataStore::productRenamed);
        QSignalSpy operatorRenamed(&p.ws->masterData(), &masterdata::MasterDataStore::operatorRenamed);
        auto *edit = p.find<QLineEdit>(qPrintable(field));
        auto *save = p.find<QPushButton>(qPrintable(button));
        // Read before the edit, so the comparison after the click covers a null value too.
        const QVariant before = p.scalar(stored);
        edit->setText(QStringLiteral("    "));
        // The focus is put on the button first, so finding it in the field afterwards shows that
        // the click moved it there.
        save->setFocus();
        QTest::mouseClick(save, Qt::LeftButton);
        QVERIFY(edit->hasFocus());
        QCOMPARE(save->text(), p.ws->text(1000));
        QCOMPARE(p.scalar(stored), before);
        // Neither kind of renaming is signalled for either field, because the blank name is
        // refused before any save.
        QCOMPARE(productRenamed.count(), 0);
        QCOMPARE(operatorRenamed.count(), 0);
        QVERIFY(p.errorLog().isEmpty());
    }
};

QTEST_MAIN(TestSettingsWindow)
#include "tst_settingswindow.moc"
