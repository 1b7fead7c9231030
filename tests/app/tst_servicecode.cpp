#include "app/ServiceCode.h"
#include "device/Telegram.h"

#include <QHash>
#include <QTest>

using namespace qv::app;
using qv::device::TelegramChecksum;

class TstServiceCode : public QObject {
    Q_OBJECT

private slots:
    void checksum_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The polls of the telegram description, checksum over ">" to "<".
        QTest::newRow("poll 0") << ">0T<"
                                << "FE";
        QTest::newRow("poll 3, sum wraps") << ">3T<"
                                           << "01";
        QTest::newRow("poll A") << ">AT<"
                                << "0F";
        QTest::newRow("poll Z") << ">ZT<"
                                << "28";
        QTest::newRow("empty") << ""
                               << "00";
        QTest::newRow("UTF-16 code of the acute accent") << QStringLiteral("\u00B4") << "B4";
    }

    void checksum()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(TelegramChecksum(text), expected);
    }

    // Worked out by hand: number = 7919 * year + 613 * month + 97 * day
    // + 40503, then the checksum of its digits, e.g. for 15 March 2024
    // 16028056 + 1839 + 1455 + 40503 = 16071853; its digit codes add up to
    // 8 * 48 + 31 = 415, which is 0x9F in one byte.
    void codeOfTheDay_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("code");
        QTest::newRow("ordinary day") << QDate(2024, 3, 15) << "160718539F";
        QTest::newRow("another ordinary day") << QDate(2025, 7, 4) << "160811579D";
        QTest::newRow("first of the year") << QDate(2024, 1, 1) << "16069269A7";
        QTest::newRow("last of the year") << QDate(2024, 12, 31) << "16078922A3";
        QTest::newRow("last of a 30-day month") << QDate(2024, 4, 30) << "160739219D";
        QTest::newRow("last of a 31-day month") << QDate(2025, 1, 31) << "16080098A0";
        QTest::newRow("leap day") << QDate(2024, 2, 29) << "16072598A6";
        QTest::newRow("leap day of a century") << QDate(2000, 2, 29) << "15882542A3";
        QTest::newRow("end of February, common year") << QDate(2023, 2, 28) << "16064582A0";
        QTest::newRow("last day of year 9999") << QDate(9999, 12, 31) << "79232947AB";
        // Five digits: the sum wraps to 3, written with its leading zero.
        QTest::newRow("year 1, checksum 03") << QDate(1, 1, 1) << "4913203";
        // Five digits again, the sum wrapping to exactly 16.
        QTest::newRow("year 2, checksum 10") << QDate(2, 3, 4) << "5856810";
        QTest::newRow("six digits") << QDate(7, 12, 31) << "1062993B";
        // 2375745636 is past what 32 bits hold.
        QTest::newRow("beyond 32 bits") << QDate(300000, 6, 15) << "237574563610";
    }

    void codeOfTheDay()
    {
        QFETCH(QDate, date);
        QFETCH(QString, code);
        QCOMPARE(ServiceCodeForDate(date), code);
    }

    // Digits, then the two hex digits of their checksum; a new code every
    // day, across a leap year and its boundaries.
    void codeFormAndDailyChange()
    {
        QHash<QString, QDate> seen;
        for (QDate d(2023, 12, 31); d <= QDate(2025, 1, 1); d = d.addDays(1)) {
            const QString code = ServiceCodeForDate(d);
            QVERIFY2(code.size() > 2, qPrintable(code));
            const QString digits = code.chopped(2);
            bool numeric = false;
            digits.toLongLong(&numeric);
            QVERIFY2(numeric && !digits.startsWith(QLatin1Char('-')), qPrintable(code));
            QCOMPARE(code.right(2), TelegramChecksum(digits));
            QVERIFY2(!seen.contains(code),
                     qPrintable(QStringLiteral("%1 and %2 share %3")
                                    .arg(seen.value(code).toString(Qt::ISODate), d.toString(Qt::ISODate), code)));
            seen.insert(code, d);
        }
    }
};

QTEST_GUILESS_MAIN(TstServiceCode)
#include "tst_servicecode.moc"
