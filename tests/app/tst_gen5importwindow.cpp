// The import of the previous generation's file through the Database tab,
// into a database that has been in use: the question that lists what the
// file would replace (what is there now, what the file has), answered No
// (kept, and said so) and Yes (replaced), with everything else imported
// either way.

#include "ProgramFixture.h"

#include "app/MainStatusBar.h"
#include "core/UserInteraction.h"
#include "maintenance/Gen5Conflicts.h"
#include "maintenance/PageDataBase.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "SqliteFile.h"

using namespace qv;
using test::makeSqliteFile;
using test::Program;

class TestGen5ImportWindow : public QObject {
    Q_OBJECT

private slots:
    void init() { test::resetWindowTest(); }
    void changedRowsAskedFirst_data();
    void changedRowsAskedFirst();
};

void TestGen5ImportWindow::changedRowsAskedFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No keeps them") << false;
    QTest::newRow("Yes replaces them") << true;
}

void TestGen5ImportWindow::changedRowsAskedFirst()
{
    QFETCH(bool, yes);
    QTemporaryDir folder;
    const QString old = folder.filePath(QStringLiteral("quorvane5.db"));
    QVERIFY(makeSqliteFile(old,
        "CREATE TABLE T_USER (Usernumber, Username);"
        "INSERT INTO T_USER VALUES (7, 'Tom'), (9, 'Eva');"
        "CREATE TABLE T_QUALITYNAME (Quality, Qualityname);"
        "INSERT INTO T_QUALITYNAME VALUES ('011', 'Motor oil');"
        "CREATE TABLE T_QUALITY (ID, Quality);"
        "INSERT INTO T_QUALITY VALUES (1, '014');"
        "CREATE TABLE T_TANK (Quality, Tankinhalt, ActualValue, ActualDate, Fuelling, FuellingDate);"
        "INSERT INTO T_TANK VALUES ('012', 2000, 1487, '2014-03-01 10:00:00', 500, NULL);"));

    Program p;
    test::prepare(p,
        {QStringLiteral("UPDATE USERNAME SET USERNAME = 'Thomas' WHERE USERNUMBER = 7"),
            QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE) "
                           "VALUES ('012', 500, 392, '2026-11-30 10:00:00')")});
    p.start();
    auto *page = p.window->findChild<maintenance::PageDataBase *>();
    p.find<QLineEdit>("EditImportDirectory")->setText(old);
    p.find<QCheckBox>("CheckBoxImportDIspensingData")->setChecked(false); // the file has none
    core::UserInteraction::setNextAnswer(yes);
    p.find<QPushButton>("ButtonImportQuorvane5Data")->click();
    QTRY_VERIFY_WITH_TIMEOUT(!page->importing(), 30000);
    QTest::qWait(20);

    // Asked once, with both rows: what is there and what the file has.
    const QStringList asked = core::UserInteraction::takeAskedLists();
    QCOMPARE(asked.size(), 1);
    QVERIFY2(asked[0].contains(p.ws->text(maintenance::Gen5ReplaceQuestionTag).arg(2)), qPrintable(asked[0]));
    QVERIFY2(asked[0].contains(p.ws->text(maintenance::Gen5ConflictLineTag)
                                   .arg(QStringLiteral("7"), QStringLiteral("Thomas"), QStringLiteral("Tom"))),
        qPrintable(asked[0]));
    QVERIFY2(asked[0].contains(QLatin1String("012")) && asked[0].contains(QLatin1String("392"))
            && asked[0].contains(QLatin1String("1487")),
        qPrintable(asked[0]));

    QCOMPARE(p.scalar(QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 7")).toString(),
        yes ? "Tom" : "Thomas");
    QCOMPARE(p.scalar(QStringLiteral("SELECT CAPACITY FROM TANK WHERE QUALITY = '012'")).toDouble(), yes ? 2000 : 500);
    // What nothing here had changed arrives either way.
    QCOMPARE(p.scalar(QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 9")).toString(), "Eva");
    QCOMPARE(
        p.scalar(QStringLiteral("SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = '011'")).toString(), "Motor oil");
    QCOMPARE(p.scalar(QStringLiteral("SELECT QUALITY FROM QUALITY WHERE QUALITY_ID = 1")).toString(), "014");
    // A kept row counts as done beside its box; the end says how many were kept.
    const QString operators = p.find<QCheckBox>("CheckBoxImportUsername")->text();
    QVERIFY2(operators.endsWith(QLatin1String("(2/2)")), qPrintable(operators));
    const QString status = p.find<app::MainStatusBar>("StatusBarMain")->text(3);
    const QString kept = p.ws->text(maintenance::Gen5KeptTag).arg(2);
    QVERIFY2(status.contains(kept) != yes, qPrintable(status));
}

QTEST_MAIN(TestGen5ImportWindow)
#include "tst_gen5importwindow.moc"
