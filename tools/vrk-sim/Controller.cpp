/*
 * Builds the status telegrams a simulated controller answers polls with, and keeps the orders the
 * PC sent it. A Controller owns a row of DispensingPoints sized by its StatusKind and a list of
 * StoredOrders. statusPayload picks the four-point or the block layout, and each layout marks
 * every point it reports through reported(nowMs) and idleReported(). The free helpers format the
 * fixed-width fields: QuantityField turns litres into clamped, zero-padded units, FixedField pads
 * or cuts text, and NormalisedOrder strips blanks and leading zeros so that order lookups match
 * the PC's reading.
 */
#include "Controller.h"

#include "device/Telegram.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace qv::sim {

using device::PadLeft;

namespace {
constexpr int FourPoints = 4;
// The count of blocks is one digit, so a controller of this kind reports at
// most nine points.
constexpr int BlockPoints = 9;
} // namespace

QChar KindLetter(StatusKind kind)
{
    return kind == StatusKind::Four ? QLatin1Char('t') : QLatin1Char('i');
}

std::optional<StatusKind> KindFromLetter(const QString &letter)
{
    if (letter == QLatin1String("t"))
        return StatusKind::Four;
    if (letter == QLatin1String("i"))
        return StatusKind::Blocks;
    return std::nullopt;
}

// Flags combine by OR, and the delay takes the longer one: a global 200 ms with a controller's 50
// ms gives 200.
Faults Faults::merged(const Faults &other) const
{
    Faults f;
    f.silence = silence || other.silence;
    f.badCrc = badCrc || other.badCrc;
    f.echo = echo || other.echo;
    f.lostDelete = lostDelete || other.lostDelete;
    f.lostAck = lostAck || other.lostAck;
    f.lateMs = std::max(lateMs, other.lateMs);
    // A controller's own garbage setting wins over the global one.
    f.garbage = other.garbage > 0 ? other.garbage : garbage;
    // The lf choice follows whichever set supplied the garbage count, so a controller's count is
    // never paired with the global lf setting.
    f.garbageLf = other.garbage > 0 ? other.garbageLf : garbageLf;
    return f;
}

QString Faults::describe() const
{
    QStringList parts;
    if (silence)
        parts << QStringLiteral("silence");
    if (badCrc)
        parts << QStringLiteral("badcrc");
    if (echo)
        parts << QStringLiteral("echo");
    if (lateMs > 0)
        parts << QStringLiteral("late %1").arg(lateMs);
    if (garbage > 0)
        parts << QStringLiteral("garbage %1%2").arg(garbage).arg(garbageLf ? QStringLiteral(" lf") : QString());
    if (lostDelete)
        parts << QStringLiteral("lostdelete");
    if (lostAck)
        parts << QStringLiteral("lostack");
    return parts.isEmpty() ? QStringLiteral("none") : parts.join(QLatin1Char(','));
}

// "  00123 " becomes "123"; an order made only of zeros becomes an empty string.
QString NormalisedOrder(const QString &order)
{
    QString n = order.trimmed();
    qsizetype zeros = 0;
    while (zeros < n.size() && n.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return n.mid(zeros);
}

QString QuantityField(double litres, int divisor, int width)
{
    // The largest value the width can show, e.g. 99999 for width 5.
    const qint64 most = qint64(std::pow(10.0, width)) - 1;
    // 2.5 litres at divisor 1000 gives 2500, shown as "02500" in width 5; 120 litres would give
    // 120000 and is held to 99999, and a negative quantity becomes 0.
    const qint64 units = std::clamp<qint64>(qRound64(litres * divisor), 0, most);
    return PadLeft(QString::number(units), width, QLatin1Char('0'));
}

QString FixedField(const QString &text, int width)
{
    // "12" in width 3 gives "012"; "12345" in width 3 keeps "345".
    return PadLeft(text, width, QLatin1Char('0')).right(width);
}

Controller::Controller(QChar address, StatusKind kind) : m_address(address), m_kind(kind)
{
    setKind(kind);
}

// Replacing the points drops their phases and quantities; the new points are numbered from 1.
void Controller::setKind(StatusKind kind)
{
    m_kind = kind;
    m_points.clear();
    const int count = kind == StatusKind::Four ? FourPoints : BlockPoints;
    for (int p = 1; p <= count; ++p)
        m_points.emplace_back(p);
}

DispensingPoint *Controller::point(int number)
{
    if (number < 1 || number > pointCount())
        return nullptr;
    return &m_points[std::size_t(number - 1)];
}

// Matching here uses the raw order text, not the normalised one, so " 123" and "0123" are stored
// as two orders.
void Controller::storeOrder(const StoredOrder &order)
{
    for (StoredOrder &o : m_orders) {
        if (o.order == order.order && o.position == order.position) {
            o = order;
            return;
        }
    }
    m_orders.append(order);
}

bool Controller::removeOrder(const QString &order, const QString &position)
{
    // True when at least one order with exactly this number and position was removed.
    return m_orders.removeIf([&](const StoredOrder &o) { return o.order == order && o.position == position; }) > 0;
}

const StoredOrder *Controller::findOrder(const QString &number, const QString &position) const
{
    // Both sides are normalised, so a poll's "00000012345" finds a stored "12345      "; the first
    // match in storing order wins.
    const QString wanted = NormalisedOrder(number);
    for (const StoredOrder &o : m_orders) {
        if (NormalisedOrder(o.order) == wanted && (position.isEmpty() || o.position == position))
            return &o;
    }
    return nullptr;
}

QString Controller::statusPayload(int divisor, const QString &dateTime, qint64 nowMs)
{
    const QString body = m_kind == StatusKind::Four ? fourPointPayload(divisor, nowMs) : blockPayload(nowMs);
    // Layout: address, kind letter, the body, then DDMMYYHHMM.
    return QString(m_address) + KindLetter(m_kind) + body + dateTime;
}

QString Controller::fourPointPayload(int divisor, qint64 nowMs)
{
    QString body;
    // Telegram "t" reports every point, idle ones included, so each point counts as reported.
    for (DispensingPoint &p : m_points) {
        p.reported(nowMs);
        p.idleReported();
        // Per point: status digit, order, five quantity digits at the given divisor, and a
        // three-character operator field.
        body += QString::number(p.digit()) + p.order() + QuantityField(p.quantity(), divisor, 5)
            + FixedField(p.operatorNo(), 3);
    }
    return body;
}

QString Controller::blockPayload(qint64 nowMs)
{
    QString blocks;
    int count = 0;
    for (DispensingPoint &p : m_points) {
        // An idle point is left out unless it still has its idle state to report; a point that has
        // it is listed and then cleared by idleReported().
        if (p.phase() == DispensingPoint::Phase::Idle && !p.idleToReport())
            continue;
        p.reported(nowMs);
        p.idleReported();
        // Per block: point character, status digit, order, position, six quantity digits in
        // thousandths, and a four-character operator field.
        blocks += device::PointChar(p.number()) + QString::number(p.digit()) + p.order() + p.position()
            + QuantityField(p.quantity(), 1000, 6) + FixedField(p.operatorNo(), 4);
        ++count;
    }
    // The single-digit count comes first: two busy points give "2" followed by their two blocks,
    // and no busy point gives just "0".
    return QString::number(count) + blocks;
}

} // namespace qv::sim
