/*
 * Detects a group-shared folder by its setgid bit and adapts the process to it at start. It clears
 * the umask's group bits so that new files stay writable for the group. It also points the
 * database engine's FIREBIRD_LOCK at the folder's group-shared lock subfolder.
 */
#include "core/GroupShared.h"

#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::core {

bool IsGroupShared(const QString &folder)
{
    struct stat info { };
    return ::stat(QFile::encodeName(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && (info.st_mode & S_ISGID) != 0;
}

mode_t GroupSharedUmask(const QString &folder, mode_t current)
{
    // With umask 0027 and a shared folder, clearing S_IRWXG (070) leaves 0007.
    return IsGroupShared(folder) ? (current & ~mode_t(S_IRWXG)) : current;
}

bool KeepGroupWritable(const QString &folder)
{
    // umask can only be read by setting it.
    const mode_t current = ::umask(0);
    const mode_t wanted = GroupSharedUmask(folder, current);
    ::umask(wanted);
    return wanted != current;
}

QString GroupLockFolder(const QString &folder, bool root)
{
    const QString lock = QDir::cleanPath(folder + QStringLiteral("/lock"));
    return !root && IsGroupShared(folder) && IsGroupShared(lock) ? lock : QString();
}

bool UseGroupLockFolder(const QString &folder)
{
    // A value that is already set is left alone, and the call reports false.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return false;
    const QString lock = GroupLockFolder(folder, ::geteuid() == 0);
    return !lock.isEmpty() && qputenv("FIREBIRD_LOCK", QFile::encodeName(lock));
}

} // namespace qv::core
