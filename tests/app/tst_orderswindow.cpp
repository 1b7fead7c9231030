// The orders tab and the order options of the administration page, driven
// through the real window by object names: the stored options at start-up,
// the unit, decimals, mode and gateway switches, creating orders, the status
// page, labels on a real pseudo-terminal, and the daily loop with two
// controllers played by vrk-sim.

#include "ProgramFixture.h"
#include "PseudoTerminal.h"
#include "SimulatorProcess.h"
#include "TableWrites.h"

#include "core/IniFile.h"
#include "core/UserInteraction.h"
#include "db/GridModel.h"
#include "device/Telegram.h"
#include "orders/LabelPreview.h"
#include "orders/PageOrders.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <pty.h>

using namespace qv;
using test::Program;

namespace {

QString ini(const Program &p, const QString &section, const QString &key)
{
    return core::IniReadString(p.dir.settingsIni(), section, key, QStringLiteral("<absent>"));
}

void showOrdersTab(Program &p)
{
    p.window->pageControl()->setCurrentWidget(p.find<QWidget>("TabSheetOrders"));
    // Focus changes (a field or the button left) need an active window.
    p.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(p.window.get()));
}

// Fills the entry page and creates the order.
void createOrder(
    Program &p, const QString &number, const QString &preset = QString(), const QString &quality = QString())
{
    p.find<QLineEdit>("EditAuftragsnummer")->setText(number);
    if (!preset.isNull())
        p.find<QLineEdit>("EditVorwahlmenge")->setText(preset);
    if (!quality.isNull())
        p.find<QComboBox>("ComboBoxQuality")->setCurrentText(quality);
    QTest::mouseClick(p.find<QPushButton>("ButtonAuftragSenden"), Qt::LeftButton);
}

// The grid row showing an order number; -1 when none does.
int gridRow(Program &p, const QString &number)
{
    const db::GridModel *grid = &p.window->ordersPage()->grid();
    for (int row = 0; row < grid->rowCount(); ++row)
        if (grid->rawValue(row, QStringLiteral("ORDERNUMBER")).toString() == number)
            return row;
    return -1;
}

} // namespace

class TestOrdersWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    void startUpAppliesTheStoredOptionsWithoutWritingThem()
    {
        Program p;
        // Values a write-back would change: the unit in capitals, 5 decimals.
        test::prepare(p,
            {QStringLiteral("INSERT INTO SETTINGS (IDENTIFICATIONNUMBER, SPEECH, UNIT, DECIMALPLACE, ORDERCHECK, "
                            "ORDERNUMBERZERO, ORDERPRESELECTION, ORDERQUALITY, ORDERPOSITION, ORDERTEXT, "
                            "PELVOR, BARCODE) VALUES ('%1', 'EN', 'GAL', 5, 2, 1, 0, 0, 1, 1, 1, 1)")
                    .arg(p.key())});
        {
            // Counted from here on: the row above is the test's own write.
            db::FbConnection db;
            test::attachFile(db, p.dir.databaseFile());
            test::countWrites(db, QStringLiteral("SETTINGS"));
        }
        p.start();
        QVERIFY(p.find<QRadioButton>("RadioButtonGallons")->isChecked());
        QVERIFY(p.find<QRadioButton>("RadioButtonKomma2")->isChecked());
        QVERIFY(p.find<QRadioButton>("RadioButtonRefuseAllOrdres")->isChecked());
        QVERIFY(p.find<QCheckBox>("CheckBoxPelvor")->isChecked());
        QVERIFY(p.find<QCheckBox>("CheckBoxLeerzeichen")->isChecked());
        QVERIFY(p.find<QLineEdit>("EditPosition")->isEnabled());
        QVERIFY(!p.find<QLineEdit>("EditVorwahlmenge")->isEnabled());
        QVERIFY(p.find<QLineEdit>("Editzusatztext")->isEnabled());
        QVERIFY(!p.find<QComboBox>("ComboBoxQuality")->isEnabled());
        QCOMPARE(p.find<QLabel>("LabelProductName")->text(), p.window->GetSpeechText(2270));
        QVERIFY(p.find<QRadioButton>("RadioButtonBarcodeVrk2")->isChecked());
        // Gallons with the gateway option: 999.99 litres are 264.17 gallons.
        QCOMPARE(p.find<QLabel>("LabelMaxAbgabeWert")->text(), QStringLiteral("264.17 "));
        QCOMPARE(p.find<QLabel>("LabelMinAbgabeWert")->text(), QStringLiteral("0.00 "));
        QCOMPARE(p.link->PelvorDivisor(), 100);
        QCOMPARE(int(p.window->Username().OrderCheck()), int(db::TAdminOrderCheck::oDenyAll));

        const QString row = QStringLiteral(" FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key());
        QCOMPARE(p.scalar("SELECT UNIT" + row).toString(), QStringLiteral("GAL"));
        QCOMPARE(p.scalar("SELECT DECIMALPLACE" + row).toInt(), 5);
        QCOMPARE(p.scalar("SELECT ORDERCHECK" + row).toInt(), 2);
        QCOMPARE(p.scalar("SELECT ORDERQUALITY" + row).toInt(), 0);
        QCOMPARE(p.scalar("SELECT BARCODE" + row).toInt(), 1);
        // Equal values would also follow from writing back what was read.
        QCOMPARE(test::writesCounted(p.datenmodul->connection(), QStringLiteral("SETTINGS")), qint64(0));
    }

    void unitDecimalsModeAndGatewayFromTheAdministrationPage()
    {
        Program p;
        test::prepare(p,
            {QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST, "
                            "ACTUAL, DISPENSINGDATETIME) VALUES ('1', '0000', '011', 3, 1, 2.6, 0, "
                            "'2026-12-01 10:00:00')")});
        p.start();
        showOrdersTab(p);
        const QString row = QStringLiteral(" FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key());
        auto *preset = p.find<QLineEdit>("EditVorwahlmenge");
        auto *max = p.find<QLabel>("LabelMaxAbgabeWert");
        const db::GridModel *open = &p.window->ordersPage()->grid();
        const auto *results = qobject_cast<const db::GridModel *>(p.find<QTableView>("DBGridData")->model());
        QVERIFY(results);
        const int soll = open->displayColumns().indexOf(QStringLiteral("SOLL"));
        const int ist = open->displayColumns().indexOf(QStringLiteral("IST"));

        preset->setText(QStringLiteral("5"));
        p.find<QRadioButton>("RadioButtonGallons")->click();
        QCOMPARE(p.scalar("SELECT UNIT" + row).toString(), QStringLiteral("gal"));
        for (const db::GridModel *grid : {open, results})
            QVERIFY2(grid->statement().simplified().contains(
                         QStringLiteral("ROUND(DISPENSINGDATA.SOLL * 0.264172052, 2) AS SOLL")),
                qPrintable(grid->statement()));
        QCOMPARE(open->displayText(0, soll), QStringLiteral("0.26"));
        QCOMPARE(max->text(), QStringLiteral("26.41 "));
        QCOMPARE(preset->text(), QStringLiteral("0.00"));

        p.find<QRadioButton>("RadioButtonLitre")->click();
        p.find<QRadioButton>("RadioButtonKomma0")->click();
        QCOMPARE(p.scalar("SELECT DECIMALPLACE" + row).toInt(), 0);
        QCOMPARE(open->displayText(0, ist), QStringLiteral("3"));
        QVERIFY(results->statement().contains(QStringLiteral("AS IST")));

        // Pints with and without the gateway option.
        p.find<QRadioButton>("RadioButtonPints")->click();
        p.find<QCheckBox>("CheckBoxPelvor")->click();
        QCOMPARE(max->text(), QStringLiteral("2113.36 "));
        QCOMPARE(p.link->PelvorDivisor(), 100);
        QCOMPARE(p.scalar("SELECT PELVOR" + row).toInt(), 1);
        p.find<QCheckBox>("CheckBoxPelvor")->click();
        QCOMPARE(max->text(), QStringLiteral("211.32 "));
        QCOMPARE(p.link->PelvorDivisor(), 1000);
        QCOMPARE(p.scalar("SELECT PELVOR" + row).toInt(), 0);

        p.find<QRadioButton>("RadioButtonRefuseAllOrdres")->click();
        QCOMPARE(p.scalar("SELECT ORDERCHECK" + row).toInt(), 2);
        QCOMPARE(int(p.window->Username().OrderCheck()), int(db::TAdminOrderCheck::oDenyAll));
    }

    void creatingOrders()
    {
        Program p;
        p.start();
        showOrdersTab(p);
        auto *number = p.find<QLineEdit>("EditAuftragsnummer");
        auto *button = p.find<QPushButton>("ButtonAuftragSenden");
        auto *exists = p.find<QLabel>("LabelOrderExist");
        const QString orders = QStringLiteral("DISPENSINGDATA");
        QCOMPARE(p.find<QComboBox>("ComboBoxQuality")->count(), 6); // 010 and 011..015

        // No number, or zeros only: refused without a word.
        for (const char *typed : {"", "0000"}) {
            createOrder(p, QString::fromLatin1(typed));
            QCOMPARE(test::count(p.datenmodul->connection(), orders), 0);
            QVERIFY(!exists->isVisible());
        }

        p.find<QCheckBox>("CheckBoxPosition")->click();
        p.find<QLineEdit>("EditPosition")->setText(QStringLiteral("0003"));
        createOrder(p, QStringLiteral("00012"), QStringLiteral("5"), QStringLiteral("013"));
        QCOMPARE(button->text(), p.window->Texts().TEXT_OK);
        const QString stored = QStringLiteral(" FROM DISPENSINGDATA WHERE ORDERNUMBER = '12'");
        QCOMPARE(p.scalar("SELECT COUNT(*)" + stored).toInt(), 1);
        QCOMPARE(p.scalar("SELECT ORDERPOSITION" + stored).toString(), QStringLiteral("0003"));
        QCOMPARE(p.scalar("SELECT QUALITY" + stored).toString(), QStringLiteral("013"));
        QCOMPARE(p.scalar("SELECT SOLL" + stored).toDouble(), 5.0);
        // The grid shows it, with the cursor on it.
        QCOMPARE(p.find<QLabel>("LabelSelectOrdernumber")->text(), QStringLiteral("12"));

        // Again while it is open: refused with the notice; at 4 or 6 accepted.
        createOrder(p, QStringLiteral("12"));
        QVERIFY(exists->isVisible());
        QCOMPARE(p.scalar("SELECT COUNT(*)" + stored).toInt(), 1);
        button->setFocus();
        number->setFocus(); // the button loses the focus: caption and notice reset
        QVERIFY(!exists->isVisible());
        QCOMPARE(button->text(), p.window->Texts().TEXT_CREATE);
        p.exec(QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = 4"));
        createOrder(p, QStringLiteral("12"));
        QCOMPARE(p.scalar("SELECT COUNT(*)" + stored).toInt(), 2);

        // A quantity typed past the limit, the field not left: refused, not
        // held to the limit.
        createOrder(p, QStringLiteral("13"), QStringLiteral("150"));
        QVERIFY(p.scalar("SELECT SOLL FROM DISPENSINGDATA WHERE ORDERNUMBER = '13'").isNull());
        QVERIFY(p.find<QLabel>("LabelPresetNotice")->isVisible());

        // Keys and pasted text outside what the fields take are refused.
        number->clear();
        number->setFocus();
        QTest::keyClicks(number, QStringLiteral("A-1/2"));
        QCOMPARE(number->text(), QStringLiteral("A12"));
        QGuiApplication::clipboard()->setText(QStringLiteral("7;DROP"));
        number->paste();
        QCOMPARE(number->text(), QStringLiteral("A12"));
        auto *preset = p.find<QLineEdit>("EditVorwahlmenge");
        preset->clear();
        QTest::keyClicks(preset, QStringLiteral("-1e2"));
        QCOMPARE(preset->text(), QStringLiteral("12"));

        // With the product option on and no product at any point: a notice,
        // nothing stored.
        const int before = test::count(p.datenmodul->connection(), orders);
        p.exec(QStringLiteral("DELETE FROM QUALITY"));
        p.window->ordersPage()->FillOrderQualityList();
        createOrder(p, QStringLiteral("99"));
        QCOMPARE(test::count(p.datenmodul->connection(), orders), before);
        const QStringList shown = core::UserInteraction::takeShownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("product")), qPrintable(shown.first()));
    }

    // An order number longer than the controllers take, or a preset above
    // the maximum, is neither cut nor held to the limit: the field keeps what
    // was typed, the notice beside it says why, and nothing is created until
    // it is corrected. The corrected quantity shows in the grid as typed.
    void refusedWithANoticeUntilCorrected()
    {
        Program p;
        p.start();
        showOrdersTab(p);
        p.find<QRadioButton>("RadioButtonGallons")->click();
        auto *number = p.find<QLineEdit>("EditAuftragsnummer");
        auto *numberNotice = p.find<QLabel>("LabelOrderNumberNotice");
        auto *preset = p.find<QLineEdit>("EditVorwahlmenge");
        auto *presetNotice = p.find<QLabel>("LabelPresetNotice");
        auto *button = p.find<QPushButton>("ButtonAuftragSenden");
        const QString fifteen = QStringLiteral("123456789012345");
        auto orders = [&p] { return test::count(p.datenmodul->connection(), QStringLiteral("DISPENSINGDATA")); };
        QVERIFY(!numberNotice->isVisible());
        QVERIFY(!presetNotice->isVisible());

        // Fifteen digits typed, then pasted: every one kept, and said why not.
        number->setFocus();
        QTest::keyClicks(number, fifteen);
        QCOMPARE(number->text(), fifteen);
        QVERIFY(numberNotice->isVisible());
        QVERIFY2(
            numberNotice->text().contains(QStringLiteral("11")) && numberNotice->text().contains(QStringLiteral("15")),
            qPrintable(numberNotice->text()));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(orders(), 0);
        QVERIFY(numberNotice->isVisible());
        QCOMPARE(button->text(), p.window->Texts().TEXT_CREATE);
        number->clear();
        QVERIFY(!numberNotice->isVisible());
        QGuiApplication::clipboard()->setText(fifteen);
        number->paste();
        QCOMPARE(number->text(), fifteen);
        QVERIFY(numberNotice->isVisible());
        number->setText(QStringLiteral("12345678901"));
        QVERIFY(!numberNotice->isVisible());

        // A hundredth above the maximum of 26.41 gallons: kept as typed, and
        // the maximum with its unit beside the field.
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, QStringLiteral("26.42"));
        number->setFocus();
        QCOMPARE(preset->text(), QStringLiteral("26.42"));
        QVERIFY(presetNotice->isVisible());
        QVERIFY2(presetNotice->text().contains(QStringLiteral("26.41 gal")), qPrintable(presetNotice->text()));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(orders(), 0);

        // Corrected: the notice goes with the change, the order is created.
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, QStringLiteral("12.5"));
        QVERIFY(!presetNotice->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(orders(), 1);
        QCOMPARE(button->text(), p.window->Texts().TEXT_OK);
        const QString stored = QStringLiteral(" FROM DISPENSINGDATA WHERE ORDERNUMBER = '12345678901'");
        QCOMPARE(p.scalar("SELECT SOLL" + stored).toDouble(), 12.5 / 0.264172052);

        // 12.5 gal shows as 12.5 gal at every number of decimals.
        const db::GridModel *grid = &p.window->ordersPage()->grid();
        const int soll = grid->displayColumns().indexOf(QStringLiteral("SOLL"));
        QCOMPARE(grid->displayText(gridRow(p, QStringLiteral("12345678901")), soll), QStringLiteral("12.50"));
        p.find<QRadioButton>("RadioButtonKomma3")->click();
        QCOMPARE(grid->displayText(gridRow(p, QStringLiteral("12345678901")), soll), QStringLiteral("12.500"));
        p.find<QRadioButton>("RadioButtonKomma1")->click();
        QCOMPARE(grid->displayText(gridRow(p, QStringLiteral("12345678901")), soll), QStringLiteral("12.5"));
    }

    // The preset in the desktop's form or with a dot; anything else is
    // refused with a notice beside the field and creates nothing.
    void presetInTheDesktopsForm_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // once the field is left
        QTest::addColumn<bool>("created");

        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German, comma") << german << "12,5"
                                       << "12,50" << true;
        QTest::newRow("German, dot") << german << "12.5"
                                     << "12,50" << true;
        QTest::newRow("German, both marks") << german << "1,2.5"
                                            << "1,2.5" << false;
        QTest::newRow("English, dot") << english << "12.5"
                                      << "12.50" << true;
        QTest::newRow("English, comma") << english << "12,5"
                                        << "12,5" << false;
        QTest::newRow("English, a dot alone") << english << "."
                                              << "." << false;
    }
    void presetInTheDesktopsForm()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, created);

        QLocale::setDefault(locale);
        Program p;
        p.start();
        showOrdersTab(p);
        auto *preset = p.find<QLineEdit>("EditVorwahlmenge");
        auto *notice = p.find<QLabel>("LabelPresetNotice");
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, typed);
        p.find<QLineEdit>("EditAuftragsnummer")->setFocus();
        QCOMPARE(preset->text(), shown);
        QCOMPARE(notice->isVisible(), !created);

        createOrder(p, QStringLiteral("31"));
        const QVariant soll = p.scalar(QStringLiteral("SELECT SOLL FROM DISPENSINGDATA WHERE ORDERNUMBER = '31'"));
        QCOMPARE(!soll.isNull(), created);
        if (created)
            QCOMPARE(soll.toDouble(), 12.5);
        else
            QVERIFY2(notice->text().contains(locale.toString(12.5, 'f', 1)), qPrintable(notice->text()));
    }

    // The largest preset of each unit is taken, and a little more refused
    // with the maximum and the unit beside the field. What the program writes
    // back into the field can be longer than the five characters a user may
    // type ("2113.00"); it is shown and stored whole.
    void presetAtTheUnitsMaximum_data()
    {
        QTest::addColumn<QString>("unit"); // its radio button
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("max"); // as the label shows it
        QTest::addColumn<QString>("over"); // typed, refused
        QTest::addColumn<QString>("typed"); // the most five keys give
        QTest::addColumn<QString>("shown"); // once the field is left
        QTest::addColumn<double>("entered");

        const QLocale c = QLocale::c();
        QTest::newRow("litres") << "RadioButtonLitre" << false << c << "99.99"
                                << "100"
                                << "99.99"
                                << "99.99" << 99.99;
        QTest::newRow("litres, gateway") << "RadioButtonLitre" << true << c << "999.99"
                                         << "1000"
                                         << "999.9"
                                         << "999.90" << 999.9;
        QTest::newRow("gallons") << "RadioButtonGallons" << false << c << "26.41"
                                 << "26.42"
                                 << "26.41"
                                 << "26.41" << 26.41;
        QTest::newRow("gallons, gateway") << "RadioButtonGallons" << true << c << "264.17"
                                          << "264.2"
                                          << "264.1"
                                          << "264.10" << 264.1;
        QTest::newRow("pints") << "RadioButtonPints" << false << c << "211.32"
                               << "211.4"
                               << "211.3"
                               << "211.30" << 211.3;
        QTest::newRow("pints, gateway") << "RadioButtonPints" << true << c << "2113.36"
                                        << "2114"
                                        << "2113"
                                        << "2113.00" << 2113.0;
        QTest::newRow("quarts") << "RadioButtonQuarts" << false << c << "105.66"
                                << "105.7"
                                << "105.6"
                                << "105.60" << 105.6;
        QTest::newRow("quarts, gateway") << "RadioButtonQuarts" << true << c << "1056.68"
                                         << "1057"
                                         << "1056"
                                         << "1056.00" << 1056.0;
        QTest::newRow("pints, gateway, decimal comma")
            << "RadioButtonPints" << true << QLocale(QLocale::German, QLocale::Germany) << "2113,36"
            << "2114"
            << "2113"
            << "2113,00" << 2113.0;
    }

    void presetAtTheUnitsMaximum()
    {
        QFETCH(QString, unit);
        QFETCH(bool, gateway);
        QFETCH(QLocale, locale);
        QFETCH(QString, max);
        QFETCH(QString, over);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(double, entered);

        QLocale::setDefault(locale);
        Program p;
        p.start();
        showOrdersTab(p);
        p.find<QRadioButton>(unit.toLatin1().constData())->click();
        if (gateway)
            p.find<QCheckBox>("CheckBoxPelvor")->click();
        QCOMPARE(p.find<QLabel>("LabelMaxAbgabeWert")->text(), max + QLatin1Char(' '));

        auto *preset = p.find<QLineEdit>("EditVorwahlmenge");
        auto *notice = p.find<QLabel>("LabelPresetNotice");
        auto *number = p.find<QLineEdit>("EditAuftragsnummer");
        const QString stored = QStringLiteral("SELECT SOLL FROM DISPENSINGDATA WHERE ORDERNUMBER = '77'");
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, over);
        number->setFocus();
        QCOMPARE(preset->text(), over);
        const QString withUnit = max + QLatin1Char(' ') + p.window->Username().Einheit.Einheit;
        QVERIFY2(notice->isVisible() && notice->text().contains(withUnit), qPrintable(notice->text()));
        createOrder(p, QStringLiteral("77"));
        QVERIFY(p.scalar(stored).isNull());

        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, typed);
        number->setFocus();
        QCOMPARE(preset->text(), shown);
        QVERIFY(!notice->isVisible());
        createOrder(p, QStringLiteral("77"));
        QCOMPARE(p.scalar(stored).toDouble(), entered / p.window->Username().Einheit.FaktorZahl);
        // Still whole when the next position is created from the same field.
        QCOMPARE(preset->text(), shown);
    }

    // After the program wrote a preset longer than five characters, the user
    // may shorten it, undo that, or replace it, but never type it longer.
    void presetFieldTakesFiveTypedCharacters()
    {
        Program p;
        p.start();
        showOrdersTab(p);
        p.find<QRadioButton>("RadioButtonPints")->click();
        p.find<QCheckBox>("CheckBoxPelvor")->click();
        auto *preset = p.find<QLineEdit>("EditVorwahlmenge");
        auto *number = p.find<QLineEdit>("EditAuftragsnummer");
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, QStringLiteral("2113"));
        number->setFocus();
        QCOMPARE(preset->text(), QStringLiteral("2113.00"));

        preset->setFocus();
        preset->end(false);
        QTest::keyClick(preset, Qt::Key_Backspace);
        QCOMPARE(preset->text(), QStringLiteral("2113.0"));
        QTest::keyClicks(preset, QStringLiteral("5"));
        QCOMPARE(preset->text(), QStringLiteral("2113.0"));
        preset->undo();
        QCOMPARE(preset->text(), QStringLiteral("2113.00"));
        // The field is as strict after the undo as before it.
        QTest::keyClicks(preset, QStringLiteral("1x"));
        QCOMPARE(preset->text(), QStringLiteral("2113.00"));
        QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
        preset->selectAll();
        preset->paste();
        QCOMPARE(preset->text(), QStringLiteral("2113.00"));
        QGuiApplication::clipboard()->setText(QStringLiteral("12.5"));
        preset->selectAll();
        preset->paste();
        QCOMPARE(preset->text(), QStringLiteral("12.5"));
        QTest::keyClicks(preset, QStringLiteral("xy1"));
        QCOMPARE(preset->text(), QStringLiteral("12.51"));
        number->setFocus();
        QCOMPARE(preset->text(), QStringLiteral("12.51"));
    }

    // A refresh of the open orders that fails (here: the statement names a
    // column that was dropped) keeps what the grid shows and says why on the
    // debug monitor; the next refresh after the cause is gone follows again.
    void aFailedRefreshKeepsTheGrid()
    {
        Program p;
        test::prepare(p,
            {QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY) VALUES ('1', '0000', "
                            "'011')"),
                QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY) VALUES ('2', "
                               "'0000', '011')")});
        p.start();
        showOrdersTab(p);
        p.window->ToggleDebugMonitor();
        const db::GridModel *grid = &p.window->ordersPage()->grid();
        auto *view = p.find<QTableView>("DBGridOpenOrders");
        auto *selected = p.find<QLabel>("LabelSelectOrdernumber");
        QCOMPARE(grid->rowCount(), 2);
        view->selectRow(gridRow(p, QStringLiteral("1")));
        QCOMPARE(selected->text(), QStringLiteral("1"));

        p.exec(QStringLiteral("ALTER TABLE DISPENSINGDATA DROP ACTUAL"));
        for (int refresh = 0; refresh < 2; ++refresh) {
            // As the device link asks after every change it records.
            p.window->dispensings().announceLinkChange(true, false);
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(selected->text(), QStringLiteral("1"));
            QVERIFY(p.find<QPushButton>("ButtonDeleteOrder")->isEnabled());
        }
        const QString monitor = p.find<QPlainTextEdit>("MemoDEBUG")->toPlainText();
        QCOMPARE(monitor.count(QStringLiteral("open orders: refresh failed")), 2);
        QVERIFY2(monitor.contains(QStringLiteral("ACTUAL")), qPrintable(monitor));

        p.exec(QStringLiteral("ALTER TABLE DISPENSINGDATA ADD ACTUAL DOUBLE PRECISION DEFAULT 0"));
        p.exec(QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY) VALUES ('3', '0000', "
                              "'011')"));
        p.window->dispensings().announceLinkChange(true, false);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(grid->rawValue(0, QStringLiteral("ORDERNUMBER")).toString(), QStringLiteral("3"));
        QCOMPARE(selected->text(), QStringLiteral("1"));
        QCOMPARE(p.find<QPlainTextEdit>("MemoDEBUG")->toPlainText(), monitor);
    }

    void theStatusPage()
    {
        Program p;
        QStringList rows;
        for (int status = 0; status <= 6; ++status)
            rows << QStringLiteral(
                "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST, "
                "ACTUAL) VALUES ('S%1', '0000', '011', %1, 0, 0, 0)")
                        .arg(status);
        rows << QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST, "
                               "ACTUAL) VALUES ('N2', '0000', '011', 0, 0, 0, 0)");
        test::prepare(p, rows);
        p.start();
        showOrdersTab(p);
        auto *tabs = p.find<QTabWidget>("PageControlOrder");
        tabs->setCurrentWidget(p.find<QWidget>("TabSheetSearchOrder"));
        QTest::mouseClick(p.find<QPushButton>("ButtonSearchOrder"), Qt::LeftButton); // every status
        auto *grid = p.find<QTableView>("DBGridOpenOrders");
        auto *toNew = p.find<QPushButton>("ButtonNewOrderStatus");
        auto *finish = p.find<QPushButton>("ButtonFinishedOrder");
        auto *remove = p.find<QPushButton>("ButtonDeleteOrder");
        const char *enabled[] = {"delete", "new", "new", "finish", "finish", "none", "none"};
        for (int status = 0; status <= 6; ++status) {
            grid->selectRow(gridRow(p, QStringLiteral("S%1").arg(status)));
            QCOMPARE(p.find<QLabel>("LabelSelectOrdernumber")->text(), QStringLiteral("S%1").arg(status));
            const QString which = QString::fromLatin1(enabled[status]);
            QCOMPARE(remove->isEnabled(), which == QLatin1String("delete"));
            QCOMPARE(toNew->isEnabled(), which == QLatin1String("new"));
            QCOMPARE(finish->isEnabled(), which == QLatin1String("finish"));
        }

        const QString status = QStringLiteral("SELECT STATUS FROM DISPENSINGDATA WHERE ORDERNUMBER = '%1'");
        grid->selectRow(gridRow(p, QStringLiteral("S2")));
        QTest::mouseClick(toNew, Qt::LeftButton);
        QCOMPARE(p.scalar(status.arg("S2")).toInt(), 0);
        // The refresh keeps the cursor on the order, now deletable.
        QCOMPARE(p.find<QLabel>("LabelSelectOrdernumber")->text(), QStringLiteral("S2"));
        QVERIFY(remove->isEnabled());
        grid->selectRow(gridRow(p, QStringLiteral("S3")));
        QTest::mouseClick(finish, Qt::LeftButton);
        QCOMPARE(p.scalar(status.arg("S3")).toInt(), 6);

        // Deleting a new order with the controller port closed sends nothing.
        grid->selectRow(gridRow(p, QStringLiteral("S0")));
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(p.scalar(status.arg("S0")).isNull());

        // All new orders: only with the typed word (any case).
        auto *all = p.find<QPushButton>("ButtonDeleteAllNewOrders");
        const QString newOrders = QStringLiteral("DISPENSINGDATA WHERE STATUS = 0");
        QCOMPARE(test::count(p.datenmodul->connection(), newOrders), 2); // S2 and N2
        for (const std::optional<QString> &typed :
            {std::optional<QString>(), std::optional<QString>(QStringLiteral("no"))}) {
            core::UserInteraction::setNextInput(typed);
            QTest::mouseClick(all, Qt::LeftButton);
            QCOMPARE(test::count(p.datenmodul->connection(), newOrders), 2);
        }
        core::UserInteraction::setNextInput(p.window->GetSpeechText(1090).toLower());
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(test::count(p.datenmodul->connection(), newOrders), 0);
        QCOMPARE(test::count(p.datenmodul->connection(), QStringLiteral("DISPENSINGDATA")), 5);
        QVERIFY(core::UserInteraction::takeShownMessages().isEmpty());
    }

    // The link runs on its own thread with a copy of the options: the
    // release mode chosen on the administration page reaches it at once.
    void theOrderCheckModeReachesTheLink()
    {
        Program p;
        p.timeScale = 0.2;
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:i")});
        const QString pty = sim.ptyPath();
        QVERIFY2(!pty.isEmpty(), qPrintable(sim.lines.join('\n')));
        p.start();
        p.find<QComboBox>("ComboBoxCOM")->setEditText(pty);
        p.find<QComboBox>("ComboBoxBaudrate")->setCurrentText(QStringLiteral("19200"));
        QTest::mouseClick(p.find<QPushButton>("ButtonConnectToDevice"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(p.link->onlineControllers() & 1, 20000);

        p.find<QRadioButton>("RadioButtonRefuseAllOrdres")->click();
        sim.command(QStringLiteral("key 0 1 4711 - 2"));
        QVERIFY2(!sim.waitFor(QStringLiteral("REFUSED 0 1")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QCOMPARE(sim.countOf(QStringLiteral("RELEASED")), 0);

        p.find<QRadioButton>("RadioButtonAllowAllOrders")->click();
        sim.command(QStringLiteral("key 0 2 4712 - 2"));
        QVERIFY2(!sim.waitFor(QStringLiteral("RELEASED 0 2")).isEmpty(), qPrintable(sim.lines.join('\n')));
    }

    void theDailyLoopWithTwoControllers()
    {
        Program p;
        p.timeScale = 0.2;
        test::prepare(p, {QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = 'Engine oil' WHERE QUALITY = '011'")});
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t"),
            QStringLiteral("--controller"), QStringLiteral("1:t")});
        const QString pty = sim.ptyPath();
        QVERIFY2(!pty.isEmpty(), qPrintable(sim.lines.join('\n')));
        p.start();
        showOrdersTab(p);
        p.find<QComboBox>("ComboBoxCOM")->setEditText(pty);
        p.find<QComboBox>("ComboBoxBaudrate")->setCurrentText(QStringLiteral("19200"));
        QTest::mouseClick(p.find<QPushButton>("ButtonConnectToDevice"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT((p.link->onlineControllers() & 3) == 3, 20000);
        p.find<QRadioButton>("RadioButtonCheckAllOrders")->click();

        // Every status the grid shows for the order, as it refreshes itself.
        QStringList seen;
        QObject watcher; // ends the watching before seen goes
        const db::GridModel *grid = &p.window->ordersPage()->grid();
        connect(grid, &QAbstractItemModel::modelReset, &watcher, [&] {
            const int row = gridRow(p, QStringLiteral("12345"));
            const QString label = row < 0 ? QString() : grid->rawValue(row, QStringLiteral("LABEL")).toString();
            if (!label.isEmpty() && (seen.isEmpty() || seen.last() != label))
                seen << label;
        });

        // A new order reaches both controllers as the 80-character frame.
        createOrder(p, QStringLiteral("12345"), QStringLiteral("2"), QStringLiteral("011"));
        const QString payload
            = QStringLiteral("V000000123451020000000") + QString(52, QLatin1Char(' ')) + QStringLiteral("1");
        for (const char *address : {"0", "1"}) {
            const QString frame = device::FrameTelegram(QString::fromLatin1(address) + payload);
            QCOMPARE(frame.size(), 80);
            QVERIFY2(!sim.waitFor(QStringLiteral("<- ") + frame).isEmpty(), qPrintable(sim.lines.join('\n')));
            QVERIFY2(!sim.waitFor(QStringLiteral("ORDER ") + QString::fromLatin1(address)
                             + QStringLiteral(" 00000012345 0000 11 2.000"))
                          .isEmpty(),
                qPrintable(sim.lines.join('\n')));
        }

        // The mechanic keys it in and stops short of the preset: released,
        // running, interrupted, and the grid follows without a click.
        sim.command(QStringLiteral("flow 0 1 1 1.5 3 17"));
        sim.command(QStringLiteral("key 0 1 12345"));
        QVERIFY2(!sim.waitFor(QStringLiteral("END 0 1 3")).isEmpty(), qPrintable(sim.lines.join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(
            p.scalar("SELECT STATUS FROM DISPENSINGDATA WHERE ORDERNUMBER = '12345'").toInt(), 3, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty() && seen.last() == QLatin1String("interrupted"), 5000);
        QVERIFY2(seen.contains(QStringLiteral("released")) && seen.contains(QStringLiteral("running")),
            qPrintable(seen.join(", ")));
        QVERIFY(seen.indexOf(QStringLiteral("released")) < seen.indexOf(QStringLiteral("running")));
        const int row = gridRow(p, QStringLiteral("12345"));
        const int ist = grid->displayColumns().indexOf(QStringLiteral("IST"));
        QCOMPARE(grid->displayText(row, ist), QStringLiteral("1.50"));

        // Deleting a new order tells both controllers.
        createOrder(p, QStringLiteral("777"));
        p.find<QTableView>("DBGridOpenOrders")->selectRow(gridRow(p, QStringLiteral("777")));
        QTest::mouseClick(p.find<QPushButton>("ButtonDeleteOrder"), Qt::LeftButton);
        for (const char *address : {"0", "1"})
            QVERIFY2(
                !sim.waitFor(QStringLiteral("<- ")
                        + device::FrameTelegram(QString::fromLatin1(address) + QStringLiteral("L0000000077700000")))
                     .isEmpty(),
                qPrintable(sim.lines.join('\n')));
        QCOMPARE(p.scalar("SELECT COUNT(*) FROM DISPENSINGDATA WHERE ORDERNUMBER = '777'").toInt(), 0);
    }

    void labelsOnThePrintersPort()
    {
        test::PseudoTerminal printer;
        QVERIFY(printer.isValid());
        Program p;
        test::prepare(p, {QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = 'Engine oil' WHERE QUALITY = '011'")});
        p.start();
        showOrdersTab(p);
        auto *button = p.find<QPushButton>("ButtonBarcode");
        QVERIFY(button->isHidden());

        p.find<QComboBox>("ComboBoxPortBarcode")->setEditText(printer.slavePath());
        QTest::mouseClick(p.find<QPushButton>("ButtonConnectBarcode"), Qt::LeftButton);
        QVERIFY(p.window->LabelPrinter().isOpen());
        QVERIFY(!button->isHidden());
        QVERIFY(!p.find<QComboBox>("ComboBoxPortBarcode")->isEnabled());
        QCOMPARE(ini(p, "Barcode", "Connect"), QStringLiteral("1"));
        QCOMPARE(ini(p, "Barcode", "Port"), printer.slavePath());

        // Creating an order prints its label (VRK 3, zeros: bar width 2 at x 30).
        p.find<QCheckBox>("CheckBoxPosition")->click();
        p.find<QLineEdit>("EditPosition")->setText(QStringLiteral("0007"));
        createOrder(p, QStringLiteral("12345"), QStringLiteral("12.5"), QStringLiteral("011"));
        const QStringList vrk3{
            QStringLiteral("N"),
            QStringLiteral("B30,25,0,1,2,2,100,N,\"QV0000001234500070125011\""),
            QStringLiteral("A40,140,0,3,1,1,N,\"Order: 12345\""),
            QStringLiteral("A40,170,0,3,1,1,N,\"Quantity: 12.50 ltr\""),
            QStringLiteral("A40,200,0,3,1,1,N,\"Product: Engine oil \""),
            QStringLiteral("P1"),
        };
        for (const QString &line : vrk3)
            QCOMPARE(printer.readLine(), line);
        // The preview shows what went to the printer.
        auto *preview = p.find<orders::LabelPreview>("LabelPreviewBarcode");
        QVERIFY(preview->hasBarcode());
        QCOMPARE(preview->label().lines, vrk3);

        // The other model, reprinted for the grid's row, is stored.
        p.find<QRadioButton>("RadioButtonBarcodeVrk2")->click();
        QCOMPARE(p.scalar(QStringLiteral("SELECT BARCODE FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key()))
                     .toInt(),
            1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(printer.readLine(), QStringLiteral("N"));
        QCOMPARE(printer.readLine(), QStringLiteral("B40,25,0,1,2,2,100,N,\"QW0000001234501250117\""));

        // Closing the port hides the label controls.
        QTest::mouseClick(p.find<QPushButton>("ButtonConnectBarcode"), Qt::LeftButton);
        QVERIFY(button->isHidden());
        QVERIFY(p.find<QRadioButton>("RadioButtonBarcodeVrk3")->isHidden());
        QCOMPARE(ini(p, "Barcode", "Connect"), QStringLiteral("0"));
    }

    void aLabelPortThatVanishesLosesTheLabelNotTheOrder()
    {
        int master = -1;
        int slave = -1;
        char name[256] = {};
        QVERIFY(::openpty(&master, &slave, name, nullptr, nullptr) == 0);
        Program p;
        p.start();
        showOrdersTab(p);
        p.find<QComboBox>("ComboBoxPortBarcode")->setEditText(QString::fromLocal8Bit(name));
        QTest::mouseClick(p.find<QPushButton>("ButtonConnectBarcode"), Qt::LeftButton);
        QVERIFY(p.window->LabelPrinter().isOpen());
        ::close(master);
        ::close(slave);

        createOrder(p, QStringLiteral("4711"));
        QCOMPARE(p.scalar("SELECT COUNT(*) FROM DISPENSINGDATA WHERE ORDERNUMBER = '4711'").toInt(), 1);
        const QStringList shown = core::UserInteraction::takeShownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QFileInfo(QString::fromLocal8Bit(name)).fileName()), qPrintable(shown.first()));
    }

    void theLabelPortIsOpenedAgainAtStartUp()
    {
        test::PseudoTerminal printer;
        Program p;
        core::IniWriteBool(p.dir.settingsIni(), "Barcode", "Connect", true);
        core::IniWriteString(p.dir.settingsIni(), "Barcode", "Port", printer.slavePath());
        p.start();
        QVERIFY(p.window->LabelPrinter().isOpen());
        QVERIFY(!p.find<QPushButton>("ButtonBarcode")->isHidden());
        QCOMPARE(p.find<QComboBox>("ComboBoxPortBarcode")->currentText(), printer.slavePath());
        // Ending the program keeps the port for the next start.
        p.window.reset();
        p.datenmodul.reset();
        QCOMPARE(ini(p, "Barcode", "Connect"), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestOrdersWindow)
#include "tst_orderswindow.moc"
