/*
 * Carries out import-gen5. It reads the options, checks the SQLite source and then the target
 * database file, and attaches to the database. It then lists the entries changed in the database
 * that differ in the file, runs ImportGen5 with a ProgressPrinter, and prints counts for each
 * kind. --kinds chooses the kinds to import (all of them when it is absent); --replace-names and
 * --replace-tanks choose which conflicting kinds take the file's values. Usage errors return 2 and
 * other failures return 1 through fail. After a failure the rows already imported stay.
 */
#include "ImportGen5Command.h"
#include "CommandLine.h"

#include "db/FbConnection.h"
#include "db/FbError.h"
#include "language/TranslationFile.h"
#include "maintenance/Gen5Conflicts.h"
#include "maintenance/Gen5Import.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

using qv::maintenance::Gen5Conflict;
using qv::maintenance::Gen5Counters;
using qv::maintenance::Gen5Kind;
using qv::maintenance::Gen5KindName;
using qv::maintenance::Gen5Progress;
using qv::maintenance::Gen5ProgressText;

namespace {

struct KindArgument {
    const char *word;
    Gen5Kind kind;
};

// Maps each word accepted by --kinds to its kind; the list is only searched, so its order does not
// matter.
constexpr KindArgument kKindArguments[] = {
    {"dispensing", Gen5Kind::DispensingData},
    {"operators", Gen5Kind::UserNames},
    {"products", Gen5Kind::QualityNames},
    {"points", Gen5Kind::QualityAssignment},
    {"tanks", Gen5Kind::TankData},
};

int usage()
{
    std::fprintf(stderr,
        "usage: quorvane-db import-gen5 SQLITEFILE DATABASE [--kinds dispensing,operators,products,points,tanks]\n"
        "                               [--replace-names] [--replace-tanks]\n");
    // Returns 2, as the other usage errors here do, to tell them apart from failures, which return
    // 1.
    return 2;
}

QString caption(Gen5Kind kind)
{
    QString name = Gen5KindName(kind);
    // Upper-cases the first letter for the progress lines; the kind's name is otherwise used as
    // returned.
    name[0] = name[0].toUpper();
    return name;
}

// The progress on a terminal: one line a kind, rewritten in place while it
// runs; elsewhere (a log, a pipe) the kind's final line only.
class ProgressPrinter {
public:
    // isatty returns 1 for a terminal, hence the comparison.
    ProgressPrinter() : m_terminal(::isatty(STDOUT_FILENO) == 1) { }

    void show(const Gen5Progress &p)
    {
        const QString line = Gen5ProgressText(caption(p.kind), p.kind, p.counters);
        // On a terminal "\r" rewrites the kind's line, and a newline follows only when the kind
        // ends, so the next kind starts on a line of its own.
        if (m_terminal)
            std::printf("\r%s%s", qPrintable(line), p.kindEnded ? "\n" : "");
        else if (p.kindEnded)
            std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

private:
    bool m_terminal;
};

// The conflict list in the words the program shows, in English: the
// texts built into this tool.
QString conflictList(const QList<Gen5Conflict> &conflicts)
{
    // Read from the Qt resources built into the tool. A tag with no text there comes out as an
    // empty string.
    const QMap<int, QString> english = qv::language::TranslationFile::read(QStringLiteral(":/texts/EN.txt")).texts;
    return qv::maintenance::Gen5ConflictList(conflicts, [&english](int tag) { return english.value(tag); });
}

} // namespace

int importGen5Command(const QStringList &args)
{
    QStringList paths;
    QList<Gen5Kind> kinds;
    QList<Gen5Kind> replace;
    bool kindsGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        QString list;
        if (args[i] == QLatin1String("--replace-names")) {
            // --replace-names covers operator names, product names and the products at the points.
            // A repeated flag adds duplicates, which is harmless because replace is only searched
            // with contains.
            replace << Gen5Kind::UserNames << Gen5Kind::QualityNames << Gen5Kind::QualityAssignment;
            continue;
        }
        if (args[i] == QLatin1String("--replace-tanks")) {
            replace << Gen5Kind::TankData;
            continue;
        }
        if (args[i] == QLatin1String("--kinds")) {
            if (i + 1 >= args.size())
                return usage();
            // ++i consumes the value, so the loop does not read it as a path.
            list = args[++i];
        } else if (args[i].startsWith(QLatin1String("--kinds="))) {
            // mid(8) drops the eight characters of "--kinds=".
            list = args[i].mid(8);
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            paths << args[i];
            continue;
        }
        // Set even for an empty list, so "--kinds=" leaves kinds empty and ends in the usage check
        // below rather than importing every kind.
        kindsGiven = true;
        for (const QString &word : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const KindArgument *found = nullptr;
            for (const KindArgument &k : kKindArguments)
                if (word.trimmed() == QLatin1String(k.word))
                    found = &k;
            if (!found) {
                std::fprintf(stderr,
                    "quorvane-db: unknown kind \"%s\" (dispensing, operators, products, points or tanks)\n",
                    qPrintable(word));
                return 2;
            }
            // Duplicates are dropped and the order of first mention is kept.
            if (!kinds.contains(found->kind))
                kinds << found->kind;
        }
    }
    if (paths.size() != 2)
        return usage();
    if (!kindsGiven)
        kinds = qv::maintenance::AllGen5Kinds();
    if (kinds.isEmpty())
        return usage();
    const QString source = paths[0];
    const QString database = paths[1];

    try {
        // The source is checked before the database file, so a bad source is reported even when
        // the database is also missing.
        qv::maintenance::CheckGen5Database(source);
    } catch (const qv::maintenance::Gen5Error &e) {
        return fail(e.message());
    }
    if (!QFileInfo(database).isFile())
        return fail(QStringLiteral("%1: no such database file").arg(database));

    qv::db::FbConnection db;
    try {
        qv::db::FbConnectionParams params;
        params.database = QFileInfo(database).absoluteFilePath();
        db.attach(params);
    } catch (const qv::db::FbError &e) {
        // A held database gets the usual held text, with the engine's own message added in
        // brackets.
        if (heldByAnotherProgram(e.message()))
            return fail(heldText(database) + QStringLiteral(" (%1)").arg(e.message()));
        return fail(QStringLiteral("%1: %2").arg(database, e.message()));
    }

    ProgressPrinter printer;
    qv::maintenance::Gen5ImportResult result;
    try {
        // What was changed in this database since its delivery is listed
        // first, and replaced only when the flag of its kind says so.
        const QList<Gen5Conflict> conflicts = qv::maintenance::FindGen5Conflicts(source, db, kinds);
        // Conflicts are only printed here. Whether each kind is replaced or kept is decided by the
        // replace list that ImportGen5 receives.
        if (!conflicts.isEmpty()) {
            std::printf("changed in this database, differing in the file (now, in the file):\n%s\n",
                qPrintable(conflictList(conflicts)));
            for (const Gen5Kind kind : qv::maintenance::Gen5ConflictKinds(conflicts))
                std::printf("  %s: %s\n", qPrintable(Gen5KindName(kind)),
                    replace.contains(kind)           ? "replaced by the file's"
                        : kind == Gen5Kind::TankData ? "kept (--replace-tanks replaces them)"
                                                     : "kept (--replace-names replaces them)");
        }
        std::fflush(stdout);
        result = qv::maintenance::ImportGen5(
            source, db, kinds, replace, [&printer](const Gen5Progress &p) { printer.show(p); });
    } catch (const std::exception &e) {
        return fail(qv::db::ErrorText(e));
    }

    // The counts are printed even after an early end, so the user sees what was imported before
    // the failure.
    std::printf("%s\n", result.complete ? "import finished:" : "import ended early:");
    for (const auto &[kind, counters] : result.done) {
        // For dispensing data, skipped counts rows already stored. For the other kinds, kept
        // counts entries changed in the database that were not replaced.
        if (kind == Gen5Kind::DispensingData)
            std::printf("  %s: %lld imported, %lld stored already, %lld rows\n", qPrintable(Gen5KindName(kind)),
                static_cast<long long>(counters.imported), static_cast<long long>(counters.skipped),
                static_cast<long long>(counters.total));
        else if (counters.kept > 0)
            std::printf("  %s: %lld written, %lld kept as changed in this database, %lld rows\n",
                qPrintable(Gen5KindName(kind)), static_cast<long long>(counters.imported),
                static_cast<long long>(counters.kept), static_cast<long long>(counters.total));
        else
            std::printf("  %s: %lld written, %lld rows\n", qPrintable(Gen5KindName(kind)),
                static_cast<long long>(counters.imported), static_cast<long long>(counters.total));
    }
    if (result.unreadable > 0) {
        std::printf(
            "  skipped for an unreadable date, time or controller: %lld\n", static_cast<long long>(result.unreadable));
        for (const QString &row : result.unreadableRows)
            std::printf("    %s\n", qPrintable(row));
        // unreadableRows may list fewer rows than unreadable counts. With 25 unreadable and 20
        // listed, it prints "... and 5 more".
        if (result.unreadable > result.unreadableRows.size())
            std::printf(
                "    ... and %lld more\n", static_cast<long long>(result.unreadable - result.unreadableRows.size()));
    }
    // The database is detached before the failure message, so the command ends with no connection
    // open in either case.
    db.detach();
    if (!result.complete) {
        // When no kind is named, the message falls back to dispensing data.
        const Gen5Kind kind = result.failedKind.value_or(Gen5Kind::DispensingData);
        QString where = Gen5KindName(kind);
        // The row and its table are named only when a row number above 0 was reported.
        if (result.failedRow > 0)
            where += QStringLiteral(", row %1 of %2").arg(result.failedRow).arg(qv::maintenance::Gen5TableName(kind));
        return fail(QStringLiteral("import of %1 failed (%2): %3; the rows before it stay imported")
                        .arg(source, where, result.error));
    }
    return 0;
}
