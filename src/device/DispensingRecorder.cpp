#include "device/DispensingRecorder.h"

#include "core/Clock.h"
#include "db/FbError.h"
#include "db/FbConnection.h"
#include "db/SqlQuery.h"
#include "db/DispensingStatus.h"
#include "db/TUsername.h"

#include <QLocale>

#include <algorithm>

namespace qv::device {

using qv::db::DispensingStatus;

namespace {

QLocale numberLocale()
{
    // Display formats such as "0.00" have no thousands grouping.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

QString threeDigits(const QString &number)
{
    return PadLeft(number, 3, QLatin1Char('0'));
}

// Decimals of a display format: "0" none, "0.000" three.
int decimalsOf(const QString &format)
{
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : int(format.size() - dot - 1);
}

bool readNumber(const QString &text, qsizetype from, int &out)
{
    const QString part = text.mid(from, 2);
    if (part.isEmpty() || !std::all_of(part.begin(), part.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        }))
        return false;
    out = part.toInt();
    return true;
}

// The controller's end digit 4 is its own code; the others say by quantity
// whether anything worth counting was dispensed.
DispensingStatus resultStatusOf(const PointReport &report)
{
    if (report.statusDigit == 4)
        return DispensingStatus::Cancelled;
    return report.quantity >= 0.5 ? DispensingStatus::Interrupted : DispensingStatus::UnderHalfLitre;
}

// Which of the rows found for an end report takes the quantity: the one
// running now, then one released, then a new one, and an earlier run that
// was interrupted (status 3) only when there is nothing else.
int rowRank(int status)
{
    switch (static_cast<DispensingStatus>(status)) {
    case DispensingStatus::Running:
        return 0;
    case DispensingStatus::Released:
        return 1;
    case DispensingStatus::New:
        return 2;
    default:
        return 3;
    }
}

} // namespace

QDateTime DispensingRecorder::TelegramDateTime(const QString &date, const QString &time)
{
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    if (readNumber(date, 0, day) && readNumber(date, 2, month) && readNumber(date, 4, year) && readNumber(time, 0, hour)
        && readNumber(time, 2, minute)) {
        const QDate d(2000 + year, month, day);
        const QTime t(hour, minute);
        if (d.isValid() && t.isValid()) {
            const QDateTime result(d, t);
            if (result.isValid())
                return result;
        }
    }
    return qv::core::Clock::now();
}

QString DispensingRecorder::OperatorName(int operatorNumber, qv::db::FbTransaction *tra)
{
    qv::db::SqlQuery q(m_ctx.db, QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = :USERNUMBER"));
    q.bind(QStringLiteral("USERNUMBER"), operatorNumber);
    q.exec(tra);
    return q.next() ? q.value(0).toString() : QString();
}

QString DispensingRecorder::ProductName(int product, qv::db::FbTransaction *tra)
{
    const QString number = threeDigits(QString::number(product));
    qv::db::SqlQuery q(m_ctx.db, QStringLiteral("SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = :QUALITY"));
    q.bind(QStringLiteral("QUALITY"), number);
    q.exec(tra);
    return q.next() ? q.value(0).toString() : number;
}

void DispensingRecorder::PointReported(const PointReport &report)
{
    // Only a request for release starts another dispensing at the point;
    // idle or running reports leave the note of the last end as it is.
    if (report.statusDigit == 1)
        m_storedEnds.forget(report.addressIndex, report.point);
}

void DispensingRecorder::HandleNoDispensing(const PointReport &report)
{
    m_ctx.host.StatusAnzeige(3, QString());
    m_ctx.reportLine(QStringLiteral("ADR [") + report.addressChar() + QStringLiteral("][") + report.pointChar()
        + QStringLiteral("] = no active dispensing"));
}

void DispensingRecorder::HandleDispensingRunning(const PointReport &report)
{
    // The decoder stores the new digit only after this, so this is still the
    // digit of the previous report.
    const int previous = m_ctx.vrk[std::size_t(report.addressIndex)].PointStatus[std::size_t(report.point)];
    if (m_ctx.host.Username().OrderCheck() != qv::db::TAdminOrderCheck::oAllowAll && previous != 2) {
        m_ctx.reportLine(
            report.logHead() + QStringLiteral("Ordernumber (") + report.orderNumber + QStringLiteral(") active"));
        m_ctx.host.StatusAnzeige(
            3, OrderStatusTexts::line(m_ctx.host.StatusOrderTexts().active, report.rawOrderNumber.trimmed()));
        StoreDispensingStart(report);
    }
    if (previous == 2)
        StoreDispensingProgress(report);
}

void DispensingRecorder::StoreDispensingStart(const PointReport &report)
{
    const QDateTime t = TelegramDateTime(report.date, report.time);
    const QString name = ProductName(ProductAtPoint(m_ctx.db, report.addressIndex, report.point));
    try {
        m_orders.markRunning(report.orderNumber, report.addressIndex, report.point, report.quantity, name, t);
    } catch (const std::exception &e) {
        // A lost start costs only the product name until the end report; the
        // dispensing goes on either way.
        if (m_ctx.host.DebugMonitorActive())
            m_ctx.host.DebugAnzeigeLog(QStringLiteral("Error(744): ") + qv::db::ErrorText(e), true);
    }
    m_ctx.host.RefreshOpenOrders();
}

void DispensingRecorder::StoreDispensingProgress(const PointReport &report)
{
    const qv::db::TUmrechnungsEinheit &unit = m_ctx.host.Username().Einheit;
    m_ctx.host.StatusAnzeige(3,
        OrderStatusTexts::line(m_ctx.host.StatusOrderTexts().dispense,
            report.orderNumber + QStringLiteral(" - ")
                + numberLocale().toString(report.quantity * unit.FaktorZahl, 'f', decimalsOf(unit.Ausgabeformat))
                + QStringLiteral(" ") + unit.Einheit));
    const QDateTime t = TelegramDateTime(report.date, report.time);
    try {
        m_orders.storeProgress(report.orderNumber, report.addressIndex, report.point, report.quantity, t);
    } catch (const std::exception &e) {
        // The next running report carries the quantity again.
        if (m_ctx.host.DebugMonitorActive())
            m_ctx.host.DebugAnzeigeLog(QStringLiteral("Error(692): ") + qv::db::ErrorText(e), true);
    }
    m_ctx.host.RefreshOpenOrders();
}

void DispensingRecorder::HandleDispensingEnded(const PointReport &report)
{
    m_ctx.reportLine(report.logHead() + QStringLiteral("Order finished (") + report.orderNumber + QStringLiteral(") ")
        + numberLocale().toString(report.quantity, 'f', 2) + QStringLiteral(" ltr"));
    m_ctx.host.StatusAnzeige(
        3, OrderStatusTexts::line(m_ctx.host.StatusOrderTexts().finished, report.rawOrderNumber.trimmed()));

    // The controller repeats its end report until it has dropped the order;
    // one already stored (also before a restart) is not stored again, but
    // the controller is told once more to drop the order.
    const bool store = !m_storedEnds.isRepeat(report);
    if (store)
        StoreFinishedDispensing(report, resultStatusOf(report));

    m_ctx.queue.append(QStringLiteral("0") + report.addressChar() + QStringLiteral("L") + report.rawOrderNumber
        + QStringLiteral("0") + report.orderPosition);
    // The views and the printout follow once the controller's answer is on
    // its way: nothing they do can hold it back.
    if (store)
        m_ctx.host.ActualizeTableData(true, m_ctx.host.ResultAutoUpdate());
}

void DispensingRecorder::StoreFinishedDispensing(const PointReport &report, DispensingStatus resultStatus)
{
    // One transaction for the look-ups and the writes: the dispensing and
    // the note that it is stored take effect together, or, on a failure
    // anywhere, not at all, and the repeated report stores them. Reading in
    // it also spares a transaction per look-up on every end report.
    qv::db::FbTransaction tra(m_ctx.db, qv::db::FbTransaction::Kind::Write);
    const QString operatorName = OperatorName(report.operatorNumber.toInt(), &tra);
    const int product = ProductAtPoint(m_ctx.db, report.addressIndex, report.point, &tra);
    const QDateTime t = TelegramDateTime(report.date, report.time);

    const auto rows = m_orders.openRowsAtPoint(report.orderNumber, report.addressIndex, report.point, tra);

    // The statement has no order. A point can hold an earlier, interrupted
    // run of the same order number beside the one running now; the quantity
    // belongs to the running one, whichever the database returns first.
    bool found = false;
    int bestRank = 0;
    qint64 dispensing = 0;
    double soll = 0;
    double ist = 0;
    for (const qv::db::RunningOrder &row : rows) {
        const int rank = rowRank(row.status);
        if (found && rank >= bestRank)
            continue;
        found = true;
        bestRank = rank;
        dispensing = row.dispensing;
        soll = row.soll;
        ist = row.ist;
    }

    qv::db::EndedDispensing ended;
    ended.orderNumber = report.orderNumber;
    ended.orderPosition = report.orderPosition;
    ended.addressIndex = report.addressIndex;
    ended.point = report.point;
    ended.productNumber = threeDigits(QString::number(product));
    ended.productName = ProductName(product, &tra);
    ended.operatorNumber = threeDigits(report.operatorNumber);
    ended.operatorName = operatorName;
    ended.when = t;
    DispensingStatus status = resultStatus;

    if (found) {
        ist += report.quantity;
        // Interrupted within a tenth of a litre of the preset counts as finished.
        if (status == DispensingStatus::Interrupted && soll != 0 && ist + 0.1 >= soll)
            status = DispensingStatus::Finished;
        ended.status = status;
        ended.ist = ist;
        m_orders.finishRow(dispensing, ended, tra);
    } else {
        // No order for this dispensing: it is kept as a row of its own.
        if (status == DispensingStatus::Interrupted)
            status = DispensingStatus::Finished;
        ended.status = status;
        ended.ist = report.quantity;
        dispensing = m_orders.insertEnded(ended, tra);
    }
    m_storedEnds.write(tra, report, dispensing);
    tra.commit();
    m_storedEnds.stored(report);
}

} // namespace qv::device
