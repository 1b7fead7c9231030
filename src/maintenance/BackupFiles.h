#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace qv::maintenance {

// A folder as the backup settings keep it: ending with a separator.
QString FolderWithSeparator(const QString &folder);

// The daily backup's file in folder for day: "BackupFile_" with the
// locale's short day name as a file name can hold it ("Mo", "Mon": no
// trailing dot, no separator) and ".fbk". Seven files, each written again a
// week later. folder ends with a separator.
QString WeekdayBackupFileName(const QString &folder, const QDate &day, const QLocale &locale = QLocale());

// Beside a database file "oil.fdb": the restore's work file "_oil.fdb" and
// the safety copy "save_oil.fdb" of the database a restore replaced.
QString RestoreWorkFile(const QString &databaseFile);
QString SafetyCopyFile(const QString &databaseFile);

// Puts the restored work file in place of databaseFile and keeps the
// previous database as the safety copy (replacing an older one). Nobody may
// hold the database open meanwhile. When the work file cannot take the
// database's place, the previous database is put back, so a database file
// is there whatever happens. Returns an empty text on success, else what
// went wrong (and whether the previous database is back).
// rename moves a file (replacing the target) and returns an empty text or
// why it could not; the system's rename unless a test gives another.
using RenameFile = QString (*)(const QString &from, const QString &to);
QString RenameReplacing(const QString &from, const QString &to);
QString SwapRestoredDatabase(const QString &databaseFile, RenameFile rename = &RenameReplacing);

// Takes back a swap whose restored database turned out unusable: the safety
// copy becomes the database again, the restored file goes back to the work
// file's name. Returns an empty text on success, else what went wrong.
QString UndoRestoredSwap(const QString &databaseFile);

// What the backup and restore services say, as a progress line shows it:
// the lines counted and the table they are at.
class ServiceProgress {
public:
    void take(const QString &line);
    int lines() const { return m_lines; }
    QString table() const { return m_table; }

private:
    int m_lines = 0;
    QString m_table;
};

} // namespace qv::maintenance
