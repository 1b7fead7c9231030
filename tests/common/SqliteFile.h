#pragma once

// The previous generation's database as the import tests write it: an SQL
// script run on a new SQLite file. Only tests that link SQLite include it.

#include <QFile>
#include <QString>
#include <QtGlobal>

#include <sqlite3.h>

namespace qv::test {

inline bool makeSqliteFile(const QString &path, const QString &script)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    char *error = nullptr;
    const bool ok = sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK;
    if (!ok)
        qWarning("sqlite: %s", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return ok;
}

} // namespace qv::test
