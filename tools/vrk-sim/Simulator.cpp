/*
 * Simulates the controllers on one serial line that answer a PC. receiveLine checks each incoming
 * frame, applies the echo fault, finds the addressed controller and dispatches on the telegram
 * letter to a handler. The handlers change points and stored orders, then answer or acknowledge,
 * and answer is where lasting and one-shot faults reshape the reply. Log lines and bytes to send
 * pile up in m_output until takeOutput hands them over. Time comes only from m_clock via now(),
 * and points are advanced to it before they are read or changed, so ends at their target are
 * reported, and journalled, as soon as any of those paths runs.
 */
#include "Simulator.h"

#include "Demo.h"
#include "device/Telegram.h"

#include <QElapsedTimer>

namespace qv::sim {

using device::AddressIndex;
using device::FrameTelegram;
using device::PadLeft;
using device::TelegramChecksumValid;
using device::TrimLine;
using Phase = DispensingPoint::Phase;

namespace {
// Where "<" stands in a well-formed F or L frame and in a V frame; a frame
// of another length would put every field after it in the wrong place.
constexpr int ReleaseFrameEnd = 19;
// handleNewOrder reads fields up to index 76, so finding "<" at 77 also keeps those reads inside
// the line.
constexpr int NewOrderFrameEnd = 77;
// Key in m_garbageOnce for a one-shot meant for whichever controller answers next.
constexpr int AnyController = -1;

QString orderFields(const StoredOrder &o, double preset)
{
    return QStringLiteral("%1 %2 %3 %4 \"%5\"").arg(o.order, o.position, o.product, Litres(preset), o.text);
}

QString pointFields(QChar address, const DispensingPoint &p)
{
    return QStringLiteral("%1 %2 %3 %4").arg(address).arg(p.number()).arg(p.order(), p.position());
}
} // namespace

QString Litres(double litres)
{
    // Three decimals, so 12.5 shows as 12.500.
    return QString::number(litres, 'f', 3);
}

// Seeded from the global generator, so runs differ unless setSeed is called.
Simulator::Simulator() : m_random(QRandomGenerator::global()->generate())
{
    // The shared_ptr keeps the timer alive inside the stored lambda, so now() counts milliseconds
    // since construction.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    m_clock = [started] { return started->elapsed(); };
    m_wallClock = [] { return QDateTime::currentDateTime(); };
}

Simulator::~Simulator() = default;

void Simulator::setFixedDateTime(const QString &date, const QString &time)
{
    // The time is ignored when the date is empty; otherwise "010124" and "0930" become
    // "0101240930".
    m_fixedDateTime = date.isEmpty() ? QString() : date + time;
}

QString Simulator::dateTimeField() const
{
    if (!m_fixedDateTime.isEmpty())
        return m_fixedDateTime;
    return m_wallClock().toString(QStringLiteral("ddMMyyHHmm"));
}

Controller &Simulator::addController(QChar address, StatusKind kind)
{
    // operator[] creates an empty slot for a new address; an existing controller keeps its state
    // and only changes kind.
    auto &slot = m_controllers[AddressIndex(address)];
    if (!slot)
        slot = std::make_unique<Controller>(address, kind);
    else if (slot->kind() != kind)
        slot->setKind(kind);
    return *slot;
}

bool Simulator::removeController(QChar address)
{
    // Returns false when no controller sat at that address.
    return m_controllers.erase(AddressIndex(address)) > 0;
}

Controller *Simulator::controller(QChar address)
{
    const auto it = m_controllers.find(AddressIndex(address));
    return it == m_controllers.end() ? nullptr : it->second.get();
}

QList<Controller *> Simulator::controllers()
{
    QList<Controller *> all;
    for (auto &[index, c] : m_controllers)
        all.append(c.get());
    return all;
}

double Simulator::presetLitres(const StoredOrder &order) const
{
    // The preset is text: "01250" is 1250, so 1.25 l normally and 12.5 l with the gateway's
    // divisor of 100. Text that is not a number counts as 0.
    return order.preset.toInt() / double(divisor());
}

void Simulator::garbageOnce(std::optional<QChar> address, int bytes, bool lf)
{
    // One pending entry per key; a second call before an answer replaces the first.
    m_garbageOnce[address ? AddressIndex(*address) : AnyController] = Garbage{bytes, lf};
}

void Simulator::setDemo(bool on)
{
    // Switching on while already on keeps the running demo.
    if (on && !m_demo)
        m_demo = std::make_unique<Demo>(*this);
    else if (!on)
        m_demo.reset();
}

void Simulator::report(const QString &line)
{
    m_output.append(Output{Output::Kind::Event, line, {}, 0});
}

QList<Output> Simulator::takeOutput()
{
    return std::exchange(m_output, {});
}

void Simulator::receiveLine(const QByteArray &line)
{
    const QString text = TrimLine(QString::fromLatin1(line));
    if (text.isEmpty())
        return;
    report(QStringLiteral("<- ") + text);

    // The address sits after the leading ">". It is looked up before the checksum test because the
    // echo must happen even for broken frames.
    Controller *c = text.size() >= 2 ? controller(text.at(1)) : nullptr;
    // The echo is the line's doing, not a controller's: it repeats whatever
    // the PC sent, also frames that are broken or for nobody.
    if (m_globalFaults.echo || (c && c->faults().echo))
        m_output.append(Output{Output::Kind::Send, text, line, 0});

    if (!text.startsWith(QLatin1Char('>')) || !TelegramChecksumValid(text)) {
        report(QStringLiteral("WARN checksum error or no frame: ") + text);
        return;
    }
    // An unknown address or a silent controller gets no answer, only the "<-" log line above.
    if (!c || text.size() < 3 || faultsOf(*c).silence)
        return;

    switch (text.at(2).unicode()) {
    case 'T':
        handlePoll(*c);
        break;
    case 'F':
        handleRelease(*c, text);
        break;
    case 'L':
        // Heard by nobody: the point keeps its end and nothing answers.
        if (faultsOf(*c).lostDelete)
            report(QStringLiteral("LOST %1 <- ").arg(c->address()) + text);
        else
            handleDelete(*c, text);
        break;
    case 'V':
        handleNewOrder(*c, text);
        break;
    default:
        report(QStringLiteral("WARN unknown telegram kind: ") + text);
        break;
    }
}

void Simulator::tick()
{
    for (auto &[index, c] : m_controllers)
        advance(*c);
    if (m_demo)
        m_demo->tick();
}

void Simulator::advance(Controller &c)
{
    for (DispensingPoint &p : c.points()) {
        // A point that reaches its end while catching up is reported at once.
        if (p.advance(now()))
            reportEnd(c, p);
    }
}

void Simulator::reportEnd(const Controller &c, const DispensingPoint &p)
{
    report(QStringLiteral("END %1 %2 %3 %4 %5 %6")
               .arg(c.address())
               .arg(p.number())
               .arg(p.digit())
               .arg(p.order() + QLatin1Char(' ') + p.position(), Litres(p.quantity()), p.operatorNo()));
    if (!m_journal)
        return;
    // The fields exactly as the next status telegram carries them, so the
    // journal can be held against what the PC stored without rounding.
    const bool four = c.kind() == StatusKind::Four;
    // Kind Four counts in the divisor's units, so with the gateway on its quantities are in
    // hundredths; the other kind always uses thousandths.
    const int unitsPerLitre = four ? divisor() : 1000;
    const QString dateTime = dateTimeField();
    CompletedDispensing d;
    d.address = c.address();
    d.kind = KindLetter(c.kind());
    d.point = p.number();
    d.order = p.order();
    d.number = NormalisedOrder(p.order());
    d.position = four ? QStringLiteral("0000") : p.position();
    // The quantity goes into the fixed-width field and back out, so the journal holds exactly the
    // value the telegram carries.
    d.quantity = FieldLitres(QuantityField(p.quantity(), unitsPerLitre, four ? 5 : 6), unitsPerLitre);
    d.code = p.digit();
    d.operatorNo = FixedField(p.operatorNo(), four ? 3 : 4);
    // dateTimeField is DDMMYY followed by HHMM, so the first six characters are the date and the
    // next four the time.
    d.date = dateTime.left(6);
    d.time = dateTime.mid(6, 4);
    m_journal(d);
}

QByteArray Simulator::randomBytes(int count, bool lf)
{
    QByteArray bytes;
    bytes.reserve(count + 1);
    // Anything but a line feed, which would end the PC's line early.
    for (int i = 0; i < count; ++i) {
        // bounded(255) gives 0..254; values from 10 upward shift up by one, so 10 becomes 11 and
        // 254 becomes 255 and no byte is ever 10.
        const int b = int(m_random.bounded(255));
        bytes.append(char(b >= '\n' ? b + 1 : b));
    }
    if (lf)
        bytes.append('\n');
    return bytes;
}

void Simulator::answer(Controller &c, const QString &payload)
{
    const Faults f = faultsOf(c);
    std::optional<Garbage> garbage;
    for (const int key : {AddressIndex(c.address()), AnyController}) {
        // The controller's own one-shot is tried first; once one is found the other is left in
        // place, so an address-specific one wins and a pending "any" one waits for a later answer.
        if (const auto it = m_garbageOnce.find(key); !garbage && it != m_garbageOnce.end()) {
            garbage = it->second;
            m_garbageOnce.erase(it);
        }
    }
    // Lasting garbage applies only when no one-shot was taken.
    if (!garbage && f.garbage > 0)
        garbage = Garbage{f.garbage, f.garbageLf};

    // The delay makes the answer late, and the controller index keeps one controller's answers in
    // the order they were made.
    Output out{Output::Kind::Send, {}, {}, f.lateMs, AddressIndex(c.address())};
    if (garbage) {
        out.bytes = randomBytes(garbage->bytes, garbage->lf);
        out.text = QStringLiteral("[garbage %1] %2").arg(garbage->bytes).arg(QString::fromLatin1(out.bytes.toHex(' ')));
    } else {
        out.text = FrameTelegram(payload);
        if (f.badCrc) {
            // One more than the right sum: wrong, and still two hex digits.
            const int right = out.text.right(2).toInt(nullptr, 16);
            // If the sum was FF, (255 + 1) % 256 gives 0, padded to "00".
            out.text = out.text.chopped(2) + PadLeft(QString::number((right + 1) % 256, 16).toUpper(), 2, u'0');
        }
        out.bytes = out.text.toLatin1() + '\n';
    }
    m_output.append(out);
}

void Simulator::acknowledge(Controller &c, QChar kind)
{
    const QString payload = QString(c.address()) + kind;
    // The handler's change has already happened; only the reply is logged instead of sent.
    if (faultsOf(c).lostAck)
        report(QStringLiteral("LOST %1 -> ").arg(c.address()) + FrameTelegram(payload));
    else
        answer(c, payload);
}

void Simulator::handlePoll(Controller &c)
{
    // Advancing first makes the status reflect points that reached their target since the last
    // poll.
    advance(c);
    answer(c, c.statusPayload(divisor(), dateTimeField(), now()));
}

void Simulator::handleRelease(Controller &c, const QString &line)
{
    // Frame layout: order at 3..13, flag at 14, position at 15..18, "<" at 19.
    const QChar flag = line.size() > 14 ? line.at(14) : QChar();
    if (line.indexOf(QLatin1Char('<')) != ReleaseFrameEnd || (flag != u'0' && flag != u'1')) {
        report(QStringLiteral("WARN malformed release telegram: ") + line);
        return;
    }
    const QString order = line.mid(3, 11);
    const QString position = line.mid(15, 4);
    bool known = false;
    for (DispensingPoint &p : c.points()) {
        if (p.phase() == Phase::Idle || p.order() != order || p.position() != position)
            continue;
        known = true;
        // The matching point still counts as known, so a repeated release is acknowledged without
        // a warning.
        if (p.phase() != Phase::Requesting)
            continue; // a repeat of an answer already taken
        const QString fields = pointFields(c.address(), p);
        if (flag == u'1') {
            p.release();
            report(QStringLiteral("RELEASED ") + fields);
        } else {
            p.withdraw();
            report(QStringLiteral("REFUSED ") + fields);
        }
        break;
    }
    // The acknowledgement goes out even for an unknown order; only a malformed frame goes
    // unanswered.
    if (!known)
        report(QStringLiteral("WARN release for no keyed order: %1 %2 %3").arg(c.address()).arg(order, position));
    acknowledge(c, QLatin1Char('f'));
}

void Simulator::handleDelete(Controller &c, const QString &line)
{
    if (line.indexOf(QLatin1Char('<')) != ReleaseFrameEnd) {
        report(QStringLiteral("WARN malformed delete telegram: ") + line);
        return;
    }
    const QString order = line.mid(3, 11);
    const QString position = line.mid(15, 4);
    bool matched = false;
    // Advancing first lets a point that reached its target just now be Ended and so deletable.
    advance(c);
    for (DispensingPoint &p : c.points()) {
        // There is no break: every ended point with that order and position is cleared.
        if (p.phase() == Phase::Ended && p.order() == order && p.position() == position) {
            report(QStringLiteral("DELETED ") + pointFields(c.address(), p));
            p.clear();
            matched = true;
        }
    }
    // The stored order is bookkeeping of ours, matched by the number as the
    // PC means it: it pads with spaces or zeros as configured.
    for (const StoredOrder &o : c.orders()) {
        if (NormalisedOrder(o.order) == NormalisedOrder(order) && o.position == position) {
            report(QStringLiteral("DELETED %1 - %2 %3").arg(c.address()).arg(o.order, o.position));
            matched = true;
        }
    }
    c.removeOrder(order, position);
    if (!matched)
        report(QStringLiteral("WARN delete for no known order: %1 %2 %3").arg(c.address()).arg(order, position));
    acknowledge(c, QLatin1Char('l'));
}

void Simulator::handleNewOrder(Controller &c, const QString &line)
{
    if (line.indexOf(QLatin1Char('<')) != NewOrderFrameEnd) {
        report(QStringLiteral("WARN malformed order telegram: ") + line);
        return;
    }
    StoredOrder o;
    o.order = line.mid(3, 11);
    // The product is the character at 76 followed by the one at 14; characters 24..35 are not
    // read.
    o.product = line.mid(76, 1) + line.mid(14, 1);
    o.preset = line.mid(15, 5);
    o.position = line.mid(20, 4);
    qsizetype textEnd = 76;
    // Trailing spaces of the text field 36..75 are dropped; the loop stops at 36, so an all-space
    // text gives an empty text.
    while (textEnd > 36 && line.at(textEnd - 1) == u' ')
        --textEnd;
    o.text = line.mid(36, textEnd - 36);
    c.storeOrder(o);
    report(QStringLiteral("ORDER %1 ").arg(c.address()) + orderFields(o, presetLitres(o)));
    acknowledge(c, QLatin1Char('v'));
}

DispensingPoint *Simulator::point(QChar address, int number, QString *error)
{
    Controller *c = controller(address);
    // error is written only on failure and is left alone on success.
    if (!c) {
        *error = QStringLiteral("no controller %1").arg(address);
        return nullptr;
    }
    DispensingPoint *p = c->point(number);
    if (!p) {
        *error = QStringLiteral("controller %1 has no point %2").arg(address).arg(number);
        return nullptr;
    }
    advance(*c);
    return p;
}

QString Simulator::key(
    QChar address, int number, const QString &order, const QString &position, std::optional<double> quantity)
{
    QString error;
    DispensingPoint *p = point(address, number, &error);
    if (!p)
        return error;
    if (order.size() > 11)
        return QStringLiteral("order number longer than 11 characters: ") + order;
    if (position.size() > 4)
        return QStringLiteral("order position longer than 4 characters: ") + position;
    if (p->phase() != Phase::Idle)
        return QStringLiteral("point %1 %2 is busy").arg(address).arg(number);

    const Controller &c = *controller(address);
    // Only kind Blocks uses positions; every other kind keys "0000".
    const bool positions = c.kind() == StatusKind::Blocks;
    const StoredOrder *stored = c.findOrder(order, positions ? position : QString());
    // An order the PC sent is keyed as the PC wrote it, padding included, so
    // the PC finds its own number in the request.
    const QString raw = stored ? stored->order : PadLeft(order, 11, u'0');
    QString pos = QStringLiteral("0000");
    if (positions)
        pos = !position.isEmpty() ? PadLeft(position, 4, u'0') : stored ? stored->position : pos;
    // An explicit quantity wins, then the stored order's preset, else 0.
    const double requested = quantity ? *quantity : stored ? presetLitres(*stored) : 0.0;
    p->key(raw, pos, requested);
    report(QStringLiteral("KEYED ") + pointFields(address, *p) + QLatin1Char(' ') + Litres(requested));
    return {};
}

QString Simulator::end(QChar address, int number, int code, const QString &operatorNo)
{
    QString error;
    DispensingPoint *p = point(address, number, &error);
    if (!p)
        return error;
    if (code < 3 || code > 6)
        return QStringLiteral("end code must be 3..6, not %1").arg(code);
    if (!p->end(code, operatorNo))
        return QStringLiteral("point %1 %2 has no order keyed in or running").arg(address).arg(number);
    // Reported immediately rather than on the next tick.
    reportEnd(*controller(address), *p);
    return {};
}

QString Simulator::stop(QChar address, int number)
{
    QString error;
    DispensingPoint *p = point(address, number, &error);
    if (!p)
        return error;
    if (p->phase() != Phase::Running)
        return QStringLiteral("point %1 %2 is not running").arg(address).arg(number);
    // Ends with the plan's code and operator through end, so its checks and its END report apply.
    return end(address, number, p->plan().endCode, p->plan().operatorNo);
}

QString Simulator::cancel(QChar address, int number)
{
    QString error;
    DispensingPoint *p = point(address, number, &error);
    if (!p)
        return error;
    // Taken before the withdrawal so the report names what was keyed, whatever withdraw leaves in
    // the point.
    const QString fields = pointFields(address, *p);
    if (!p->withdraw())
        return QStringLiteral("point %1 %2 is not waiting for a release").arg(address).arg(number);
    report(QStringLiteral("CANCELLED ") + fields);
    return {};
}

} // namespace qv::sim
