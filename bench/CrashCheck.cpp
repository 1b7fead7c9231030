/*
 * Matches the simulator's journal of completed dispensings against the stored dispensing rows when
 * order numbers repeat. Both sides are grouped in one std::map by an identity string: the
 * created-order form for numbers in orderNumbers, otherwise controller, point, number and
 * position. Within each group quantities are paired one to one, leftovers decide lost or doubled,
 * and only fully paired groups are checked field by field with DifferingFields.
 */
#include "CrashCheck.h"

#include "device/Telegram.h"

#include <algorithm>
#include <map>

namespace qv::soak {

namespace {

QString pointIdentity(int vrk, int point, const QString &number, const QString &position)
{
    // A controller of -1, which a NULL VRK column becomes, shows as '?'.
    return QStringLiteral("%1/%2 order '%3' position '%4'")
        .arg(vrk >= 0 ? QString(device::AddressChar(vrk)) : QStringLiteral("?"))
        .arg(point)
        .arg(number, position);
}

QString orderIdentity(const QString &number)
{
    return QStringLiteral("created order '%1'").arg(number);
}

struct Group {
    QList<CompletedDispensing> done;
    QList<StoredRow> carrying;
    QList<StoredRow> shown; // every row of the identity, for the report
};

} // namespace

CrashCheckResult MatchDispensings(const QList<CompletedDispensing> &journal, const QList<StoredRow> &rows,
    const PointProducts &products, const QSet<QString> &orderNumbers)
{
    CrashCheckResult result;
    result.completed = journal.size();
    std::map<QString, Group> groups;
    for (const CompletedDispensing &d : journal) {
        const QString identity = orderNumbers.contains(d.number)
            ? orderIdentity(d.number)
            : pointIdentity(device::AddressIndex(d.address), d.point, d.number, d.position);
        groups[identity].done << d;
    }
    for (const StoredRow &r : rows) {
        if (r.additional == AutoStored) {
            const QString identity = orderNumbers.contains(r.number)
                ? orderIdentity(r.number)
                : pointIdentity(r.vrk, r.point, r.number, r.position);
            groups[identity].carrying << r;
            groups[identity].shown << r;
        } else if (r.additional == OrderMarker && orderNumbers.contains(r.number)) {
            Group &g = groups[orderIdentity(r.number)];
            g.shown << r;
            if (r.status >= 1 && r.status <= 2)
                ++result.unfinishedOrders;
            // An order row carries its dispensing once it is finished; one
            // that was never dispensed stays new with nothing in it.
            if (r.status >= 3 || r.thousandths() != 0)
                g.carrying << r;
        } else {
            // Stray rows join no group, so they get a finding of their own and are never matched.
            ++result.strayRows;
            result.findings << CrashCheckResult::Finding{
                pointIdentity(r.vrk, r.point, r.number, r.position), QStringLiteral("a row of no kind"), {}, {r}};
        }
    }

    for (auto &[identity, g] : groups) {
        result.stored += g.carrying.size();
        if (g.done.size() > 1)
            ++result.repeatedIdentities;
        // Exact matches first, quantity for quantity; what is left over on
        // either side is lost, stored twice or stored with another quantity.
        QList<CompletedDispensing> done = g.done;
        QList<StoredRow> stored = g.carrying;
        QList<std::pair<CompletedDispensing, StoredRow>> pairs;
        // i only advances when nothing matches, since removeAt shifts the next dispensing into
        // place: journal 500, 500 against rows 500, 700 pairs one 500 and leaves 500 and 700 over.
        for (qsizetype i = 0; i < done.size();) {
            const auto match = std::find_if(stored.begin(), stored.end(),
                [&](const StoredRow &r) { return r.thousandths() == done.at(i).thousandths(); });
            if (match == stored.end()) {
                ++i;
                continue;
            }
            pairs << std::pair{done.at(i), *match};
            stored.erase(match);
            done.removeAt(i);
        }
        // Leftover rows minus leftover dispensings: in that example 700 - 500 = 200, added to
        // overThousandths.
        qint64 difference = 0;
        for (const StoredRow &r : stored)
            difference += r.thousandths();
        for (const CompletedDispensing &d : done)
            difference -= d.thousandths();
        if (difference > 0)
            result.overThousandths += difference;
        else
            result.underThousandths -= difference;

        QString verdict;
        // Equal non-zero leftovers mean the counts matched but the quantities did not; only a
        // group paired completely is checked field by field.
        if (done.size() > stored.size()) {
            result.lost += done.size() - stored.size();
            verdict = QStringLiteral("lost");
        } else if (stored.size() > done.size()) {
            result.doubled += stored.size() - done.size();
            // g.done, the unreduced list, tells a row stored with no dispensing at all from a
            // second copy of one.
            verdict = g.done.isEmpty() ? QStringLiteral("stored without a dispensing") : QStringLiteral("double");
        } else if (!done.isEmpty()) {
            verdict = QStringLiteral("stored with another quantity");
        } else {
            QStringList differing;
            for (const auto &[d, r] : std::as_const(pairs))
                for (const QString &field : DifferingFields(d, r, products))
                    if (!differing.contains(field))
                        differing << field;
            if (!differing.isEmpty()) {
                ++result.otherFields;
                verdict = QStringLiteral("stored with another ") + differing.join(QStringLiteral(", "));
            }
        }
        for (const auto &[d, r] : std::as_const(pairs))
            if (orderNumbers.contains(d.number))
                ++(r.additional == OrderMarker ? result.onOrderRow : result.onOwnRow);
        if (!verdict.isEmpty())
            result.findings << CrashCheckResult::Finding{identity, verdict, g.done, g.shown};
    }
    return result;
}

} // namespace qv::soak
