/*
 * Gives the benchmarks their shared tools: a monotonic nanosecond clock, sample statistics with
 * nearest-rank percentiles, fixed-width tables flushed row by row, and a note on the machine and
 * file system. The delivered database is made by running the QV_QUORVANE_DB creator into a
 * temporary folder, and DeliveredCopy copies it into a fresh program-data folder, so writes go to
 * a copy and not the template. CheckArguments vets the command line before intArgument reads
 * number options; waitUntil and letEventsRun spin the Qt event loop in 5 ms slices.
 */
#include "BenchSupport.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numeric>

#include <sys/vfs.h>

namespace qv::bench {

std::int64_t nowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double percentile(std::vector<double> samples, double share)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank: the smallest value with at least `share` of the samples
    // at or below it.
    const double rank = std::ceil(share * double(samples.size()));
    // With 10 samples and share 0.9 the rank is 9 and the index 8, the ninth smallest; share 0
    // gives rank 0, clamped to index 0, and a share above 1 is clamped to the last sample.
    const std::size_t index = rank < 1 ? 0 : std::min(samples.size() - 1, std::size_t(rank) - 1);
    return samples[index];
}

// Takes its own copy and sorts it; an empty series leaves every figure 0 with n 0. The percentiles
// sort a copy again, already in order.
Summary summarize(std::vector<double> samples)
{
    Summary s;
    s.n = samples.size();
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    s.min = samples.front();
    s.max = samples.back();
    // An odd count takes the middle sample; with 4 samples the median is the mean of the second
    // and third.
    s.median = n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
    s.mean = std::accumulate(samples.begin(), samples.end(), 0.0) / double(n);
    s.p90 = percentile(samples, 0.90);
    s.p99 = percentile(samples, 0.99);
    return s;
}

void printHeader(const QString &unit, bool withP99)
{
    if (withP99)
        std::printf("%-46s %10s %10s %10s %10s %10s %7s  %s\n", "", qPrintable(QStringLiteral("median ") + unit),
                    "min", "p99", "max", "mean", "N", "target");
    else
        std::printf("%-46s %10s %10s %10s %10s %7s  %s\n", "", qPrintable(QStringLiteral("median ") + unit), "min",
                    "max", "mean", "N", "target");
}

void printRow(const QString &label, const Summary &s, bool withP99, const QString &target)
{
    if (withP99)
        std::printf("%-46s %10.4g %10.4g %10.4g %10.4g %10.4g %7zu  %s\n", qPrintable(label), s.median, s.min, s.p99,
                    s.max, s.mean, s.n, qPrintable(target));
    else
        std::printf("%-46s %10.4g %10.4g %10.4g %10.4g %7zu  %s\n", qPrintable(label), s.median, s.min, s.max, s.mean,
                    s.n, qPrintable(target));
    // Flushed so each row shows at once even when stdout goes to a pipe or file.
    std::fflush(stdout);
}

void printPairHeader(int labelWidth)
{
    std::printf("%-*s %8s %7s %7s | %8s %7s %7s | %6s %5s  %s\n", labelWidth, "", "ours ms", "p90", "max", "bare ms",
                "p90", "max", "ratio", "N", "target");
}

void printPair(int labelWidth, const QString &label, const Summary &ours, const Summary &bare, const QString &target)
{
    // A bare median of 0 or less gives ratio 0 rather than dividing by it.
    const double ratio = bare.median > 0 ? ours.median / bare.median : 0;
    std::printf("%-*s %8.3f %7.3f %7.2f | %8.3f %7.3f %7.2f | %6.3f %5zu  %s\n", labelWidth, qPrintable(label),
                ours.median, ours.p90, ours.max, bare.median, bare.p90, bare.max, ratio, ours.n, qPrintable(target));
    std::fflush(stdout);
}

QString ratioVerdict(const Summary &ours, const Summary &bare)
{
    return verdict(bare.median > 0 ? ours.median / bare.median : 0, 1.3, QStringLiteral("ratio < 1.3"));
}

QString verdict(double value, double limit, const QString &text)
{
    // The bound is strict: a value equal to the limit is reported as missed.
    return text + (value < limit ? QStringLiteral(" (met)") : QStringLiteral(" (MISSED)"));
}

namespace {

// Returns the first 'model name' entry of /proc/cpuinfo, or '?' when the file cannot be read or
// holds no such line.
QString cpuModel()
{
    QFile f(QStringLiteral("/proc/cpuinfo"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith("model name")) {
            const int colon = line.indexOf(':');
            return QString::fromLatin1(line.mid(colon + 1).trimmed());
        }
    }
    return QStringLiteral("?");
}

} // namespace

void printMachine(const char *benchmark)
{
#ifdef NDEBUG
    const char *build = "optimised build";
#else
    const char *build = "debug build (assertions on)";
#endif
    std::printf("%s  %s\n", benchmark, qPrintable(QDateTime::currentDateTime().toString(Qt::ISODate)));
    std::printf("machine: %d cores, %s, %s, %s\n", QThread::idealThreadCount(), qPrintable(cpuModel()),
                qPrintable(QSysInfo::prettyProductName()), build);
    // Other work on the machine shows in every figure; say how busy it was.
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average (1, 5, 15 min): %s\n",
                    qPrintable(QString::fromLatin1(load.readAll()).section(QLatin1Char(' '), 0, 2)));
    std::printf("\n");
    std::fflush(stdout);
}

QString fileSystemType(const QString &path)
{
    struct statfs info{};
    // '?' when statfs fails; types not listed below are printed as their number in hex.
    if (statfs(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("?");
    switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53:
        return QStringLiteral("ext2/3/4");
    case 0x01021994:
        return QStringLiteral("tmpfs (no real syncs: commit figures are too good)");
    case 0x58465342:
        return QStringLiteral("xfs");
    case 0x9123683E:
        return QStringLiteral("btrfs");
    case 0x794C7630:
        return QStringLiteral("overlayfs");
    default:
        return QStringLiteral("type 0x%1").arg(static_cast<unsigned long>(info.f_type), 0, 16);
    }
}

// Runs the creator with 'create' and the target path, waiting up to 120 s; any failure leaves
// isValid false with error() saying why, and success also requires the file to exist afterwards.
DeliveredTemplate::DeliveredTemplate()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    QProcess creator;
    creator.setProcessChannelMode(QProcess::MergedChannels);
    creator.start(QStringLiteral(QV_QUORVANE_DB), {QStringLiteral("create"), path()});
    // waitForFinished is false on a timeout or a process that never started; readAll then holds
    // stdout and stderr together, merged above.
    if (!creator.waitForFinished(120000) || creator.exitStatus() != QProcess::NormalExit || creator.exitCode() != 0) {
        m_error = QStringLiteral("%1 failed: %2 %3")
                      .arg(QStringLiteral(QV_QUORVANE_DB), creator.errorString(),
                           QString::fromLocal8Bit(creator.readAll()).trimmed());
        return;
    }
    m_ok = QFileInfo::exists(path());
    if (!m_ok)
        m_error = QStringLiteral("the creator made no file");
}

QString DeliveredTemplate::path() const
{
    return m_dir.path() + QStringLiteral("/oil.fdb");
}

bool copyDatabase(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite an existing file, so the target is removed first; a failed
    // copy returns false before permissions are set.
    QFile::remove(to);
    if (!QFile::copy(from, to))
        return false;
    return QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                         | QFileDevice::WriteGroup);
}

ProgramDataFolder::ProgramDataFolder(const QString &databaseTemplate)
{
    if (!m_dir.isValid())
        return;
    QDir root(m_dir.path());
    // The && chain stops at the first folder that cannot be made, leaving m_ok false.
    m_ok = root.mkpath(QStringLiteral("settings")) && root.mkpath(QStringLiteral("database"))
           && root.mkpath(QStringLiteral("backup"));
    if (m_ok && !databaseTemplate.isEmpty())
        m_ok = copyDatabase(databaseTemplate, databaseFile());
}

QString ProgramDataFolder::path() const
{
    return m_dir.path() + QLatin1Char('/');
}

QString ProgramDataFolder::databaseFile() const
{
    return path() + QStringLiteral("database/oil.fdb");
}

// m_folder stays null when the template fails, so isValid is false; folder() and databaseFile()
// dereference it and need isValid first.
DeliveredCopy::DeliveredCopy(const char *benchName)
{
    if (!m_delivered.isValid()) {
        std::fprintf(stderr, "%s: %s\n", benchName, qPrintable(m_delivered.error()));
        return;
    }
    m_folder = std::make_unique<ProgramDataFolder>(m_delivered.path());
    if (!m_folder->isValid()) {
        std::fprintf(stderr, "%s: cannot copy the delivered database\n", benchName);
        return;
    }
    std::printf("database: copy of the delivered database on %s (forced writes as delivered)\n",
        qPrintable(fileSystemType(m_folder->databaseFile())));
}

// Only the first occurrence counts: '--rows 500' gives 500, while '--rows 0', '--rows x' or
// '--rows' as the last argument give the fallback.
int intArgument(const QStringList &args, const QString &name, int fallback)
{
    const int i = args.indexOf(name);
    if (i < 0 || i + 1 >= args.size())
        return fallback;
    bool ok = false;
    const int value = args[i + 1].toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

int CheckArguments(const QStringList &args, const CommandLine &line)
{
    const auto usage = [&line](std::FILE *to) {
        std::fprintf(to, "usage:\n%s\n", qPrintable(line.usage));
        if (!line.numberOptions.isEmpty())
            std::fprintf(to, "options with a whole number: %s\n", qPrintable(line.numberOptions.join(QLatin1Char(' '))));
        if (!line.flags.isEmpty())
            std::fprintf(to, "options on their own: %s\n", qPrintable(line.flags.join(QLatin1Char(' '))));
        std::fprintf(to, "--help: this text\n");
    };
    // Starts at 1 because args[0] is the program. A number option consumes the next argument, so
    // '--rows --help' fails as a missing number rather than printing help.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &arg = args[i];
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
            usage(stdout);
            return 0;
        }
        if (line.flags.contains(arg))
            continue;
        if (line.numberOptions.contains(arg)) {
            bool ok = false;
            if (i + 1 < args.size())
                args[i + 1].toLongLong(&ok);
            if (!ok) {
                std::fprintf(stderr, "%s needs a whole number after it\n", qPrintable(arg));
                usage(stderr);
                return 2;
            }
            ++i;
            continue;
        }
        std::fprintf(stderr, "unknown option: %s\n", qPrintable(arg));
        usage(stderr);
        return 2;
    }
    return -1;
}

void useOffscreenWindow()
{
    // Each variable is set only when empty, so a value from the caller's environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "qt.qpa.*=false;qt.core.qobject.connect=false");
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    // done() is checked before the clock, so it returns true at once even with a timeout of 0;
    // otherwise it overshoots by up to one 5 ms slice plus a call of done().
    while (!done()) {
        if (waited.elapsed() > timeoutMs)
            return false;
        QEventLoop loop;
        QTimer::singleShot(5, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

void letEventsRun(int ms)
{
    // The predicate never holds, so this always runs until the time is up and returns false.
    waitUntil([] { return false; }, ms);
}

} // namespace qv::bench
