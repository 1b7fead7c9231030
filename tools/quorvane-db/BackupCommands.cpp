/*
 * Carries out the backup and restore verbs of quorvane-db, either on a local embedded database
 * file or, with --server, on a database a server holds. Each verb first takes the server options
 * out of its arguments, then splits what is left into paths and flags and checks their count
 * before touching any file. Local runs check that the file exists and that no other process holds
 * it, then call the maintenance code with a ProgressLine as the progress sink. A local restore
 * goes into a work file first and is swapped in only when that succeeded. Every failure goes
 * through fail, so it prints one line and the verb returns 1.
 */
#include "BackupCommands.h"
#include "CommandLine.h"

#include "db/FbConnection.h"
#include "db/FbError.h"
#include "db/FbService.h"
#include "maintenance/BackupFiles.h"
#include "maintenance/DatabaseBackup.h"
#include "maintenance/ServerRestore.h"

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
    // Only the last unrecognised flag is kept; one is enough for the caller to reject the call
    // with its usage line.
    QString unknown;
};

// With forceAllowed false, "--force" lands in unknown like any other "--" word, so backup rejects
// it. For example, split({"a.fbk", "--force", "b.fdb"}, true) gives the paths a.fbk and b.fdb and
// force true.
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
    // Whether stdout is a terminal is asked once here. The timer starts now, so nothing shows
    // during the first 100 ms.
    explicit ProgressLine(const char *what) : m_what(what), m_terminal(::isatty(STDOUT_FILENO)) { m_shown.start(); }
    void show(const qv::maintenance::ServiceProgress &p)
    {
        // Updates closer than 100 ms apart are dropped, which caps the line at ten writes a
        // second.
        if (!m_terminal || m_shown.elapsed() < 100)
            return;
        m_shown.restart();
        // "\r" goes back to the start of the line, and padding the table name to 32 characters
        // overwrites the tail of a longer name from the update before.
        std::printf("\r%s: %d lines, table %-32s", m_what, p.lines(), qPrintable(p.table()));
        std::fflush(stdout);
        m_written = true;
    }
    void end()
    {
        // Blanks the line with 72 spaces and returns to its start, so the summary printed next
        // begins at column 0. This happens only if a line was ever written, so redirected output
        // gets nothing.
        if (m_written)
            std::printf("\r%*s\r", 72, "");
    }

private:
    const char *m_what;
    bool m_terminal;
    bool m_written = false;
    // Time since the last line was written; show restarts it.
    QElapsedTimer m_shown;
};

// Whether another process holds the embedded database: an attach fails then.
QString checkNotHeld(const QString &database)
{
    // An attach followed at once by a detach. An empty result means the file could be opened, so
    // no other process holds it.
    try {
        qv::db::FbConnection probe;
        qv::db::FbConnectionParams p;
        p.database = database;
        probe.attach(p);
        probe.detach();
        return {};
    } catch (const std::exception &e) {
        const QString why = qv::db::ErrorText(e);
        // An "already opened" message from the engine becomes the held-by-Quorvane text. Any other
        // reason is passed on after the file's native path.
        return heldByAnotherProgram(why) ? heldText(database)
                                         : QDir::toNativeSeparators(database) + QStringLiteral(": ") + why;
    }
}

QString sizeText(qint64 bytes)
{
    // QLocale::c keeps the size text the same whatever the user's locale. The traditional format
    // counts in powers of 1024 with one decimal, so 1536 bytes becomes 1.5 KB.
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

} // namespace

namespace {

// The backup with its progress line; seconds: how long it took.
qv::maintenance::BackupOutcome backupShowingProgress(
    const qv::db::FbConnectionParams &where, const QString &file, double &seconds)
{
    ProgressLine progress("backup");
    QElapsedTimer took;
    took.start();
    const qv::maintenance::BackupOutcome out
        = qv::maintenance::MakeBackup(where, file, [&progress](const auto &p) { progress.show(p); });
    // The line is cleared before the caller prints its summary. seconds covers the whole
    // MakeBackup call, progress writes included.
    progress.end();
    seconds = double(took.elapsed()) / 1000.0;
    return out;
}

// backup --server HOST[/PORT]:DATABASE FILE: FILE is written on the server.
int backupOnServer(const qv::db::FbConnectionParams &where, const QString &file)
{
    double seconds = 0;
    const qv::maintenance::BackupOutcome out = backupShowingProgress(where, file, seconds);
    // The file is passed on as given, not made absolute, because it names a path on the server.
    if (!out.ok)
        return fail(QStringLiteral("backup of %1 failed: %2").arg(where.connectString(), out.error));
    std::printf("backed up %s into %s on the server, %d lines, %.1f s\n", qPrintable(where.connectString()),
        qPrintable(file), out.lines, seconds);
    return 0;
}

// restore FILE --server HOST[/PORT]:DATABASE [--force]: FILE lies on the
// server. A database there is replaced only with --force, and then kept as
// the safety copy beside it; nobody else may be attached.
int restoreOnServer(const QString &file, const qv::db::FbConnectionParams &where, bool force)
{
    // Stays empty when the probe cannot attach; the empty value later picks the restore-as-new
    // path.
    QString serverFile;
    try {
        qv::db::FbConnection probe;
        probe.attach(where);
        // The other connections are counted while the probe is still attached.
        const int others = qv::maintenance::OtherProgramsAttached(probe);
        serverFile = qv::maintenance::ServerDatabaseFile(probe);
        probe.detach();
        // Getting here means the attach succeeded, so a database exists there. Without --force the
        // command stops before anything is written.
        if (!force)
            return fail(QStringLiteral("%1 exists already; not overwriting it (--force replaces it and keeps it as %2 "
                                       "on the server)")
                            .arg(where.connectString(), qv::maintenance::ServerSafetyCopy(serverFile)));
        // Checked only once --force was given, so a missing --force is reported first.
        if (others > 0)
            return fail(QStringLiteral("%1 other program(s) are connected to %2; close Quorvane 6 there first")
                            .arg(others)
                            .arg(where.connectString()));
    } catch (const std::exception &) {
        // No database there yet (or none that opens): the backup is restored
        // as a new one, which fails with the server's reason if it cannot be.
    }
    ProgressLine progress("restore");
    QElapsedTimer took;
    took.start();
    const auto sink = [&progress](const auto &p) { progress.show(p); };
    // No existing database: the engine's restore writes a new one. Its output lines are counted
    // into a ServiceProgress so that the same progress line can show them.
    if (serverFile.isEmpty()) {
        try {
            qv::maintenance::ServiceProgress counted;
            qv::db::RestoreDatabase(file, where, [&](const QString &line) {
                counted.take(line);
                sink(counted);
            });
        } catch (const std::exception &e) {
            progress.end();
            return fail(QStringLiteral("%1 was not restored: %2").arg(file, qv::db::ErrorText(e)));
        }
        progress.end();
        std::printf("restored %s into %s in %.1f s\n", qPrintable(file), qPrintable(where.connectString()),
            double(took.elapsed()) / 1000.0);
        return 0;
    }
    // An existing database is replaced through the maintenance code, which reports failure as text
    // rather than throwing. The safety copy's name comes from the server-side file path.
    const QString error = qv::maintenance::RestoreServerDatabase(where, serverFile, file, sink);
    progress.end();
    if (!error.isEmpty())
        return fail(QStringLiteral("%1 was not restored: %2").arg(file, error));
    std::printf("restored %s into %s in %.1f s; the previous database is kept as %s on the server\n", qPrintable(file),
        qPrintable(where.connectString()), double(took.elapsed()) / 1000.0,
        qPrintable(qv::maintenance::ServerSafetyCopy(serverFile)));
    return 0;
}

} // namespace

int backupCommand(const QStringList &args)
{
    QStringList rest = args;
    // The server options are removed from rest, so split sees only paths and flags.
    const ServerOption server = takeServerOption(rest);
    if (!server.error.isEmpty())
        return fail(server.error);
    if (server.server) {
        const Arguments a = split(rest, false);
        if (!a.unknown.isEmpty() || a.paths.size() != 1)
            return fail(QStringLiteral("usage: quorvane-db backup --server HOST[/PORT]:DATABASE FILE-ON-THE-SERVER"));
        return backupOnServer(*server.server, a.paths[0]);
    }
    // Without --server, takeServerOption removed nothing (a lone --password has already failed
    // above), so args and rest hold the same words.
    const Arguments a = split(args, false);
    if (!a.unknown.isEmpty() || a.paths.size() != 2)
        return fail(QStringLiteral("usage: quorvane-db backup DATABASE FILE"));
    // Absolute paths go into messages and into the backup call. The "no such" message below quotes
    // the path as the user typed it.
    const QString database = QFileInfo(a.paths[0]).absoluteFilePath();
    const QString file = QFileInfo(a.paths[1]).absoluteFilePath();
    if (!QFileInfo(database).isFile())
        return fail(QStringLiteral("%1: no such database file").arg(a.paths[0]));
    const QString held = checkNotHeld(database);
    if (!held.isEmpty())
        return fail(held);
    qv::db::FbConnectionParams where;
    where.database = database;
    double seconds = 0;
    const qv::maintenance::BackupOutcome out = backupShowingProgress(where, file, seconds);
    // The outcome's error gets the same held-file test, so a held database is reported the same
    // way whether the probe or the backup found it.
    if (!out.ok)
        return fail(heldByAnotherProgram(out.error)
                ? heldText(database)
                : QStringLiteral("backup of %1 failed: %2").arg(database, out.error));
    std::printf("backed up %s into %s: %s, %d lines, %.1f s\n", qPrintable(database), qPrintable(file),
        qPrintable(sizeText(out.size)), out.lines, seconds);
    return 0;
}

int restoreCommand(const QStringList &args)
{
    QStringList rest = args;
    const ServerOption server = takeServerOption(rest);
    if (!server.error.isEmpty())
        return fail(server.error);
    if (server.server) {
        const Arguments a = split(rest, true);
        if (!a.unknown.isEmpty() || a.paths.size() != 1)
            return fail(QStringLiteral(
                "usage: quorvane-db restore FILE-ON-THE-SERVER --server HOST[/PORT]:DATABASE [--force]"));
        return restoreOnServer(a.paths[0], *server.server, a.force);
    }
    const Arguments a = split(args, true);
    if (!a.unknown.isEmpty() || a.paths.size() != 2)
        return fail(QStringLiteral("usage: quorvane-db restore FILE DATABASE [--force]"));
    const QString file = QFileInfo(a.paths[0]).absoluteFilePath();
    const QString database = QFileInfo(a.paths[1]).absoluteFilePath();
    if (!QFileInfo(file).isFile())
        return fail(QStringLiteral("%1: no such backup file").arg(a.paths[0]));
    // exists decides both whether --force is needed and whether the summary names the safety copy.
    const bool exists = QFileInfo::exists(database);
    if (exists && !a.force)
        return fail(QStringLiteral("%1 exists already; not overwriting it (--force replaces it and keeps it as %2)")
                        .arg(a.paths[1], QDir::toNativeSeparators(qv::maintenance::SafetyCopyFile(database))));
    // The parent folder must already exist; nothing here creates it.
    if (!QFileInfo(QFileInfo(database).path()).isDir())
        return fail(QStringLiteral("%1: the folder does not exist").arg(QFileInfo(database).path()));
    // Only an existing file can be held by another process, so a new target skips the probe.
    if (exists) {
        const QString held = checkNotHeld(database);
        if (!held.isEmpty())
            return fail(held);
    }
    ProgressLine progress("restore");
    QElapsedTimer took;
    took.start();
    try {
        // The backup goes into a work file; when this throws, the database has not been touched,
        // as the message below says.
        qv::maintenance::RestoreIntoWorkFile(file, database, [&progress](const auto &p) { progress.show(p); });
    } catch (const std::exception &e) {
        progress.end();
        return fail(QStringLiteral("%1 was not restored; %2 is unchanged: %3")
                        .arg(a.paths[0], a.paths[1], qv::db::ErrorText(e)));
    }
    progress.end();
    // Only now is the restored work file put in the database's place, and the previous file is
    // kept as the safety copy. Any error text is passed on as it is.
    const QString swapError = qv::maintenance::SwapRestoredDatabase(database);
    if (!swapError.isEmpty())
        return fail(swapError);
    std::printf(
        "restored %s into %s in %.1f s", qPrintable(file), qPrintable(database), double(took.elapsed()) / 1000.0);
    // The safety copy is mentioned only when a previous database was replaced.
    if (exists)
        std::printf("; the previous database is kept as %s",
            qPrintable(QDir::toNativeSeparators(qv::maintenance::SafetyCopyFile(database))));
    std::printf("\n");
    return 0;
}
