// The workstation works without the window, and the window asks it for no
// text: the texts of the display language are read once and kept in memory.

#include "ProgramFixture.h"

#include "app/DialogInteraction.h"
#include "app/Workstation.h"
#include "core/Clock.h"
#include "db/DispensingTable.h"
#include "db/FbConnection.h"
#include "db/GridModel.h"
#include "db/WorkstationOptions.h"
#include "db/WorkstationSettings.h"
#include "orders/PageOrders.h"
#include "pages/PageContext.h"

#include <QLabel>
#include <QtTest>

using namespace qv;
using namespace qv::test;

namespace {

// The status bar and debug monitor a page reports to, without a window.
class RecordingShell : public pages::ProgramShell {
public:
    explicit RecordingShell(const app::Workstation &ws) : m_ws(ws) { }
    QString SettingsIniFile() const override { return m_ws.settingsIniFile(); }
    void StatusAnzeige(int position, const QString &value) override { status[position] = value; }
    void WriteErrorLog(const QString &line) override { errors << line; }
    bool DebugMonitorActive() const override { return false; }
    void DebugAnzeigeLog(const QString &, bool) override { }
    void StatusMonitorLine(const QString &) override { }

    QHash<int, QString> status;
    QStringList errors;

private:
    const app::Workstation &m_ws;
};

// What the start-up does for the workstation itself: the database, the
// workstation's settings row and the texts of its language.
void openWorkstation(app::Workstation &ws, const QString &databaseFile)
{
    db::FbConnectionParams where;
    where.database = databaseFile;
    QVERIFY(ws.datenmodul().ConnectToDatabase(where));
    ws.username().WorkstationKey = core::GetWorkstationKey(QCoreApplication::applicationFilePath());
    ws.languages().load();
    db::WorkstationSettings(ws.datenmodul().connection())
        .LoadWorkstationSettings(ws.username(), ws.languages().columns(),
            {QStringLiteral("office"), QStringLiteral("EN"), core::Clock::today()});
    ws.texts().reload();
}

} // namespace

class TestWorkstation : public QObject {
    Q_OBJECT

private slots:
    void init() { resetWindowTest(); }

    // A switch of the language reads the texts in one statement; after
    // that no tab, sub-page or caption runs a statement for a text, and the
    // texts are there while the database is let go.
    void textsComeFromMemory()
    {
        Program p;
        p.start();
        QTRY_VERIFY(p.ws->startedUp());
        QStringList textReads;
        p.ws->datenmodul().connection().setStatementObserver([&textReads](const QString &sql) {
            // The language tab's grid shows the table; it is no text lookup.
            if (sql.contains(QLatin1String("FROM SPEECH")) && !sql.contains(QLatin1String("ORDER BY TAG")))
                textReads << sql;
        });

        const QString before = p.ws->username().Speech;
        p.press(Qt::ALT | Qt::Key_F12);
        QVERIFY(p.ws->username().Speech != before);
        QCOMPARE(textReads.size(), 1);
        const QString save = p.ws->texts().catalogue().TEXT_SAVE;
        QCOMPARE(save, deliveredTexts(p.ws->username().Speech).value(1000));

        textReads.clear();
        QTabWidget *tabs = p.tabs();
        int shown = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            if (!tabs->isTabVisible(i))
                continue;
            tabs->setCurrentIndex(i);
            ++shown;
            for (QTabWidget *sub : tabs->widget(i)->findChildren<QTabWidget *>()) {
                for (int s = 0; s < sub->count(); ++s) {
                    sub->setCurrentIndex(s);
                    QTest::qWait(50);
                }
            }
            QTest::qWait(300);
        }
        QCOMPARE(shown, 8); // every tab but the debug monitor's
        QVERIFY2(textReads.isEmpty(), qPrintable(textReads.join(QLatin1Char('\n'))));
        QCOMPARE(p.find<QPushButton>("ButtonSaveTankdata")->text(), save);

        p.ws->datenmodul().Disconnect();
        QCOMPARE(p.ws->text(1000), save);
        p.ws->datenmodul().connection().setStatementObserver({});
    }

    // A page built from a workstation alone, without a window: it creates
    // an order through the orders table, follows what another writer of the
    // table does, and a new unit from the options, whoever stored them.
    void pageFromAWorkstation()
    {
        ProgramDataDir dir;
        qputenv("QUORVANE_PROGRAMDATA", dir.path().toUtf8());
        app::Workstation ws(QCoreApplication::applicationFilePath());
        openWorkstation(ws, dir.databaseFile());
        RecordingShell shell(ws);
        app::DialogInteraction user;
        const pages::PageContext context{
            ws.datenmodul(), ws.dispensings(), ws.username(), ws.options(), ws.texts().catalogue(), user, shell};
        orders::PageOrders page(context, ws.masterData(), ws.labelPrinter(), ws.link());
        page.setAdminMode(true);
        page.applyGatewayOption();
        page.show();
        page.TabSheetOrdersShow();

        page.findChild<QLineEdit *>(QStringLiteral("EditAuftragsnummer"))->setText(QStringLiteral("4711"));
        QTest::mouseClick(page.findChild<QPushButton *>(QStringLiteral("ButtonAuftragSenden")), Qt::LeftButton);
        QCOMPARE(scalar(ws.datenmodul().connection(),
                     QStringLiteral("SELECT COUNT(*) FROM DISPENSINGDATA WHERE ORDERNUMBER LIKE '%4711%'"))
                     .toInt(),
            1);
        QCOMPARE(page.findChild<QPushButton *>(QStringLiteral("ButtonAuftragSenden"))->text(),
            ws.texts().catalogue().TEXT_OK);
        QCOMPARE(page.grid().rowCount(), 1);
        ws.dispensings().deleteOrder(
            scalar(ws.datenmodul().connection(), QStringLiteral("SELECT DISPENSING FROM DISPENSINGDATA")).toLongLong());
        QTRY_COMPARE(page.grid().rowCount(), 0);

        // 99.99 litres at most without a gateway; in US gallons 26.41.
        auto *max = page.findChild<QLabel *>(QStringLiteral("LabelMaxAbgabeWert"));
        QCOMPARE(max->text(), QStringLiteral("99.99 "));
        ws.options().storeUnit(QStringLiteral("gal"));
        QCOMPARE(max->text().trimmed().toDouble(), qRound(99.99 / 3.785411784 * 100) / 100.0);
        QVERIFY(shell.errors.isEmpty());
    }
};

QTEST_MAIN(TestWorkstation)
#include "tst_workstation.moc"
