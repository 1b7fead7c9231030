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

#include <QApplication>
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
    p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetOrders"));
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
    const db::GridModel *grid = &p.find<orders::PageOrders>("TabSheetOrders")->grid();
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
        QCOMPARE(p.find<QLabel>("LabelProductName")->text(), p.ws->text(2270));
        QVERIFY(p.find<QRadioButton>("RadioButtonBarcodeVrk2")->isChecked());
        // Gallons with the gateway option: 999.99 litres are 264.17 gallons.
        QCOMPARE(p.find<QLabel>("LabelMaxAbgabeWert")->text(), QStringLiteral("264.17 "));
        QCOMPARE(p.find<QLabel>("LabelMinAbgabeWert")->text(), QStringLiteral("0.00 "));
        QCOMPARE(p.link->PelvorDivisor(), 100);
        QCOMPARE(int(p.ws->username().OrderCheck()), int(db::TAdminOrderCheck::oDenyAll));

        const QString row = QStringLiteral(" FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key());
        QCOMPARE(p.scalar("SELECT UNIT" + row).toString(), QStringLiteral("GAL"));
        QCOMPARE(p.scalar("SELECT DECIMALPLACE" + row).toInt(), 5);
        QCOMPARE(p.scalar("SELECT ORDERCHECK" + row).toInt(), 2);
        QCOMPARE(p.scalar("SELECT ORDERQUALITY" + row).toInt(), 0);
        QCOMPARE(p.scalar("SELECT BARCODE" + row).toInt(), 1);
        // Equal values would also follow from writing back what was read.
        QCOMPARE(test::writesCounted(p.ws->datenmodul().connection(), QStringLiteral("SETTINGS")), qint64(0));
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
        const db::GridModel *open = &p.find<orders::PageOrders>("TabSheetOrders")->grid();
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
        QCOMPARE(int(p.ws->username().OrderCheck()), int(db::TAdminOrderCheck::oDenyAll));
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
            QCOMPARE(test::count(p.ws->datenmodul().connection(), orders), 0);
            QVERIFY(!exists->isVisible());
        }

        p.find<QCheckBox>("CheckBoxPosition")->click();
        p.find<QLineEdit>("EditPosition")->setText(QStringLiteral("0003"));
        createOrder(p, QStringLiteral("00012"), QStringLiteral("5"), QStringLiteral("013"));
        QCOMPARE(button->text(), p.ws->texts().catalogue().TEXT_OK);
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
        QCOMPARE(button->text(), p.ws->texts().catalogue().TEXT_CREATE);
        p.exec(QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = 4"));
        createOrder(p, QStringLiteral("12"));
        QCOMPARE(p.scalar("SELECT COUNT(*)" + stored).toInt(), 2);

        // A quantity typed past the limit, the field not left: held to it as
        // if left and said; the click that came with it creates nothing, the
        // next one creates the order with the value shown.
        createOrder(p, QStringLiteral("13"), QStringLiteral("150"));
        QVERIFY(p.scalar("SELECT SOLL FROM DISPENSINGDATA WHERE ORDERNUMBER = '13'").isNull());
        QCOMPARE(p.find<QLineEdit>("EditVorwahlmenge")->text(), QStringLiteral("99.99"));
        QVERIFY(p.find<QLabel>("LabelPresetNotice")->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT SOLL FROM DISPENSINGDATA WHERE ORDERNUMBER = '13'").toDouble(), 99.99);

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
        const int before = test::count(p.ws->datenmodul().connection(), orders);
        p.exec(QStringLiteral("DELETE FROM QUALITY"));
        p.find<orders::PageOrders>("TabSheetOrders")->FillOrderQualityList();
        createOrder(p, QStringLiteral("99"));
        QCOMPARE(test::count(p.ws->datenmodul().connection(), orders), before);
        const QStringList shown = core::UserInteraction::takeShownMessages();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.first().contains(QStringLiteral("product")), qPrintable(shown.first()));
    }

    // The order number holds 11 characters, as the controllers take. What
    // does not fit (the tail of a paste, keys typed into a full field) is
    // named beside the field in the display language, and no order is
    // created from the cut number until the user has changed the field.
    void aCutOrderNumberIsSaidAndHoldsTheButton_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::addColumn<bool>("pasted"); // else typed key by key
        QTest::addColumn<QString>("said"); // part of the notice in that language

        QTest::newRow("German, pasted") << "DE" << true << "nicht übernommen";
        QTest::newRow("German, typed") << "DE" << false << "nicht übernommen";
        QTest::newRow("English, pasted") << "EN" << true << "not taken";
        QTest::newRow("English, typed") << "EN" << false << "not taken";
    }
    void aCutOrderNumberIsSaidAndHoldsTheButton()
    {
        QFETCH(QString, speech);
        QFETCH(bool, pasted);
        QFETCH(QString, said);

        Program p;
        test::prepare(p,
            {QStringLiteral("INSERT INTO SETTINGS (IDENTIFICATIONNUMBER, SPEECH, UNIT, DECIMALPLACE) "
                            "VALUES ('%1', '%2', 'ltr', 2)")
                    .arg(p.key(), speech)});
        p.start();
        showOrdersTab(p);
        auto *number = p.find<QLineEdit>("EditAuftragsnummer");
        auto *notice = p.find<QLabel>("LabelOrderNumberNotice");
        auto *button = p.find<QPushButton>("ButtonAuftragSenden");
        const QString notCreated = p.ws->text(11440);
        auto orders = [&p] { return test::count(p.ws->datenmodul().connection(), QStringLiteral("DISPENSINGDATA")); };
        QVERIFY(!notice->isVisible());

        number->setFocus();
        if (pasted) {
            QGuiApplication::clipboard()->setText(QStringLiteral("123456789012345"));
            number->paste();
        } else {
            QTest::keyClicks(number, QStringLiteral("123456789012345"));
        }
        QCOMPARE(number->text(), QStringLiteral("12345678901"));
        QVERIFY(notice->isVisible());
        for (const QString &part : {QStringLiteral("11"), QStringLiteral("2345"), said})
            QVERIFY2(notice->text().contains(part), qPrintable(notice->text()));

        // Refused as often as it is clicked, the focus back in the field.
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(button, Qt::LeftButton);
            QCOMPARE(orders(), 0);
            QVERIFY2(notice->text().contains(notCreated), qPrintable(notice->text()));
            QCOMPARE(QApplication::focusWidget(), number);
        }
        // Another key into the full field is not taken either, and said.
        number->end(false);
        QTest::keyClicks(number, QStringLiteral("7"));
        QCOMPARE(number->text(), QStringLiteral("12345678901"));
        QVERIFY2(notice->text().contains(QStringLiteral("23457")), qPrintable(notice->text()));

        // The user changes the field: the notice goes, the order is created.
        QTest::keyClick(number, Qt::Key_Backspace);
        QVERIFY(!notice->isVisible());
        QTest::keyClicks(number, QStringLiteral("2"));
        QVERIFY(!notice->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(orders(), 1);
        QCOMPARE(
            p.scalar(QStringLiteral("SELECT COUNT(*) FROM DISPENSINGDATA WHERE ORDERNUMBER = '12345678902'")).toInt(),
            1);
    }

    // Leaving the preset field corrects it as it always did (no number: the
    // minimum; above the maximum: the maximum), now with a notice beside it
    // in the display language and number form. The click that came with
    // the correction creates nothing; the next one creates the order with
    // the value the field shows. An edit of the field takes the notice and
    // the hold away.
    void aCorrectedPresetIsSaidAndHoldsOneClick_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // once the field is left
        QTest::addColumn<QStringList>("said"); // in the notice; none: no notice
        QTest::addColumn<double>("soll");

        const QLocale german(QLocale::German, QLocale::Germany);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German, comma") << "DE" << german << "12,5"
                                       << "12,50" << QStringList() << 12.5;
        QTest::newRow("German, dot") << "DE" << german << "12.5"
                                     << "12,50" << QStringList() << 12.5;
        QTest::newRow("German, 150") << "DE" << german << "150"
                                     << "99,99" << QStringList{"150", "Maximum", "99,99 ltr", "auf 99,99 berichtigt"}
                                     << 99.99;
        QTest::newRow("German, both marks") << "DE" << german << "1,2.5"
                                            << "0,00" << QStringList{"„1,2.5“", "keine Menge", "0,00 ltr"} << 0.0;
        QTest::newRow("English, dot") << "EN" << english << "12.5"
                                      << "12.50" << QStringList() << 12.5;
        QTest::newRow("English, 150") << "EN" << english << "150"
                                      << "99.99" << QStringList{"150", "maximum", "99.99 ltr", "corrected to 99.99"}
                                      << 99.99;
        QTest::newRow("English, comma") << "EN" << english << "12,5"
                                        << "0.00" << QStringList{"“12,5”", "no quantity", "0.00 ltr"} << 0.0;
        QTest::newRow("English, a dot alone") << "EN" << english << "."
                                              << "0.00" << QStringList{"“.”", "no quantity"} << 0.0;
    }
    void aCorrectedPresetIsSaidAndHoldsOneClick()
    {
        QFETCH(QString, speech);
        QFETCH(QLocale, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QStringList, said);
        QFETCH(double, soll);

        QLocale::setDefault(locale);
        Program p;
        test::prepare(p,
            {QStringLiteral("INSERT INTO SETTINGS (IDENTIFICATIONNUMBER, SPEECH, UNIT, DECIMALPLACE) "
                            "VALUES ('%1', '%2', 'ltr', 2)")
                    .arg(p.key(), speech)});
        p.start();
        showOrdersTab(p);
        auto *number = p.find<QLineEdit>("EditAuftragsnummer");
        auto *preset = p.find<QLineEdit>("EditVorwahlmenge");
        auto *notice = p.find<QLabel>("LabelPresetNotice");
        auto *button = p.find<QPushButton>("ButtonAuftragSenden");
        const QString notCreated = p.ws->text(11440);
        const QString stored = QStringLiteral("SELECT SOLL FROM DISPENSINGDATA WHERE ORDERNUMBER = '%1'");
        const bool corrected = !said.isEmpty();
        number->setText(QStringLiteral("31"));

        // Typed, and left with a click on the button.
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, typed);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(preset->text(), shown);
        QCOMPARE(notice->isVisible(), corrected);
        if (corrected) {
            for (const QString &part : said + QStringList{notCreated})
                QVERIFY2(notice->text().contains(part), qPrintable(notice->text()));
            QVERIFY(p.scalar(stored.arg(31)).isNull());
            QCOMPARE(QApplication::focusWidget(), preset);
            // The user has seen the value now: the next click creates it.
            QTest::mouseClick(button, Qt::LeftButton);
        }
        QCOMPARE(p.scalar(stored.arg(31)).toDouble(), soll);
        QVERIFY(!notice->isVisible());

        // Corrected on leaving the field, then edited: nothing holds the
        // button any more.
        number->setText(QStringLiteral("32"));
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, typed);
        number->setFocus();
        QCOMPARE(notice->isVisible(), corrected);
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, QStringLiteral("5"));
        QVERIFY(!notice->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(p.scalar(stored.arg(32)).toDouble(), 5.0);
    }

    // 12.5 gal typed shows as 12.5 gal in the open orders at every number of
    // decimals, not as the 47.32 litres rounded to hundredths would give.
    void aTypedQuantityShowsAsTypedInTheGrid()
    {
        Program p;
        p.start();
        showOrdersTab(p);
        p.find<QRadioButton>("RadioButtonGallons")->click();
        createOrder(p, QStringLiteral("12"), QStringLiteral("12.5"));
        QCOMPARE(p.scalar(QStringLiteral("SELECT SOLL FROM DISPENSINGDATA WHERE ORDERNUMBER = '12'")).toDouble(),
            12.5 / 0.264172052);
        const db::GridModel *grid = &p.find<orders::PageOrders>("TabSheetOrders")->grid();
        const int soll = grid->displayColumns().indexOf(QStringLiteral("SOLL"));
        const std::pair<const char *, QString> decimals[] = {
            {"RadioButtonKomma2", QStringLiteral("12.50")},
            {"RadioButtonKomma3", QStringLiteral("12.500")},
            {"RadioButtonKomma1", QStringLiteral("12.5")},
        };
        for (const auto &[button, shown] : decimals) {
            p.find<QRadioButton>(button)->click();
            QCOMPARE(grid->displayText(gridRow(p, QStringLiteral("12")), soll), shown);
        }
    }

    // Leaving the preset field holds it to the unit's maximum, said beside
    // the field with the maximum and the unit. That text can be longer than
    // the five characters a user may type; it must be shown and stored
    // whole, or the order gets less than the maximum.
    void presetAtTheUnitsMaximum_data()
    {
        QTest::addColumn<QString>("unit"); // its radio button
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("shown");

        const QLocale c = QLocale::c();
        QTest::newRow("litres") << "RadioButtonLitre" << false << c << "99.99";
        QTest::newRow("litres, gateway") << "RadioButtonLitre" << true << c << "999.99";
        QTest::newRow("gallons") << "RadioButtonGallons" << false << c << "26.41";
        QTest::newRow("gallons, gateway") << "RadioButtonGallons" << true << c << "264.17";
        QTest::newRow("pints") << "RadioButtonPints" << false << c << "211.32";
        QTest::newRow("pints, gateway") << "RadioButtonPints" << true << c << "2113.36";
        QTest::newRow("quarts") << "RadioButtonQuarts" << false << c << "105.66";
        QTest::newRow("quarts, gateway") << "RadioButtonQuarts" << true << c << "1056.68";
        QTest::newRow("pints, gateway, decimal comma")
            << "RadioButtonPints" << true << QLocale(QLocale::German, QLocale::Germany) << "2113,36";
    }

    void presetAtTheUnitsMaximum()
    {
        QFETCH(QString, unit);
        QFETCH(bool, gateway);
        QFETCH(QLocale, locale);
        QFETCH(QString, shown);

        QLocale::setDefault(locale);
        Program p;
        p.start();
        showOrdersTab(p);
        p.find<QRadioButton>(unit.toLatin1().constData())->click();
        if (gateway)
            p.find<QCheckBox>("CheckBoxPelvor")->click();
        QCOMPARE(p.find<QLabel>("LabelMaxAbgabeWert")->text(), shown + QLatin1Char(' '));

        auto *preset = p.find<QLineEdit>("EditVorwahlmenge");
        preset->setFocus();
        preset->selectAll();
        QTest::keyClicks(preset, QStringLiteral("999999"));
        QCOMPARE(preset->text(), QStringLiteral("99999")); // the sixth key is refused
        p.find<QLineEdit>("EditAuftragsnummer")->setFocus();
        QCOMPARE(preset->text(), shown);
        const QString withUnit = shown + QLatin1Char(' ') + p.ws->username().Einheit.Einheit;
        auto *notice = p.find<QLabel>("LabelPresetNotice");
        QVERIFY2(notice->isVisible() && notice->text().contains(withUnit), qPrintable(notice->text()));

        // The first click is refused (the user had not seen the maximum), the
        // second creates the order with it, in litres as precisely as typed.
        const QString stored = QStringLiteral("SELECT SOLL FROM DISPENSINGDATA WHERE ORDERNUMBER = '77'");
        createOrder(p, QStringLiteral("77"));
        QVERIFY(p.scalar(stored).isNull());
        createOrder(p, QStringLiteral("77"));
        QCOMPARE(p.scalar(stored).toDouble(), locale.toDouble(shown) / p.ws->username().Einheit.FaktorZahl);
        // Still whole when the next position is created from the same field.
        QCOMPARE(preset->text(), shown);
    }

    // After the program wrote a maximum longer than five characters, the user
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
        QTest::keyClicks(preset, QStringLiteral("5000"));
        number->setFocus();
        QCOMPARE(preset->text(), QStringLiteral("2113.36"));

        preset->setFocus();
        preset->end(false);
        QTest::keyClick(preset, Qt::Key_Backspace);
        QCOMPARE(preset->text(), QStringLiteral("2113.3"));
        QTest::keyClicks(preset, QStringLiteral("5"));
        QCOMPARE(preset->text(), QStringLiteral("2113.3"));
        preset->undo();
        QCOMPARE(preset->text(), QStringLiteral("2113.36"));
        // The field is as strict after the undo as before it.
        QTest::keyClicks(preset, QStringLiteral("1x"));
        QCOMPARE(preset->text(), QStringLiteral("2113.36"));
        QGuiApplication::clipboard()->setText(QStringLiteral("123456"));
        preset->selectAll();
        preset->paste();
        QCOMPARE(preset->text(), QStringLiteral("2113.36"));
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
        p.toggleDebugMonitor();
        const db::GridModel *grid = &p.find<orders::PageOrders>("TabSheetOrders")->grid();
        auto *view = p.find<QTableView>("DBGridOpenOrders");
        auto *selected = p.find<QLabel>("LabelSelectOrdernumber");
        QCOMPARE(grid->rowCount(), 2);
        view->selectRow(gridRow(p, QStringLiteral("1")));
        QCOMPARE(selected->text(), QStringLiteral("1"));

        p.exec(QStringLiteral("ALTER TABLE DISPENSINGDATA DROP ACTUAL"));
        for (int refresh = 0; refresh < 2; ++refresh) {
            // As the device link asks after every change it records.
            p.ws->dispensings().announceLinkChange(true, false);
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
        p.ws->dispensings().announceLinkChange(true, false);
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
        QCOMPARE(test::count(p.ws->datenmodul().connection(), newOrders), 2); // S2 and N2
        for (const std::optional<QString> &typed :
            {std::optional<QString>(), std::optional<QString>(QStringLiteral("no"))}) {
            core::UserInteraction::setNextInput(typed);
            QTest::mouseClick(all, Qt::LeftButton);
            QCOMPARE(test::count(p.ws->datenmodul().connection(), newOrders), 2);
        }
        core::UserInteraction::setNextInput(p.ws->text(1090).toLower());
        QTest::mouseClick(all, Qt::LeftButton);
        QCOMPARE(test::count(p.ws->datenmodul().connection(), newOrders), 0);
        QCOMPARE(test::count(p.ws->datenmodul().connection(), QStringLiteral("DISPENSINGDATA")), 5);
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
        const db::GridModel *grid = &p.find<orders::PageOrders>("TabSheetOrders")->grid();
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
        QVERIFY(p.ws->labelPrinter().isOpen());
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
        QVERIFY(p.ws->labelPrinter().isOpen());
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
        QVERIFY(p.ws->labelPrinter().isOpen());
        QVERIFY(!p.find<QPushButton>("ButtonBarcode")->isHidden());
        QCOMPARE(p.find<QComboBox>("ComboBoxPortBarcode")->currentText(), printer.slavePath());
        // Ending the program keeps the port for the next start.
        p.window.reset();
        p.ws.reset();
        QCOMPARE(ini(p, "Barcode", "Connect"), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestOrdersWindow)
#include "tst_orderswindow.moc"
