// Two workstations on one database of a real Firebird server (a server of
// the test's own on loopback): what one writes the other shows at its next
// refresh, each keeps its own options in its own settings row, and only
// one of them can poll the controllers on a line.

#include "ServerWorkstation.h"
#include "SimulatorLink.h"

#include "core/Platform.h"
#include "core/UserInteraction.h"
#include "db/GridModel.h"
#include "orders/PageOrders.h"
#include "results/PageData.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

using namespace qv;
using test::Program;

namespace {

QStringList column(QAbstractItemModel *m, int col = 0)
{
    while (m->canFetchMore({}))
        m->fetchMore({});
    QStringList values;
    for (int r = 0; r < m->rowCount(); ++r)
        values << m->index(r, col).data().toString();
    return values;
}

QStringList openOrders(Program &p)
{
    const db::GridModel &grid = p.find<orders::PageOrders>("TabSheetOrders")->grid();
    QStringList numbers;
    for (int row = 0; row < grid.rowCount(); ++row)
        numbers << grid.rawValue(row, QStringLiteral("ORDERNUMBER")).toString();
    return numbers;
}

QStringList resultNumbers(Program &p)
{
    return column(p.find<QTableView>("DBGridData")->model());
}

QString settingsRow(Program &p, const QString &key)
{
    return p
        .scalar(QStringLiteral("SELECT TRIM(SPEECH) || '|' || TRIM(UNIT) || '|' || COALESCE(USERPASSWORD, '') "
                               "FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'")
                    .arg(key))
        .toString();
}

} // namespace

class TestWorkstations : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    void twoWorkstationsOnOneServerDatabase()
    {
        QV_SKIP_WITHOUT_FIREBIRD_SERVER();
        test::FirebirdServer server;
        test::createOnServer(server);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(QFile::exists(server.dataFile(QStringLiteral("oil.fdb"))));

        Program office(test::ProgramDataDir::Database::None);
        office.timeScale = 0.2;
        Program workshop(test::ProgramDataDir::Database::None);
        workshop.timeScale = 0.2;
        test::startWorkstation(office, server, "1001");
        if (QTest::currentTestFailed())
            return;
        test::startWorkstation(workshop, server, "2002");
        if (QTest::currentTestFailed())
            return;

        // Each workstation's options in its own row.
        auto *language = office.find<QComboBox>("ComboBoxSpeech");
        language->setCurrentIndex(language->findText(QStringLiteral("DE")));
        emit language->activated(language->currentIndex());
        workshop.find<QRadioButton>("RadioButtonGallons")->click();
        workshop.find<QLineEdit>("EditNewPass")->setText(QStringLiteral("werk"));
        workshop.find<QLineEdit>("EditConfirmPass")->setText(QStringLiteral("werk"));
        QTest::mouseClick(workshop.find<QPushButton>("ButtonSaveNewPassword"), Qt::LeftButton);
        QCOMPARE(settingsRow(office, QStringLiteral("1001")), QStringLiteral("DE|ltr|"));
        QCOMPARE(settingsRow(office, QStringLiteral("2002")), QStringLiteral("EN|gal|werk"));
        QCOMPARE(office.ws->username().Speech, QStringLiteral("DE"));
        QCOMPARE(workshop.ws->username().Speech, QStringLiteral("EN"));
        QCOMPARE(office.ws->text(1040), QStringLiteral("Verbinden"));
        QCOMPARE(workshop.ws->text(1040), QStringLiteral("Connect"));

        // An order made in the office is in the workshop's grid at its next
        // refresh.
        office.tabs()->setCurrentWidget(office.find<QWidget>("TabSheetOrders"));
        office.find<QLineEdit>("EditAuftragsnummer")->setText(QStringLiteral("7001"));
        QTest::mouseClick(office.find<QPushButton>("ButtonAuftragSenden"), Qt::LeftButton);
        QCOMPARE(openOrders(office), QStringList{QStringLiteral("7001")});
        QVERIFY(openOrders(workshop).isEmpty());
        workshop.find<orders::PageOrders>("TabSheetOrders")->ShowOpenOrders();
        QCOMPARE(openOrders(workshop), QStringList{QStringLiteral("7001")});

        // The workshop's link polls the line; the dispensing it records is in
        // the office's result grid at its next refresh.
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t")});
        test::connectToSimulator(workshop, sim);
        if (QTest::currentTestFailed())
            return;
        sim.command(QStringLiteral("flow 0 1 1 1.5 3 17"));
        sim.command(QStringLiteral("key 0 1 7001"));
        QVERIFY2(!sim.waitFor(QStringLiteral("END 0 1 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(
            workshop.scalar(QStringLiteral("SELECT STATUS FROM DISPENSINGDATA WHERE ORDERNUMBER = '7001'")).toInt(), 3,
            10000);
        office.find<results::PageData>("TabSheetData")->ShowResultData();
        QCOMPARE(resultNumbers(office), QStringList{QStringLiteral("7001")});
        QCOMPARE(
            office.scalar(QStringLiteral("SELECT IST FROM DISPENSINGDATA WHERE ORDERNUMBER = '7001'")).toDouble(), 1.5);

        // The office cannot become a second poller of the same line: it gets
        // the port error, in its port box and on its status bar.
        core::UserInteraction::takeShownMessages();
        office.find<QComboBox>("ComboBoxCOM")->setEditText(sim.ptyPath());
        QTest::mouseClick(office.find<QPushButton>("ButtonConnectToDevice"), Qt::LeftButton);
        QVERIFY(!office.link->isOpen());
        QStringList shown;
        QTRY_VERIFY((shown += core::UserInteraction::takeShownMessages(), !shown.isEmpty()));
        const QString inUse = office.ws->text(11020).arg(sim.ptyPath());
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().endsWith(inUse), qPrintable(shown.first()));
        QCOMPARE(office.find<QLabel>("LabelComPortError")->text(), office.ws->text(11040));
        QCOMPARE(office.find<QLabel>("LabelComPortError")->toolTip(), inUse);
        QCOMPARE(office.find<QLabel>("StatusBarMainPanel3")->text(), office.ws->text(11040));
        QVERIFY(workshop.link->isOpen());

        // Two rows and nothing stored twice.
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM SETTINGS")).toInt(), 2);
        QCOMPARE(office.scalar(QStringLiteral("SELECT COUNT(*) FROM DISPENSINGDATA")).toInt(), 1);
    }
};

QTEST_MAIN(TestWorkstations)
#include "tst_workstations.moc"
