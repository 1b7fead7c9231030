#include "BackupCommands.h"
#include "CommandLine.h"

#include "db/FbConnection.h"
#include "db/FbError.h"
#include "maintenance/BackupFiles.h"
#include "maintenance/DatabaseBackup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>

#include <cstdio>
#include <unistd.h>

namespace {

// Paths and flags in any order: "--force" may stand before, between or
// after the paths.
struct Arguments {
    QStringList paths;
    bool force = false;
    QString unknown;
};

Arguments split(const QStringList &args, bool forceAllowed)
{
    Arguments out;
    for (const QString &a : args) {
        if (forceAllowed && a == QLatin1String("--force"))
            out.force = true;
        else if (a.startsWith(QLatin1String("--")))
            out.unknown = a;
        else
            out.paths << a;
    }
    return out;
}

// The progress on a terminal: one line written over, at most ten times a
// second; nothing when the output goes to a file or a pipe.
class ProgressLine {
public:
    explicit ProgressLine(const char *what) : m_what(what), m_terminal(::isatty(STDOUT_FILENO)) { m_shown.start(); }
    void show(const qv::maintenance::ServiceProgress &p)
    {
        if (!m_terminal || m_shown.elapsed() < 100)
            return;
        m_shown.restart();
        std::printf("\r%s: %d lines, table %-32s", m_what, p.lines(), qPrintable(p.table()));
        std::fflush(stdout);
        m_written = true;
    }
    void end()
    {
        if (m_written)
            std::printf("\r%*s\r", 72, "");
    }

private:
    const char *m_what;
    bool m_terminal;
    bool m_written = false;
    QElapsedTimer m_shown;
};

// Whether another process holds the embedded database: an attach fails then.
QString checkNotHeld(const QString &database)
{
    try {
        qv::db::FbConnection probe;
        qv::db::FbConnectionParams p;
        p.database = database;
        probe.attach(p);
        probe.detach();
        return {};
    } catch (const std::exception &e) {
        const QString why = qv::db::ErrorText(e);
        return heldByAnotherProgram(why) ? heldText(database)
                                         : QDir::toNativeSeparators(database) + QStringLiteral(": ") + why;
    }
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

int backupCommand(const QStringList &args)
{
    const Arguments a = split(args, false);
    if (!a.unknown.isEmpty() || a.paths.size() != 2)
        return fail(QStringLiteral("usage: quorvane-db backup DATABASE FILE"));
    const QString database = QFileInfo(a.paths[0]).absoluteFilePath();
    const QString file = QFileInfo(a.paths[1]).absoluteFilePath();
    if (!QFileInfo(database).isFile())
        return fail(QStringLiteral("%1: no such database file").arg(a.paths[0]));
    const QString held = checkNotHeld(database);
    if (!held.isEmpty())
        return fail(held);
    qv::db::FbConnectionParams where;
    where.database = database;
    ProgressLine progress("backup");
    QElapsedTimer took;
    took.start();
    const qv::maintenance::BackupOutcome out
        = qv::maintenance::MakeBackup(where, file, [&progress](const auto &p) { progress.show(p); });
    progress.end();
    if (!out.ok)
        return fail(heldByAnotherProgram(out.error)
                ? heldText(database)
                : QStringLiteral("backup of %1 failed: %2").arg(database, out.error));
    std::printf("backed up %s into %s: %s, %d lines, %.1f s\n", qPrintable(database), qPrintable(file),
        qPrintable(sizeText(out.size)), out.lines, double(took.elapsed()) / 1000.0);
    return 0;
}

int restoreCommand(const QStringList &args)
{
    const Arguments a = split(args, true);
    if (!a.unknown.isEmpty() || a.paths.size() != 2)
        return fail(QStringLiteral("usage: quorvane-db restore FILE DATABASE [--force]"));
    const QString file = QFileInfo(a.paths[0]).absoluteFilePath();
    const QString database = QFileInfo(a.paths[1]).absoluteFilePath();
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("%1: no such backup file").arg(a.paths[0]));
    const bool exists = QFileInfo::exists(database);
    if (exists && !a.force)
        return fail(QStringLiteral("%1 exists already; not overwriting it (--force replaces it and keeps it as %2)")
                        .arg(a.paths[1], QDir::toNativeSeparators(qv::maintenance::SafetyCopyFile(database))));
    if (!QFileInfo(QFileInfo(database).path()).isDir())
        return fail(QStringLiteral("%1: the folder does not exist").arg(QFileInfo(database).path()));
    if (exists) {
        const QString held = checkNotHeld(database);
        if (!held.isEmpty())
            return fail(held);
    }
    ProgressLine progress("restore");
    QElapsedTimer took;
    took.start();
    try {
        qv::maintenance::RestoreIntoWorkFile(file, database, [&progress](const auto &p) { progress.show(p); });
    } catch (const std::exception &e) {
        progress.end();
        return fail(QStringLiteral("%1 was not restored; %2 is unchanged: %3")
                        .arg(a.paths[0], a.paths[1], qv::db::ErrorText(e)));
    }
    progress.end();
    const QString swapError = qv::maintenance::SwapRestoredDatabase(database);
    if (!swapError.isEmpty())
        return fail(swapError);
    std::printf(
        "restored %s into %s in %.1f s", qPrintable(file), qPrintable(database), double(took.elapsed()) / 1000.0);
    if (exists)
        std::printf("; the previous database is kept as %s",
            qPrintable(QDir::toNativeSeparators(qv::maintenance::SafetyCopyFile(database))));
    std::printf("\n");
    return 0;
}
