/*
 * Keeps the weekly print schedule in table INTERVALL and decides when a slot of it has come. Free
 * functions build the five-character keys and write, delete, read and check entries on a given
 * connection. PrintingSchedule wraps them on the data module's current connection and emits
 * changed after a save or a non-empty removal. ScheduleTicker is pure clock logic: it keeps the
 * next slot that may fire, so while the clock runs forward each five-minute slot is reported once.
 */
#include "results/PrintingSchedule.h"

#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "results/PrintingStore.h"

#include <stdexcept>

namespace qv::results {

namespace {

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// A text as an SQL string literal: day names come from the locale and the
// text table, and a translator's apostrophe must not end the literal.
QString sqlString(const QString &text)
{
    // Doubles each apostrophe: the text a'b becomes 'a''b'.
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// The slot a moment lies in: its hour, its minute rounded down to a
// multiple of 5, second 0. The moment's time zone stays.
QDateTime slotAtOrBefore(const QDateTime &now)
{
    QDateTime slot = now;
    const QTime t = now.time();
    // QTime(hour, minute) drops the seconds: 12:07:43 becomes 12:05:00.
    slot.setTime(QTime(t.hour(), t.minute() - t.minute() % ScheduleTicker::SlotMinutes));
    return slot;
}

QDateTime slotAtOrAfter(const QDateTime &now)
{
    const QDateTime slot = slotAtOrBefore(now);
    // 12:07:43 gives 12:10:00, while exactly 12:05:00 stays 12:05:00.
    return slot < now ? slot.addSecs(ScheduleTicker::SlotMinutes * 60) : slot;
}

} // namespace

QString ScheduleKey(int day, int hour, int minute)
{
    if (day < 0 || day > 7 || hour < 0 || hour > 23 || minute < 0 || minute > 55 || minute % 5 != 0) {
        throw std::invalid_argument(
            QStringLiteral("no printing time: day %1, %2:%3").arg(day).arg(hour).arg(minute).toStdString());
    }
    // Always five characters: day 3, 12:05 gives "31205".
    return QString::number(day) + twoDigits(hour) + twoDigits(minute);
}

QString ScheduleKey(qint64 storedKey)
{
    if (storedKey < 0 || storedKey > 99999)
        throw std::invalid_argument(QStringLiteral("no printing key: %1").arg(storedKey).toStdString());
    // Restores the leading zeros that were lost when the key was read as a number: 800 gives
    // "00800".
    return QStringLiteral("%1").arg(storedKey, 5, 10, QLatin1Char('0'));
}

void SavePrintingScheduleEntry(qv::db::FbConnection &db, int day, int hour, int minute)
{
    // UPDATE OR INSERT ... MATCHING (ID) rewrites an existing key with the same values, so saving
    // one time twice leaves one row.
    qv::db::SqlQuery q(db,
        QStringList{
            QStringLiteral("UPDATE OR INSERT INTO INTERVALL"),
            QStringLiteral("(ID, DAY_VALUE, HOUR_VALUE, MINUTE_VALUE)"),
            QStringLiteral("VALUES"),
            QStringLiteral("(:ID, :DAY_VALUE, :HOUR_VALUE, :MINUTE_VALUE)"),
            QStringLiteral("MATCHING"),
            QStringLiteral("(ID)"),
        });
    q.bind(QStringLiteral("ID"), ScheduleKey(day, hour, minute));
    q.bind(QStringLiteral("DAY_VALUE"), day);
    q.bind(QStringLiteral("HOUR_VALUE"), hour);
    q.bind(QStringLiteral("MINUTE_VALUE"), minute);
    q.exec();
}

void DeletePrintingScheduleEntry(qv::db::FbConnection &db, qint64 storedKey)
{
    // The key is text in the table: 800 would never match "00800".
    qv::db::SqlQuery q(
        db, QStringList{QStringLiteral("DELETE FROM INTERVALL"), QStringLiteral("WHERE INTERVALL.ID = :ID")});
    q.bind(QStringLiteral("ID"), ScheduleKey(storedKey));
    q.exec();
}

QStringList LongDayNames(const QLocale &locale)
{
    QStringList names;
    // QLocale numbers days 1 (Monday) to 7 (Sunday), the same as the table's day values.
    for (int day = 1; day <= 7; ++day)
        names << locale.dayName(day, QLocale::LongFormat);
    return names;
}

QString FillPrintingScheduleStatement(const QString &everyDay, const QStringList &dayNames)
{
    // Needs exactly seven names: WHEN covers days 1 to 6, and ELSE takes the seventh.
    if (dayNames.size() != 7)
        throw std::invalid_argument("the printing schedule needs the names of seven days");
    QStringList lines{
        QStringLiteral("SELECT ID, DAY_VALUE, HOUR_VALUE, MINUTE_VALUE,"),
        QStringLiteral("CASE DAY_VALUE"),
        QStringLiteral("  WHEN 0 THEN ") + sqlString(everyDay),
    };
    for (int day = 1; day <= 6; ++day)
        lines << QStringLiteral("  WHEN %1 THEN ").arg(day) + sqlString(dayNames[day - 1]);
    // ELSE names day 7, and also any value outside 0 to 6.
    lines << QStringLiteral("  ELSE  ") + sqlString(dayNames[6]) << QStringLiteral("END AS WOCHENTAG")
          << QStringLiteral("FROM INTERVALL") << QStringLiteral("ORDER BY ID");
    return lines.join(QLatin1Char('\n'));
}

QList<ScheduleLine> FillPrintingSchedule(qv::db::FbConnection &db, const QString &everyDay, const QStringList &dayNames)
{
    qv::db::SqlQuery q(db, FillPrintingScheduleStatement(everyDay, dayNames));
    q.exec();
    QList<ScheduleLine> lines;
    while (q.next()) {
        ScheduleLine line;
        // Example: "Mittwoch 12:05" for a row of day 3, hour 12, minute 5.
        line.text = q.value(QStringLiteral("WOCHENTAG")).toString() + QLatin1Char(' ')
            + twoDigits(q.value(QStringLiteral("HOUR_VALUE")).toInt()) + QLatin1Char(':')
            + twoDigits(q.value(QStringLiteral("MINUTE_VALUE")).toInt());
        // The text key "00800" becomes 800.
        line.id = q.value(QStringLiteral("ID")).toString().toLongLong();
        lines << line;
    }
    return lines;
}

bool CheckPrintingSchedule(qv::db::FbConnection &db, const QDate &today, int hour, int minute)
{
    qv::db::SqlQuery q(db,
        QStringList{
            QStringLiteral("SELECT *"),
            QStringLiteral("FROM INTERVALL"),
            QStringLiteral("WHERE DAY_VALUE in (0, :DAY)"),
            QStringLiteral("AND HOUR_VALUE = :HOUR"),
            QStringLiteral("AND MINUTE_VALUE = :MINUTE"),
        });
    q.bind(QStringLiteral("DAY"), today.dayOfWeek()); // Monday 1 to Sunday 7, as the table counts
    q.bind(QStringLiteral("HOUR"), hour);
    q.bind(QStringLiteral("MINUTE"), minute);
    q.exec();
    return !q.isEmpty();
}

// Starts at the first slot not before now: started at exactly 12:05:00, the 12:05 slot can still
// fire; one second later, the next is 12:10.
ScheduleTicker::ScheduleTicker(const QDateTime &now) : m_next(slotAtOrAfter(now))
{ }

std::optional<ScheduleSlot> ScheduleTicker::tick(const QDateTime &now)
{
    const QDateTime slot = slotAtOrBefore(now);
    // The clock was set back behind the last slot handled: carry on as if
    // started now, or the schedule would stay silent until the old time
    // came round again.
    if (slot < m_next.addSecs(-SlotMinutes * 60))
        m_next = slotAtOrAfter(now);
    // A slot before m_next has already been handled, or lies before the start.
    if (slot < m_next)
        return std::nullopt;
    // Moves past this slot before the lateness check, so a slot noticed too late is dropped, not
    // tried again.
    m_next = slot.addSecs(SlotMinutes * 60);
    // Example: next is 12:05 and the tick comes at 12:16:30. The slot is 12:15, next becomes
    // 12:20, and at 90 s late nothing fires, so 12:05 and 12:10 never fire either.
    if (slot.msecsTo(now) > LateToleranceMs)
        return std::nullopt;
    return ScheduleSlot{slot.date(), slot.time().hour(), slot.time().minute()};
}

PrintingSchedule::PrintingSchedule(qv::db::TDatenmodul &db, qv::db::TPrinting &printing, QObject *parent)
    : QObject(parent), m_db(db), m_printing(printing)
{ }

QList<ScheduleLine> PrintingSchedule::lines(const QString &everyDay, const QStringList &dayNames)
{
    return FillPrintingSchedule(m_db.connection(), everyDay, dayNames);
}

bool PrintingSchedule::isDue(const QDate &today, int hour, int minute)
{
    return CheckPrintingSchedule(m_db.connection(), today, hour, minute);
}

void PrintingSchedule::save(int day, int hour, int minute)
{
    SavePrintingScheduleEntry(m_db.connection(), day, hour, minute);
    emit changed();
}

void PrintingSchedule::remove(const QList<qint64> &storedKeys)
{
    // An empty list deletes nothing and emits no changed.
    if (storedKeys.isEmpty())
        return;
    for (const qint64 key : storedKeys)
        DeletePrintingScheduleEntry(m_db.connection(), key);
    emit changed();
}

PrintingStore PrintingSchedule::settings()
{
    // A new store on the current connection, writing through the shared printing record.
    return PrintingStore(m_db.connection(), m_printing);
}

} // namespace qv::results
