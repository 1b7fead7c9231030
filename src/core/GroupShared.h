#pragma once

#include <QString>

#include <sys/types.h>

namespace qv::core {

// A folder whose setgid bit is set is shared by the users of its group: the
// package makes the program-data folder so (group quorvane, mode 2770), and
// everything created below it keeps that group.
bool IsGroupShared(const QString &folder);

// The umask that keeps what the program creates writable for the group: the
// current one without its group bits when folder is group-shared, else the
// current one unchanged.
mode_t GroupSharedUmask(const QString &folder, mode_t current);

// Sets that umask for the process (settings.ini, error.dat, backups, a
// restored database stay writable for the other users of the program-data
// folder's group) and says whether it changed anything. Called at start, before
// any thread or file is made.
bool KeepGroupWritable(const QString &folder);

// The embedded database engine keeps its lock files in /tmp/firebird unless
// FIREBIRD_LOCK names another folder; whoever uses the engine first makes it,
// closed to every other user. A user's program in a group-shared
// program-data folder with a group-shared "lock/" folder (the package makes
// both) sends the engine there, so that every member of the group can open
// the database. Root keeps the default: the engine gives the files root
// makes to its own system user where there is one, out of the group's reach.
// The folder to use, empty for the default.
QString GroupLockFolder(const QString &folder, bool root);

// Sets FIREBIRD_LOCK to that folder unless it is set already; says whether
// it did. Called at start, before the engine is loaded.
bool UseGroupLockFolder(const QString &folder);

} // namespace qv::core
