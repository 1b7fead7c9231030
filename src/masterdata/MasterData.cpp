/*
 * Keeps the settings tab's master data rules apart from its widgets. Pure functions step through
 * controller addresses, product numbers and operator numbers and return display strings. Thin SQL
 * functions read and write the QUALITY, QUALITYNAME, USERNAME and DISPENSINGDATA tables.
 * Controller addresses are single characters of VrkAddressChars on the pages but are stored as
 * their index, converted by addressIndex. Writes take an optional transaction and change rows only
 * through UPDATE, so a key without a row changes nothing.
 */
#include "masterdata/MasterData.h"

#include "db/SqlQuery.h"
#include "device/Telegram.h"

#include <QSet>

namespace qv::masterdata {

using qv::db::FbConnection;
using qv::db::FbTransaction;
using qv::db::SqlQuery;
using qv::device::VrkAddressChars;

namespace {

int addressIndex(const QString &address)
{
    // Only one-character strings are looked up; an empty or longer string gives -1.
    return address.size() == 1 ? qv::device::AddressIndex(address.at(0)) : -1;
}

// Blanks at both ends removed and cut to maxLength; a cut can leave blanks
// at the end again, which go too.
QString storedName(const QString &name, int maxLength)
{
    // Example with 12: "Motor oil   heavy" is cut to "Motor oil   " and ends as "Motor oil".
    return name.trimmed().left(maxLength).trimmed();
}

} // namespace

QString ThreeDigits(int number)
{
    return qv::device::PadLeft(QString::number(number), 3, QLatin1Char('0'));
}

QString SteppedAddress(const QString &address, Step step)
{
    const int last = int(VrkAddressChars.size()) - 1;
    // One-based position: 0 when the address is not in the alphabet.
    const int position = addressIndex(address) + 1;
    int index = 0;
    if (step == Step::Next) {
        // The one-based position equals the zero-based index of the next character; past the last
        // it wraps to the first.
        index = position;
        if (index > last)
            index = 0;
    } else {
        // position - 2 is the zero-based index before the current one: at the first character it
        // is -1 and wraps to the last.
        index = position - 2;
        if (index < 0)
            index = last;
    }
    return QString(VrkAddressChars.at(index));
}

QString SteppedProductNumber(const QString &number, Step step)
{
    // toInt gives 0 for text that is not a number, so Next then yields "001" and Previous "099".
    int n = number.toInt();
    if (step == Step::Next) {
        ++n;
        // Multiples of ten are group numbers and are skipped: 009 steps to 011 and back. From 099,
        // Next goes to 100, then 101, which wraps to 001; from 001, Previous goes to 0, then -1,
        // which wraps to 099.
        if (n % 10 == 0)
            ++n;
        if (n > 99)
            n = 1;
    } else {
        --n;
        if (n % 10 == 0)
            --n;
        if (n < 1)
            n = 99;
    }
    return ThreeDigits(n);
}

QString SteppedOperatorNumber(const QString &number, Step step)
{
    int n = number.toInt();
    if (step == Step::Next) {
        // 999 wraps to 001 and 001 back to 999; a non-number starts from 0, giving 001 or 999.
        if (++n > 999)
            n = 1;
    } else {
        if (--n < 1)
            n = 999;
    }
    return ThreeDigits(n);
}

QStringList PointProductNumbers()
{
    QStringList numbers;
    // Ninety entries: 1 to 99 without the nine multiples of ten.
    for (int i = 1; i <= 99; ++i)
        if (i % 10 != 0)
            numbers << ThreeDigits(i);
    return numbers;
}

std::array<QString, PointsPerController> ReadPointProducts(FbConnection &db, const QString &address)
{
    SqlQuery q(db,
        QStringLiteral("SELECT QUALITY.VRK, QUALITY.POINT, QUALITY.QUALITY FROM QUALITY WHERE QUALITY.VRK = :VRK"));
    q.bind(QStringLiteral("VRK"), QString::number(addressIndex(address)));
    q.exec();
    std::array<QString, PointsPerController> products;
    while (q.next()) {
        const int point = q.value(QStringLiteral("POINT")).toInt();
        // Rows with a point outside 1 to 10 are skipped instead of being written out of bounds;
        // for a repeated point the last row read wins.
        if (point < 1 || point > PointsPerController)
            continue;
        products[point - 1] = q.value(QStringLiteral("QUALITY")).toString();
    }
    return products;
}

void SavePointProduct(FbConnection &db, const QString &address, int point, const QString &product, FbTransaction *tra)
{
    SqlQuery q(db, QStringLiteral("UPDATE QUALITY SET QUALITY = :QUALITY WHERE VRK = :VRK AND POINT = :POINT"));
    q.bind(QStringLiteral("QUALITY"), product);
    q.bind(QStringLiteral("VRK"), addressIndex(address));
    q.bind(QStringLiteral("POINT"), point);
    q.exec(tra);
}

bool SaveProductName(FbConnection &db, const QString &product, const QString &name, FbTransaction *tra)
{
    const QString stored = storedName(name, ProductNameMaxLength);
    // Returning before the UPDATE keeps an all-blank name from overwriting a stored one.
    if (stored.isEmpty())
        return false;
    SqlQuery q(db, QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = :QUALITYNAME WHERE QUALITY = :QUALITY"));
    q.bind(QStringLiteral("QUALITYNAME"), stored);
    q.bind(QStringLiteral("QUALITY"), product);
    q.exec(tra);
    return true;
}

bool SaveOperatorName(FbConnection &db, int operatorNumber, const QString &name, FbTransaction *tra)
{
    const QString stored = storedName(name, OperatorNameMaxLength);
    if (stored.isEmpty())
        return false;
    SqlQuery q(db, QStringLiteral("UPDATE USERNAME SET USERNAME = :USERNAME WHERE USERNUMBER = :USERNUMBER"));
    q.bind(QStringLiteral("USERNAME"), stored);
    q.bind(QStringLiteral("USERNUMBER"), operatorNumber);
    q.exec(tra);
    return true;
}

QStringList OperatorsWithDispensings(FbConnection &db)
{
    SqlQuery q(db,
        QStringLiteral(
            "SELECT DISTINCT USERNUMBER FROM DISPENSINGDATA WHERE USERNUMBER IS NOT NULL ORDER BY USERNUMBER"));
    q.exec();
    QStringList numbers;
    while (q.next())
        numbers << q.value(0).toString();
    return numbers;
}

QStringList OrderQualityList(FbConnection &db)
{
    SqlQuery q(db, QStringLiteral("SELECT DISTINCT QUALITY FROM QUALITY"));
    q.exec();
    QSet<QString> entries;
    while (q.next()) {
        const QString quality = q.value(0).toString();
        // The group entry below reads the second character, so shorter values are skipped.
        if (quality.size() < 2)
            continue; // not a product number; no group to derive
        entries.insert(quality);
        // The group is the middle digit between zeros: "023" adds "020"; the set drops the
        // repeats.
        entries.insert(QLatin1Char('0') + quality.at(1) + QLatin1Char('0'));
    }
    QStringList list(entries.begin(), entries.end());
    // The sort compares text, so numbers of equal width come out in numeric order.
    list.sort();
    return list;
}

} // namespace qv::masterdata
