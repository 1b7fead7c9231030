/*
 * Builds file names and moves files around backup and restore: the weekday backup's name, the work
 * file and the safety copy beside a database, and the swap that puts a restored work file in place
 * of the database, with a way back. Renames go through std::filesystem and report a failure as
 * text instead of throwing. An empty text means success in every one of these functions.
 * ServiceProgress counts the service's output lines and keeps the last table named in them.
 */
#include "maintenance/BackupFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <filesystem>
#include <system_error>

namespace qv::maintenance {

QString FolderWithSeparator(const QString &folder)
{
    // An empty folder stays empty, so a name joined to it stays relative. Only '/' is checked: a
    // folder ending in a backslash gets a '/' added.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString WeekdayBackupFileName(const QString &folder, const QDate &day, const QLocale &locale)
{
    // dayOfWeek runs from 1 (Monday) to 7.
    QString name = locale.dayName(day.dayOfWeek(), QLocale::ShortFormat);
    // "Mo." and the like: a dot at the end of a name is lost on some file
    // systems, and a separator would name a folder.
    name.remove(QRegularExpression(QStringLiteral(R"([/\\:*?"<>|\s])")));
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    // When nothing of the name is left, the weekday number is used, e.g. "BackupFile_3.fbk" for a
    // Wednesday.
    if (name.isEmpty())
        name = QString::number(day.dayOfWeek());
    return folder + QStringLiteral("BackupFile_") + name + QStringLiteral(".fbk");
}

namespace {

QString besideWithPrefix(const QString &databaseFile, const QString &prefix)
{
    const QFileInfo info(databaseFile);
    // For example "/data/oil.fdb" with "save_" gives "/data/save_oil.fdb".
    return QDir(info.path()).filePath(prefix + info.fileName());
}

std::filesystem::path pathOf(const QString &file)
{
    return std::filesystem::path(QFile::encodeName(file).toStdString());
}

QString reasonOf(const std::error_code &error)
{
    return QString::fromStdString(error.message());
}

} // namespace

QString RestoreWorkFile(const QString &databaseFile)
{
    return besideWithPrefix(databaseFile, QStringLiteral("_"));
}

QString SafetyCopyFile(const QString &databaseFile)
{
    return besideWithPrefix(databaseFile, QStringLiteral("save_"));
}

QString RenameReplacing(const QString &from, const QString &to)
{
    std::error_code error;
    // The error_code overload does not throw; a failure is left in error.
    std::filesystem::rename(pathOf(from), pathOf(to), error);
    if (!error)
        return {};
    return QStringLiteral("cannot rename %1 to %2: %3")
        .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to), reasonOf(error));
}

QString SwapRestoredDatabase(const QString &databaseFile, RenameFile rename)
{
    const QString work = RestoreWorkFile(databaseFile);
    const QString safety = SafetyCopyFile(databaseFile);
    // With no work file nothing is renamed, so the database stays as it is.
    if (!QFileInfo::exists(work))
        return QStringLiteral("%1 is not there").arg(QDir::toNativeSeparators(work));
    // A rename replaces an older safety copy in one step.
    const bool hadDatabase = QFileInfo::exists(databaseFile);
    if (hadDatabase) {
        const QString why = rename(databaseFile, safety);
        if (!why.isEmpty())
            return why;
    }
    const QString why = rename(work, databaseFile);
    if (why.isEmpty())
        return {};
    // Without a previous database there is no safety copy to put back.
    if (!hadDatabase)
        return why;
    // If putting the safety copy back fails too, the message says where the previous database now
    // lies.
    const QString back = rename(safety, databaseFile);
    if (!back.isEmpty())
        return why
            + QStringLiteral("; the previous database stays as %1 (%2)").arg(QDir::toNativeSeparators(safety), back);
    return why + QStringLiteral("; the previous database is back in place");
}

QString UndoRestoredSwap(const QString &databaseFile)
{
    const QString work = RestoreWorkFile(databaseFile);
    const QString safety = SafetyCopyFile(databaseFile);
    if (!QFileInfo::exists(safety))
        return QStringLiteral("%1 is not there").arg(QDir::toNativeSeparators(safety));
    // The restored database is moved to the work name first, freeing the database name for the
    // safety copy; when that first rename fails, nothing has moved.
    const QString why = RenameReplacing(databaseFile, work);
    return why.isEmpty() ? RenameReplacing(safety, databaseFile) : why;
}

void ServiceProgress::take(const QString &line)
{
    // Every line counts, whether it names a table or not.
    ++m_lines;
    // "gbak:writing data for table TANK", "gbak:restoring data for table
    // TANK", "gbak:    writing table TANK" and the like.
    static const QRegularExpression table(QStringLiteral(R"re(\btable\s+"?([A-Za-z0-9_$]+)"?\s*$)re"));
    // The table is the last word of the line after "table", quotes allowed; a line without one
    // keeps the previous table.
    const QRegularExpressionMatch m = table.match(line);
    if (m.hasMatch())
        m_table = m.captured(1);
}

} // namespace qv::maintenance
