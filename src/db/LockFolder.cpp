#include "db/LockFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace qv::db {

bool IsPrivateFolder(const QString &path)
{
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & S_IWOTH) != 0)
        return false;
    // The engine makes its folder writable for its group; for root that is
    // the group root, whose members may do anything anyway.
    return (st.st_mode & S_IWGRP) == 0 || (st.st_gid == 0 && ::geteuid() == 0);
}

QString ChooseLockFolder(const QString &standard, const QStringList &candidates)
{
    const bool standardExists = QFileInfo(standard).exists() || QFileInfo(standard).isSymLink();
    if (standardExists ? IsPrivateFolder(standard) : ::geteuid() == 0)
        return QString();
    for (const QString &folder : candidates) {
        if (folder.isEmpty())
            continue;
        const QFileInfo info(folder);
        if (!info.exists() && !info.isSymLink()) {
            QDir().mkpath(info.absolutePath());
            ::mkdir(QFile::encodeName(folder).constData(), 0700);
        }
        if (IsPrivateFolder(folder))
            return folder;
    }
    return QString();
}

} // namespace qv::db
