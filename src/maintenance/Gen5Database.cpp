/*
 * Reads the previous generation's SQLite file for the import. Gen5Database opens it read-only and
 * checks that it really is a database. Gen5Rows prepares one statement over its handle and steps
 * through the rows, and the table and column lookups are small statements built on Gen5Rows. Each
 * Gen5Rows keeps a pointer to its Gen5Database to fetch SQLite's error messages, so the database
 * must outlive every Gen5Rows made from it. The second half turns stored moments, day numbers or
 * ISO text, into QDate, QTime and UTC QDateTime values through one parser that the four public
 * functions share.
 */
#include "maintenance/Gen5Database.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <cmath>

namespace qv::maintenance {

namespace {

QString sqliteMessage(sqlite3 *db)
{
    // sqlite3_open_v2 leaves the handle null when it cannot allocate one, and then there is no
    // handle to ask for a message.
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

} // namespace

// Each embedded quote is doubled so the name stays a single identifier: a"b becomes "a""b".
QString Gen5Quoted(const QString &name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// --- The file ---------------------------------------------------------------------

void Gen5Database::Close::operator()(sqlite3 *db) const
{
    // The _v2 close lets the connection wait for statements that are still unfinalized instead of
    // failing.
    sqlite3_close_v2(db);
}

Gen5Database::Gen5Database(const QString &path) : m_path(path)
{
    // SQLite would create a missing file only when asked to; read-only it
    // says "unable to open", which tells the user less than this.
    const QFileInfo info(path);
    if (!info.exists())
        throw Gen5Error(QStringLiteral("cannot open %1: no such file").arg(path));
    if (!info.isFile())
        throw Gen5Error(QStringLiteral("cannot open %1: not a file").arg(path));

    sqlite3 *raw = nullptr;
    // The file is opened read-only and without SQLITE_OPEN_CREATE, so it is never written or
    // created. QFile::encodeName gives the path in the file system's encoding.
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    // The handle is owned before rc is checked, because SQLite may return a handle even when
    // opening fails, and that handle must still be closed.
    m_db.reset(raw);
    if (rc != SQLITE_OK)
        throw Gen5Error(QStringLiteral("cannot open %1: %2").arg(path, sqliteMessage(raw)));
    // SQLite reads the header only with the first statement: a file of
    // anything else fails here.
    sqlite3_stmt *probe = nullptr;
    const int prc = sqlite3_prepare_v2(raw, "SELECT COUNT(*) FROM sqlite_master", -1, &probe, nullptr);
    // src holds the step result, or the prepare error when preparing failed, so both pass through
    // the same checks below.
    const int src = prc == SQLITE_OK ? sqlite3_step(probe) : prc;
    sqlite3_finalize(probe);
    if (src == SQLITE_NOTADB)
        throw Gen5Error(QStringLiteral("%1 is not an SQLite database").arg(path));
    // Any other result, such as a locked or damaged file, is reported with SQLite's own message.
    if (src != SQLITE_ROW)
        throw Gen5Error(QStringLiteral("cannot open %1: %2").arg(path, sqliteMessage(raw)));
}

Gen5Database::~Gen5Database() = default;

QString Gen5Database::tableName(const QString &name)
{
    // Gen5Rows takes no parameters, so the name is inlined as a single-quoted literal with its
    // quotes doubled. lower() on both sides makes the match ignore case for ASCII letters. Views
    // count as tables, and the first match wins.
    Gen5Rows rows(*this,
        QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND lower(name) = lower(%1)")
            .arg(QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''"))
                + QLatin1Char('\'')));
    return rows.next() ? rows.text(0) : QString();
}

QStringList Gen5Database::columns(const QString &table)
{
    // The names a select over the table gives, as written in its definition.
    Gen5Rows rows(*this, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Gen5Quoted(table)));
    return rows.columnNames();
}

QString Gen5Database::column(const QString &table, const QString &name)
{
    // The first column that matches without regard to case is returned, in its own spelling.
    for (const QString &c : columns(table))
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

qint64 Gen5Database::count(const QString &sql)
{
    Gen5Rows rows(*this, sql);
    // A select that yields no row counts as 0.
    return rows.next() ? rows.value(0).toLongLong() : 0;
}

// --- Rows -------------------------------------------------------------------------

void Gen5Rows::Finalize::operator()(sqlite3_stmt *st) const
{
    sqlite3_finalize(st);
}

Gen5Rows::Gen5Rows(Gen5Database &db, const QString &sql) : m_db(&db)
{
    sqlite3_stmt *raw = nullptr;
    const QByteArray text = sql.toUtf8();
    // Only the first statement in sql is prepared, and any text after it is ignored. The explicit
    // byte length saves SQLite from searching for the terminator.
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &raw, nullptr);
    m_stmt.reset(raw);
    if (rc != SQLITE_OK)
        throw Gen5Error(sqliteMessage(db.handle()));
}

Gen5Rows::~Gen5Rows() = default;

bool Gen5Rows::next()
{
    const int rc = sqlite3_step(m_stmt.get());
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Any other result code, busy or an error, throws with the connection's current message.
    throw Gen5Error(sqliteMessage(m_db->handle()));
}

QStringList Gen5Rows::columnNames() const
{
    QStringList names;
    const int n = sqlite3_column_count(m_stmt.get());
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(m_stmt.get(), i));
    return names;
}

int Gen5Rows::column(const QString &name) const
{
    const int n = sqlite3_column_count(m_stmt.get());
    for (int i = 0; i < n; ++i)
        if (QString::fromUtf8(sqlite3_column_name(m_stmt.get(), i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Gen5Rows::value(int column) const
{
    sqlite3_stmt *st = m_stmt.get();
    // The type is the value's storage class in the current row, so one column can give different
    // QVariant types from row to row.
    switch (sqlite3_column_type(st, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, column));
    case SQLITE_TEXT:
        return QVariant(text(column));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char *>(sqlite3_column_blob(st, column)), sqlite3_column_bytes(st, column)));
    default:
        // SQLITE_NULL gives an invalid QVariant.
        return QVariant();
    }
}

QString Gen5Rows::text(int column) const
{
    sqlite3_stmt *st = m_stmt.get();
    // The text is fetched before its byte count so that the count measures the UTF-8 form just
    // produced. A null pointer means NULL, which gives a null QString.
    const unsigned char *t = sqlite3_column_text(st, column);
    if (!t)
        return QString();
    return QString::fromUtf8(reinterpret_cast<const char *>(t), sqlite3_column_bytes(st, column));
}

// --- Moments ----------------------------------------------------------------------

namespace {

// The first day of the day numbers.
const QDate kDayZero(1899, 12, 30);
// 31 December 9999, the last day a day number may name.
constexpr double kLastDayNumber = 2958465.0;

struct Parsed {
    std::optional<QDate> date; // none for time-only text
    QTime time;
};

std::optional<Parsed> fromDayNumber(double value)
{
    // NaN, infinities, negative values and anything from day kLastDayNumber + 1 onward are
    // rejected.
    if (!std::isfinite(value) || value < 0 || value >= kLastDayNumber + 1)
        return std::nullopt;
    // Round the whole value to the second, so that a fraction just short of
    // midnight (binary floating point rarely hits a time exactly) becomes
    // the next day's 00:00:00, not 23:59:59.
    const qint64 seconds = std::llround(value * 86400.0);
    // Example: 41710.34375 gives 3603773700 seconds, which is 41710 days after kDayZero
    // (2014-03-12) and 29700 seconds, which is 08:15:00.
    Parsed p;
    p.date = kDayZero.addDays(seconds / 86400);
    // seconds is never negative here, so the remainder lies between 0 and 86399, and 86399000 ms
    // fits in an int.
    p.time = QTime::fromMSecsSinceStartOfDay(int(seconds % 86400) * 1000);
    return p;
}

std::optional<QTime> timeOf(
    const QString &hours, const QString &minutes, const QString &seconds, const QString &fraction)
{
    // The fraction's digits are read as "0.<digits>" to get milliseconds: "5" gives 500 and "1234"
    // gives 123. "9996" rounds to 1000, which the clamp below cuts to 999 so it cannot spill into
    // the next second.
    const int ms = fraction.isEmpty() ? 0 : qRound(QStringLiteral("0.%1").arg(fraction).toDouble() * 1000);
    // Missing seconds count as 0. QTime rejects an hour above 23 or minutes or seconds above 59
    // (for example "24:00"), and that ends the parse.
    QTime t(hours.toInt(), minutes.toInt(), seconds.isEmpty() ? 0 : seconds.toInt());
    if (!t.isValid())
        return std::nullopt;
    return t.addMSecs(std::min(ms, 999));
}

std::optional<Parsed> fromText(const QString &raw)
{
    const QString s = raw.trimmed();
    // Only bare digits with an optional dot or comma fraction are day numbers ("41710", "41710,5",
    // "41710."). A sign or an exponent matches none of the forms, so such text gives nullopt.
    static const QRegularExpression number(QStringLiteral("^[0-9]+(?:[.,][0-9]*)?$"));
    if (number.match(s).hasMatch())
        return fromDayNumber(QString(s).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());

    // The month and day take one or two digits. The time is optional, after a T or a space.
    // Seconds are optional, and a fraction is allowed only after seconds.
    static const QRegularExpression iso(QStringLiteral(
        "^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?:[T ]([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?)?$"));
    if (const QRegularExpressionMatch m = iso.match(s); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Impossible dates such as 2014-02-30 give nullopt instead of being moved to another day.
        if (!d.isValid())
            return std::nullopt;
        Parsed p;
        p.date = d;
        // A nonzero capture length for the hour shows that the text carries a time.
        if (m.capturedLength(4) > 0) {
            const std::optional<QTime> t = timeOf(m.captured(4), m.captured(5), m.captured(6), m.captured(7));
            if (!t)
                return std::nullopt;
            p.time = *t;
        } else {
            // A date without a time is taken as midnight.
            p.time = QTime(0, 0);
        }
        return p;
    }

    static const QRegularExpression timeOnly(
        QStringLiteral("^([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?$"));
    if (const QRegularExpressionMatch m = timeOnly.match(s); m.hasMatch()) {
        const std::optional<QTime> t = timeOf(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
        if (!t)
            return std::nullopt;
        return Parsed{std::nullopt, *t};
    }
    return std::nullopt;
}

std::optional<Parsed> parse(const QVariant &value)
{
    // Integers and doubles, as Gen5Rows::value returns them, are day numbers, and strings go to
    // the text forms. Null, blobs and any other type give nullopt.
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return fromDayNumber(value.toDouble());
    case QMetaType::QString:
        return fromText(value.toString());
    default:
        return std::nullopt;
    }
}

// Only the date and the time of a moment are stored, so it is made in UTC:
// a local time in the hour a clock skips in spring would be moved.
QDateTime moment(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

std::optional<QDate> Gen5DatePart(const QVariant &value)
{
    const std::optional<Parsed> p = parse(value);
    // Time-only text carries no date, so it gives nullopt here as well.
    if (!p || !p->date)
        return std::nullopt;
    return p->date;
}

std::optional<QTime> Gen5TimePart(const QVariant &value)
{
    const std::optional<Parsed> p = parse(value);
    // Every parsed value has a time: a whole day number or a date-only text gives 00:00.
    if (!p)
        return std::nullopt;
    return p->time;
}

std::optional<QDateTime> Gen5Moment(const QVariant &value)
{
    const std::optional<Parsed> p = parse(value);
    if (!p || !p->date)
        return std::nullopt;
    return moment(*p->date, p->time);
}

std::optional<QDateTime> Gen5DispensingMoment(const QVariant &date, const QVariant &time)
{
    // The date value's time and the time value's date are dropped. For example, date 41710.9 with
    // time "08:15" (or 0.34375) gives 2014-03-12 08:15 UTC.
    const std::optional<QDate> d = Gen5DatePart(date);
    const std::optional<QTime> t = Gen5TimePart(time);
    if (!d || !t)
        return std::nullopt;
    return moment(*d, *t);
}

} // namespace qv::maintenance
