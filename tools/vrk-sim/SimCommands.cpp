/*
 * Turns one typed command line into calls on the Simulator. SplitCommand breaks the line into
 * words, and execute dispatches on the first word to a per-command method. Those methods check the
 * word count and convert each argument with small helpers that throw UsageError on bad input.
 * execute catches that error, reports it with the offending line and returns a Result marked not
 * ok; otherwise the Result tells the caller to carry on, wait or quit. Simulator operations that
 * return an error text join the same path through check, and all listings go out through
 * m_sim.report rather than the return value.
 */
#include "SimCommands.h"

#include "Simulator.h"
#include "device/Telegram.h"

#include <algorithm>

namespace qv::sim {

namespace {

// Thrown only by fail and caught only in execute, so a helper at any depth can abandon the whole
// command without each caller checking a return value.
struct UsageError {
    QString text;
};

[[noreturn]] void fail(const QString &text)
{
    throw UsageError{text};
}

// Counts the words after the command word: "stop A 2" has args.size() 3, so 2 arguments, which
// fits least 2 and most 2.
void needCount(const QStringList &args, int least, int most, const char *usage)
{
    if (args.size() - 1 < least || args.size() - 1 > most)
        fail(QStringLiteral("usage: ") + QLatin1String(usage));
}

// Accepts exactly one character that AddressIndex maps to a non-negative index; "AB" and an empty
// word fail on size before the lookup.
QChar addressArg(const QString &word)
{
    if (word.size() != 1 || device::AddressIndex(word.at(0)) < 0)
        fail(QStringLiteral("not a controller address (0-9, A-Z): ") + word);
    return word.at(0);
}

// nullopt for "*", every controller.
std::optional<QChar> addressOrAllArg(const QString &word)
{
    if (word == QLatin1String("*"))
        return std::nullopt;
    return addressArg(word);
}

// toInt also fails on an empty word, so a missing optional argument passed in as an empty string
// is reported here as not a number.
int intArg(const QString &word, int least, int most, const char *what)
{
    bool ok = false;
    const int value = word.toInt(&ok);
    if (!ok || value < least || value > most)
        fail(QStringLiteral("%1 must be a number %2..%3: %4").arg(QLatin1String(what)).arg(least).arg(most).arg(word));
    return value;
}

// Only negatives are refused; there is no upper limit.
double litresArg(const QString &word, const char *what)
{
    bool ok = false;
    const double value = word.toDouble(&ok);
    if (!ok || value < 0)
        fail(QStringLiteral("%1 must be litres, 0 or more: %2").arg(QLatin1String(what), word));
    return value;
}

bool onOffArg(const QString &word)
{
    if (word == QLatin1String("on"))
        return true;
    if (word == QLatin1String("off"))
        return false;
    // fail never returns, so no return value is needed after it.
    fail(QStringLiteral("on or off expected: ") + word);
}

// The faults that are simply on or off, by their command word; nullptr for
// any other word.
bool *switchedFault(Faults &faults, const QString &kind)
{
    // The pointer points into the Faults passed in, so one write by the caller lands in either the
    // global set or one controller's set.
    if (kind == QLatin1String("silence"))
        return &faults.silence;
    if (kind == QLatin1String("badcrc"))
        return &faults.badCrc;
    if (kind == QLatin1String("echo"))
        return &faults.echo;
    if (kind == QLatin1String("lostdelete"))
        return &faults.lostDelete;
    if (kind == QLatin1String("lostack"))
        return &faults.lostAck;
    return nullptr;
}

// Simulator methods return an empty text on success; anything else becomes a usage error carrying
// that text.
void check(const QString &error)
{
    if (!error.isEmpty())
        fail(error);
}

} // namespace

// Whitespace separates words; double quotes group text, spaces included, and are themselves
// dropped. A quote in mid-word continues the same word. Example: key A 1 "12 34" # note gives key,
// A, 1, 12 34. An unclosed quote yields nullopt.
std::optional<QStringList> SplitCommand(const QString &line)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    for (const QChar c : line) {
        if (quoted) {
            if (c == u'"')
                quoted = false;
            else
                word += c;
        } else if (c == u'"') {
            quoted = true;
            // Setting inWord here makes "" produce an empty word instead of nothing.
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words << std::exchange(word, QString());
            inWord = false;
        } else if (c == u'#' && !inWord) {
            break;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inWord)
        words << word;
    return words;
}

QStringList CommandInterpreter::help()
{
    return {
        QStringLiteral("controller A t|i|off          configure address A (status telegram t or i) or remove it"),
        QStringLiteral("key A P ORDER [POS|-] [QTY]   key an order in at point P: digit 1, waits for the release"),
        QStringLiteral("flow A P RATE [TARGET [CODE [OPERATOR]]]  l/s, litres to end at, end code, operator"),
        QStringLiteral("end A P CODE OPERATOR         end the dispensing now with code 3..6"),
        QStringLiteral("stop A P                      end the running dispensing with its planned code"),
        QStringLiteral("cancel A P                    withdraw a keyed order that waits for its release"),
        QStringLiteral("fault A|* silence|badcrc|echo [off]   fault A|* late MS   fault A|* garbage N [lf]"),
        QStringLiteral("fault A|* lostdelete|lostack [off]   L telegrams unheard / acknowledgements lost"),
        QStringLiteral("fault A|* none                clear the faults of A (of the whole line with *)"),
        QStringLiteral("garbage A|* N [lf]            the next answer becomes N random bytes"),
        QStringLiteral("gateway on|off                quantities of t and the V preset in 1/100 l"),
        QStringLiteral("clock DDMMYY HHMM | clock local"),
        QStringLiteral("demo on|off                   random dispensings on the configured controllers"),
        QStringLiteral("orders | status | wait MS | quit | help"),
    };
}

CommandInterpreter::Result CommandInterpreter::execute(const QString &line)
{
    Result result;
    try {
        const std::optional<QStringList> split = SplitCommand(line);
        if (!split)
            fail(QStringLiteral("unclosed quote"));
        const QStringList &args = *split;
        // An empty line or a comment-only line does nothing and reports nothing.
        if (args.isEmpty())
            return result;
        const QString &command = args.first();
        if (command == QLatin1String("controller")) {
            controllerCommand(args);
        } else if (command == QLatin1String("key")) {
            keyCommand(args);
        } else if (command == QLatin1String("flow")) {
            flowCommand(args);
        } else if (command == QLatin1String("end") || command == QLatin1String("stop")
            || command == QLatin1String("cancel")) {
            pointCommand(args);
        } else if (command == QLatin1String("fault")) {
            faultCommand(args);
        } else if (command == QLatin1String("garbage")) {
            garbageCommand(args);
        } else if (command == QLatin1String("gateway") || command == QLatin1String("demo")) {
            switchCommand(args);
        } else if (command == QLatin1String("clock")) {
            clockCommand(args);
        } else if (command == QLatin1String("orders")) {
            needCount(args, 0, 0, "orders");
            listOrders();
        } else if (command == QLatin1String("status")) {
            needCount(args, 0, 0, "status");
            listStatus();
        } else if (command == QLatin1String("wait")) {
            needCount(args, 1, 1, "wait MS");
            result.action = Result::Action::Wait;
            // The upper bound is 24 * 3600 * 1000 = 86,400,000 ms, one day.
            result.waitMs = intArg(args.at(1), 0, 24 * 3600 * 1000, "MS");
        } else if (command == QLatin1String("quit")) {
            needCount(args, 0, 0, "quit");
            result.action = Result::Action::Quit;
        } else if (command == QLatin1String("help")) {
            // help skips needCount, so words after it are ignored.
            for (const QString &h : help())
                m_sim.report(QStringLiteral("  ") + h);
        } else {
            fail(QStringLiteral("unknown command: ") + command + QStringLiteral(" (try help)"));
        }
    } catch (const UsageError &e) {
        m_sim.report(QStringLiteral("ERROR ") + e.text + QStringLiteral(" (in: ") + line.trimmed() + QLatin1Char(')'));
        // Resetting matters because the wait branch sets action before intArg can throw; without
        // it a "wait x" would still make the caller wait.
        result = Result{};
        result.ok = false;
    }
    return result;
}

void CommandInterpreter::controllerCommand(const QStringList &args)
{
    needCount(args, 2, 2, "controller A t|i|off");
    const QChar address = addressArg(args.at(1));
    // "off" is checked before the kind letter, so it removes the controller rather than being
    // rejected as a kind.
    if (args.at(2) == QLatin1String("off")) {
        if (!m_sim.removeController(address))
            fail(QStringLiteral("no controller ") + address);
        return;
    }
    const std::optional<StatusKind> kind = KindFromLetter(args.at(2));
    if (!kind)
        fail(QStringLiteral("kind must be t or i: ") + args.at(2));
    // On an existing address this only changes the kind; the controller's points and orders stay.
    m_sim.addController(address, *kind);
}

void CommandInterpreter::keyCommand(const QStringList &args)
{
    needCount(args, 3, 5, "key A P ORDER [POS|-] [QTY]");
    // "-" holds the position's place so a quantity can follow without one, as in key A 1 123 -
    // 5.5.
    const QString position = args.size() > 4 && args.at(4) != QLatin1String("-") ? args.at(4) : QString();
    std::optional<double> quantity;
    if (args.size() > 5)
        quantity = litresArg(args.at(5), "QTY");
    check(m_sim.key(addressArg(args.at(1)), intArg(args.at(2), 1, 10, "P"), args.at(3), position, quantity));
}

void CommandInterpreter::flowCommand(const QStringList &args)
{
    needCount(args, 3, 6, "flow A P RATE [TARGET [CODE [OPERATOR]]]");
    QString error;
    // Simulator::point brings the points up to now, so the changed plan counts from this moment.
    DispensingPoint *p = m_sim.point(addressArg(args.at(1)), intArg(args.at(2), 1, 10, "P"), &error);
    // On failure p is null, but check throws before it is dereferenced.
    check(error);
    // Every argument is parsed into a copy first, so a bad TARGET or CODE throws before the
    // write-back and leaves the point's plan untouched.
    FlowPlan plan = p->plan();
    plan.rate = litresArg(args.at(3), "RATE");
    if (args.size() > 4)
        plan.target = litresArg(args.at(4), "TARGET");
    if (args.size() > 5)
        plan.endCode = intArg(args.at(5), 3, 6, "CODE");
    if (args.size() > 6)
        plan.operatorNo = args.at(6);
    p->plan() = plan;
}

void CommandInterpreter::pointCommand(const QStringList &args)
{
    const QString &command = args.first();
    if (command == QLatin1String("end")) {
        needCount(args, 4, 4, "end A P CODE OPERATOR");
        check(m_sim.end(
            addressArg(args.at(1)), intArg(args.at(2), 1, 10, "P"), intArg(args.at(3), 3, 6, "CODE"), args.at(4)));
    } else if (command == QLatin1String("stop")) {
        needCount(args, 2, 2, "stop A P");
        check(m_sim.stop(addressArg(args.at(1)), intArg(args.at(2), 1, 10, "P")));
    } else {
        needCount(args, 2, 2, "cancel A P");
        check(m_sim.cancel(addressArg(args.at(1)), intArg(args.at(2), 1, 10, "P")));
    }
}

void CommandInterpreter::faultCommand(const QStringList &args)
{
    needCount(args, 2, 4, "fault A|* silence|badcrc|echo|lostdelete|lostack [off] | late MS | garbage N [lf] | none");
    const std::optional<QChar> address = addressOrAllArg(args.at(1));
    // "*" leaves the global faults, which faultsOf merges into every controller's own faults.
    Faults *faults = &m_sim.globalFaults();
    if (address) {
        Controller *c = m_sim.controller(*address);
        if (!c)
            fail(QStringLiteral("no controller ") + *address);
        faults = &c->faults();
    }
    const QString &kind = args.at(2);
    // Empty when absent; each kind below then applies its own, narrower count than the 2..4
    // allowed above.
    const QString option = args.size() > 3 ? args.at(3) : QString();
    if (kind == QLatin1String("none")) {
        needCount(args, 2, 2, "fault A|* none");
        *faults = Faults{};
    } else if (bool *flag = switchedFault(*faults, kind)) {
        needCount(args, 2, 3, "fault A|* silence|badcrc|echo|lostdelete|lostack [off]");
        *flag = option.isEmpty() || onOffArg(option);
    } else if (kind == QLatin1String("late")) {
        needCount(args, 3, 3, "fault A|* late MS");
        faults->lateMs = intArg(option, 0, 60000, "MS");
    } else if (kind == QLatin1String("garbage")) {
        needCount(args, 3, 4, "fault A|* garbage N [lf]");
        // N of 0 is allowed and turns lasting garbage off, since answer only uses garbage above 0.
        faults->garbage = intArg(option, 0, 4096, "N");
        // A fourth word sets the flag only when it is "lf"; any other word is rejected on the next
        // line.
        faults->garbageLf = args.size() > 4 && args.at(4) == QLatin1String("lf");
        if (args.size() > 4 && !faults->garbageLf)
            fail(QStringLiteral("lf expected: ") + args.at(4));
    } else {
        fail(QStringLiteral("unknown fault: ") + kind);
    }
}

void CommandInterpreter::garbageCommand(const QStringList &args)
{
    needCount(args, 2, 3, "garbage A|* N [lf]");
    const std::optional<QChar> address = addressOrAllArg(args.at(1));
    if (address && !m_sim.controller(*address))
        fail(QStringLiteral("no controller ") + *address);
    // Unlike the lasting fault, a one-shot needs at least one byte.
    const int bytes = intArg(args.at(2), 1, 4096, "N");
    if (args.size() > 3 && args.at(3) != QLatin1String("lf"))
        fail(QStringLiteral("lf expected: ") + args.at(3));
    // A fourth word is only present here once it has been checked to be "lf", so its presence
    // alone means a line feed.
    m_sim.garbageOnce(address, bytes, args.size() > 3);
}

void CommandInterpreter::clockCommand(const QStringList &args)
{
    // Tested before needCount because "clock local" has one argument while the date form needs
    // two.
    if (args.size() == 2 && args.at(1) == QLatin1String("local")) {
        // An empty date clears the fixed value, and the telegrams follow the wall clock again.
        m_sim.setFixedDateTime({}, {});
        return;
    }
    needCount(args, 2, 2, "clock DDMMYY HHMM | clock local");
    // Any six and four digits are taken, also an impossible date, since
    // how the PC copes with one is worth trying.
    const QString &date = args.at(1);
    const QString &time = args.at(2);
    const auto digits = [](const QString &s, int n) {
        return s.size() == n && std::all_of(s.begin(), s.end(), [](QChar c) { return c.isDigit(); });
    };
    if (!digits(date, 6) || !digits(time, 4))
        fail(QStringLiteral("clock wants DDMMYY HHMM digits: ") + date + QLatin1Char(' ') + time);
    m_sim.setFixedDateTime(date, time);
}

void CommandInterpreter::switchCommand(const QStringList &args)
{
    needCount(args, 1, 1, "gateway on|off  /  demo on|off");
    const bool on = onOffArg(args.at(1));
    // Only gateway and demo are routed here.
    if (args.first() == QLatin1String("gateway"))
        m_sim.setGateway(on);
    else
        m_sim.setDemo(on);
}

void CommandInterpreter::listOrders()
{
    // A first pass counts the orders so the header can carry the total ahead of the lines.
    int count = 0;
    for (const Controller *c : m_sim.controllers())
        count += int(c->orders().size());
    m_sim.report(QStringLiteral("ORDERS %1").arg(count));
    for (const Controller *c : m_sim.controllers()) {
        for (const StoredOrder &o : c->orders())
            m_sim.report(QStringLiteral("  %1 %2 %3 %4 %5 \"%6\"")
                             .arg(c->address())
                             .arg(o.order, o.position, o.product, Litres(m_sim.presetLitres(o)), o.text));
    }
}

void CommandInterpreter::listStatus()
{
    // Ticking first brings running points and the demo up to now; any END lines that produces are
    // reported before the STATUS lines.
    m_sim.tick();
    m_sim.report(QStringLiteral("STATUS gateway=%1 clock=%2 demo=%3 faults=%4")
                     .arg(m_sim.gateway() ? QStringLiteral("on") : QStringLiteral("off"), m_sim.dateTimeField(),
                         m_sim.demo() ? QStringLiteral("on") : QStringLiteral("off"), m_sim.globalFaults().describe()));
    for (const Controller *c : m_sim.controllers()) {
        m_sim.report(QStringLiteral("STATUS %1 %2 faults=%3 orders=%4")
                         .arg(c->address())
                         .arg(KindLetter(c->kind()))
                         .arg(c->faults().describe())
                         .arg(c->orders().size()));
        for (const DispensingPoint &p : c->points()) {
            const FlowPlan &plan = p.plan();
            // Each line gives address, point number, end digit, order, position, quantity and
            // operator ("-" when empty), then the plan's rate, the point's current target and the
            // planned end code and operator.
            m_sim.report(QStringLiteral("  %1 %2 %3 %4 %5 %6 operator=%7 rate=%8 target=%9 end=%10/%11")
                             .arg(QString(c->address()), QString::number(p.number()), QString::number(p.digit()),
                                 p.order(), p.position(), Litres(p.quantity()),
                                 p.operatorNo().isEmpty() ? QStringLiteral("-") : p.operatorNo(), Litres(plan.rate),
                                 Litres(p.target()), QString::number(plan.endCode), plan.operatorNo));
        }
    }
}

} // namespace qv::sim
