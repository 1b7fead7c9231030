#include "ImportGen5Command.h"
#include "CommandLine.h"

#include "db/FbConnection.h"
#include "db/FbError.h"
#include "maintenance/Gen5Import.h"

#include <QFileInfo>

#include <cstdio>
#include <unistd.h>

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
        "usage: quorvane-db import-gen5 SQLITEFILE DATABASE [--kinds dispensing,operators,products,points,tanks]\n");
    return 2;
}

QString caption(Gen5Kind kind)
{
    QString name = Gen5KindName(kind);
    name[0] = name[0].toUpper();
    return name;
}

// The progress on a terminal: one line a kind, rewritten in place while it
// runs; elsewhere (a log, a pipe) the kind's final line only.
class ProgressPrinter {
public:
    ProgressPrinter() : m_terminal(::isatty(STDOUT_FILENO) == 1) { }

    void show(const Gen5Progress &p)
    {
        const QString line = Gen5ProgressText(caption(p.kind), p.kind, p.counters);
        if (m_terminal)
            std::printf("\r%s%s", qPrintable(line), p.kindEnded ? "\n" : "");
        else if (p.kindEnded)
            std::printf("%s\n", qPrintable(line));
        std::fflush(stdout);
    }

private:
    bool m_terminal;
};

} // namespace

int importGen5Command(const QStringList &args)
{
    QStringList paths;
    QList<Gen5Kind> kinds;
    bool kindsGiven = false;
    for (int i = 0; i < args.size(); ++i) {
        QString list;
        if (args[i] == QLatin1String("--kinds")) {
            if (i + 1 >= args.size())
                return usage();
            list = args[++i];
        } else if (args[i].startsWith(QLatin1String("--kinds="))) {
            list = args[i].mid(8);
        } else if (args[i].startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            paths << args[i];
            continue;
        }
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
        if (heldByAnotherProgram(e.message()))
            return fail(heldText(database) + QStringLiteral(" (%1)").arg(e.message()));
        return fail(QStringLiteral("%1: %2").arg(database, e.message()));
    }

    ProgressPrinter printer;
    qv::maintenance::Gen5ImportResult result;
    try {
        result = qv::maintenance::ImportGen5(source, db, kinds, [&printer](const Gen5Progress &p) { printer.show(p); });
    } catch (const std::exception &e) {
        return fail(qv::db::ErrorText(e));
    }

    std::printf("%s\n", result.complete ? "import finished:" : "import ended early:");
    for (const auto &[kind, counters] : result.done) {
        if (kind == Gen5Kind::DispensingData)
            std::printf("  %s: %lld imported, %lld stored already, %lld rows\n", qPrintable(Gen5KindName(kind)),
                static_cast<long long>(counters.imported), static_cast<long long>(counters.skipped),
                static_cast<long long>(counters.total));
        else
            std::printf("  %s: %lld written, %lld rows\n", qPrintable(Gen5KindName(kind)),
                static_cast<long long>(counters.imported), static_cast<long long>(counters.total));
    }
    if (result.badDates > 0) {
        std::printf("  skipped for an unreadable date: %lld\n", static_cast<long long>(result.badDates));
        for (const QString &row : result.badDateRows)
            std::printf("    %s\n", qPrintable(row));
        if (result.badDates > result.badDateRows.size())
            std::printf("    ... and %lld more\n", static_cast<long long>(result.badDates - result.badDateRows.size()));
    }
    db.detach();
    if (!result.complete) {
        const Gen5Kind kind = result.failedKind.value_or(Gen5Kind::DispensingData);
        QString where = Gen5KindName(kind);
        if (result.failedRow > 0)
            where += QStringLiteral(", row %1 of %2").arg(result.failedRow).arg(qv::maintenance::Gen5TableName(kind));
        return fail(QStringLiteral("import of %1 failed (%2): %3; the rows before it stay imported")
                        .arg(source, where, result.error));
    }
    return 0;
}
