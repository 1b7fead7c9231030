#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <optional>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

namespace qv::maintenance {

// The file chosen for an import cannot be used: missing, not an SQLite
// database, or without any table of the previous generation.
class Gen5Error : public std::runtime_error {
public:
    explicit Gen5Error(const QString &message) : std::runtime_error(message.toStdString()), m_message(message) { }
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The previous generation's SQLite database, opened read-only: nothing here
// writes to the file or creates it, and a missing file is an error.
class Gen5Database {
public:
    // Throws Gen5Error when the file is missing, cannot be opened or is not
    // an SQLite database.
    explicit Gen5Database(const QString &path);
    ~Gen5Database();
    Gen5Database(const Gen5Database &) = delete;
    Gen5Database &operator=(const Gen5Database &) = delete;

    const QString &path() const { return m_path; }
    // The table's name as the file spells it, found without regard to case;
    // empty when the file has no such table.
    QString tableName(const QString &name);
    // The table's columns as the file spells them.
    QStringList columns(const QString &table);
    // The column of the table named `name` without regard to case; empty
    // when it has none.
    QString column(const QString &table, const QString &name);
    // The number of rows a select counts (its first column).
    qint64 count(const QString &sql);

    sqlite3 *handle() const { return m_db.get(); }

private:
    struct Close {
        void operator()(sqlite3 *db) const;
    };
    QString m_path;
    std::unique_ptr<sqlite3, Close> m_db;
};

// One statement over the file, stepped row by row; the statement is
// finalized on every path. Errors throw Gen5Error with SQLite's message.
class Gen5Rows {
public:
    Gen5Rows(Gen5Database &db, const QString &sql);
    ~Gen5Rows();
    Gen5Rows(const Gen5Rows &) = delete;
    Gen5Rows &operator=(const Gen5Rows &) = delete;

    bool next();
    QStringList columnNames() const;
    // The column's index, found without regard to case; -1 when absent.
    int column(const QString &name) const;
    // The value as SQLite holds it: null, qint64, double, QString or
    // QByteArray.
    QVariant value(int column) const;
    // The value as text, as SQLite turns it into text (12 -> "12"); a null
    // QString for NULL.
    QString text(int column) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt *st) const;
    };
    Gen5Database *m_db;
    std::unique_ptr<sqlite3_stmt, Finalize> m_stmt;
};

// A name in double quotes for an SQLite statement.
QString Gen5Quoted(const QString &name);

// The previous generation stored a moment either as ISO text ("2014-03-12",
// "2014-03-12 08:15:00", "2014-03-12T08:15:00", "08:15:00") or as a day
// number: days since 30 December 1899 with the time of day as the fraction
// (41710.34375 is 2014-03-12 08:15), as a REAL, an INTEGER or numeric text.
// The fraction is rounded to the nearest second. nullopt when the value is
// neither (empty, null, other text, a number out of range).
//
// The date of a value; time-only text has none.
std::optional<QDate> Gen5DatePart(const QVariant &value);
// The time of day of a value.
std::optional<QTime> Gen5TimePart(const QVariant &value);
// The whole moment of a value that carries a date.
std::optional<QDateTime> Gen5Moment(const QVariant &value);
// A dispensing's moment: the date of one value with the time of day of the
// other, whatever time the first and whatever date the second carries.
std::optional<QDateTime> Gen5DispensingMoment(const QVariant &date, const QVariant &time);

} // namespace qv::maintenance
