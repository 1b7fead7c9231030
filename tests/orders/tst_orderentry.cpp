// Order entry without a window: the order text the controllers receive, what
// the fields accept and how they are tidied, the preset limits, and the
// order rows on a real database.

#include "DbTest.h"

#include "db/DispensingTable.h"
#include "db/GridModel.h"
#include "device/Telegram.h"
#include "masterdata/DisplayUnit.h"
#include "masterdata/ProductNames.h"
#include "orders/CreateOrder.h"
#include "orders/OpenOrdersQuery.h"
#include "orders/OrderEntry.h"
#include "orders/OrderStore.h"
#include "results/ResultDataQuery.h"

#include <QSignalSpy>
#include <QTest>

using namespace qv;
using namespace qv::orders;

class TestOrderEntry : public QObject {
    Q_OBJECT
private slots:
    // The locale is reset to C before each test function. The grids' display text follows the
    // default locale, as the German check in tst_openorders shows, and aTypedQuantityShowsAsTyped
    // expects dots.
    void init() { QLocale::setDefault(QLocale::c()); }

    void orderText_data()
    {
        QTest::addColumn<QString>("typed"); // the order number field
        QTest::addColumn<bool>("blanks"); // pad with blanks
        QTest::addColumn<QString>("quality"); // "000" with the product option off
        QTest::addColumn<double>("entered"); // display unit
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("gateway");
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("additional");
        QTest::addColumn<QString>("stored"); // ORDERNUMBER
        QTest::addColumn<double>("soll"); // litres
        QTest::addColumn<QString>("expected"); // the 75 characters, blanks as '_'

        // Blanks are written as '_' in the expectations. t40 is an empty 40-character additional
        // text, and b12 a run of 12 blanks ahead of it.
        const QString t40 = QString(40, QLatin1Char('_'));
        const QString b12 = QString(12, QLatin1Char('_'));
        // Reading of the expected text, from this row: V, then the 11-character number (here nine
        // blanks then 12), the quality's last digit, five preset digits (12500 for 12.5 litres)
        // and the four-digit position. Then come 12 blanks, 40 places for the additional text and
        // finally the quality's middle digit: 1+11+1+5+4+12+40+1 = 75.
        QTest::newRow("blanks: nine blanks, then 12") << "00012" << true << "011" << 12.5 << "ltr" << false << "0000"
                                                      << ""
                                                      << "12" << 12.5 << "V_________121125000000" + b12 + t40 + "1";
        // With blanks off, the number is padded with zeros instead.
        QTest::newRow("zeros: nine zeros, then 12") << "00012" << false << "011" << 12.5 << "ltr" << false << "0000"
                                                    << ""
                                                    << "12" << 12.5 << "V000000000121125000000" + b12 + t40 + "1";
        // Quality 000 puts 0 in both quality places, and a preset of 1 litre gives 01000.
        QTest::newRow("no product: both digits 0") << "4711" << false << "000" << 1.0 << "ltr" << false << "0000"
                                                   << ""
                                                   << "4711" << 1.0 << "V000000047110010000000" + b12 + t40 + "0";
        // 023 puts its 3 after the number and its 2 at the end.
        QTest::newRow("product 023: 3 and 2") << "4711" << false << "023" << 0.0 << "ltr" << false << "0007"
                                              << ""
                                              << "4711" << 0.0 << "V000000047113000000007" + b12 + t40 + "2";
        QTest::newRow("group 020: 0 and 2") << "4711" << false << "020" << 0.0 << "ltr" << false << "0007"
                                            << ""
                                            << "4711" << 0.0 << "V000000047110000000007" + b12 + t40 + "2";
        // 5 gal are 18.927... litres, stored so; the field carries hundredths.
        QTest::newRow("gallons 5.00: 18.93 litres in the field")
            << "88" << false << "011" << 5.0 << "gal" << false << "0001"
            << ""
            << "88" << 5.0 / 0.264172052 << "V000000000881189300001" + b12 + t40 + "1";
        // 12.5 gal are 47.3176 litres, written as 47320, like 18930 for the 18.93 of the row
        // before.
        QTest::newRow("gallons 12.5: 47.32 litres in the field")
            << "88" << false << "011" << 12.5 << "gal" << false << "0001"
            << ""
            << "88" << 12.5 / 0.264172052 << "V000000000881473200001" + b12 + t40 + "1";
        // In pints, 12.5 / 2.11337642 = 5.9148 litres. With gateway the five digits hold
        // hundredths of a litre, so 00591.
        QTest::newRow("pints 12.5, gateway: 5.91 litres")
            << "88" << false << "011" << 12.5 << "pt" << true << "0001"
            << ""
            << "88" << 12.5 / 2.11337642 << "V000000000881005910001" + b12 + t40 + "1";
        // The same 12.5 litres give 12500 without gateway and 01250 with it.
        QTest::newRow("gateway: hundredths of a litre") << "88" << false << "011" << 12.5 << "ltr" << true << "0001"
                                                        << ""
                                                        << "88" << 12.5 << "V000000000881012500001" + b12 + t40 + "1";
        // 999.99 litres fill the five gateway digits as 99999.
        QTest::newRow("gateway at the largest preset") << "88" << false << "011" << 999.99 << "ltr" << true << "0001"
                                                       << ""
                                                       << "88" << 999.99 << "V000000000881999990001" + b12 + t40 + "1";
        QTest::newRow("no preset: 00000") << "88" << false << "011" << 0.0 << "ltr" << false << "0001"
                                          << ""
                                          << "88" << 0.0 << "V000000000881000000001" + b12 + t40 + "1";
        // The additional text is left-aligned in its 40 places, and with blanks on, 88 is padded
        // by nine blanks.
        QTest::newRow("additional text in 40")
            << "88" << true << "012" << 0.0 << "ltr" << false << "0002"
            << "brake service"
            << "88" << 0.0 << "V_________882000000002" + b12 + "brake_service" + t40.left(27) + "1";
        // The number is trimmed, and Ö counts as one of the 11 characters: 7 zeros, then ABÖ1.
        QTest::newRow("letters and umlauts") << " ABÖ1 " << false << "011" << 0.0 << "ltr" << false << "0000"
                                             << ""
                                             << "ABÖ1" << 0.0 << "V0000000ABÖ11000000000" + b12 + t40 + "1";
    }
    void orderText()
    {
        QFETCH(QString, typed);
        QFETCH(bool, blanks);
        QFETCH(QString, quality);
        QFETCH(double, entered);
        QFETCH(QString, unit);
        QFETCH(bool, gateway);
        QFETCH(QString, position);
        QFETCH(QString, additional);
        QFETCH(QString, stored);
        QFETCH(double, soll);
        QFETCH(QString, expected);

        db::TUmrechnungsEinheit u;
        u.setUnit(unit);
        // Leading zeros and surrounding blanks go: 00012 is stored as 12 and " ABÖ1 " as ABÖ1.
        const QString number = NormalizeOrderNumber(typed);
        QCOMPARE(number, stored);
        // The expected litres are the entered value divided by the unit's factor, 5 / 0.264172052
        // for gallons. For ltr they equal the entered value.
        const double litres = LitresFromEntered(entered, u.FaktorZahl);
        QCOMPARE(litres, soll);

        OrderTextFields f;
        f.orderNumber = number;
        f.blanks = blanks;
        f.quality = quality;
        f.litres = litres;
        f.gateway = gateway;
        f.position = position;
        f.additional = additional;
        const QString text = BuildOrderText(f);
        QCOMPARE(text.size(), OrderTextLength);
        // Blanks are swapped for '_' on a copy, so text itself keeps its blanks.
        QCOMPARE(QString(text).replace(QLatin1Char(' '), QLatin1Char('_')), expected);
        // With the address in front, the frame is 80 characters.
        QCOMPARE(device::FrameTelegram(QStringLiteral("0") + text).size(), 80);
    }

    void deleteText()
    {
        // The third argument switches the padding in front of the number from zeros to blanks.
        // Everything from the number on is the same in both texts.
        QCOMPARE(BuildDeleteOrderText(QStringLiteral("12345"), QStringLiteral("0007"), false),
            QStringLiteral("L0000001234500007"));
        QCOMPARE(BuildDeleteOrderText(QStringLiteral("12345"), QStringLiteral("0007"), true),
            QStringLiteral("L      1234500007"));
    }

    void emptyOrZeroNumbersAreNoNumber_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << "";
        QTest::newRow("blanks") << "   ";
        // createAnOrder relies on this: its " 000 " row ends as NoNumber.
        QTest::newRow("zeros") << "0000";
        QTest::newRow("zeros in blanks") << " 00 ";
    }
    void emptyOrZeroNumbersAreNoNumber()
    {
        QFETCH(QString, typed);
        QVERIFY(NormalizeOrderNumber(typed).isEmpty());
    }

    void fieldsWhenLeft()
    {
        // With true the field shows the number without its leading zeros, and with false it is
        // padded with zeros to 11.
        QCOMPARE(OrderNumberFieldText(QStringLiteral("00012"), true), QStringLiteral("12"));
        QCOMPARE(OrderNumberFieldText(QStringLiteral("12"), false), QStringLiteral("00000000012"));
        // An empty field stays empty instead of turning into eleven zeros.
        QCOMPARE(OrderNumberFieldText(QString(), false), QString());
        // A position is padded with zeros to four digits, and an empty one becomes 0000.
        QCOMPARE(PositionFieldText(QStringLiteral("7")), QStringLiteral("0007"));
        QCOMPARE(PositionFieldText(QString()), QStringLiteral("0000"));
    }

    void pastedTextKeepsOnlyWhatTheKeysAllow()
    {
        // From A-12_ä/ß€7 only A, 1, 2, ä and 7 survive; the hyphen, underscore, slash, ß and euro
        // sign are dropped.
        QCOMPARE(FilterOrderNumber(QStringLiteral("A-12_ä/ß€7")), QStringLiteral("A12ä7"));
        // Digits and the comma pass, but the sign, the e, the blank and the unit are dropped, so
        // -1e3,5 l becomes 13,5.
        QCOMPARE(FilterPreset(QStringLiteral("-1e3,5 l")), QStringLiteral("13,5"));
        // Only digits pass for a position: 0x7 keeps 0 and 7.
        QCOMPARE(FilterPosition(QStringLiteral("0x7")), QStringLiteral("07"));
    }

    // The preset field in the desktop's form and with a dot. Leaving it
    // corrects what is no number or outside the limits and says which
    // correction it made; an order made without the field (CheckPreset)
    // refuses the same texts.
    void presetField_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<int>("problem");
        QTest::addColumn<double>("value"); // display unit, when it is a number
        QTest::addColumn<QString>("shown"); // after the field is left

        using P = PresetProblem;
        QTest::newRow("English, dot") << "en_US"
                                      << "12.5" << 0.0 << 99.99 << int(P::None) << 12.5 << "12.50";
        // In en_US the comma is no decimal mark. A text that is no number is shown as the minimum,
        // here 0.00.
        QTest::newRow("English, comma") << "en_US"
                                        << "12,5" << 0.0 << 99.99 << int(P::NotANumber) << 0.0 << "0.00";
        QTest::newRow("German, comma") << "de_DE"
                                       << "12,5" << 0.0 << 99.99 << int(P::None) << 12.5 << "12,50";
        // A dot is accepted as the decimal mark in German too, next to the comma.
        QTest::newRow("German, dot") << "de_DE"
                                     << "12.5" << 0.0 << 99.99 << int(P::None) << 12.5 << "12,50";
        // German grouping is not read: 1.2,5 is refused instead of being taken as 12.5.
        QTest::newRow("German, grouped") << "de_DE"
                                         << "1.2,5" << 0.0 << 99.99 << int(P::NotANumber) << 0.0 << "0,00";
        QTest::newRow("two dots") << "C"
                                  << "1.2.5" << 0.0 << 99.99 << int(P::NotANumber) << 0.0 << "0.00";
        QTest::newRow("marks only") << "C"
                                    << ",." << 0.0 << 99.99 << int(P::NotANumber) << 0.0 << "0.00";
        QTest::newRow("a dot alone") << "de_DE"
                                     << "." << 0.0 << 99.99 << int(P::NotANumber) << 0.0 << "0,00";
        // An empty field is no problem and means no preset, shown as 0.00.
        QTest::newRow("empty: no preset") << "C"
                                          << "" << 0.0 << 99.99 << int(P::None) << 0.0 << "0.00";
        // In German, 1.005 is read with the dot as decimal mark, not as a grouped 1005. Decimals
        // beyond two are kept; two is the fewest shown.
        QTest::newRow("three decimals kept") << "de_DE"
                                             << "1.005" << 0.0 << 99.99 << int(P::None) << 1.005 << "1,005";
        QTest::newRow("at the maximum") << "de_DE"
                                        << "99,99" << 0.0 << 99.99 << int(P::None) << 99.99 << "99,99";
        // Above the limit, the check still reports the typed 150 while the correction shows the
        // maximum.
        QTest::newRow("150 above 99.99") << "C"
                                         << "150" << 0.0 << 99.99 << int(P::AboveMaximum) << 150.0 << "99.99";
        // The limit holds to the hundredth: 26.42 exceeds 26.41, the gallon limit without gateway.
        QTest::newRow("a hundredth above") << "C"
                                           << "26.42" << 0.0 << 26.41 << int(P::AboveMaximum) << 26.42 << "26.41";
        // Below the minimum, the field shows the minimum.
        QTest::newRow("below the minimum") << "C"
                                           << "0.5" << 1.0 << 99.99 << int(P::BelowMinimum) << 0.5 << "1.00";
        QTest::newRow("not a number: the minimum") << "C"
                                                   << "1.2.5" << 1.0 << 99.99 << int(P::NotANumber) << 0.0 << "1.00";
    }
    void presetField()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(int, problem);
        QFETCH(double, value);
        QFETCH(QString, shown);
        const PresetCheck check = CheckPreset(typed, min, max, QLocale(locale));
        QCOMPARE(int(check.problem), problem);
        // A text that is no number has no value to compare.
        if (check.problem != PresetProblem::NotANumber)
            QCOMPARE(check.value, value);
        const PresetCorrection corrected = CorrectPreset(typed, min, max, QLocale(locale));
        QCOMPARE(int(corrected.problem), problem);
        QCOMPARE(corrected.text, shown);
        // PresetFieldText gives the same text as the correction. Taking that text again passes:
        // 99.99 at a maximum of 99.99 and 1.00 at a minimum of 1 both check as None.
        QCOMPARE(PresetFieldText(typed, min, max, QLocale(locale)), shown);
        // What the field shows after the correction is taken as it is.
        QCOMPARE(int(CheckPreset(shown, min, max, QLocale(locale)).problem), int(PresetProblem::None));
    }

    // The order number field holds 11 characters like a field of that
    // length: an edit keeps what fits of what it inserts, and names the rest.
    void orderNumberHeldToElevenCharacters_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after"); // what the edit would give
        QTest::addColumn<QString>("kept");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("cut");

        // Under 11 characters, the edit passes unchanged and nothing is cut.
        QTest::newRow("fits") << "1234"
                              << "12345"
                              << "12345" << 5 << "";
        // The first 11 of the 15 pasted digits stay, and the cursor sits after them.
        QTest::newRow("15 digits pasted into an empty field") << ""
                                                              << "123456789012345"
                                                              << "12345678901" << 11 << "2345";
        QTest::newRow("a twelfth key at the end") << "12345678901"
                                                  << "123456789019"
                                                  << "12345678901" << 11 << "9";
        // A key typed into a full field is refused. The text stays as before, X is named as cut,
        // and the cursor stays where X went in, after 123.
        QTest::newRow("a key in the middle of a full field") << "12345678901"
                                                             << "123X45678901"
                                                             << "12345678901" << 3 << "X";
        // Of the eight x inserted after ABC, five fit beside the remaining 123, and the cursor
        // follows the last kept x, at 8.
        QTest::newRow("a paste between") << "ABC123"
                                         << "ABCxxxxxxxx123"
                                         << "ABCxxxxx123" << 8 << "xxx";
        // Six A replace the five selected digits 34567. The one A too many is cut, and the cursor
        // follows the fifth A, at 7.
        QTest::newRow("a paste over a selection") << "12345678901"
                                                  << "12AAAAAA8901"
                                                  << "12AAAAA8901" << 7 << "A";
        // When the added character matches its neighbours, the insertion is taken to be at the
        // end, so the cursor is at 11.
        QTest::newRow("the same character again") << "11111111111"
                                                  << "111111111111"
                                                  << "11111111111" << 11 << "1";
    }
    void orderNumberHeldToElevenCharacters()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, kept);
        QFETCH(int, cursor);
        QFETCH(QString, cut);
        const OrderNumberEdit edit = HoldOrderNumber(before, after);
        QCOMPARE(edit.text, kept);
        QCOMPARE(edit.cut, cut);
        // The cursor is checked only when something was cut.
        if (!cut.isEmpty())
            QCOMPARE(edit.cursor, cursor);
    }

    void presetLimitsPerUnit_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("without");
        QTest::addColumn<double>("with");
        // The limits are 99.99 and 999.99 litres converted and rounded to the hundredth. 99.99 ×
        // 0.264172052 = 26.4146 gives 26.41 gal, and 99.99 × 2.11337642 = 211.3165 gives 211.32
        // pt.
        QTest::newRow("litres") << "ltr" << 99.99 << 999.99;
        QTest::newRow("gallons") << "gal" << 26.41 << 264.17;
        QTest::newRow("pints") << "pt" << 211.32 << 2113.36;
        QTest::newRow("quarts") << "qt" << 105.66 << 1056.68;
    }
    void presetLimitsPerUnit()
    {
        QFETCH(QString, unit);
        QFETCH(double, without);
        QFETCH(double, with);
        db::TUmrechnungsEinheit u;
        u.setUnit(unit);
        // Rounding can put a limit a hair above its litre value: 211.32 pt are 99.9917 litres. The
        // QuantityField checks after these comparisons confirm that such a value still gives
        // PresetLength characters.
        QCOMPARE(masterdata::MaxPresetFor(false, u.FaktorZahl), without);
        QCOMPARE(masterdata::MaxPresetFor(true, u.FaktorZahl), with);
        // The largest preset of a unit, in litres, still fits the five digits.
        QCOMPARE(QuantityField(LitresFromEntered(without, u.FaktorZahl), false).size(), PresetLength);
        QCOMPARE(QuantityField(LitresFromEntered(with, u.FaktorZahl), true).size(), PresetLength);
    }

    void ordersOnTheDatabase()
    {
        test::ProgramDataDir dir;
        db::FbConnection db;
        test::attachFile(db, dir.databaseFile());
        // Only the table's own calls are announced. The direct SQL of test::run below does not
        // move the spies' counts.
        db::DispensingTable table(db);
        // Every change of the open orders is announced; a change by hand of
        // the status also reaches the results.
        QSignalSpy ordersChanged(&table, &db::DispensingTable::ordersChanged);
        QSignalSpy resultsChanged(&table, &db::DispensingTable::resultsChanged);

        NewOrder order;
        order.orderNumber = QStringLiteral("12");
        order.position = QStringLiteral("0003");
        order.quality = QStringLiteral("023");
        order.additional = QStringLiteral("brake service");
        order.soll = 18.93;
        order.created = QDateTime(QDate(2026, 12, 12), QTime(9, 15));
        // insertOrder returns the new row's key, which is positive.
        const qint64 key = table.insertOrder(order);
        QVERIFY(key > 0);
        // The WHERE suffix is shared by the single-column reads below.
        const QString row = QStringLiteral(" FROM DISPENSINGDATA WHERE DISPENSING = %1").arg(key);
        QCOMPARE(test::scalar(db, "SELECT STATUS" + row).toInt(), 0);
        QCOMPARE(test::scalar(db, "SELECT SOLL" + row).toDouble(), 18.93);
        QCOMPARE(test::scalar(db, "SELECT QUALITY" + row).toString(), QStringLiteral("023"));
        QCOMPARE(test::scalar(db, "SELECT ADDITIONAL" + row).toString(), QStringLiteral("brake service"));
        QCOMPARE(test::scalar(db, "SELECT DISPENSINGDATETIME" + row).toDateTime(), order.created);
        // insertOrder accepts the same number and position again and gives the second row a larger
        // key. Refusing an open duplicate is CreateOrder's AlreadyOpen outcome, tested below.
        QVERIFY(table.insertOrder(order) > key);
        QCOMPARE(ordersChanged.count(), 2);

        // Open with status 0 to 3 blocks the number and position; 4 and 6 do not.
        test::run(db, QStringLiteral("DELETE FROM DISPENSINGDATA WHERE DISPENSING > %1").arg(key));
        for (int status : {0, 1, 2, 3}) {
            test::run(
                db, QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = %1 WHERE DISPENSING = %2").arg(status).arg(key));
            QVERIFY2(
                table.isOrderOpen(QStringLiteral("12"), QStringLiteral("0003")), qPrintable(QString::number(status)));
        }
        // Both number and position must match: another position finds nothing.
        QVERIFY(!table.isOrderOpen(QStringLiteral("12"), QStringLiteral("0004")));
        // 120 does not match 12, so the number is not compared as a prefix.
        QVERIFY(!table.isOrderOpen(QStringLiteral("120"), QStringLiteral("0003")));
        for (int status : {4, 6}) {
            test::run(
                db, QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = %1 WHERE DISPENSING = %2").arg(status).arg(key));
            QVERIFY(!table.isOrderOpen(QStringLiteral("12"), QStringLiteral("0003")));
        }

        // The count moves from 2 to 3 only here, since the status changes by SQL above were not
        // announced. This is also the first results announcement.
        table.setStatus(key, db::DispensingStatus::New);
        QCOMPARE(test::scalar(db, "SELECT STATUS" + row).toInt(), 0);
        QCOMPARE(ordersChanged.count(), 3);
        QCOMPARE(resultsChanged.count(), 1);
        // Deleting the only row leaves the table empty and is announced as well.
        table.deleteOrder(key);
        QCOMPARE(test::count(db, QStringLiteral("DISPENSINGDATA")), 0);
        QCOMPARE(ordersChanged.count(), 4);
        order.orderNumber = QStringLiteral("1");
        table.insertOrder(order);
        // Two more orders with number 1 bring the count to 6. The second is released by SQL, so
        // only the first stays new.
        const qint64 released = table.insertOrder(order);
        test::run(db, QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = 1 WHERE DISPENSING = %1").arg(released));
        // presetQuantity reads SOLL back, still 18.93.
        QCOMPARE(table.presetQuantity(released), 18.93);
        // Only the new order goes and the released one stays. One announcement brings the count to
        // 7, and the results hear nothing.
        table.deleteAllNewOrders();
        QCOMPARE(test::count(db, QStringLiteral("DISPENSINGDATA")), 1);
        QCOMPARE(ordersChanged.count(), 7);
        QCOMPARE(resultsChanged.count(), 1);
    }

    void productNamesAndTheProductList()
    {
        test::ProgramDataDir dir;
        db::FbConnection db;
        test::attachFile(db, dir.databaseFile());
        test::run(db, QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = '5W-30' WHERE QUALITY = '011'"));
        test::run(db, QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = 'AB0 oils' WHERE QUALITY = '010'"));
        test::run(db, QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = 'XY' WHERE QUALITY = '012'"));
        // A name comes back with a blank appended, and 010 gets " (Group) " after its name.
        QCOMPARE(qv::masterdata::GetQualitynameForNumber(db, QStringLiteral("011")), QStringLiteral("5W-30 "));
        QCOMPARE(
            qv::masterdata::GetQualitynameForNumber(db, QStringLiteral("010")), QStringLiteral("AB0 oils (Group) "));
        QCOMPARE(qv::masterdata::GetQualitynameForNumber(db, QStringLiteral("012")), QStringLiteral("XY "));
        // An unknown quality gives a single blank.
        QCOMPARE(qv::masterdata::GetQualitynameForNumber(db, QStringLiteral("999")), QStringLiteral(" "));

        // Every slot is first set to 000, then three slots get 023, 011 and 023 again.
        test::run(db, QStringLiteral("UPDATE QUALITY SET QUALITY = '000'"));
        test::run(db, QStringLiteral("UPDATE QUALITY SET QUALITY = '023' WHERE VRK = 0 AND POINT = 1"));
        test::run(db, QStringLiteral("UPDATE QUALITY SET QUALITY = '011' WHERE VRK = 1 AND POINT = 2"));
        test::run(db, QStringLiteral("UPDATE QUALITY SET QUALITY = '023' WHERE VRK = 2 AND POINT = 3"));
        // The list is sorted and holds 023 once, though two slots carry it; 010 and 020 appear
        // although no slot was given them.
        QCOMPARE(OrderQualityList(db), (QStringList{"000", "010", "011", "020", "023"}));
    }

    // Creating an order without a window: what stops it, what is stored,
    // and what the controllers and the label get.
    void createAnOrder_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("withQuality");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("preset"); // empty: no preset
        QTest::addColumn<bool>("portOpen");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<double>("soll"); // stored, litres
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("told"); // an order text for the controllers

        using O = CreatedOrder::Outcome;
        // 00042 is stored as 42. With the port closed, the label shows that bare number and no
        // order text is made.
        QTest::newRow("plain, port closed") << "00042"
                                            << "3" << false << ""
                                            << "" << false << int(O::Created) << 0.0 << "42" << false;
        // With the port open, the label is the zero-padded 11-character field. The empty position
        // is stored as 0000.
        QTest::newRow("port open: the label as the controllers have it")
            << "42"
            << "" << true << "011"
            << "" << true << int(O::Created) << 0.0 << "00000000042" << true;
        // In gallons (factor 0.264172052), 10 entered are 37.854... litres.
        QTest::newRow("preset in gallons")
            << "7"
            << "1" << false << ""
            << "10" << true << int(O::Created) << 10 / 0.264172052 << "00000000007" << true;
        // Nothing is held to a limit or cut behind the user's back.
        QTest::newRow("preset over the limit") << "8"
                                               << "1" << false << ""
                                               << "20.01" << true << int(O::PresetAboveMaximum) << 0.0 << "" << false;
        // 20 is the limit itself and passes; 20 gallons are 75.7082 litres.
        QTest::newRow("preset at the limit") << "8"
                                             << "1" << false << ""
                                             << "20" << false << int(O::Created) << 20 / 0.264172052 << "8" << false;
        // The C locale reads 1,5 as no number.
        QTest::newRow("preset no number") << "8"
                                          << "1" << false << ""
                                          << "1,5" << true << int(O::PresetNotANumber) << 0.0 << "" << false;
        // A 15-digit number is refused, not cut to 11 as the field's edit would do.
        QTest::newRow("15 digits") << "123456789012345"
                                   << "1" << false << ""
                                   << "" << true << int(O::NumberTooLong) << 0.0 << "" << false;
        // Leading zeros do not count, so 12345678901 fits exactly.
        QTest::newRow("11 digits after the zeros") << "000012345678901"
                                                   << "1" << false << ""
                                                   << "" << true << int(O::Created) << 0.0 << "12345678901" << true;
        QTest::newRow("nothing left of the number") << " 000 "
                                                    << "" << false << ""
                                                    << "" << true << int(O::NoNumber) << 0.0 << "" << false;
        // withQuality set with no quality given is refused.
        QTest::newRow("a product is required") << "9"
                                               << "" << true << ""
                                               << "" << true << int(O::NoProduct) << 0.0 << "" << false;
        // The seeded row 500/0002 has status 1, and position 2, padded to 0002, clashes with it.
        QTest::newRow("open with this number and position") << "500"
                                                            << "2" << false << ""
                                                            << "" << true << int(O::AlreadyOpen) << 0.0 << "" << false;
        // The seeded row 600/0002 has status 6, so an order with the same number and position is
        // created.
        QTest::newRow("finished with this number and position")
            << "600"
            << "2" << false << ""
            << "" << false << int(O::Created) << 0.0 << "600" << false;
    }
    void createAnOrder()
    {
        QFETCH(QString, typed);
        QFETCH(QString, position);
        QFETCH(bool, withQuality);
        QFETCH(QString, quality);
        QFETCH(QString, preset);
        QFETCH(bool, portOpen);
        QFETCH(int, outcome);
        QFETCH(double, soll);
        QFETCH(QString, label);
        QFETCH(bool, told);

        test::ProgramDataDir dir;
        db::FbConnection db;
        test::attachFile(db, dir.databaseFile());
        // The two seeded rows, one released and one finished, serve the AlreadyOpen row and the
        // finished row.
        test::run(db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, STATUS) "
                           "VALUES ('500', '0002', 1)"));
        test::run(db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, STATUS) "
                           "VALUES ('600', '0002', 6)"));
        // The rows are counted first, so a refusal can be checked to store nothing.
        const int before = test::count(db, QStringLiteral("DISPENSINGDATA"));

        OrderInput input;
        input.orderNumber = typed;
        input.position = position;
        input.withQuality = withQuality;
        input.quality = quality;
        input.withPreset = !preset.isEmpty();
        input.preset = preset;
        // maxPreset is in the display unit, and the factor is that of gallons for every row, so
        // presets are limited to 20 gallons.
        input.maxPreset = 20;
        input.unitFactor = 0.264172052;
        // In the data, only rows with the port open and a created order expect an order text.
        input.devicePortOpen = portOpen;
        input.created = QDateTime(QDate(2026, 12, 13), QTime(8, 0));
        // Under C, the dot is the decimal mark and 1,5 is no number.
        input.locale = QLocale::c();
        db::DispensingTable table(db);
        const CreatedOrder order = CreateOrder(table, input);

        QCOMPARE(int(order.outcome), outcome);
        // A refused order stores nothing and gives no text for the controllers.
        if (order.outcome != CreatedOrder::Outcome::Created) {
            QCOMPARE(test::count(db, QStringLiteral("DISPENSINGDATA")), before);
            QVERIFY(order.orderText.isEmpty());
            return;
        }
        const QString row = QStringLiteral(" FROM DISPENSINGDATA WHERE DISPENSING = %1").arg(order.key);
        QCOMPARE(test::scalar(db, "SELECT ORDERNUMBER" + row).toString(), NormalizeOrderNumber(typed));
        // The stored position is the field text of what was typed, so an empty position is stored
        // as 0000.
        QCOMPARE(test::scalar(db, "SELECT ORDERPOSITION" + row).toString(), PositionFieldText(position));
        QCOMPARE(test::scalar(db, "SELECT STATUS" + row).toInt(), 0);
        QCOMPARE(test::scalar(db, "SELECT SOLL" + row).toDouble(), soll);
        // Without a quality, the order is stored with 000.
        QCOMPARE(test::scalar(db, "SELECT QUALITY" + row).toString(), withQuality ? quality : QStringLiteral("000"));
        QCOMPARE(order.labelNumber, label);
        QCOMPARE(!order.orderText.isEmpty(), told);
        // The order text begins with V and then the label, the 11-character number field.
        if (told)
            QVERIFY2(order.orderText.startsWith(QStringLiteral("V") + label), qPrintable(order.orderText));
    }

    // A quantity typed in the display unit shows in the grids as typed, at
    // any number of decimals: the stored litres come back through the
    // grids' own expression, ROUND(SOLL * factor, decimals), in the
    // database. Halves round up there (12.5 at no decimals is 13), also
    // those a binary number holds a hair below the half (1.005, 2.675).
    void aTypedQuantityShowsAsTyped_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown"); // at 0, 1, 2 and 3 decimals

        // Each typed value comes with its expected text at 0, 1, 2 and 3 decimals. For example,
        // 2.675 shows 2.68 at two decimals, and 0.25 shows 0.3 at one.
        const struct {
            const char *typed;
            QStringList shown;
        } values[] = {
            {"12.5", {"13", "12.5", "12.50", "12.500"}},
            {"1.005", {"1", "1.0", "1.01", "1.005"}},
            {"2.675", {"3", "2.7", "2.68", "2.675"}},
            {"0.25", {"0", "0.3", "0.25", "0.250"}},
            {"26.41", {"26", "26.4", "26.41", "26.410"}},
            {"0.001", {"0", "0.0", "0.00", "0.001"}},
            {"7", {"7", "7.0", "7.00", "7.000"}},
        };
        // Seven values in each of four units give 28 rows, named like "2.675 gal".
        for (const char *unit : {"ltr", "gal", "pt", "qt"})
            for (const auto &v : values)
                QTest::addRow("%s %s", v.typed, unit) << unit << v.typed << v.shown;
    }
    void aTypedQuantityShowsAsTyped()
    {
        QFETCH(QString, unit);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);

        test::ProgramDataDir dir;
        db::FbConnection db;
        test::attachFile(db, dir.databaseFile());
        db::DispensingTable table(db);
        db::TUmrechnungsEinheit u;
        u.setUnit(unit);
        OrderInput input;
        input.orderNumber = QStringLiteral("1");
        input.withQuality = true;
        input.quality = QStringLiteral("011");
        input.withPreset = true;
        input.preset = typed;
        // A maxPreset of 10000 keeps every typed value under the limit, so each order is created.
        input.maxPreset = 10000;
        input.unitFactor = u.FaktorZahl;
        input.created = QDateTime(QDate(2026, 12, 13), QTime(8, 0));
        // The typed values use a dot, which the C locale reads as the decimal mark.
        input.locale = QLocale::c();
        const CreatedOrder order = CreateOrder(table, input);
        QCOMPARE(int(order.outcome), int(CreatedOrder::Outcome::Created));
        // The stored row is not rewritten; only the unit's decimals change before the statements
        // are built again.
        for (int decimals = 0; decimals <= 3; ++decimals) {
            u.setDecimals(decimals);
            // The open order, then the same row as a result.
            for (const QString &statement : {ShowOpenOrdersStatement(u), results::ShowResultDataStatement(u)}) {
                // The row's status is set to 3 when the statement's text contains STATUS >= 3 and
                // to 0 otherwise, so each grid finds the one row, as the row count check requires.
                test::run(db,
                    QStringLiteral("UPDATE DISPENSINGDATA SET STATUS = %1")
                        .arg(statement.contains(QStringLiteral("STATUS >= 3")) ? 3 : 0));
                db::GridModel grid;
                grid.setStatement(statement);
                grid.open(db);
                QCOMPARE(grid.rowCount(), 1);
                // The column format comes from the unit at the current decimals.
                grid.setFieldFormat(QStringLiteral("SOLL"), db::ColumnFormat::fromDisplayFormat(u.Ausgabeformat));
                // shown.at(decimals) picks the expected text; for example, 1.005 at two decimals
                // is 1.01.
                QCOMPARE(grid.displayText(0, grid.fieldIndex(QStringLiteral("SOLL"))), shown.at(decimals));
            }
        }
    }
};

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestOrderEntry)
#include "tst_orderentry.moc"
