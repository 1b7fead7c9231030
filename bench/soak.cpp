// soak: the device link under faults for a long while, and then the count:
// every dispensing the controllers completed must be in DISPENSINGDATA
// exactly once, with exactly its quantity.
//
//   soak [--telegrams N] [--seed N] [--time-scale X] [--short] [--no-faults] [--keep]
//
// The real TFormConnection (with a host of our own in place of the window)
// works a copy of the delivered database, made by the real quorvane-db,
// against vrk-sim on a pseudo-terminal with 36 controllers, half answering
// with status telegram 2 (t) and half with status telegram 3 (i). The soak
// plays the workshop: it keys in dispensings, each with an order number of
// its own, in order-check mode first (creating each order row as the order
// page does, and now and then sending it to the controllers) and then in
// allow-all mode with the gateway on. Meanwhile it breaks things at random:
// wrong checksums, silence, noise with and without line feeds, the PC's
// frames echoed, late answers, controllers leaving and coming back, delete
// telegrams the controller does not hear, acknowledgements that never
// arrive, database writes refused for a while, a communication log that
// cannot be written, and the program stopped and started again (link and
// database connection destroyed and made anew on the same file and port).
// At the end the faults stop and the line runs until the points are idle;
// then the simulator's journal is held against the rows.
//
// The exit code is 1 when a dispensing was lost or stored twice, a
// quantity differs, or its row names another point, operator, product, end
// time or order position than the controller did; each such case is shown with its journal line, its rows
// and what the trace recorded around it.

#include "Soak.h"

#include "device/Telegram.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

namespace qv::soak {

using device::AddressChar;
using device::PadLeft;
using State = SimPoint::State;

volatile std::sig_atomic_t interrupted = 0;

namespace {

void onSignal(int)
{
    interrupted = 1;
}

std::optional<Options> parseOptions(const QStringList &args)
{
    Options o;
    o.seed = quint32(QDateTime::currentMSecsSinceEpoch() % 100000);
    o.shortRun = args.contains(QStringLiteral("--short"));
    if (o.shortRun)
        o.telegrams = 4000;
    o.faults = !args.contains(QStringLiteral("--no-faults"));
    o.keep = args.contains(QStringLiteral("--keep"));
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const QString value = args.value(i + 1);
        bool ok = true;
        if (a == QLatin1String("--telegrams"))
            o.telegrams = value.toLongLong(&ok);
        else if (a == QLatin1String("--seed"))
            o.seed = value.toUInt(&ok);
        else if (a == QLatin1String("--time-scale"))
            o.timeScale = value.toDouble(&ok);
        else if (a == QLatin1String("--short") || a == QLatin1String("--no-faults") || a == QLatin1String("--keep"))
            continue;
        else
            ok = false;
        if (!ok) {
            std::fprintf(stderr,
                "soak: bad argument %s %s\n"
                "usage: soak [--telegrams N] [--seed N] [--time-scale X] [--short] [--no-faults] [--keep]\n",
                qPrintable(a), qPrintable(value));
            return std::nullopt;
        }
        ++i;
    }
    if (o.telegrams <= 0 || o.timeScale <= 0 || o.timeScale > 1) {
        std::fprintf(stderr, "soak: --telegrams wants a count above 0, --time-scale a factor in (0, 1]\n");
        return std::nullopt;
    }
    return o;
}

QString litres(qint64 thousandths)
{
    const QString sign = thousandths < 0 ? QStringLiteral("-") : QString();
    const qint64 t = std::abs(thousandths);
    return sign + QStringLiteral("%1.%2").arg(t / 1000).arg(t % 1000, 3, 10, QLatin1Char('0'));
}

} // namespace

void Soak::progress()
{
    int busy = 0;
    for (int a = 0; a < Controllers; ++a)
        busy += m_sim->busyPoints(a);
    const double seconds = double(m_clock.elapsed()) / 1000.0;
    std::printf("%8.1f s  telegrams %8lld (%4.0f/s)  keyed %6lld  ended %6lld  busy points %3d  restarts %d\n", seconds,
        m_host->sent(), double(m_host->sent()) / std::max(1.0, seconds), m_keyed, m_ended, busy, m_restarts);
    std::fflush(stdout);
    m_trace.flush();
}

int Soak::run()
{
    bench::printMachine("soak");
    m_clock.start();
    if (!prepare())
        return 2;
    // After the database client is loaded: it sets handlers of its own.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::printf("seed %u, time scale %.3g (answer time-out %d ms), %d controllers (18 t, 18 i), %lld telegrams%s\n",
        m_options.seed, m_options.timeScale, timeoutMs(), Controllers, m_options.telegrams,
        m_options.faults ? "" : ", no faults");
    std::printf("work folder %s (database on %s)\n\n", qPrintable(m_work->path()),
        qPrintable(bench::fileSystemType(m_databaseFile)));
    std::fflush(stdout);
    m_rssStart = residentKb();
    m_simRssStart = residentKb(m_sim->pid());

    QObject::connect(&m_workshop, &QTimer::timeout, [this] { workshopTick(); });
    QObject::connect(&m_faultTimer, &QTimer::timeout, [this] { injectFault(); });
    QObject::connect(&m_progressTimer, &QTimer::timeout, [this] { progress(); });
    m_workshop.start(WorkshopTickMs);
    m_progressTimer.start(m_options.shortRun ? 5000 : 30000);
    QTimer::singleShot(60000, [this] {
        m_rssMinute = residentKb();
        m_simRssMinute = residentKb(m_sim->pid());
    });

    const qint64 n = m_options.telegrams;
    if (m_options.faults)
        m_nextRestartAt = between(int(std::max<qint64>(1, n / 10)), int(std::max<qint64>(2, n / 4)));
    const auto fatal = [this] {
        if (interrupted)
            std::fprintf(stderr, "soak: interrupted\n");
        else if (m_fatal)
            std::fprintf(stderr, "soak: the link could not be started again after a restart\n");
        return m_fatal || interrupted;
    };
    runPhase(db::TAdminOrderCheck::oCheck, false, n / 2);
    // Between the phases the gateway changes how telegram t counts, so no
    // ended point may be left for the link to read after the change: the
    // line settles, and what it cannot finish by itself a restart does.
    if (fatal())
        return 2;
    settle(QStringLiteral("between the phases"));
    if (!allIdle()) {
        restart(QStringLiteral("points left busy between the phases"));
        if (fatal())
            return 2;
        settle(QStringLiteral("after the restart between the phases"));
    }
    // The settling counts as telegrams too; the second phase still gets a
    // fair share of the line.
    runPhase(db::TAdminOrderCheck::oAllowAll, true, std::max(n, m_host->sent() + n / 4));
    if (fatal())
        return 2;
    settle(QStringLiteral("at the end"));
    if (fatal())
        return 2;
    progress();
    return report();
}

int Soak::report()
{
    const qint64 rssEnd = residentKb();
    const qint64 simRssEnd = residentKb(m_sim->pid());
    const double seconds = double(m_clock.elapsed()) / 1000.0;
    int busyPoints = 0;
    QStringList busy;
    for (int a = 0; a < Controllers; ++a) {
        for (int p = 1; p <= 9; ++p) {
            const SimPoint &sp = m_sim->point(a, p);
            if (sp.state == State::Idle)
                continue;
            ++busyPoints;
            static const char *const Names[] = {"idle", "waiting for the release", "running", "ended"};
            busy << QStringLiteral("%1/%2 %3 %4")
                        .arg(AddressChar(a))
                        .arg(p)
                        .arg(sp.order, QLatin1String(Names[int(sp.state)]));
        }
    }
    m_workshop.stop();
    m_progressTimer.stop();
    stopLink();
    m_sim->stop();
    m_trace.flush();

    int badLines = 0;
    const QList<CompletedDispensing> journal = ReadJournal(m_journalFile, &badLines);
    const QList<StoredRow> rows = ReadStoredRows(m_control);
    const CheckResult result = Compare(journal, rows, m_products);

    const auto count = [](const std::map<QString, qint64> &m) {
        QStringList parts;
        for (const auto &[kind, n] : m)
            parts << QStringLiteral("%1 %2").arg(kind).arg(n);
        return parts.isEmpty() ? QStringLiteral("none") : parts.join(QStringLiteral(", "));
    };
    std::map<QString, qint64> faults;
    for (const auto &[kind, n] : m_faults)
        faults[kind] = n;
    std::map<QString, qint64> sentKinds;
    for (const auto &[kind, n] : m_host->sentByKind())
        sentKinds[QString(kind)] = n;

    std::printf("\n=== soak result ===\n");
    std::printf("%-34s %lld (sent by the PC: %s; valid lines received %lld)\n", "telegrams exchanged", m_host->sent(),
        qPrintable(count(sentKinds)), m_host->received());
    std::printf("%-34s %lld (keyed in %lld, given up unanswered %lld; orders created %lld, not created %lld, "
                "sent to the controllers %lld)\n",
        "dispensings completed (simulator)", result.completed, m_keyed, m_givenUp, m_ordersCreated, m_ordersNotCreated,
        m_ordersSent);
    std::printf("%-34s %lld\n", "stored", result.stored);
    std::printf("%-34s %lld   (target 0)\n", "lost", result.lost);
    std::printf("%-34s %lld   (target 0)\n", "double-counted", result.doubled);
    std::printf("%-34s %s l   (target 0.000; without signs %s l)\n", "quantity difference",
        qPrintable(litres(result.netThousandths)), qPrintable(litres(result.absThousandths)));
    std::printf("%-34s %lld   (target 0: point, operator, product, time and position as the controller said)\n",
        "stored with other fields", result.otherFields);
    std::printf("%-34s %lld rows of no dispensing, %lld order rows left running\n", "other findings",
        result.strayRows, result.unfinishedRows);
    std::printf("%-34s %d\n", "restarts", m_restarts);
    std::printf("%-34s %s\n", "faults injected", qPrintable(count(faults)));
    std::printf("%-34s %s\n", "error lines by kind", qPrintable(count(m_host->errorLines())));
    for (const QString &example : m_host->otherExamples())
        std::printf("%-34s   e.g. %s\n", "", qPrintable(example));
    std::printf("%-34s %lld\n", "errors handed to the error log", m_host->escapedErrors());
    std::printf("%-34s %s\n", "simulator notes", qPrintable(count(m_sim->notes())));
    std::printf("%-34s %d%s\n", "points busy after settling", busyPoints,
        busy.isEmpty() ? "" : qPrintable(QStringLiteral(" (") + busy.mid(0, 8).join(QStringLiteral(", ")) + ")"));
    if (badLines > 0)
        std::printf("%-34s %d\n", "journal lines not understood", badLines);
    const auto mb = [](qint64 kb) {
        return kb > 0 ? QStringLiteral("%1 MB").arg(double(kb) / 1024.0, 0, 'f', 1) : QStringLiteral("-");
    };
    std::printf("%-34s start %s, after 1 min %s, end %s (vrk-sim: %s, %s, %s)\n", "resident memory (VmRSS)",
        qPrintable(mb(m_rssStart)), qPrintable(mb(m_rssMinute)), qPrintable(mb(rssEnd)), qPrintable(mb(m_simRssStart)),
        qPrintable(mb(m_simRssMinute)), qPrintable(mb(simRssEnd)));
    std::printf("%-34s %d:%02d min\n", "duration", int(seconds) / 60, int(seconds) % 60);
    std::fflush(stdout);

    const bool passed = result.passed() && result.completed > 0 && badLines == 0;
    if (!result.findings.isEmpty())
        printFindings(result);
    if (!passed || m_options.keep) {
        m_work->setAutoRemove(false);
        std::printf("\nwork folder kept: %s (journal.jsonl, trace.txt, database/oil.fdb, settings/)\n",
            qPrintable(m_work->path()));
    }
    std::printf("\n%s\n", passed ? "PASSED" : "FAILED");
    return passed ? 0 : 1;
}

void Soak::printFindings(const CheckResult &result)
{
    constexpr int Shown = 8;
    constexpr int LinesEach = 60;
    std::printf("\n=== findings (%lld; the first %d with what the trace holds about them) ===\n",
        qint64(result.findings.size()), Shown);
    for (const CheckResult::Finding &f : result.findings.mid(0, Shown)) {
        std::printf("\norder number '%s': %s\n", qPrintable(f.number), qPrintable(f.verdict));
        QStringList needles{
            QStringLiteral("(") + f.number + QLatin1Char(')'), QLatin1Char(' ') + f.number + QLatin1Char(' ')};
        for (const CompletedDispensing &d : f.journal) {
            std::printf("  journal: %s\n", qPrintable(JournalLine(d)));
            needles << d.order;
        }
        needles << PadLeft(f.number, 11, u'0');
        for (const StoredRow &r : f.rows)
            std::printf("  %s\n", qPrintable(r.describe()));

        // The trace lines that name this order, each with the error line
        // the link wrote right after it, and the soak's own doings (faults,
        // restarts) while the order was on the line. A point reports the
        // same thing at every poll; such runs are shown once.
        QFile trace(m_trace.path());
        if (!trace.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const auto at = [](const QString &line) { return line.left(10).toDouble(); };
        const auto text = [](const QString &line) { return line.mid(11); };
        QStringList lines;
        QStringList soakLines;
        bool previousMatched = false;
        while (!trace.atEnd()) {
            const QString line = QString::fromUtf8(trace.readLine()).chopped(1);
            if (text(line).startsWith(QLatin1String("soak")) && !text(line).contains(QLatin1String(" not created: ")))
                soakLines << line;
            const bool matched
                = std::any_of(needles.begin(), needles.end(), [&](const QString &n) { return line.contains(n); });
            const bool errorAfter = previousMatched && text(line).startsWith(QLatin1String("pc"))
                && (line.contains(QLatin1String("<- ** ")) || line.contains(QLatin1String("Error(")));
            previousMatched = matched;
            if (!matched && !errorAfter)
                continue;
            if (!lines.isEmpty() && text(lines.last()).startsWith(text(line)))
                lines.last() = text(lines.last()).contains(QLatin1String("  (again until"))
                    ? lines.last().left(lines.last().indexOf(QLatin1String("  (again until")))
                        + QStringLiteral("  (again until %1)").arg(at(line), 0, 'f', 3)
                    : lines.last() + QStringLiteral("  (again until %1)").arg(at(line), 0, 'f', 3);
            else
                lines << line;
        }
        if (!lines.isEmpty()) {
            const double first = at(lines.first());
            const double last = at(lines.last());
            for (const QString &line : std::as_const(soakLines))
                if (at(line) >= first - 1.0 && at(line) <= last + 1.0)
                    lines << line;
        }
        std::stable_sort(lines.begin(), lines.end(), [&](const QString &x, const QString &y) { return at(x) < at(y); });
        if (lines.size() > LinesEach) {
            const qsizetype left = lines.size() - LinesEach;
            lines = lines.mid(0, LinesEach / 2) + QStringList{QStringLiteral("          ... %1 lines ...").arg(left)}
                + lines.mid(lines.size() - LinesEach / 2);
        }
        for (const QString &line : std::as_const(lines))
            std::printf("    %s\n", qPrintable(line));
    }
    std::fflush(stdout);
}
} // namespace qv::soak

using namespace qv::soak;

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (application.arguments().contains(QStringLiteral("--help"))) {
        std::printf("usage: soak [--telegrams N] [--seed N] [--time-scale X] [--short] [--no-faults] [--keep]\n");
        return 0;
    }
    const std::optional<Options> options = parseOptions(application.arguments());
    if (!options)
        return 2;
    try {
        Soak soak(*options);
        return soak.run();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "soak: %s\n", e.what());
        return 2;
    }
}
