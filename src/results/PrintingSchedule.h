#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::db {
class FbConnection;
class TDatenmodul;
struct TPrinting;
} // namespace qv::db

namespace qv::results {

// The printing schedule in the table INTERVALL: times of the week at which
// everything not yet printed is printed. Day 0 is every day, 1 Monday to
// 7 Sunday; minutes are multiples of 5.

// The key of an entry: the day as one digit, hour and minute as two each
// ("31205" is Wednesday 12:05, "00000" every day at midnight). Throws
// std::invalid_argument for a day, hour or minute the schedule cannot hold.
QString ScheduleKey(int day, int hour, int minute);
// A key read back as a number (800) in its stored form ("00800").
QString ScheduleKey(qint64 storedKey);

// Adds the entry, or leaves it as it is when the time is there already.
// Throws std::invalid_argument like ScheduleKey, qv::db::FbError for the
// database.
void SavePrintingScheduleEntry(qv::db::FbConnection &db, int day, int hour, int minute);
// Removes the entry with this key, as kept with a list line.
void DeletePrintingScheduleEntry(qv::db::FbConnection &db, qint64 storedKey);

// The locale's long day names, Monday first: the day list after the
// every-day entry, and the names the schedule's lines show.
QStringList LongDayNames(const QLocale &locale = QLocale());

// The schedule's statement, naming the days in the database so that the
// lines come back ready to show. everyDay is the text of day 0, dayNames
// Monday to Sunday.
QString FillPrintingScheduleStatement(const QString &everyDay, const QStringList &dayNames);

struct ScheduleLine {
    QString text; // "Mittwoch 12:05"
    qint64 id = 0; // the key read as a number, for the deletion
};

// The schedule, ordered by key. It is active exactly when it has a line.
QList<ScheduleLine> FillPrintingSchedule(
    qv::db::FbConnection &db, const QString &everyDay, const QStringList &dayNames);

// Whether the schedule has an entry for hour:minute on today's weekday or on
// every day. Throws qv::db::FbError.
bool CheckPrintingSchedule(qv::db::FbConnection &db, const QDate &today, int hour, int minute);

// A slot of the schedule that has come: its day and time.
struct ScheduleSlot {
    QDate date;
    int hour = 0;
    int minute = 0;
    bool operator==(const ScheduleSlot &) const = default;
};

// Decides at each timer tick whether a slot (every minute divisible by 5)
// has come. A timer that only looks at ticks landing on second 0 loses the
// printout whenever a tick comes late or is skipped (a busy window, a slow
// printout); this one fires each slot once, for the first tick at or after
// it within a minute, and never twice. Slots that passed before it started,
// or more than a minute before the tick that notices them (a machine waking
// from sleep), do not fire: their printout would come at a surprising time.
class ScheduleTicker {
public:
    static constexpr int SlotMinutes = 5;
    static constexpr qint64 LateToleranceMs = 60 * 1000;

    // now: the clock when the schedule starts to run.
    explicit ScheduleTicker(const QDateTime &now);

    // The slot to check at this tick, if one has come.
    std::optional<ScheduleSlot> tick(const QDateTime &now);

private:
    QDateTime m_next; // the earliest slot that may still fire
};

class PrintingStore;

// The workstation's printing schedule and printing options, read and written
// on the data module's connection at each call (so a reconnect after a
// restore is followed). What a page changes here is announced by changed().
class PrintingSchedule : public QObject {
    Q_OBJECT
public:
    // printing: the settings record's printing fields, kept in step with
    // the administration row.
    PrintingSchedule(qv::db::TDatenmodul &db, qv::db::TPrinting &printing, QObject *parent = nullptr);

    // The schedule's lines, ordered by key; everyDay names day 0.
    QList<ScheduleLine> lines(const QString &everyDay, const QStringList &dayNames);
    // Whether a slot of the schedule has come (CheckPrintingSchedule).
    bool isDue(const QDate &today, int hour, int minute);
    // Adds an entry (kept when its time is there already); removes the
    // entries with these keys, as kept with the lines.
    void save(int day, int hour, int minute);
    void remove(const QList<qint64> &storedKeys);
    // The printing options of the administration row.
    PrintingStore settings();

signals:
    // Entries were added or removed.
    void changed();

private:
    qv::db::TDatenmodul &m_db;
    qv::db::TPrinting &m_printing;
};

} // namespace qv::results
