// quorvane-db: writes the database a new installation of Quorvane 6 starts
// with, and fills a master-data table of an existing one.
//
//   quorvane-db create PATH [--schema-version 601|603] [--texts DIR]
//   quorvane-db create --server HOST[/PORT]:ALIAS-or-path [--password P] [...]
//   quorvane-db seed PATH quality|qualityname|username [--force]
//   quorvane-db backup DATABASE FILE
//   quorvane-db restore FILE DATABASE [--force]
//
// The display texts come from DE.txt and EN.txt, built into the program; a
// folder given with --texts is read instead.
//
// seed writes the rows a new database has in that table (products at the
// points, product names, operator names). A table that has rows already is
// left alone; with --force its rows are replaced by the seeded ones. Either
// the whole table is written or, on an error, nothing.
//
// backup and restore do what the program's Database tab does, through the
// engine's own services: restore refuses to overwrite a database unless
// --force, and then keeps the previous one as "save_" + its name. Neither
// works on a database that the program holds open.

#include "BackupCommands.h"
#include "CommandLine.h"

#include "ImportGen5Command.h"
#include "core/Directories.h"
#include "core/GroupShared.h"
#include "db/DeliveredDatabase.h"
#include "db/FbConnection.h"
#include "db/FbError.h"
#include "db/MasterDataSeed.h"
#include "db/SqlQuery.h"
#include "language/TranslationFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace {

int usage()
{
    std::fprintf(stderr,
        "usage: quorvane-db create PATH [--schema-version 601|603] [--texts DIR]\n"
        "       quorvane-db create --server HOST[/PORT]:ALIAS-or-path [--password P] [--schema-version ...]\n"
        "       quorvane-db seed PATH quality|qualityname|username [--force]\n"
        "       quorvane-db backup DATABASE FILE\n"
        "       quorvane-db backup --server HOST[/PORT]:ALIAS FILE-ON-THE-SERVER [--password P]\n"
        "       quorvane-db restore FILE DATABASE [--force]\n"
        "       quorvane-db restore FILE-ON-THE-SERVER --server HOST[/PORT]:ALIAS [--force] [--password P]\n"
        "       quorvane-db import-gen5 SQLITEFILE DATABASE [--kinds dispensing,operators,products,points,tanks]\n"
        "                               [--replace-names] [--replace-tanks]\n");
    return 2;
}

struct SeededTable {
    const char *argument;
    const char *table;
    void (*seed)(qv::db::FbConnection &, qv::db::FbTransaction &, const qv::db::SeedProgress &);
};

constexpr SeededTable kSeededTables[] = {
    {"quality", "QUALITY", &qv::db::SeedQuality},
    {"qualityname", "QUALITYNAME", &qv::db::SeedQualityName},
    {"username", "USERNAME", &qv::db::SeedUserName},
};

int seed(const QStringList &args)
{
    if (args.size() < 3 || args.size() > 4)
        return usage();
    const QString path = args[1];
    const SeededTable *target = nullptr;
    for (const SeededTable &t : kSeededTables)
        if (args[2] == QLatin1String(t.argument))
            target = &t;
    const bool force = args.size() == 4 && args[3] == QLatin1String("--force");
    if (!target || (args.size() == 4 && !force))
        return usage();
    if (!QFileInfo(path).isFile()) {
        std::fprintf(stderr, "quorvane-db: %s: no such database file\n", qPrintable(path));
        return 1;
    }
    const QString table = QString::fromLatin1(target->table);
    try {
        qv::db::FbConnection db;
        qv::db::FbConnectionParams params;
        params.database = QFileInfo(path).absoluteFilePath();
        db.attach(params);
        qv::db::SqlQuery count(db, QStringLiteral("SELECT COUNT(*) FROM ") + table);
        count.exec();
        const qint64 present = count.next() ? count.value(0).toLongLong() : 0;
        if (present > 0 && !force) {
            std::fprintf(stderr,
                "quorvane-db: %s holds %lld rows in %s already; nothing written (--force replaces them)\n",
                qPrintable(path), static_cast<long long>(present), target->table);
            return 1;
        }
        // The old rows go in the same transaction the new ones come in: an
        // error leaves the table as it was.
        qv::db::FbTransaction tra(db, qv::db::FbTransaction::Kind::Write);
        if (present > 0) {
            qv::db::SqlQuery clear(db, QStringLiteral("DELETE FROM ") + table);
            clear.exec(tra);
        }
        int rows = 0;
        target->seed(db, tra, [&rows](const QString &) { ++rows; });
        tra.commit();
        db.detach();
        QString done = QStringLiteral("seeded %1 in %2: %3 rows").arg(table, path).arg(rows);
        if (present > 0)
            done += QStringLiteral(" (%1 replaced)").arg(present);
        std::printf("%s\n", qPrintable(done));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvane-db: %s: %s\n", qPrintable(path), e.what());
        return 1;
    }
    return 0;
}

// create PATH | --server HOST[/PORT]:DATABASE [--password P]
//        [--schema-version 601|603] [--texts DIR]
int create(QStringList args)
{
    const ServerOption server = takeServerOption(args);
    if (!server.error.isEmpty()) {
        fail(server.error);
        return usage();
    }
    int version = 603;
    QString textDir = QStringLiteral(":/texts");
    QStringList paths;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--schema-version") && i + 1 < args.size())
            version = args[++i].toInt();
        else if (args[i] == QLatin1String("--texts") && i + 1 < args.size())
            textDir = args[++i];
        else if (!args[i].startsWith(QLatin1String("--")))
            paths << args[i];
        else
            return usage();
    }
    // Either a file here or a database on a server.
    if (paths.size() != (server.server ? 0 : 1))
        return usage();
    qv::db::FbConnectionParams where;
    if (server.server) {
        where = *server.server;
    } else {
        where.database = QFileInfo(paths[0]).absoluteFilePath();
        if (QFileInfo::exists(where.database)) {
            std::fprintf(stderr, "quorvane-db: %s exists already; not overwriting it\n", qPrintable(paths[0]));
            return 1;
        }
    }
    const QString shown = server.server ? where.connectString() : paths[0];
    try {
        qv::db::DeliveredDatabase::Texts texts;
        texts.german = qv::language::TranslationFile::read(textDir + QStringLiteral("/DE.txt")).texts;
        texts.english = qv::language::TranslationFile::read(textDir + QStringLiteral("/EN.txt")).texts;
        // A database that cannot be finished is dropped again.
        qv::db::DeliveredDatabase::create(where, texts, version);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvane-db: %s: %s\n", qPrintable(shown), e.what());
        if (!server.server)
            QFile::remove(where.database);
        return 1;
    }
    std::printf("created %s (schema version %d)\n", qPrintable(shown), version);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program does: what it writes in a group-shared program-data
    // folder (a backup, a restored database) stays writable for the group,
    // and the engine's lock files are the group's.
    const QString programData = qv::core::Directories::resolve(QString()).ProgramDataDirectory;
    qv::core::KeepGroupWritable(programData);
    qv::core::UseGroupLockFolder(programData);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (!args.isEmpty() && args[0] == QLatin1String("seed"))
        return seed(args);
    if (!args.isEmpty() && (args[0] == QLatin1String("backup") || args[0] == QLatin1String("restore"))) {
        const int code = args[0] == QLatin1String("backup") ? backupCommand(args.mid(1)) : restoreCommand(args.mid(1));
        // The service leaves threads of the embedded engine behind for a
        // moment; an orderly end (or the engine's own shutdown) unloads the
        // engine under them now and then. Every file is written and closed
        // by now, so the process ends without tearing anything down.
        std::fflush(nullptr);
        std::_Exit(code);
    }
    if (!args.isEmpty() && args[0] == QLatin1String("import-gen5"))
        return importGen5Command(args.mid(1));
    if (args.isEmpty() || args[0] != QLatin1String("create"))
        return usage();
    return create(args.mid(1));
}
