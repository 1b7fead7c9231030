/*
 * Drives a soak run of the device link against a simulator child process. prepare builds a
 * temporary work folder with its own copy of the delivered database, a trace, a write-refusing
 * trigger and the simulator, then calls startLink, which attaches the link and opens the
 * simulator's pseudo-terminal. runPhase sets the order-check mode and the gateway, then runs a
 * nested event loop until enough telegrams are sent. Each call of workshopTick plays the
 * mechanics: it keys in dispensings, gives up on waiting points, carries out the per-point plans
 * that startDispensing draws, and restarts the link at random. settle turns keying and faults off
 * and waits for the points to go idle or quiet; m_keying and m_faulting gate the random activity
 * throughout.
 */
#include "Soak.h"

#include "db/SqlQuery.h"
#include "device/Telegram.h"
#include "orders/OrderEntry.h"
#include "db/DispensingTable.h"
#include "orders/OrderStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qv::soak {

using device::AddressChar;
using device::PadLeft;
using State = SimPoint::State;

// --- Set-up ----------------------------------------------------------------------

bool Soak::prepare()
{
    m_template = std::make_unique<bench::DeliveredTemplate>();
    if (!m_template->isValid()) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(m_template->error()));
        return false;
    }
    // QTemporaryDir replaces the XXXXXX with a unique name, so parallel runs do not share a
    // folder.
    m_work = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/soak-XXXXXX"));
    QDir work(m_work->path());
    if (!m_work->isValid() || !work.mkpath(QStringLiteral("settings")) || !work.mkpath(QStringLiteral("database"))) {
        std::fprintf(stderr, "soak: no work folder\n");
        return false;
    }
    m_databaseFile = work.filePath(QStringLiteral("database/oil.fdb"));
    m_settingsDir = work.filePath(QStringLiteral("settings")) + QLatin1Char('/');
    m_journalFile = work.filePath(QStringLiteral("journal.jsonl"));
    // Every run works on its own copy, so the trigger and the rows written here never touch the
    // delivered template.
    if (!bench::copyDatabase(m_template->path(), m_databaseFile) || !m_trace.open(work.filePath("trace.txt"))) {
        std::fprintf(stderr, "soak: cannot copy the delivered database or open the trace\n");
        return false;
    }
    m_host = std::make_unique<SoakHost>(m_trace);

    // The refusal: a trigger that fails every write to the table while a
    // sequence says so; the sequence is set through a second attachment,
    // as another workstation would lock or break the table.
    db::FbConnectionParams params;
    // GEN_ID with an increment of 0 reads the sequence without changing it. Setting SOAK_REFUSE to
    // a non-zero value on this attachment therefore makes every insert or update of DISPENSINGDATA
    // raise SOAK_REFUSED, until it is set back to zero.
    params.database = m_databaseFile;
    m_control.attach(params);
    m_control.executeImmediate(QStringLiteral("CREATE SEQUENCE SOAK_REFUSE"));
    m_control.executeImmediate(QStringLiteral("CREATE EXCEPTION SOAK_REFUSED 'writes refused by the soak run'"));
    m_control.executeImmediate(QStringLiteral(
        "CREATE TRIGGER SOAK_REFUSE_WRITES FOR DISPENSINGDATA ACTIVE BEFORE INSERT OR UPDATE POSITION 0 AS "
        "BEGIN IF (GEN_ID(SOAK_REFUSE, 0) <> 0) THEN EXCEPTION SOAK_REFUSED; END"));
    // Qualities keyed by (controller, point); startDispensing uses them for half of its orders.
    db::SqlQuery products(m_control, QStringLiteral("SELECT VRK, POINT, QUALITY FROM QUALITY"));
    products.exec();
    while (products.next())
        m_products[{products.value(0).toInt(), products.value(1).toInt()}] = products.value(2).toString();

    // One --controller argument per address: the address character, a colon, then the controller's
    // kind. The seed makes the simulator's randomness repeatable.
    QStringList arguments{
        QStringLiteral("--journal"), m_journalFile, QStringLiteral("--seed"), QString::number(m_options.seed)};
    for (int a = 0; a < Controllers; ++a)
        arguments << QStringLiteral("--controller") << QString(AddressChar(a)) + QLatin1Char(':') + kindOf(a);
    m_sim = std::make_unique<SimulatorChild>(m_trace, m_clock);
    // m_ended counts every end the simulator reports, whatever its two arguments are.
    m_sim->onEnd = [this](int, int) { ++m_ended; };
    QString error;
    if (!m_sim->start(QStringLiteral(VRK_SIM), arguments, &error)) {
        std::fprintf(stderr, "soak: %s\n", qPrintable(error));
        return false;
    }
    // The link starts only once the simulator runs, because it opens the simulator's
    // pseudo-terminal.
    return startLink();
}

bool Soak::startLink()
{
    db::FbConnectionParams params;
    params.database = m_databaseFile;
    // The window's attachment (orders are keyed in through it), and the
    // link on its own thread with an attachment of its own, as in the program.
    m_db = std::make_unique<db::FbConnection>();
    m_db->attach(params);
    m_link = std::make_unique<device::DeviceLink>(m_settingsDir, m_options.timeScale);
    // The host listens before the port is opened, so it collects the port errors that are printed
    // if ConnectToDevicePort fails.
    m_host->listenTo(*m_link);
    m_link->setDebugMonitorActive(true);
    handOptionsToLink();
    // A restart re-applies the divisor from the stored gateway flag: 100 with the gateway, 1000
    // without. runPhase sets it again whenever the flag changes.
    m_link->SetPelvorDivisor(m_gateway ? 100 : 1000);
    m_link->SetWriteLog(true);
    // A failed attachment surfaces as an exception. It is turned into false here so that restart
    // can mark the run fatal.
    try {
        m_link->attachDatabase(params);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "soak: the link cannot attach the database: %s\n", e.what());
        return false;
    }
    if (!m_link->ConnectToDevicePort(m_sim->ptyPath(), 19200)) {
        QCoreApplication::processEvents(); // the port error arrives queued
        std::fprintf(stderr, "soak: the link cannot open %s: %s\n", qPrintable(m_sim->ptyPath()),
            qPrintable(m_host->portErrors().join(QStringLiteral("; "))));
        return false;
    }
    return true;
}

void Soak::handOptionsToLink()
{
    // The options are rebuilt from m_host->username on each call. A changed OrderCheckValue
    // therefore reaches the link only through this call.
    device::LinkOptions options;
    options.username = m_host->username;
    options.connectText = QStringLiteral("connected");
    options.notConnectText = QStringLiteral("not connected");
    m_link->setOptions(options);
}

void Soak::stopLink()
{
    // As the program ends: the link closes the port and keeps its online
    // list; everything else it knew is gone.
    m_link.reset();
    // m_db is still null if prepare failed before the first startLink.
    if (m_db)
        m_db->detach();
    m_db.reset();
}

void Soak::restart(const QString &why)
{
    ++m_restarts;
    m_trace.line("soak", QStringLiteral("RESTART %1 (%2)").arg(m_restarts).arg(why));
    stopLink();
    // A failed restart sets m_fatal. waitUntil and workshopTick both check it, so the run stops.
    if (!startLink())
        m_fatal = true;
}
// --- Running ---------------------------------------------------------------------

bool Soak::waitUntil(const std::function<bool()> &done, qint64 timeoutMs)
{
    // A nested event loop keeps timers, queued signals and the link running while waiting. done is
    // tested only on the 20 ms ticks, so a wait lasts at least one tick even if done already
    // holds. The result is done() evaluated once more after the loop, so it is false after a
    // timeout, fatal error or interrupt unless the condition happened to hold by then.
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (m_fatal || interrupted || done() || waited.elapsed() > timeoutMs)
            loop.quit();
    });
    check.start(20);
    loop.exec();
    return done();
}

void Soak::runPhase(db::TAdminOrderCheck mode, bool gateway, qint64 untilSent)
{
    // untilSent is an absolute count of sent telegrams, not a count relative to the start of the
    // phase.
    m_host->username.OrderCheckValue = int(mode);
    handOptionsToLink();
    // The flag is stored first, so that order texts from startDispensing and the divisor after a
    // restart use the new value.
    m_gateway = gateway;
    m_sim->command(gateway ? QStringLiteral("gateway on") : QStringLiteral("gateway off"));
    m_link->SetPelvorDivisor(gateway ? 100 : 1000);
    m_trace.line("soak",
        QStringLiteral("PHASE %1, gateway %2, until %3 telegrams")
            .arg(mode == db::TAdminOrderCheck::oCheck ? QStringLiteral("order check") : QStringLiteral("allow all"),
                gateway ? QStringLiteral("on") : QStringLiteral("off"))
            .arg(untilSent));
    m_keying = true;
    if (m_options.faults) {
        m_faulting = true;
        scheduleFault();
    }
    // There is no timeout: the phase ends only when the telegram count is reached, the run turns
    // fatal, or it is interrupted.
    waitUntil([&] { return m_host->sent() >= untilSent; }, std::numeric_limits<qint64>::max());
}

bool Soak::allIdle()
{
    for (int a = 0; a < Controllers; ++a)
        if (m_sim->busyPoints(a) != 0)
            return false;
    return true;
}

void Soak::settle(const QString &why)
{
    m_keying = false;
    allFaultsOff();
    // With no new keying and no faults, the simulator is expected to fall quiet within 6 s on a
    // short run and 10 s otherwise.
    const qint64 quietMs = m_options.shortRun ? 6000 : 10000;
    qint64 quietSince = m_clock.elapsed();
    m_trace.line("soak", QStringLiteral("SETTLE (%1)").arg(why));
    // Quiet counts only while the link polls every controller: one it has
    // lost is found again by the offline rotation, one per cycle, and until
    // then its ended points wait unseen.
    waitUntil(
        [&] {
            const qint64 now = m_clock.elapsed();
            // (1 << Controllers) - 1 has one bit per controller; with 3 controllers it is 7. Any
            // missing bit restarts the quiet period.
            if (m_link->onlineControllers() != (quint64(1) << Controllers) - 1)
                quietSince = now;
            // Quiet is measured from the later of two moments: the last time a controller was
            // offline, and the simulator's last change. For example, quietSince 5000, last change
            // 8000 and quietMs 10000 end the wait after 18000. The overall cap is 40 s or 120 s,
            // after which settle returns regardless.
            return allIdle() || now - std::max(quietSince, m_sim->lastChangeMs()) > quietMs;
        },
        m_options.shortRun ? 40000 : 120000);
}

void Soak::workshopTick()
{
    if (m_fatal || interrupted)
        return;
    const qint64 now = m_clock.elapsed();
    const qint64 giveUpMs = m_options.shortRun ? 6000 : 10000;
    for (int a = 0; a < Controllers; ++a) {
        // Controllers marked away are neither advanced nor keyed in this tick.
        if (m_away[std::size_t(a)])
            continue;
        // Controllers of kind 't' have 4 points and the others 9; points are numbered from 1.
        const int points = kindOf(a) == u't' ? 4 : 9;
        for (int p = 1; p <= points; ++p) {
            SimPoint &sp = m_sim->point(a, p);
            Plan &plan = m_plans[std::size_t(a)][std::size_t(p)];
            // Cancels at most once per giveUpMs for each point. A cancel the simulator has not yet
            // acted on is therefore not repeated on every tick: with giveUpMs 10000, a point
            // requesting since 0 is cancelled after 10000, and again only after a further 10000.
            if (sp.state == State::Requesting && now - sp.sinceMs > giveUpMs
                && (plan.lastGiveUpMs < 0 || now - plan.lastGiveUpMs > giveUpMs)) {
                // The mechanic waited long enough for a release.
                plan.lastGiveUpMs = now;
                ++m_givenUp;
                m_sim->command(QStringLiteral("cancel %1 %2").arg(AddressChar(a)).arg(p));
            }
            // For EndWhileWaiting, atMs is an absolute clock time. For StopEarly, it is a running
            // time measured from sp.sinceMs: atMs 500 with sinceMs 3000 stops the point at 3500.
            if (plan.kind == Plan::Kind::EndWhileWaiting && sp.state == State::Requesting && now >= plan.atMs) {
                m_sim->command(
                    QStringLiteral("end %1 %2 %3 %4").arg(AddressChar(a)).arg(p).arg(plan.code).arg(plan.operatorNo));
                plan.kind = Plan::Kind::None;
            } else if (plan.kind == Plan::Kind::StopEarly && sp.state == State::Running
                && now - sp.sinceMs >= plan.atMs) {
                m_sim->command(QStringLiteral("stop %1 %2").arg(AddressChar(a)).arg(p));
                plan.kind = Plan::Kind::None;
            } else if (sp.state == State::Idle || sp.state == State::Ended) {
                plan.kind = Plan::Kind::None;
            }
        }
        // A new dispensing needs keying to be on, fewer than BusyPointsAtMost busy points, and an
        // 8% draw for each controller on each tick.
        if (!m_keying || m_sim->busyPoints(a) >= BusyPointsAtMost || !chance(0.08))
            continue;
        QList<int> idle;
        for (int p = 1; p <= points; ++p)
            if (m_sim->point(a, p).state == State::Idle)
                idle << p;
        if (!idle.isEmpty())
            startDispensing(a, idle.at(between(0, int(idle.size()) - 1)));
    }
    // A zero m_nextRestartAt disables the random restarts.
    if (m_faulting && m_nextRestartAt > 0 && m_host->sent() >= m_nextRestartAt) {
        const qint64 n = m_options.telegrams;
        // The next restart comes between n/10 and n/4 telegrams later, with floors of 1 and 2; for
        // n = 1000, that is 100 to 250 telegrams on.
        m_nextRestartAt = m_host->sent() + between(int(std::max<qint64>(1, n / 10)), int(std::max<qint64>(2, n / 4)));
        restart(QStringLiteral("at random"));
    }
}

void Soak::startDispensing(int address, int point)
{
    const QChar a = AddressChar(address);
    const bool blocks = kindOf(address) == u'i';
    const bool check = m_host->username.OrderCheck() == db::TAdminOrderCheck::oCheck;
    // Order numbers increase with every call, so within a run none is keyed twice.
    QString number = QString::number(m_nextNumber++);
    // Rounded to hundredths: 3.14159 gives 314.159, rounds to 314, and becomes 3.14.
    const double target = std::round(uniform(0.2, 7.0) * 100.0) / 100.0;
    const double rate = uniform(1.5, 6.0);
    const double r = m_random.generateDouble();
    // The end code is 3 for 75% of draws, 4 for 15%, 5 for 5% and 6 for the remaining 5%.
    const int code = r < 0.75 ? 3 : r < 0.9 ? 4 : r < 0.95 ? 5 : 6;
    const int operatorNo = between(1, 60);
    // Controllers of kind 'i' take a position: 70% get a number from 1 to 999 padded to four
    // digits, so 42 becomes 0042. All other cases use 0000.
    const QString position
        = blocks && chance(0.7) ? PadLeft(QString::number(between(1, 999)), 4, u'0') : QStringLiteral("0000");

    bool unknown = false;
    if (check && chance(0.02)) {
        unknown = true; // an order nobody created: refused
    } else if (!check && chance(0.02)) {
        unknown = true; // the all-zero number: refused in every mode
        number = QStringLiteral("00000000000");
    } else if (check) {
        // The order as the order page creates it: the row, then (when the
        // port is open) the order text to every online controller.
        orders::NewOrder order;
        order.orderNumber = number;
        order.position = position;
        // A point with no product yields an empty string, which the size check below turns into
        // 000.
        order.quality = chance(0.5) ? QStringLiteral("000") : m_products[{address, point}];
        if (order.quality.size() != 3)
            order.quality = QStringLiteral("000");
        order.additional = OrderMarker;
        // 40% of orders carry no quantity. The rest order the target plus up to 3 litres, so the
        // ordered quantity is never below the target.
        order.soll = chance(0.4) ? 0.0 : std::round((target + uniform(0.0, 3.0)) * 100.0) / 100.0;
        order.created = QDateTime::currentDateTime();
        // When the insert fails, for example through the refusal trigger, the order is counted as
        // not created and nothing is keyed, so the simulator never sees that number.
        try {
            db::DispensingTable(*m_db).insertOrder(order);
            ++m_ordersCreated;
        } catch (const std::exception &e) {
            ++m_ordersNotCreated;
            m_trace.line(
                "soak", QStringLiteral("order %1 not created: %2").arg(number, QString::fromLocal8Bit(e.what())));
            return;
        }
        // Only created orders can be sent as order text, and 10% of them are, provided the port is
        // open.
        if (chance(0.1) && m_link->isOpen()) {
            orders::OrderTextFields fields;
            fields.orderNumber = number;
            fields.blanks = chance(0.5);
            fields.quality = order.quality;
            fields.litres = order.soll;
            fields.gateway = m_gateway;
            fields.position = position;
            fields.additional = OrderMarker;
            m_link->NewOrderData(orders::BuildOrderText(fields));
            ++m_ordersSent;
        }
    }

    // The plan is cleared for every new dispensing. Unknown numbers never get a plan.
    Plan &plan = m_plans[std::size_t(address)][std::size_t(point)];
    plan = Plan{};
    // 3% of dispensings end while still waiting, 20 to 400 ms from now; otherwise 4% stop after
    // 100 to 1200 ms of running.
    if (!unknown && chance(0.03)) {
        plan.kind = Plan::Kind::EndWhileWaiting;
        plan.atMs = m_clock.elapsed() + between(20, 400);
        plan.code = between(3, 6);
        plan.operatorNo = between(1, 60);
    } else if (!unknown && chance(0.04)) {
        plan.kind = Plan::Kind::StopEarly;
        plan.atMs = between(100, 1200);
    }
    m_sim->command(QStringLiteral("flow %1 %2 %3 %4 %5 %6")
                       .arg(a)
                       .arg(point)
                       .arg(rate, 0, 'f', 2)
                       .arg(target, 0, 'f', 2)
                       .arg(code)
                       .arg(operatorNo));
    // Controllers without blocks are given a dash in place of a position. Rate and target are both
    // formatted with two decimals.
    m_sim->command(QStringLiteral("key %1 %2 %3 %4 %5")
                       .arg(a)
                       .arg(point)
                       .arg(number, blocks ? position : QStringLiteral("-"))
                       .arg(target, 0, 'f', 2));
    // Taken from here on; the simulator's KEYED line confirms it.
    SimPoint &sp = m_sim->point(address, point);
    // Marking the point Requesting at once keeps the next tick from choosing it as idle, and
    // starts its give-up timer.
    sp.state = State::Requesting;
    sp.sinceMs = m_clock.elapsed();
    ++m_keyed;
}
} // namespace qv::soak
