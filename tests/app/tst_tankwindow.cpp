// The tank group of the overview tab, driven through the real window by
// object names: the capacity of a new tank and its first refill, refills of
// a tank that exists, deletion, bad input, the warning level, and
// dispensings run through vrk-sim that lower the shown level and cross the
// warning level without a click, and writes through the tank store that show
// without one.

#include "ProgramFixture.h"
#include "SimulatorLink.h"

#include "app/MainStatusBar.h"
#include "app/MainTrayIcon.h"
#include "core/Clock.h"
#include "core/UserInteraction.h"
#include "db/TUsername.h"
#include "tanks/TankStore.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>

using namespace qv;
using test::Program;

namespace {

QString tank(const char *quality, double capacity, double level, const char *levelDate, const char *warnLevel = "NULL")
{
    return QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE, FUELLING, FUELLINGDATE, "
                          "WARNLEVEL) VALUES ('%1', %2, %3, '%4', 300, '%4', %5)")
        .arg(QLatin1String(quality))
        .arg(capacity)
        .arg(level)
        .arg(QLatin1String(levelDate), QLatin1String(warnLevel));
}

QString order(const char *number, const char *quality = "011")
{
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST, ACTUAL, "
                          "DISPENSINGDATETIME) VALUES ('%1', '0000', '%2', 0, 2, 0, 0, '2020-01-01 08:00:00')")
        .arg(QLatin1String(number), QLatin1String(quality));
}

QString dispensed(const char *quality, double litres, const char *moment)
{
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, STATUS, SOLL, IST, ACTUAL, "
                          "USERNUMBER, DISPENSINGDATETIME) VALUES ('9', '0000', '%1', 4, 2, %2, 0, 1, '%3')")
        .arg(QLatin1String(quality))
        .arg(litres)
        .arg(QLatin1String(moment));
}

QString text(Program &p, const char *label)
{
    return p.find<QLabel>(label)->text();
}

void showOverview(Program &p)
{
    p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetOverview"));
}

// Steps the shown product with the arrows until it is the one asked for.
void showProduct(Program &p, const QString &quality)
{
    auto *arrows = p.find<QWidget>("UpDownTankQuality");
    auto *next = arrows->findChild<QWidget *>(QStringLiteral("next"));
    for (int i = 0; i < 100 && text(p, "LabelTankQuality") != quality; ++i)
        QTest::mouseClick(next, Qt::LeftButton);
    QCOMPARE(text(p, "LabelTankQuality"), quality);
}

} // namespace

class TestTankWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    // The first showing lists the products at dispensing points (no group
    // numbers) and shows the first; a tank shows its computed level.
    void showingTheTab()
    {
        core::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
        Program p;
        test::prepare(p,
            {tank("011", 5000, 1000, "2026-05-04 08:00:00"), dispensed("011", 30, "2026-05-04 09:00:00"),
                dispensed("011", 20, "2026-05-04 10:00:00"), dispensed("012", 70, "2026-05-04 10:00:00")});
        p.start();
        showOverview(p);

        auto *list = p.find<QComboBox>("ComboBoxTankQuality");
        QStringList entries;
        for (int i = 0; i < list->count(); ++i)
            entries << list->itemText(i);
        QCOMPARE(entries, (QStringList{"011", "012", "013", "014", "015"}));
        QCOMPARE(text(p, "LabelTankQuality"), QStringLiteral("011"));
        QCOMPARE(text(p, "LabelTankQualityName"), QStringLiteral("011 "));
        QCOMPARE(text(p, "LabelMaxInhalt"), QStringLiteral("5000"));
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("950.00"));
        QCOMPARE(text(p, "LabelTankChangeValue"), QStringLiteral("50.00 "));
        QCOMPARE(text(p, "LabelChanging"), QStringLiteral("300.00 "));
        QCOMPARE(text(p, "LabelSince"), QStringLiteral("4 May 2026  08:00:00 "));
        QCOMPARE(p.find<QProgressBar>("GaugeTankInhalt")->value(), 950);
        QCOMPARE(p.find<QProgressBar>("GaugeTankInhalt")->maximum(), 5000);

        // The quantities' captions name the display unit, once, whatever the
        // language or unit shown before; the dates' do not.
        const auto captions = [&p] {
            return QStringList{text(p, "LabelMaxTankVolumen"), text(p, "LabelActualVolumeTxt"),
                text(p, "LabelChangingTxt"), text(p, "LabelTankChangeValueTxt"), text(p, "LabelSinceTxt")};
        };
        for (const QString &caption : captions().mid(0, 4))
            QVERIFY2(caption.count(QStringLiteral("(ltr)")) == 1, qPrintable(caption));
        QVERIFY(!captions().last().contains(QLatin1Char('(')));
        p.find<QRadioButton>("RadioButtonGallons")->click();
        p.ws->username().Speech = QStringLiteral("DE");
        p.ws->texts().reload();
        p.ws->texts().reload();
        for (const QString &caption : captions().mid(0, 4))
            QVERIFY2(caption.count(QStringLiteral("(gal)")) == 1 && !caption.contains(QStringLiteral("ltr")),
                qPrintable(caption));
        QCOMPARE(text(p, "LabelActualVolumeTxt"), QStringLiteral("Aktueller Füllstand (gal)"));
        // Longer captions leave the values room enough.
        for (const char *name :
            {"LabelMaxInhalt", "LabelActualVolume", "LabelChanging", "LabelTankChangeValue", "LabelSince"}) {
            auto *value = p.find<QLabel>(name);
            QVERIFY2(value->fontMetrics().horizontalAdvance(value->text()) <= value->width(),
                qPrintable(
                    QStringLiteral("%1: %2 in %3 px").arg(QLatin1String(name), value->text()).arg(value->width())));
        }
        p.find<QRadioButton>("RadioButtonLitre")->click();
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("950.00"));

        // A product without a tank shows nothing and cannot be deleted.
        list->setCurrentIndex(1);
        emit list->activated(1);
        QCOMPARE(text(p, "LabelTankQuality"), QStringLiteral("012"));
        QCOMPARE(text(p, "LabelActualVolume"), QString());
        QCOMPARE(text(p, "LabelMaxInhalt"), QString());
        QCOMPARE(p.find<QProgressBar>("GaugeTankInhalt")->value(), 0);
        QVERIFY(!p.find<QPushButton>("ButtonDeleteTank")->isEnabled());
    }

    // A new tank: the capacity comes first (0, text and too much are
    // refused and leave the refill field), then the first refill, whose
    // preview already takes off what was dispensed since its time; saving
    // stores it, deleting needs the typed word.
    void aNewTankFromCapacityToDeletion()
    {
        core::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
        Program p;
        test::prepare(p, {dispensed("013", 100, "2026-05-03 15:00:00")});
        p.start();
        showOverview(p);
        showProduct(p, QStringLiteral("013"));
        auto *refill = p.find<QLineEdit>("EditTankZugang");

        for (const char *refused : {"0", "abc", "10000000", "-5"}) {
            core::UserInteraction::setNextInput(QString::fromLatin1(refused));
            refill->setFocus();
            QApplication::processEvents();
            QVERIFY2(text(p, "LabelMaxInhalt").isEmpty(), refused);
            QVERIFY2(!refill->hasFocus(), refused);
        }
        core::UserInteraction::setNextInput(std::nullopt); // cancelled
        refill->setFocus();
        QVERIFY(text(p, "LabelMaxInhalt").isEmpty());

        core::UserInteraction::setNextInput(QStringLiteral("2500"));
        refill->setFocus();
        QCOMPARE(text(p, "LabelMaxInhalt"), QStringLiteral("2500"));
        QVERIFY(refill->hasFocus()); // no second question

        // Only digits and a decimal mark get into the field.
        QTest::keyClicks(refill, QStringLiteral("2x0-00"));
        QCOMPARE(refill->text(), QStringLiteral("2000"));
        p.find<QDateEdit>("DateTimePickerFuelDate")->setDate(QDate(2026, 5, 3));
        p.find<QTimeEdit>("DateTimePickerFuelTime")->setTime(QTime(14, 0));
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("1900"));
        QCOMPARE(text(p, "LabelTankChangeValue"), QStringLiteral("100.00 "));
        QCOMPARE(p.find<QProgressBar>("GaugeTankInhalt")->value(), 1900);

        auto *save = p.find<QPushButton>("ButtonSaveTankdata");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT ACTUALVALUE FROM TANK WHERE QUALITY = '013'").toDouble(), 1900.0);
        QCOMPARE(p.scalar("SELECT CAPACITY FROM TANK WHERE QUALITY = '013'").toDouble(), 2500.0);
        QCOMPARE(save->text(), p.ws->texts().catalogue().TEXT_OK);
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("1900.00"));
        p.find<QComboBox>("ComboBoxTankQuality")->setFocus();
        QCOMPARE(save->text(), p.ws->texts().catalogue().TEXT_SAVE);

        // A wrong word deletes nothing; the word deletes the row.
        auto *del = p.find<QPushButton>("ButtonDeleteTank");
        QVERIFY(del->isEnabled() && del->isVisible());
        core::UserInteraction::setNextInput(QStringLiteral("no"));
        QTest::mouseClick(del, Qt::LeftButton);
        QCOMPARE(test::count(p.ws->datenmodul().connection(), QStringLiteral("TANK")), 1);
        core::UserInteraction::setNextInput(p.ws->text(1090).toLower());
        QTest::mouseClick(del, Qt::LeftButton);
        QCOMPARE(test::count(p.ws->datenmodul().connection(), QStringLiteral("TANK")), 0);
        QVERIFY(text(p, "LabelActualVolume").isEmpty());
        QVERIFY(!del->isEnabled());
    }

    // The refill's moment and the overview's period show the present each
    // time the tab is shown, until the user sets them. A withdrawal is a
    // negative booking, one that would take the level below zero is asked
    // about first; the capacity changes on its own.
    void bookingsAndTheClock()
    {
        core::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
        Program p;
        test::prepare(p, {tank("011", 5000, 1000, "2026-05-04 08:00:00")});
        p.start();
        showOverview(p);
        auto *date = p.find<QDateEdit>("DateTimePickerFuelDate");
        auto *time = p.find<QTimeEdit>("DateTimePickerFuelTime");
        auto *upTo = p.find<QDateEdit>("DateTimePickerDataUpTo");
        QCOMPARE(QDateTime(date->date(), time->time()), core::Clock::now());

        // A day later, the tab shown again.
        const auto showAgain = [&p] {
            p.tabs()->setCurrentWidget(p.find<QWidget>("TabSheetQuorvane"));
            showOverview(p);
        };
        clock.set(QDateTime(QDate(2026, 5, 5), QTime(9, 30)));
        showAgain();
        QCOMPARE(QDateTime(date->date(), time->time()), core::Clock::now());
        QCOMPARE(upTo->date(), QDate(2026, 5, 5));
        QCOMPARE(p.find<QDateEdit>("DateTimePickerDataFrom")->date(), QDate(2026, 5, 1));
        // Set by the user, it stays.
        time->setTime(QTime(7, 0));
        clock.set(QDateTime(QDate(2026, 5, 5), QTime(10, 0)));
        showAgain();
        QCOMPARE(QDateTime(date->date(), time->time()), QDateTime(QDate(2026, 5, 5), QTime(7, 0)));

        auto *refill = p.find<QLineEdit>("EditTankZugang");
        auto *save = p.find<QPushButton>("ButtonSaveTankdata");
        refill->setText(QStringLiteral("-100"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("900.00"));
        QCOMPARE(text(p, "LabelChanging"), QStringLiteral("-100.00 "));
        QCOMPARE(text(p, "LabelTankDateTime"), QStringLiteral("5 May 2026  07:00:00 "));
        // Saved: the next booking starts at the present again.
        QCOMPARE(QDateTime(date->date(), time->time()), core::Clock::now());

        refill->setText(QStringLiteral("-950"));
        core::UserInteraction::setNextAnswer(false);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT ACTUALVALUE FROM TANK").toDouble(), 900.0);
        core::UserInteraction::setNextAnswer(true);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("-50.00"));
        QCOMPARE(p.find<QProgressBar>("GaugeTankInhalt")->value(), 0);
        QCOMPARE(p.scalar("SELECT COUNT(*) FROM TANKMOVEMENT WHERE KIND = 2").toInt(), 2);

        auto *capacity = p.find<QPushButton>("ButtonTankCapacity");
        QVERIFY(capacity->isVisible() && capacity->isEnabled());
        core::UserInteraction::setNextInput(QStringLiteral("abc"));
        QTest::mouseClick(capacity, Qt::LeftButton);
        QCOMPARE(core::UserInteraction::takeShownMessages().size(), 1);
        QCOMPARE(text(p, "LabelMaxInhalt"), QStringLiteral("5000"));
        core::UserInteraction::setNextInput(QStringLiteral("6000"));
        QTest::mouseClick(capacity, Qt::LeftButton);
        QCOMPARE(text(p, "LabelMaxInhalt"), QStringLiteral("6000"));
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("-50.00"));
        QCOMPARE(p.scalar("SELECT CAPACITY FROM TANK").toDouble(), 6000.0);
        // A product without a tank has none to change.
        showProduct(p, QStringLiteral("012"));
        QVERIFY(!capacity->isEnabled());
    }

    // Input that is no number stores nothing and says why; a warning level
    // is stored in litres from the display unit and removed by an empty
    // field.
    void badInputStoresNothing()
    {
        core::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
        Program p;
        test::prepare(p, {tank("011", 5000, 1000, "2026-05-04 08:00:00")});
        p.start();
        showOverview(p);
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("1000.00"));
        // The shown tank follows a change of the display unit.
        p.find<QRadioButton>("RadioButtonGallons")->click();
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("264.17"));
        QCOMPARE(text(p, "LabelMaxInhalt"), QStringLiteral("1321"));

        auto *refill = p.find<QLineEdit>("EditTankZugang");
        refill->setText(QStringLiteral("1.2.3"));
        QTest::mouseClick(p.find<QPushButton>("ButtonSaveTankdata"), Qt::LeftButton);
        QCOMPARE(core::UserInteraction::takeShownMessages().size(), 1);
        QCOMPARE(p.scalar("SELECT FUELLING FROM TANK").toDouble(), 300.0);

        auto *warn = p.find<QLineEdit>("EditTankWarnLevel");
        QVERIFY(warn->isEnabled());
        warn->setText(QStringLiteral("lots"));
        emit warn->editingFinished();
        QCOMPARE(core::UserInteraction::takeShownMessages().size(), 1);
        QVERIFY(p.scalar("SELECT WARNLEVEL FROM TANK").isNull());
        QCOMPARE(warn->text(), QString());

        warn->setText(QStringLiteral("26.42"));
        emit warn->editingFinished();
        QCOMPARE_LE(std::abs(p.scalar("SELECT WARNLEVEL FROM TANK").toDouble() - 100.0), 0.05);
        QCOMPARE(warn->text(), QStringLiteral("26.42"));
        warn->clear();
        emit warn->editingFinished();
        QVERIFY(p.scalar("SELECT WARNLEVEL FROM TANK").isNull());
    }

    // With the overview shown, dispensings through vrk-sim lower the level
    // without a click; the one that crosses the warning level gives one
    // balloon and the status text, later ones below it none, and a refill
    // above it clears the status bar.
    void dispensingsLowerTheLevelAndCrossTheWarningOnce()
    {
        Program p;
        p.timeScale = 0.2;
        test::prepare(p,
            {tank("011", 1000, 100, "2020-01-01 00:00:00", "98"), order("7001"), order("7002"), order("7003"),
                QStringLiteral("UPDATE QUALITY SET QUALITY = '011' WHERE VRK = 0")});
        test::SimulatorProcess sim({QStringLiteral("--controller"), QStringLiteral("0:t")});
        p.start();
        QSignalSpy balloons(p.find<app::MainTrayIcon>("TrayIcon"), &app::MainTrayIcon::warningShown);
        test::connectToSimulator(p, sim);
        if (QTest::currentTestFailed())
            return;
        showOverview(p);
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("100.00"));
        QVERIFY(!p.find<app::MainStatusBar>("StatusBarMain")->showsTankWarning());

        const auto dispense = [&](int point, const char *number) {
            sim.command(QStringLiteral("flow 0 %1 1 1.5 3 17").arg(point));
            sim.command(QStringLiteral("key 0 %1 %2").arg(point).arg(QLatin1String(number)));
            QVERIFY2(!sim.waitFor(QStringLiteral("END 0 %1 3").arg(point)).isEmpty(), qPrintable(sim.lines.join('\n')));
        };
        dispense(1, "7001");
        QTRY_COMPARE_WITH_TIMEOUT(text(p, "LabelActualVolume"), QStringLiteral("98.50"), 10000);
        QCOMPARE(balloons.count(), 0);

        dispense(2, "7002");
        QTRY_COMPARE_WITH_TIMEOUT(text(p, "LabelActualVolume"), QStringLiteral("97.00"), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(balloons.count(), 1, 5000);
        QCOMPARE(balloons.at(0).at(0).toString(), p.ws->text(10110) + QStringLiteral(": 011 (011) 97.00 ltr"));
        QVERIFY(p.find<app::MainStatusBar>("StatusBarMain")->showsTankWarning());
        QCOMPARE(p.statusText(0).left(10), p.ws->text(10110).left(10));
        QCOMPARE(text(p, "LabelTankWarning"), p.ws->text(10110));

        // A refill being typed stays while the level follows a dispensing.
        auto *refill = p.find<QLineEdit>("EditTankZugang");
        refill->setText(QStringLiteral("500"));
        dispense(3, "7003");
        QTRY_COMPARE_WITH_TIMEOUT(text(p, "LabelActualVolume"), QStringLiteral("95.50"), 10000);
        QTest::qWait(300);
        QCOMPARE(balloons.count(), 1);
        QCOMPARE(refill->text(), QStringLiteral("500"));

        QTest::mouseClick(p.find<QPushButton>("ButtonSaveTankdata"), Qt::LeftButton);
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("595.50"));
        QVERIFY(!p.find<app::MainStatusBar>("StatusBarMain")->showsTankWarning());
        QCOMPARE(p.statusText(0), app::MainStatusBar::FixedNotice);
        QCOMPARE(balloons.count(), 1);
    }

    // Left open for hours, the refill's date and time follow the program's
    // clock; a refill saved without touching them is booked at the moment
    // of the click, and a first refill takes off only what was dispensed
    // since then.
    void theRefillMomentFollowsTheClockWhileShown()
    {
        core::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(8, 0)));
        Program p;
        test::prepare(p, {dispensed("013", 40, "2026-05-04 10:00:00")});
        p.start();
        showOverview(p);
        showProduct(p, QStringLiteral("013"));
        auto *date = p.find<QDateEdit>("DateTimePickerFuelDate");
        auto *time = p.find<QTimeEdit>("DateTimePickerFuelTime");
        auto *refill = p.find<QLineEdit>("EditTankZugang");
        core::UserInteraction::setNextInput(QStringLiteral("2500"));
        refill->setFocus();
        QTest::keyClicks(refill, QStringLiteral("1000"));
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("960"));

        clock.set(QDateTime(QDate(2026, 5, 4), QTime(14, 0)));
        QTRY_COMPARE(QDateTime(date->date(), time->time()), core::Clock::now());
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("1000"));

        // Clicked before the fields moved on to it.
        clock.set(QDateTime(QDate(2026, 5, 4), QTime(14, 0, 30)));
        QTest::mouseClick(p.find<QPushButton>("ButtonSaveTankdata"), Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT FUELLINGDATE FROM TANK WHERE QUALITY = '013'").toDateTime(), core::Clock::now());
        QCOMPARE(p.scalar("SELECT ACTUALVALUE FROM TANK WHERE QUALITY = '013'").toDouble(), 1000.0);
    }

    // Every quantity field of the tank takes the workstation's decimal mark
    // and the dot; anything else books nothing and says what is wrong, in
    // the display language.
    void quantityFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // litres; invalid: refused
        QTest::addColumn<QString>("message"); // what the refusal says

        const QVariant refused;
        const QString germanAbc = QStringLiteral(
            "\"abc\" is not a quantity. Use digits with at most one decimal mark, such as 120,5 or 120.5.");
        QTest::newRow("booking, German, comma") << "booking"
                                                << "de_DE"
                                                << "120,5" << QVariant(120.5) << QString();
        QTest::newRow("booking, German, dot") << "booking"
                                              << "de_DE"
                                              << "120.5" << QVariant(120.5) << QString();
        QTest::newRow("booking, English, dot") << "booking"
                                               << "en_US"
                                               << "120.5" << QVariant(120.5) << QString();
        QTest::newRow("booking, English, comma")
            << "booking"
            << "en_US"
            << "120,5" << refused
            << "Stock change (+/-): \"120,5\" is not a quantity. Use digits with at most one decimal mark, such as "
               "120.5.";
        QTest::newRow("booking, letters") << "booking"
                                          << "de_DE"
                                          << "abc" << refused << QStringLiteral("Stock change (+/-): ") + germanAbc;
        QTest::newRow("capacity, German, comma") << "capacity"
                                                 << "de_DE"
                                                 << "6000,5" << QVariant(6000.5) << QString();
        QTest::newRow("capacity, letters") << "capacity"
                                           << "de_DE"
                                           << "abc" << refused << QStringLiteral("Tank capacity in ltr: ") + germanAbc;
        QTest::newRow("capacity, 0") << "capacity"
                                     << "en_US"
                                     << "0" << refused
                                     << "Tank capacity in ltr: The capacity must be above 0 and at most 9999999 ltr.";
        QTest::newRow("warning level, German, comma") << "warn"
                                                      << "de_DE"
                                                      << "95,5" << QVariant(95.5) << QString();
        QTest::newRow("warning level, letters")
            << "warn"
            << "en_US"
            << "abc" << refused
            << "Warning level: \"abc\" is not a quantity. Use digits with at most one decimal mark, such as 120.5.";
        QTest::newRow("warning level, negative")
            << "warn"
            << "en_US"
            << "-1" << refused << "Warning level: The warning level must lie between 0 and 9999999 ltr.";
    }

    void quantityFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        core::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
        Program p;
        test::prepare(p, {tank("011", 5000, 1000, "2026-05-04 08:00:00")});
        p.start();
        showOverview(p);
        QLocale::setDefault(QLocale(locale));

        QString column;
        if (field == QLatin1String("booking")) {
            column = QStringLiteral("FUELLING");
            p.find<QLineEdit>("EditTankZugang")->setText(typed);
            QTest::mouseClick(p.find<QPushButton>("ButtonSaveTankdata"), Qt::LeftButton);
        } else if (field == QLatin1String("capacity")) {
            column = QStringLiteral("CAPACITY");
            core::UserInteraction::setNextInput(typed);
            QTest::mouseClick(p.find<QPushButton>("ButtonTankCapacity"), Qt::LeftButton);
        } else {
            column = QStringLiteral("WARNLEVEL");
            auto *warn = p.find<QLineEdit>("EditTankWarnLevel");
            warn->setText(typed);
            emit warn->editingFinished();
        }
        const QVariant value = p.scalar(QStringLiteral("SELECT %1 FROM TANK").arg(column));
        const QStringList shown = core::UserInteraction::takeShownMessages();
        if (stored.isValid()) {
            QVERIFY2(shown.isEmpty(), qPrintable(shown.join('\n')));
            QCOMPARE(value.toDouble(), stored.toDouble());
        } else {
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown[0], p.ws->text(1030) + QLatin1Char('\n') + message);
            const QVariant before = field == QLatin1String("booking")
                ? QVariant(300.0)
                : (field == QLatin1String("capacity") ? QVariant(5000.0) : QVariant());
            QCOMPARE(value.isNull(), before.isNull());
            if (!before.isNull())
                QCOMPARE(value.toDouble(), before.toDouble());
            QCOMPARE(p.scalar("SELECT COUNT(*) FROM TANKMOVEMENT WHERE KIND = 2").toInt(), 0);
        }
    }

    // A withdrawal below zero and a refill above the capacity are real
    // questions, naming the level they would leave (and the capacity), with
    // No as the default; No books nothing.
    void bookingsOutsideTheTankAsk_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("question");
        QTest::addColumn<double>("level");
        QTest::newRow("below zero") << "-950"
                                    << "This would take the tank level below zero, to -50.00 ltr. Book it anyway?"
                                    << -50.0;
        QTest::newRow("above the capacity")
            << "200"
            << "This would raise the tank level to 1100.00 ltr, above the capacity of 1000 ltr. Book it anyway?"
            << 1100.0;
    }

    void bookingsOutsideTheTankAsk()
    {
        QFETCH(QString, typed);
        QFETCH(QString, question);
        QFETCH(double, level);
        core::FixedClock clock(QDateTime(QDate(2026, 5, 4), QTime(12, 0)));
        Program p;
        test::prepare(p, {tank("011", 1000, 900, "2026-05-04 08:00:00")});
        p.start();
        showOverview(p);
        auto *save = p.find<QPushButton>("ButtonSaveTankdata");
        p.find<QLineEdit>("EditTankZugang")->setText(typed);

        core::UserInteraction::setNextAnswer(false);
        QTest::mouseClick(save, Qt::LeftButton);
        const auto asked = core::UserInteraction::takeAskedQuestions();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].title, text(p, "Label64"));
        QCOMPARE(asked[0].text, question);
        QVERIFY(asked[0].byDefault == core::UserInteraction::DefaultAnswer::No);
        QCOMPARE(p.scalar("SELECT ACTUALVALUE FROM TANK").toDouble(), 900.0);
        QCOMPARE(p.scalar("SELECT COUNT(*) FROM TANKMOVEMENT WHERE KIND = 2").toInt(), 0);

        core::UserInteraction::setNextAnswer(true);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(p.scalar("SELECT ACTUALVALUE FROM TANK").toDouble(), level);
    }

    // The tank box and the warning watch follow the tank store, whoever
    // writes through it: the shown tank, its warning and the balloon come
    // without a click, and a new warning level is announced again.
    void writesThroughTheStoreShowWithoutAClick()
    {
        Program p;
        test::prepare(p, {tank("011", 1000, 100, "2020-01-01 00:00:00", "98")});
        p.start();
        QSignalSpy balloons(p.find<app::MainTrayIcon>("TrayIcon"), &app::MainTrayIcon::warningShown);
        auto *statusBar = p.find<app::MainStatusBar>("StatusBarMain");
        showOverview(p);
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("100.00"));
        QVERIFY(text(p, "LabelTankWarning").isEmpty());
        tanks::TankStore &store = p.ws->tanks();
        const db::TUmrechnungsEinheit unit = p.ws->username().Einheit;

        store.book(QStringLiteral("011"), -5, core::Clock::now(), 1000, unit);
        QCOMPARE(text(p, "LabelActualVolume"), QStringLiteral("95.00"));
        QCOMPARE(text(p, "LabelTankWarning"), p.ws->text(10110));
        QCOMPARE(balloons.count(), 1);
        QVERIFY(statusBar->showsTankWarning());

        // Still low under a new warning level: told again.
        store.saveWarnLevel(QStringLiteral("011"), 97, unit);
        QCOMPARE(p.find<QLineEdit>("EditTankWarnLevel")->text(), QStringLiteral("97.00"));
        QCOMPARE(balloons.count(), 2);
        store.saveWarnLevel(QStringLiteral("011"), 90, unit);
        QVERIFY(text(p, "LabelTankWarning").isEmpty());
        QVERIFY(!statusBar->showsTankWarning());
        QCOMPARE(balloons.count(), 2);

        store.changeCapacity(QStringLiteral("011"), 2000, unit);
        QCOMPARE(text(p, "LabelMaxInhalt"), QStringLiteral("2000"));
        store.remove(QStringLiteral("011"));
        QVERIFY(text(p, "LabelActualVolume").isEmpty());
        QVERIFY(!statusBar->showsTankWarning());
        QVERIFY(p.errorLog().isEmpty());
    }

    // A tank that is low when the program starts is told once at start-up.
    void aLowTankIsToldAtStartUp()
    {
        Program p;
        test::prepare(
            p, {tank("012", 1000, 50, "2020-01-01 00:00:00", "60"), tank("013", 1000, 50, "2020-01-01 00:00:00")});
        p.create();
        QSignalSpy balloons(p.find<app::MainTrayIcon>("TrayIcon"), &app::MainTrayIcon::warningShown);
        p.start();
        QCOMPARE(balloons.count(), 1);
        QVERIFY(balloons.at(0).at(0).toString().endsWith(QStringLiteral("(012) 50.00 ltr")));
        QVERIFY(p.find<app::MainStatusBar>("StatusBarMain")->showsTankWarning());
        p.ws->dispensings().announceLinkChange(true, true);
        QCOMPARE(balloons.count(), 1);
    }
};

QTEST_MAIN(TestTankWindow)
#include "tst_tankwindow.moc"
