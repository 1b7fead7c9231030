/*
 * Reads the stored dispensing rows and the simulator's journal and compares them per order number,
 * the simpler check beside MatchDispensings. Compare groups both sides by number, sums quantities
 * in thousandths, counts the rows that carry a dispensing, and picks one verdict per number from
 * counts and quantities; DifferingFields is used only when a number has exactly one dispensing and
 * one carrying row.
 */
#include "SoakCheck.h"

#include "db/SqlQuery.h"
#include "device/Telegram.h"

#include <QFile>
#include <QSet>

#include <cmath>

namespace qv::soak {

qint64 StoredRow::thousandths() const
{
    // IST is a double: one dispensing of n thousandths is n / 1000.0, a sum
    // of a few of them is within far less than half a thousandth of it.
    return qRound64(ist * 1000.0);
}

QString StoredRow::describe() const
{
    return QStringLiteral("row %1: ORDERNUMBER '%2' POSITION '%3' VRK %4 POINT %5 STATUS %6 IST %7 ACTUAL %8 "
                          "ADDITIONAL '%9' QUALITY '%10' USERNUMBER '%11' TIME %12")
        .arg(dispensing)
        .arg(number, position)
        .arg(vrk)
        .arg(point)
        .arg(status)
        .arg(QString::number(ist, 'f', 3), QString::number(actual, 'f', 3), additional, quality, userNumber,
            dispensingTime.toString(Qt::ISODate));
}

QList<StoredRow> ReadStoredRows(qv::db::FbConnection &db)
{
    qv::db::SqlQuery q(db,
        QStringLiteral("SELECT DISPENSING, ORDERNUMBER, ORDERPOSITION, ADDITIONAL, VRK, POINT, STATUS, IST, ACTUAL, "
                       "QUALITY, USERNUMBER, DISPENSINGDATETIME FROM DISPENSINGDATA ORDER BY DISPENSING"));
    q.exec();
    QList<StoredRow> rows;
    while (q.next()) {
        StoredRow r;
        r.dispensing = q.value(0).toLongLong();
        r.number = q.value(1).toString();
        r.position = q.value(2).toString();
        r.additional = q.value(3).toString();
        // A NULL VRK or POINT becomes -1, which matches no controller or point in DifferingFields.
        r.vrk = q.value(4).isNull() ? -1 : q.value(4).toInt();
        r.point = q.value(5).isNull() ? -1 : q.value(5).toInt();
        r.status = q.value(6).toInt();
        r.ist = q.value(7).toDouble();
        r.actual = q.value(8).toDouble();
        r.quality = q.value(9).toString();
        r.userNumber = q.value(10).toString();
        r.dispensingTime = q.value(11).toDateTime();
        rows << r;
    }
    return rows;
}

// badLines must not be null; it is zeroed first, and a file that cannot be opened gives an empty
// journal with 0 bad lines, like an empty file.
QList<CompletedDispensing> ReadJournal(const QString &path, int *badLines)
{
    QList<CompletedDispensing> journal;
    *badLines = 0;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return journal;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty())
            continue;
        // Blank lines are skipped above; any other line ParseJournalLine rejects counts as bad.
        if (const std::optional<CompletedDispensing> d = sim::ParseJournalLine(line))
            journal << *d;
        else
            ++*badLines;
    }
    return journal;
}

QStringList DifferingFields(const CompletedDispensing &d, const StoredRow &row, const PointProducts &products)
{
    QStringList differing;
    const int address = device::AddressIndex(d.address);
    if (row.vrk != address || row.point != d.point)
        differing << QStringLiteral("point");
    // The operator field as the controller sent it: a number, or blanks and
    // underscores for none.
    bool numeric = false;
    // Non-numeric operator text expects 0, which is also what toInt gives for a non-numeric
    // USERNUMBER.
    const int operatorNo = d.operatorNo.trimmed().toInt(&numeric);
    if (row.userNumber.toInt() != (numeric ? operatorNo : 0))
        differing << QStringLiteral("operator");
    const auto product = products.find({address, d.point});
    // A point missing from products expects quality '000'.
    if (row.quality != (product == products.end() ? QStringLiteral("000") : product->second))
        differing << QStringLiteral("product");
    // The date is read as day, month and two-digit year after 2000, the time as hours and minutes;
    // a malformed one makes ended invalid and skips the time check.
    const QDateTime ended(QDate(2000 + d.date.mid(4, 2).toInt(), d.date.mid(2, 2).toInt(), d.date.left(2).toInt()),
        QTime(d.time.left(2).toInt(), d.time.mid(2, 2).toInt()));
    // A status telegram carries the controller's clock when it is sent: a
    // store that succeeds only at a later repeat of the end report (writes
    // refused for a while) takes that repeat's minute.
    if (ended.isValid() && (row.dispensingTime < ended || row.dispensingTime > ended.addSecs(5 * 60)))
        differing << QStringLiteral("time");
    // A journal position of '0000' is not compared.
    if (d.position != QLatin1String("0000") && row.position != d.position)
        differing << QStringLiteral("position");
    return differing;
}

// Unlike MatchDispensings this keys only by order number, so all dispensings of a repeated number
// are judged together.
CheckResult Compare(
    const QList<CompletedDispensing> &journal, const QList<StoredRow> &rows, const PointProducts &products)
{
    std::map<QString, QList<CompletedDispensing>> completed;
    for (const CompletedDispensing &d : journal)
        completed[d.number] << d;
    std::map<QString, QList<StoredRow>> stored;
    for (const StoredRow &r : rows)
        stored[r.number] << r;
    QSet<QString> numbers;
    for (const auto &[number, list] : completed)
        numbers.insert(number);
    for (const auto &[number, list] : stored)
        numbers.insert(number);
    // Numbers from either side, sorted, so a number present on one side only still gets a verdict
    // and findings come out in order.
    QStringList sorted(numbers.begin(), numbers.end());
    sorted.sort();

    CheckResult result;
    result.completed = journal.size();
    for (const QString &number : std::as_const(sorted)) {
        const QList<CompletedDispensing> done
            = completed.count(number) ? completed[number] : QList<CompletedDispensing>();
        const QList<StoredRow> found = stored.count(number) ? stored[number] : QList<StoredRow>();

        qint64 doneQuantity = 0;
        for (const CompletedDispensing &d : done)
            doneQuantity += d.thousandths();
        qint64 storedCount = 0;
        qint64 storedQuantity = 0;
        qint64 stray = 0;
        QList<StoredRow> holding; // the rows that carry a dispensing
        for (const StoredRow &r : found) {
            if (r.additional == AutoStored) {
                ++storedCount;
            } else if (r.additional == OrderMarker) {
                if (r.status >= 1 && r.status <= 2)
                    ++result.unfinishedRows;
                // An order row carries its dispensing once it is finished;
                // a second one added to it shows in the quantity.
                if (r.status < 3 && r.thousandths() == 0)
                    continue;
                if (r.status >= 3)
                    ++storedCount;
            } else {
                ++stray;
                continue;
            }
            storedQuantity += r.thousandths();
            holding << r;
        }
        result.stored += storedCount;
        result.strayRows += stray;
        const qint64 doneCount = done.size();
        const qint64 difference = storedQuantity - doneQuantity;
        result.netThousandths += difference;
        // Summing the absolute difference per number keeps a surplus on one number from hiding a
        // loss on another, as it would in netThousandths.
        result.absThousandths += std::abs(difference);

        QString verdict;
        // Counts decide first, then quantity: two dispensings of 500 against two rows totalling
        // 900 is lost, counted as 1 by max; one dispensing against three rows adds 2 to doubled.
        if (storedCount < doneCount || (storedCount == doneCount && difference < 0)) {
            result.lost += std::max<qint64>(1, doneCount - storedCount);
            verdict = QStringLiteral("lost");
        } else if (storedCount > doneCount || (storedCount == doneCount && difference > 0)) {
            result.doubled += std::max<qint64>(1, storedCount - doneCount);
            verdict = doneCount == 0 ? QStringLiteral("stored without a dispensing") : QStringLiteral("double");
        } else if (stray > 0) {
            verdict = QStringLiteral("a row of no dispensing");
        } else if (doneCount == 1 && holding.size() == 1) {
            const QStringList differing = DifferingFields(done.first(), holding.first(), products);
            if (!differing.isEmpty()) {
                ++result.otherFields;
                verdict = QStringLiteral("stored with another ") + differing.join(QStringLiteral(", "));
            }
        }
        if (!verdict.isEmpty())
            result.findings << CheckResult::Finding{number, verdict, done, found};
    }
    return result;
}

} // namespace qv::soak
