// bench_week: does the program run for a week without growing?
//
//   bench_week [--days 7] [--time-scale 0.003] [--per-day 300] [--seed N]
//
// The real main window runs offscreen in a program-data folder of its own,
// on a copy of the delivered database made by the real quorvane-db; its
// device link polls 36 controllers of vrk-sim on a pseudo-terminal (half
// with status telegram 2, half with 3). The program's clock is fixed and
// moved on as simulated time passes: one simulated second lasts
// --time-scale real seconds (0.003: a day in 4.3 minutes, a week in about
// half an hour). The line itself runs in real time.
//
// Each simulated day:
// - from 07:00 to 19:00 the mechanics key in --per-day dispensings, evenly
//   spread, at free points (at most two busy per controller), each with an
//   order number of its own; the order check allows every order;
// - the daily backup is on (switched on through the Database tab); its look
//   runs at every full hour, so each day's backup starts at midnight;
// - two scheduled printouts (every day 12:00 and 18:00) of everything not
//   yet printed go to a cups-pdf queue of its own;
// - at every full hour the consumption overview (this week up to today) is
//   refreshed through its button, and the result view is loaded anew (the
//   automatic mode switched off and on again);
// - the debug monitor is open and the Log tab shown between the refreshes.
//
// It prints, at the start, at the end of every day and at the end: resident
// memory, open file descriptors, Firebird attachments, open transactions,
// prepared statements, threads and widgets, and the growth from the end of
// the first day to the end (target: memory under 5 %, descriptors,
// attachments and threads constant). Then the count: every dispensing the
// controllers completed (the simulator's journal) must be stored exactly
// once with its quantity. The exit code is 1 when one was lost or stored
// twice; no timing is checked.

#include "BenchSupport.h"
#include "CupsQueue.h"
#include "SoakCheck.h"
#include "SoakSupport.h"

#include "app/QuorvaneApplication.h"
#include "app/TFormMain.h"
#include "app/Workstation.h"
#include "core/Clock.h"
#include "core/IniFile.h"
#include "core/UserInteraction.h"
#include "db/FbConnection.h"
#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "device/DeviceLink.h"
#include "device/Telegram.h"
#include "maintenance/DatabaseBackups.h"
#include "maintenance/PageDataBase.h"
#include "results/PrintingPage.h"
#include "tanks/ConsumptionOverviewBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>

#include <dirent.h>
#include <malloc.h>

using namespace qv;
using bench::letEventsRun;
using bench::waitUntil;
using soak::SimPoint;

namespace {

constexpr int Controllers = 36;
constexpr int BusyPointsAtMost = 2;
constexpr qint64 FirstOrderNumber = 20000001;
constexpr int WorkFrom = 7; // the workshop's hours
constexpr int WorkUntil = 19;
constexpr int SlotMinutes = 5; // the printing schedule's grid
constexpr qint64 GiveUpMs = 30000; // a mechanic waits this long for a release
// A Monday, so that the backups' weekday files are those of one week.
const QDateTime SimStart(QDate(2026, 3, 2), QTime(0, 0));

struct Options {
    int days = 7;
    double timeScale = 0.003;
    int perDay = 300;
    quint32 seed = 0;
};

// --- What the process holds --------------------------------------------------------

int entriesIn(const char *folder)
{
    DIR *dir = ::opendir(folder);
    if (!dir)
        return -1;
    int n = 0;
    while (const dirent *e = ::readdir(dir))
        if (e->d_name[0] != '.')
            ++n;
    ::closedir(dir);
    return n;
}

// What the process holds now, in kB: resident, in use on the C heap
// (mallinfo2: every arena, small blocks and mmapped ones), and what the
// database engine in this process has taken for the database (its memory
// pools come from mmap, not the C heap; MON$MEMORY_USAGE of the database).
struct Held {
    qint64 rssKb = 0;
    qint64 heapKb = 0;
    qint64 engineKb = 0;
    qint64 attachmentsKb = 0; // the program's attachments' own pools
};

Held heldNow(db::FbConnection &c)
{
    const struct mallinfo2 heap = ::mallinfo2();
    Held held{soak::residentKb(), qint64((heap.uordblks + heap.hblkhd) / 1024), 0};
    db::SqlQuery q(c,
        QStringLiteral("SELECT m.MON$MEMORY_ALLOCATED FROM MON$DATABASE d "
                       "JOIN MON$MEMORY_USAGE m ON m.MON$STAT_ID = d.MON$STAT_ID"));
    q.exec();
    if (q.next())
        held.engineKb = q.value(0).toLongLong() / 1024;
    db::SqlQuery a(c,
        QStringLiteral("SELECT SUM(m.MON$MEMORY_ALLOCATED) FROM MON$ATTACHMENTS a "
                       "JOIN MON$MEMORY_USAGE m ON m.MON$STAT_ID = a.MON$STAT_ID "
                       "WHERE a.MON$SYSTEM_FLAG = 0"));
    a.exec();
    if (a.next())
        held.attachmentsKb = a.value(0).toLongLong() / 1024;
    return held;
}

// The most the process ever held resident (VmHWM), in kB.
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

struct Figures {
    QDateTime at; // simulated
    qint64 rssKb = 0;
    qint64 heapKb = 0;
    qint64 engineKb = 0;
    qint64 attachmentsKb = 0;
    int fds = 0;
    int threads = 0;
    int attachments = 0;
    int transactions = 0;
    int statements = 0;
    int widgets = 0;
    int resultRows = 0; // the rows the result grid holds
    int monitorLines = 0; // the lines the debug monitor's two views hold
    qint64 stored = 0;
    qint64 databaseKb = 0;
};

int countOf(db::FbConnection &c, const QString &sql)
{
    db::SqlQuery q(c, sql);
    q.exec();
    return q.next() ? q.value(0).toInt() : -1;
}

Figures takeFigures(db::FbConnection &c, const QString &databaseFile)
{
    Figures f;
    f.at = core::Clock::now();
    const Held held = heldNow(c);
    f.rssKb = held.rssKb;
    f.heapKb = held.heapKb;
    f.engineKb = held.engineKb;
    f.attachmentsKb = held.attachmentsKb;
    // The listing's own descriptor is not counted: opendir holds it while
    // readdir runs, so one is taken off.
    f.fds = entriesIn("/proc/self/fd") - 1;
    f.threads = entriesIn("/proc/self/task");
    // On the program's own connection: its attachment is one of them, as
    // is the read transaction and the statement of each count here.
    f.attachments = countOf(c, QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$SYSTEM_FLAG = 0"));
    f.transactions = countOf(c, QStringLiteral("SELECT COUNT(*) FROM MON$TRANSACTIONS"));
    f.statements = countOf(c, QStringLiteral("SELECT COUNT(*) FROM MON$STATEMENTS"));
    f.stored = countOf(c, QStringLiteral("SELECT COUNT(*) FROM DISPENSINGDATA WHERE STATUS >= 3"));
    f.widgets = int(QApplication::allWidgets().size());
    for (const QWidget *w : QApplication::allWidgets()) {
        if (const auto *grid = qobject_cast<const QTableView *>(w); grid && grid->objectName() == u"DBGridData")
            f.resultRows = grid->model() ? grid->model()->rowCount() : 0;
        if (const auto *memo = qobject_cast<const QPlainTextEdit *>(w);
            memo && (memo->objectName() == u"MemoDEBUG" || memo->objectName() == u"MemoStatus"))
            f.monitorLines += memo->document()->isEmpty() ? 0 : memo->blockCount();
    }
    f.databaseKb = QFileInfo(databaseFile).size() / 1024;
    return f;
}

void printFiguresHeader()
{
    std::printf("%-22s %7s %7s %9s %7s %4s %7s %7s %6s %5s %7s %6s %5s %9s %7s\n", "", "RSS MB", "heap MB", "engine MB",
        "att. MB", "fds", "threads", "attach.", "trans.", "stmts", "widgets", "stored", "db MB", "grid rows",
        "monitor");
}

void printFigures(const QString &label, const Figures &f)
{
    std::printf("%-22s %7.1f %7.1f %9.1f %7.2f %4d %7d %7d %6d %5d %7d %6lld %5.1f %9d %7d\n", qPrintable(label),
        double(f.rssKb) / 1024.0, double(f.heapKb) / 1024.0, double(f.engineKb) / 1024.0,
        double(f.attachmentsKb) / 1024.0, f.fds, f.threads, f.attachments, f.transactions, f.statements, f.widgets,
        f.stored, double(f.databaseKb) / 1024.0, f.resultRows, f.monitorLines);
    std::fflush(stdout);
}

// Where the growth after the first day went: what the process held after
// each kind of activity minus what it held before, summed; the rest is the
// time between them (the line, the dispensings and their stores, the grids
// following them).
class GrowthByActivity {
public:
    void start(const Held &now)
    {
        m_counting = true;
        m_last = now;
    }
    // Around one activity of the given kind.
    void before(const Held &now) { add(QStringLiteral("between (line, dispensings)"), now, false); }
    void after(const char *kind, const Held &now) { add(QString::fromLatin1(kind), now, true); }
    void print(const Held &end)
    {
        before(end);
        std::printf("%-34s %8s %8s %9s %8s %6s\n", "growth after the first day, by", "RSS MB", "heap MB", "engine MB",
            "att. MB", "times");
        for (const auto &[kind, sum] : m_sums)
            std::printf("  %-32s %8.2f %8.2f %9.2f %8.2f %6d\n", qPrintable(kind), double(sum.held.rssKb) / 1024.0,
                double(sum.held.heapKb) / 1024.0, double(sum.held.engineKb) / 1024.0,
                double(sum.held.attachmentsKb) / 1024.0, sum.count);
    }

private:
    struct Sum {
        Held held;
        int count = 0;
    };
    void add(const QString &kind, const Held &now, bool counted)
    {
        if (!m_counting)
            return;
        Sum &sum = m_sums[kind];
        sum.held.rssKb += now.rssKb - m_last.rssKb;
        sum.held.heapKb += now.heapKb - m_last.heapKb;
        sum.held.engineKb += now.engineKb - m_last.engineKb;
        sum.held.attachmentsKb += now.attachmentsKb - m_last.attachmentsKb;
        sum.count += counted ? 1 : 0;
        m_last = now;
    }

    bool m_counting = false;
    Held m_last;
    std::map<QString, Sum> m_sums;
};

// The transactions and statements of the program's attachments besides the
// one that asks: which attachment, since when, and the statement's text.
void printOpenWork(db::FbConnection &c)
{
    db::SqlQuery t(c,
        QStringLiteral("SELECT MON$ATTACHMENT_ID, MON$TRANSACTION_ID, MON$STATE, MON$TIMESTAMP, "
                       "MON$READ_ONLY, MON$ISOLATION_MODE FROM MON$TRANSACTIONS "
                       "WHERE MON$TRANSACTION_ID <> CURRENT_TRANSACTION ORDER BY 1, 2"));
    t.exec();
    while (t.next())
        std::printf("  transaction %lld of attachment %lld: state %d, %s, isolation %d, since %s\n",
            t.value(1).toLongLong(), t.value(0).toLongLong(), t.value(2).toInt(),
            t.value(4).toInt() ? "read only" : "read-write", t.value(5).toInt(),
            qPrintable(t.value(3).toDateTime().toString(QStringLiteral("HH:mm:ss"))));
    db::SqlQuery s(c,
        QStringLiteral("SELECT MON$ATTACHMENT_ID, MON$TRANSACTION_ID, MON$STATE, MON$SQL_TEXT "
                       "FROM MON$STATEMENTS WHERE MON$TRANSACTION_ID IS DISTINCT FROM "
                       "CURRENT_TRANSACTION ORDER BY 1"));
    s.exec();
    while (s.next())
        std::printf("  statement of attachment %lld, transaction %s, state %d: %s\n", s.value(0).toLongLong(),
            qPrintable(s.value(1).isNull() ? QStringLiteral("-") : s.value(1).toString()), s.value(2).toInt(),
            qPrintable(s.value(3).toString().simplified().left(160)));
}

// --- Driving the window --------------------------------------------------------------

template <typename T> T *control(const app::TFormMain &window, const char *name)
{
    T *w = window.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no control ") + name);
    return w;
}

void showTab(app::TFormMain &window, const char *name)
{
    control<QTabWidget>(window, "PageControlMain")->setCurrentWidget(control<QWidget>(window, name));
}

// The week.
class Week {
public:
    Week(const Options &options, app::TFormMain &window, app::Workstation &workstation, core::FixedClock &clock,
        soak::SimulatorChild &sim, const QElapsedTimer &simClock, const QString &databaseFile)
        : m_options(options),
          m_window(window),
          m_workstation(workstation),
          m_datenmodul(workstation.datenmodul()),
          m_clock(clock),
          m_sim(sim),
          m_simClock(simClock),
          m_databaseFile(databaseFile),
          m_random(options.seed)
    { }

    // Switches on what the week needs through the window's controls.
    void setUp(const QString &backupFolder)
    {
        // No administrator password: every page shows. The debug monitor
        // as the title page switches it: a double click on the picture.
        QWidget *picture = control<QWidget>(m_window, "ImageCompany");
        QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(1, 1), picture->mapToGlobal(QPointF(1, 1)),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(picture, &click);
        control<QAbstractButton>(m_window, "RadioButtonAllowAllOrders")->click();

        // The schedule: every day at 12:00 and 18:00.
        showTab(m_window, "TabSheetData");
        control<QComboBox>(m_window, "ComboBoxPrintingDay")->setCurrentIndex(0);
        control<QComboBox>(m_window, "ComboBoxPrintingMinute")->setCurrentText(QStringLiteral("00"));
        for (const char *hour : {"12", "18"}) {
            control<QComboBox>(m_window, "ComboBoxPrintingHour")->setCurrentText(QString::fromLatin1(hour));
            control<QAbstractButton>(m_window, "ButtonSavePrinting")->click();
        }
        m_printing = m_window.findChild<results::PrintingPage *>();
        if (!m_printing)
            throw std::runtime_error("no printing page");
        QObject::connect(m_printing, &results::PrintingPage::printRequested, &m_context, [this] { ++m_printouts; });

        // The daily backup into the program's backup folder; switching it
        // on makes today's at once.
        showTab(m_window, "TabSheetDataBase");
        m_backups = &m_workstation.backups();
        QObject::connect(m_backups, &maintenance::DatabaseBackups::backupFinished, &m_context,
            [this](const maintenance::BackupOutcome &outcome, bool automatic) {
                if (!automatic)
                    return;
                if (outcome.ok) {
                    ++m_backupsMade;
                    m_lastBackupMb = double(outcome.size) / 1024.0 / 1024.0;
                } else {
                    ++m_backupsFailed;
                    std::printf("  backup FAILED: %s\n", qPrintable(outcome.error));
                }
            });
        control<QLineEdit>(m_window, "EditBackupDirectory")->setText(backupFolder);
        auto *daily = control<QCheckBox>(m_window, "CheckBoxAutoBackup");
        if (!daily->isChecked())
            daily->click();

        auto *overview = control<tanks::ConsumptionOverviewBox>(m_window, "ConsumptionOverviewBox");
        QObject::connect(overview, &tanks::ConsumptionOverviewBox::overviewShown, &m_context, [this] { ++m_shown; });
        showTab(m_window, "TabSheetLog");
    }

    // The simulated days, in real time scaled by the time scale; false when
    // the run was cut short.
    bool run(const std::function<void(int day, const Figures &)> &dayEnded)
    {
        const QDateTime end = SimStart.addDays(m_options.days);
        QDateTime now = SimStart;
        QElapsedTimer real;
        real.start();
        qint64 lastWorkshopMs = -1000;
        while (now < end) {
            letEventsRun(20);
            if (real.elapsed() - lastWorkshopMs >= 100) {
                lastWorkshopMs = real.elapsed();
                giveUpWaitingRequests();
            }
            const QDateTime target = SimStart.addMSecs(qint64(double(real.elapsed()) / m_options.timeScale));
            if (target <= now)
                continue;
            // One step never passes a slot of the schedule: each slot is
            // seen at its own time, as the schedule's timer would see it.
            const qint64 slotMs = qint64(SlotMinutes) * 60 * 1000;
            const QDateTime nextSlot = SimStart.addMSecs((SimStart.msecsTo(now) / slotMs + 1) * slotMs);
            const QDateTime step = std::min({target, nextSlot, end});
            keyDispensings(now, step);
            const bool minuteChanged = step.time().minute() != now.time().minute() || step.date() != now.date();
            now = step;
            m_clock.set(now);
            if (minuteChanged)
                m_sim.command(QStringLiteral("clock %1 %2")
                                  .arg(now.toString(QStringLiteral("ddMMyy")), now.toString(QStringLiteral("HHmm"))));
            if (now != nextSlot)
                continue;
            const int printouts = m_printouts;
            m_growth.before(held());
            m_printing->TimerPrintingTimer();
            if (m_printouts != printouts)
                m_growth.after("scheduled printout", held());
            if (now.time().minute() != 0)
                continue;
            if (now.time().hour() == 0) {
                const int day = int(SimStart.daysTo(now));
                dayEnded(day, takeFigures(m_datenmodul.connection(), m_databaseFile));
                if (day == 1)
                    m_growth.start(held());
                if (now == end)
                    break;
            }
            fullHour(now);
        }
        return true;
    }

    // After the last day: the points come to rest before the count.
    bool settle()
    {
        return waitUntil(
            [this] {
                for (int a = 0; a < Controllers; ++a)
                    if (m_sim.busyPoints(a) != 0)
                        return false;
                return true;
            },
            120000);
    }

    void printActivity()
    {
        std::printf("%-34s %lld keyed in (%lld not keyed: no free point), %lld given up unanswered\n", "dispensings",
            m_keyed, m_noFreePoint, m_givenUp);
        std::printf("%-34s %d (each day at 12:00 and 18:00), %lld rows marked printed\n", "scheduled printouts",
            m_printouts, printedRows());
        std::printf("%-34s %d made, %d failed (last %.1f MB)\n", "daily backups", m_backupsMade, m_backupsFailed,
            m_lastBackupMb);
        const auto row = [](const char *what, const bench::Series &s) {
            if (s.isEmpty())
                return;
            const bench::Summary m = s.summary();
            std::printf("%-34s %zu, median %.0f ms, max %.0f ms\n", what, m.n, m.median, m.max);
        };
        row("hourly overview refreshes", m_overviewMs);
        row("hourly result view loads", m_resultsMs);
        std::printf("%-34s %d\n", "messages shown", m_messages);
        if (m_overviewMissed > 0)
            std::printf("%-34s %d\n", "overview refreshes not shown", m_overviewMissed);
    }

    void printGrowth() { m_growth.print(held()); }
    Held held() { return heldNow(m_datenmodul.connection()); }

    qint64 printedRows()
    {
        return countOf(
            m_datenmodul.connection(), QStringLiteral("SELECT COUNT(*) FROM DISPENSINGDATA WHERE PRINTED = 1"));
    }

private:
    static QChar kindOf(int address) { return address % 2 == 0 ? u't' : u'i'; }
    static int pointsOf(int address) { return kindOf(address) == u't' ? 4 : 9; }

    double uniform(double from, double to) { return from + (to - from) * m_random.generateDouble(); }
    int between(int from, int to) { return int(m_random.bounded(from, to + 1)); }

    // The dispensings due between two moments: perDay over the working
    // hours, evenly.
    void keyDispensings(const QDateTime &from, const QDateTime &to)
    {
        const auto working = [](const QDateTime &t) {
            const int h = t.time().hour();
            return h >= WorkFrom && h < WorkUntil;
        };
        if (!working(from) && !working(to))
            return;
        const double hours = double(from.msecsTo(to)) / 3600000.0;
        m_due += hours * double(m_options.perDay) / double(WorkUntil - WorkFrom);
        while (m_due >= 1.0) {
            m_due -= 1.0;
            keyOne();
        }
    }

    void keyOne()
    {
        QList<std::pair<int, int>> free;
        for (int a = 0; a < Controllers; ++a) {
            if (m_sim.busyPoints(a) >= BusyPointsAtMost)
                continue;
            for (int p = 1; p <= pointsOf(a); ++p)
                if (m_sim.point(a, p).state == SimPoint::State::Idle)
                    free << std::make_pair(a, p);
        }
        if (free.isEmpty()) {
            ++m_noFreePoint;
            return;
        }
        const auto [address, point] = free.at(between(0, int(free.size()) - 1));
        const QChar a = device::AddressChar(address);
        const bool positions = kindOf(address) == u'i';
        const QString number = QString::number(m_nextNumber++);
        const double target = std::round(uniform(0.2, 7.0) * 100.0) / 100.0;
        const double rate = uniform(1.5, 6.0);
        const double r = m_random.generateDouble();
        const int code = r < 0.8 ? 3 : r < 0.92 ? 4 : r < 0.96 ? 5 : 6;
        const QString position = positions && m_random.generateDouble() < 0.7
            ? device::PadLeft(QString::number(between(1, 999)), 4, u'0')
            : QStringLiteral("-");
        m_sim.command(QStringLiteral("flow %1 %2 %3 %4 %5 %6")
                          .arg(a)
                          .arg(point)
                          .arg(rate, 0, 'f', 2)
                          .arg(target, 0, 'f', 2)
                          .arg(code)
                          .arg(between(1, 60)));
        m_sim.command(
            QStringLiteral("key %1 %2 %3 %4 %5").arg(a).arg(point).arg(number, position).arg(target, 0, 'f', 2));
        // Taken from here on; the simulator's KEYED line confirms it.
        SimPoint &sp = m_sim.point(address, point);
        sp.state = SimPoint::State::Requesting;
        sp.sinceMs = m_simClock.elapsed();
        ++m_keyed;
    }

    // Messages the program showed (recorded, as no dialog can show
    // offscreen), taken so that the record does not grow with the run.
    void takeMessages()
    {
        for (const QString &message : core::UserInteraction::takeShownMessages()) {
            if (m_messages++ < 5)
                std::printf("  message: %s\n", qPrintable(QString(message).replace(QLatin1Char('\n'), u' ')));
        }
    }

    void giveUpWaitingRequests()
    {
        takeMessages();
        const qint64 now = m_simClock.elapsed();
        for (int a = 0; a < Controllers; ++a) {
            for (int p = 1; p <= pointsOf(a); ++p) {
                SimPoint &sp = m_sim.point(a, p);
                if (sp.state == SimPoint::State::Requesting && now - sp.sinceMs > GiveUpMs) {
                    sp.sinceMs = now;
                    ++m_givenUp;
                    m_sim.command(QStringLiteral("cancel %1 %2").arg(device::AddressChar(a)).arg(p));
                }
            }
        }
    }

    // What the office does every hour, and the backup's look.
    void fullHour(const QDateTime &now)
    {
        // The backup runs on its worker; its share is taken when it ends.
        const int backups = m_backupsMade + m_backupsFailed;
        m_growth.before(held());
        m_backups->TimerBackupTimer();
        if (m_backups->worker().busy()) {
            waitUntil([&] { return m_backupsMade + m_backupsFailed != backups; }, 120000);
            m_growth.after("daily backup", held());
        }

        // The consumption overview of this week up to today.
        showTab(m_window, "TabSheetOverview");
        auto *overview = control<tanks::ConsumptionOverviewBox>(m_window, "ConsumptionOverviewBox");
        control<QDateEdit>(m_window, "DateTimePickerDataFrom")->setDate(SimStart.date());
        control<QDateEdit>(m_window, "DateTimePickerDataUpTo")->setDate(now.date());
        waitUntil([overview] { return !overview->isBusy(); }, 60000);
        QElapsedTimer took;
        took.start();
        const int before = m_shown;
        m_growth.before(held());
        control<QAbstractButton>(m_window, "ButtonDataRefresh")->click();
        if (waitUntil([&] { return m_shown > before; }, 60000))
            m_overviewMs.add(double(took.elapsed()));
        else
            ++m_overviewMissed;
        m_growth.after("hourly overview", held());

        // The result view loaded anew: the filtered mode and back to the
        // automatic one, which follows the clock's month.
        showTab(m_window, "TabSheetData");
        auto *automatic = control<QCheckBox>(m_window, "CheckBoxAutoUpdate");
        m_growth.before(held());
        took.restart();
        automatic->click();
        automatic->click();
        m_resultsMs.add(double(took.elapsed()));
        showTab(m_window, "TabSheetLog");
        m_growth.after("hourly result view", held());
    }

    Options m_options;
    app::TFormMain &m_window;
    app::Workstation &m_workstation;
    db::TDatenmodul &m_datenmodul;
    core::FixedClock &m_clock;
    soak::SimulatorChild &m_sim;
    const QElapsedTimer &m_simClock; // the one the simulator's events are stamped on
    QString m_databaseFile;
    QRandomGenerator m_random;
    QObject m_context;
    results::PrintingPage *m_printing = nullptr;
    maintenance::DatabaseBackups *m_backups = nullptr;

    double m_due = 0;
    qint64 m_nextNumber = FirstOrderNumber;
    qint64 m_keyed = 0;
    qint64 m_noFreePoint = 0;
    qint64 m_givenUp = 0;
    int m_printouts = 0;
    int m_messages = 0;
    int m_backupsMade = 0;
    int m_backupsFailed = 0;
    double m_lastBackupMb = 0;
    int m_shown = 0;
    int m_overviewMissed = 0;
    bench::Series m_overviewMs;
    GrowthByActivity m_growth;
    bench::Series m_resultsMs;
};

QString growth(double from, double to)
{
    if (from <= 0)
        return QStringLiteral("-");
    return QStringLiteral("%1 %").arg(100.0 * (to - from) / from, 0, 'f', 2);
}

// The error log the program wrote, if any.
QStringList errorLines(const QString &programData)
{
    QFile file(programData + QStringLiteral("settings/error.dat"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int run(const Options &options)
{
    bench::printMachine("bench_week");
    const double dayMinutes = 86400.0 * options.timeScale / 60.0;
    std::printf("%d days, time scale %.4g (a simulated day in %.1f min of real time), %d dispensings a day "
                "(%02d:00-%02d:00), seed %u\n",
        options.days, options.timeScale, dayMinutes, options.perDay, WorkFrom, WorkUntil, options.seed);

    bench::DeliveredTemplate delivered;
    if (!delivered.isValid()) {
        std::fprintf(stderr, "bench_week: %s\n", qPrintable(delivered.error()));
        return 2;
    }
    // The program-data folder, with the simulator's journal and the trace
    // beside it; kept when the count fails.
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/bench_week-XXXXXX"));
    QDir folder(work.path());
    if (!work.isValid() || !folder.mkpath(QStringLiteral("settings")) || !folder.mkpath(QStringLiteral("database"))
        || !folder.mkpath(QStringLiteral("backup"))
        || !bench::copyDatabase(delivered.path(), folder.filePath(QStringLiteral("database/oil.fdb")))) {
        std::fprintf(stderr, "bench_week: cannot make the program-data folder\n");
        return 2;
    }
    const QString programData = work.path() + QLatin1Char('/');
    const QString databaseFile = folder.filePath(QStringLiteral("database/oil.fdb"));
    const QString journalFile = folder.filePath(QStringLiteral("journal.jsonl"));
    qputenv("QUORVANE_PROGRAMDATA", programData.toUtf8());
    std::printf("program data in %s (database on %s)\n", qPrintable(programData),
        qPrintable(bench::fileSystemType(databaseFile)));

    // The products at the points, for the count; the printer.
    test::CupsQueue queue;
    soak::PointProducts products;
    {
        db::FbConnection c;
        db::FbConnectionParams params;
        params.database = databaseFile;
        c.attach(params);
        db::SqlQuery q(c, QStringLiteral("SELECT VRK, POINT, QUALITY FROM QUALITY"));
        q.exec();
        while (q.next())
            products[{q.value(0).toInt(), q.value(1).toInt()}] = q.value(2).toString();
        if (queue.isValid())
            c.executeImmediate(QStringLiteral("UPDATE ADMINISTRATION SET PRINT_EACH = 0, DEFAULT_PRINTER = 0, "
                                              "PRINTER = '%1', PRINTINGS = 1 WHERE ID = 1")
                                   .arg(queue.name()));
        c.detach();
    }
    if (queue.isValid())
        std::printf("printouts on the cups-pdf queue %s\n", qPrintable(queue.name()));
    else
        std::printf("printouts: %s; the schedule runs without a printer\n", qPrintable(queue.whyNot()));

    // Every controller was online when the program last ran, so the first
    // cycle polls them all.
    const QString ini = programData + QStringLiteral("settings/settings.ini");
    for (int a = 0; a < Controllers; ++a)
        core::IniWriteString(ini, QStringLiteral("Online"), QString::number(a), QStringLiteral("On"));

    soak::Trace trace;
    trace.open(folder.filePath(QStringLiteral("trace.txt")));
    QElapsedTimer simClock;
    simClock.start();
    soak::SimulatorChild sim(trace, simClock);
    QStringList simArgs{QStringLiteral("--journal"), journalFile, QStringLiteral("--seed"),
        QString::number(options.seed), QStringLiteral("--clock"), SimStart.toString(QStringLiteral("ddMMyy HHmm"))};
    for (int a = 0; a < Controllers; ++a)
        simArgs << QStringLiteral("--controller")
                << QString(device::AddressChar(a)) + QLatin1Char(':') + QChar(a % 2 == 0 ? u't' : u'i');
    QString error;
    if (!sim.start(QStringLiteral(VRK_SIM), simArgs, &error)) {
        std::fprintf(stderr, "bench_week: %s\n", qPrintable(error));
        return 2;
    }

    // A question nobody answers counts as No; the run says which.
    int unanswered = 0;
    core::UserInteraction::setUnansweredHandler([&unanswered](const QString &what) {
        if (unanswered++ < 5)
            std::printf("  unanswered: %s\n", qPrintable(what));
    });

    core::FixedClock clock(SimStart);
    auto workstation = std::make_unique<app::Workstation>(QCoreApplication::applicationFilePath());
    db::TDatenmodul &datenmodul = workstation->datenmodul();
    auto window = std::make_unique<app::TFormMain>(*workstation);
    window->show();
    if (!workstation->startedUp() || !datenmodul.isConnected()) {
        std::fprintf(stderr, "bench_week: the start-up did not complete on the database\n");
        return 2;
    }
    control<QComboBox>(*window, "ComboBoxCOM")->setEditText(sim.ptyPath());
    control<QComboBox>(*window, "ComboBoxBaudrate")->setCurrentText(QStringLiteral("19200"));
    control<QAbstractButton>(*window, "ButtonConnectToDevice")->click();
    if (!workstation->link().isOpen()) {
        std::fprintf(stderr, "bench_week: the link cannot open %s\n", qPrintable(sim.ptyPath()));
        return 2;
    }
    const quint64 all = (quint64(1) << Controllers) - 1;
    if (!waitUntil([&] { return workstation->link().onlineControllers() == all; }, 60000))
        std::printf("not every controller came online (mask %llx)\n", workstation->link().onlineControllers());

    Week week(options, *window, *workstation, clock, sim, simClock, databaseFile);
    week.setUp(programData + QStringLiteral("backup/"));
    letEventsRun(3000);

    std::printf("\n");
    printFiguresHeader();
    const Figures start = takeFigures(datenmodul.connection(), databaseFile);
    printFigures(QStringLiteral("start"), start);
    Figures firstDay = start;
    Figures last = start;
    QElapsedTimer wall;
    wall.start();
    week.run([&](int day, const Figures &f) {
        if (day == 1)
            firstDay = f;
        last = f;
        printFigures(
            QStringLiteral("end of day %1 (%2 min)").arg(day).arg(double(wall.elapsed()) / 60000.0, 0, 'f', 1), f);
    });
    const double wallMinutes = double(wall.elapsed()) / 60000.0;

    std::printf("\n%-34s %s (target under 5 %%: %s)\n", "memory after the first day",
        qPrintable(growth(double(firstDay.rssKb), double(last.rssKb))),
        double(last.rssKb) < 1.05 * double(firstDay.rssKb) ? "met" : "NOT MET");
    const auto constant = [](const char *what, int a, int b) {
        std::printf("%-34s %d -> %d (target constant: %s)\n", what, a, b, a == b ? "met" : "NOT MET");
    };
    constant("file descriptors", firstDay.fds, last.fds);
    constant("Firebird attachments", firstDay.attachments, last.attachments);
    constant("threads", firstDay.threads, last.threads);
    std::printf("%-34s %d -> %d, statements %d -> %d, widgets %d -> %d\n", "transactions", firstDay.transactions,
        last.transactions, firstDay.statements, last.statements, firstDay.widgets, last.widgets);
    std::printf("%-34s %s after the first day; the engine's memory %s\n", "heap in use",
        qPrintable(growth(double(firstDay.heapKb), double(last.heapKb))),
        qPrintable(growth(double(firstDay.engineKb), double(last.engineKb))));
    std::printf("%-34s %s from the start, %s after the first day; peak %.1f MB (VmHWM)\n", "memory growth",
        qPrintable(growth(double(start.rssKb), double(last.rssKb))),
        qPrintable(growth(double(firstDay.rssKb), double(last.rssKb))), double(peakKb()) / 1024.0);

    week.printGrowth();
    std::printf("open at the end, besides the count's own:\n");
    printOpenWork(datenmodul.connection());

    // The count, once the points are at rest and the link is off the line.
    const bool settled = week.settle();
    letEventsRun(3000);
    week.printActivity();
    workstation->link().DisconnectFromDevicePort();
    sim.stop();
    trace.flush();
    int badLines = 0;
    const QList<soak::CompletedDispensing> journal = soak::ReadJournal(journalFile, &badLines);
    const soak::CheckResult result = soak::Compare(journal, soak::ReadStoredRows(datenmodul.connection()), products);
    // A stored dispensing carries the minute of the telegram it was stored
    // from; the telegram's clock moves on about five simulated minutes a
    // real second here, so a later minute is no fault of this run.
    qint64 otherFields = 0;
    qint64 laterMinute = 0;
    for (const soak::CheckResult::Finding &f : result.findings) {
        if (f.verdict == QLatin1String("stored with another time"))
            ++laterMinute;
        else if (f.verdict.startsWith(QLatin1String("stored with another")))
            ++otherFields;
    }

    std::printf("%-34s %lld\n", "dispensings completed (simulator)", result.completed);
    std::printf("%-34s %lld\n", "stored", result.stored);
    std::printf("%-34s %lld   (target 0)\n", "lost", result.lost);
    std::printf("%-34s %lld   (target 0)\n", "double", result.doubled);
    std::printf("%-34s %.3f l (target 0)\n", "quantity difference", double(result.absThousandths) / 1000.0);
    std::printf("%-34s %lld (besides the minute; %lld with a later minute), %lld rows of no dispensing\n",
        "stored with other fields", otherFields, laterMinute, result.strayRows);
    if (!settled)
        std::printf("%-34s some points were still busy\n", "after the last day");
    if (badLines > 0)
        std::printf("%-34s %d\n", "journal lines not understood", badLines);
    if (queue.isValid()) {
        // The PDFs of this queue's jobs only (others may print beside the
        // run); the queue removes those it found when it goes.
        const QList<int> done = queue.jobs(true);
        qint64 pdfs = 0;
        for (const int job : done)
            pdfs += queue.waitForPdf(job, 1000).isEmpty() ? 0 : 1;
        std::printf("%-34s %lld jobs, %lld completed, %lld PDFs\n", "print queue", qint64(queue.jobs().size()),
            qint64(done.size()), pdfs);
    }
    if (unanswered > 0)
        std::printf("%-34s %d\n", "questions left unanswered", unanswered);
    const QStringList errors = errorLines(programData);
    std::printf("%-34s %lld lines\n", "error.dat", qint64(errors.size()));
    for (const QString &line : errors.mid(0, 10))
        std::printf("    %s\n", qPrintable(line));
    std::printf("%-34s %.1f min\n", "wall time of the days", wallMinutes);

    for (const soak::CheckResult::Finding &f : result.findings.mid(0, 8)) {
        if (f.verdict == QLatin1String("stored with another time"))
            continue;
        std::printf("  order number '%s': %s\n", qPrintable(f.number), qPrintable(f.verdict));
        for (const soak::CompletedDispensing &d : f.journal)
            std::printf("    journal: %s\n", qPrintable(soak::JournalLine(d)));
        for (const soak::StoredRow &r : f.rows)
            std::printf("    %s\n", qPrintable(r.describe()));
    }

    window.reset();
    workstation.reset();
    const bool passed = result.lost == 0 && result.doubled == 0 && result.absThousandths == 0 && badLines == 0
        && result.completed > 0;
    if (!passed) {
        work.setAutoRemove(false);
        std::printf(
            "\nwork folder kept: %s (journal.jsonl, trace.txt, database/, settings/)\n", qPrintable(work.path()));
    }
    std::printf("\n%s\n", passed ? "PASSED" : "FAILED");
    return passed ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    bench::useOffscreenWindow();
    app::QuorvaneApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    // --time-scale takes a fraction; the other options whole numbers.
    QStringList args = application.arguments();
    Options options;
    options.seed = quint32(QDateTime::currentMSecsSinceEpoch() % 100000);
    const qsizetype scaleAt = args.indexOf(QStringLiteral("--time-scale"));
    if (scaleAt > 0) {
        bool ok = false;
        options.timeScale = args.value(scaleAt + 1).toDouble(&ok);
        if (!ok || options.timeScale <= 0 || options.timeScale > 1) {
            std::fprintf(stderr, "--time-scale needs a factor above 0 and at most 1\n");
            return 2;
        }
        args.remove(scaleAt, 2);
    }
    if (const int exit = bench::CheckArguments(args,
            {QStringLiteral("  bench_week [--days 7] [--time-scale 0.003] [--per-day 300] [--seed N]\n"
                            "  --time-scale: real seconds per simulated second (0.003: a day in 4.3 min)"),
                {QStringLiteral("--days"), QStringLiteral("--per-day"), QStringLiteral("--seed")}, {}});
        exit >= 0)
        return exit;
    options.days = bench::intArgument(args, QStringLiteral("--days"), options.days);
    options.perDay = bench::intArgument(args, QStringLiteral("--per-day"), options.perDay);
    options.seed = quint32(bench::intArgument(args, QStringLiteral("--seed"), int(options.seed)));
    if (options.days < 1 || options.perDay < 0) {
        std::fprintf(stderr, "--days needs at least 1, --per-day at least 0\n");
        return 2;
    }
    try {
        return run(options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_week: %s\n", e.what());
        return 2;
    }
}
