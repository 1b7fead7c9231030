// bench_linegap: does the line to the controllers wait while the window works?
//
//   bench_linegap [--rows 1000000] [--quiet 60] [--export 100000] [--report 10000]
//
// The real main window runs offscreen on a copy of the delivered database
// filled with --rows dispensings over three years; its device link polls 36
// controllers of vrk-sim on a pseudo-terminal. First a quiet stretch of
// --quiet seconds, then, one after another, what the office does: the
// year's consumption overview, the database figures, the export of about
// --export result rows, the report of about --report rows, and a printout
// after a dispensing (on the machine's default CUPS printer, or a cups-pdf
// queue of its own when run as root; skipped without either).
//
// For each it prints two figures:
// - the longest gap between two telegrams the PC sent, taken on the link's
//   thread as each frame goes out (target: within 1.2 of the quiet stretch's);
// - the longest gap between two ticks of a 10 ms timer on the window's
//   thread (target: under 100 ms), so a window that freezes shows.

#include "BenchDatabase.h"
#include "BenchSupport.h"
#include "CupsQueue.h"

#include "app/QuorvaneApplication.h"
#include "app/TFormMain.h"
#include "app/Workstation.h"
#include "core/IniFile.h"
#include "core/UserInteraction.h"
#include "db/FbStatement.h"
#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "device/DeviceLink.h"
#include "maintenance/PageDataBase.h"
#include "tanks/ConsumptionOverviewBox.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace qv;
using bench::letEventsRun;
using bench::waitUntil;

namespace {

// Measures how long the device link and the main window's thread are held up during each office
// activity run on the real main window. SendGaps is stamped from the link's debug lines on the
// link's own thread, so it guards its state with a mutex. TickGaps is fed by a timer on the
// window's thread and needs no lock. LineGapRun::measure clears both, starts an activity and runs
// events until a predicate reports it done, then reads both maxima into a Row that is printed at
// once and kept for the summary. The quiet stretch must run first, because its line gap is the
// base for every later ratio.
constexpr int Controllers = 36;
constexpr int TickMs = 10;
// Divisor turning the nanosecond stamps into milliseconds, e.g. 25,000,000 ns / 1e6 = 25 ms.
constexpr double Ms = 1e6;

// WHEN is bound once and fills both the dispensing and the creation time, and QUALITY fills both
// QUALITY and QUALITYNAME; the other literals are the same for every filled row.
const QString InsertRow = QStringLiteral(
    "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, USERNUMBER, "
    "USERNAME, STATUS, SOLL, IST, ACTUAL, DISPENSINGDATETIME, CREATEDATETIME, PRINTED) VALUES "
    "(:ORDERNUMBER, '0001', :QUALITY, :QUALITY, :VRK, :POINT, :USERNUMBER, :USERNAME, :STATUS, :SOLL, :IST, 0, "
    ":WHEN, :WHEN, 1)");

// The frames the link sends, stamped on its own thread as they go out.
class SendGaps {
public:
    void frameSent()
    {
        // The stamp is taken before the lock, so time spent waiting on the mutex does not stretch
        // the measured gap.
        const std::int64_t now = bench::nowNs();
        const QMutexLocker locked(&m_lock);
        // m_last of 0 means no frame yet, so the first frame only sets the stamp and the first gap
        // needs two frames.
        if (m_last > 0)
            m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        ++m_frames;
    }
    // The longest gap since the last reset, and the frames sent.
    std::pair<double, qint64> takeLongest()
    {
        const QMutexLocker locked(&m_lock);
        // Reading and clearing happen under one lock, so a frame arriving in between is not lost.
        // m_last is kept, so the first gap after a reset runs from the previous activity's last
        // frame.
        const auto result = std::make_pair(double(m_longest) / Ms, m_frames);
        m_longest = 0;
        m_frames = 0;
        return result;
    }

private:
    QMutex m_lock;
    std::int64_t m_last = 0;
    std::int64_t m_longest = 0;
    qint64 m_frames = 0;
};

// The window's thread, seen through a 10 ms timer.
class TickGaps {
public:
    TickGaps()
    {
        // A precise timer keeps the 10 ms interval from being coarsened, so a normal tick gap
        // stays near 10 ms and a larger one means the thread was busy.
        m_timer.setTimerType(Qt::PreciseTimer);
        // The lambda runs on the thread that owns the timer, the window's thread, so the fields
        // need no lock.
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const std::int64_t now = bench::nowNs();
            if (m_last > 0)
                m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_timer.start(TickMs);
    }
    double takeLongest()
    {
        // Like SendGaps, m_last survives the reset, so a tick delayed by the previous step still
        // counts here.
        const double longest = double(m_longest) / Ms;
        m_longest = 0;
        return longest;
    }

private:
    QTimer m_timer;
    std::int64_t m_last = 0;
    std::int64_t m_longest = 0;
};

template <typename T>
T *control(const app::TFormMain &window, const char *name)
{
    // A missing control throws instead of returning null. Inside measure that becomes the row's
    // note; elsewhere it ends the run through main's handler.
    T *w = window.findChild<T *>(QString::fromLatin1(name));
    if (!w)
        throw std::runtime_error(std::string("no control ") + name);
    return w;
}

void showTab(app::TFormMain &window, const char *name)
{
    // Switches PageControlMain to the child widget with the given name; both must exist or control
    // throws.
    control<QTabWidget>(window, "PageControlMain")->setCurrentWidget(control<QWidget>(window, name));
}

void fill(db::FbConnection &c, int rows, const bench::OrdersTimeLine &time)
{
    bench::fillRows(c, InsertRow, rows, 10000, [&](db::FbStatement &st, int i) {
        // Example for i = 37: quality "012", SOLL 4.0 + 7 * 0.5 = 7.5, IST 7.49, VRK (37 / 7) % 4
        // = 1, POINT 2, user 13 named "013", STATUS 6.
        const QString quality = QStringLiteral("01") + QString::number(i % 4 + 1);
        const double soll = 4.0 + (i % 30) * 0.5;
        st.bind(QStringLiteral("ORDERNUMBER"), QString::number(10000000 + i));
        st.bind(QStringLiteral("QUALITY"), quality);
        st.bind(QStringLiteral("VRK"), (i / 7) % 4);
        st.bind(QStringLiteral("POINT"), i % 4 + 1);
        st.bind(QStringLiteral("USERNUMBER"), i % 25 + 1);
        st.bind(QStringLiteral("USERNAME"), QStringLiteral("%1").arg(i % 25 + 1, 3, 10, QLatin1Char('0')));
        // Every tenth row gets status 3, the others 6.
        st.bind(QStringLiteral("STATUS"), i % 10 == 0 ? 3 : 6);
        st.bind(QStringLiteral("SOLL"), soll);
        st.bind(QStringLiteral("IST"), soll - 0.01 * (i % 3));
        st.bind(QStringLiteral("WHEN"), time.result(i, rows));
    });
}

// One activity's result; lineGap and tickGap are in milliseconds, seconds is wall time, and note
// holds a timeout, an exception text or extra figures.
struct Row {
    QString what;
    double lineGap = 0;
    qint64 frames = 0;
    double tickGap = 0;
    double seconds = 0;
    QString note;
};

class LineGapRun {
public:
    LineGapRun(app::TFormMain &window, db::TDatenmodul &datenmodul, const bench::OrdersTimeLine &time, int rows)
        : m_window(window), m_datenmodul(datenmodul), m_time(time), m_rows(rows)
    {
    }

    // One activity: gaps are taken from its start to its end.
    void measure(const QString &what, const std::function<void()> &start, const std::function<bool()> &done,
        int timeoutMs = 600000)
    {
        // Whatever piled up during setup is discarded, so only the activity's own gaps count.
        m_sends.takeLongest();
        m_ticks.takeLongest();
        QElapsedTimer clock;
        clock.start();
        Row row;
        row.what = what;
        try {
            start();
            // A timeout or exception becomes the note instead of ending the run, so the later
            // activities still run and this row is still printed.
            if (!waitUntil(done, timeoutMs))
                row.note = QStringLiteral("did not finish in %1 s").arg(timeoutMs / 1000);
        } catch (const std::exception &e) {
            row.note = QString::fromUtf8(e.what());
        }
        row.seconds = double(clock.nsecsElapsed()) / 1e9;
        // A window that was busy until now shows at its next tick.
        letEventsRun(3 * TickMs);
        std::tie(row.lineGap, row.frames) = m_sends.takeLongest();
        row.tickGap = m_ticks.takeLongest();
        print(row);
        m_results << row;
    }

    void quiet(int seconds)
    {
        QElapsedTimer clock;
        clock.start();
        // The stretch is over once the clock passes the given seconds. The timeout has 5 s of
        // slack so that waitUntil does not give up first, e.g. 60 s gives 65000 ms.
        measure(QStringLiteral("quiet (%1 s)").arg(seconds), [] {}, [&] { return clock.elapsed() >= seconds * 1000; },
            seconds * 1000 + 5000);
        // The base for the summary's ratios; if it stays 0, every ratio prints as 0.
        m_quietGap = m_results.last().lineGap;
    }

    void overview()
    {
        showTab(m_window, "TabSheetOverview");
        letEventsRun(200);
        // The overview spans the 365 days up to the last filled result.
        control<QDateEdit>(m_window, "DateTimePickerDataFrom")->setDate(m_time.resultsUpTo.date().addDays(-365));
        control<QDateEdit>(m_window, "DateTimePickerDataUpTo")->setDate(m_time.resultsUpTo.date());
        bool shown = false;
        // The connection is tied to this local object and drops when the method returns, so the
        // signal can no longer write to the captured local flag.
        QObject context;
        QObject::connect(control<tanks::ConsumptionOverviewBox>(m_window, "ConsumptionOverviewBox"),
            &tanks::ConsumptionOverviewBox::overviewShown, &context, [&] { shown = true; });
        measure(QStringLiteral("year's consumption overview"),
            [&] { control<QAbstractButton>(m_window, "ButtonDataRefresh")->click(); }, [&] { return shown; });
    }

    void figures()
    {
        // Another page is shown first, so that switching to the database page inside measure is an
        // actual page change.
        showTab(m_window, "TabSheetQuorvane");
        letEventsRun(200);
        bool shown = false;
        QObject context;
        QObject::connect(control<maintenance::PageDataBase>(m_window, "TabSheetDataBase"),
            &maintenance::PageDataBase::figuresShown, &context, [&] { shown = true; });
        measure(QStringLiteral("database figures"), [&] { showTab(m_window, "TabSheetDataBase"); },
            [&] { return shown; });
    }

    // The result view set to the last `rows` results (not measured).
    void selectLastResults(int rows)
    {
        showTab(m_window, "TabSheetData");
        // Start time of the result that lies `rows` before the last one. For 100000 of 1000000
        // that is index 900000; std::max clamps a larger request to index 0, the whole range.
        const QDateTime from = m_time.result(std::max(0, m_rows - rows), m_rows);
        control<QDateEdit>(m_window, "DateTimePickerResultDataFrom")->setDate(from.date());
        control<QTimeEdit>(m_window, "DateTimePickerFromTime")->setTime(from.time());
        control<QDateEdit>(m_window, "DateTimePickerResultDataUpTo")->setDate(m_time.now.date());
        // The end time 23:59:59 on today's date takes in the day's last results.
        control<QTimeEdit>(m_window, "DateTimePickerUpToTime")->setTime(QTime(23, 59, 59));
        letEventsRun(500);
    }

    void exportRows(int rows, const QString &folder)
    {
        selectLastResults(rows);
        const QString file = folder + QStringLiteral("/export.csv");
        // The old file is removed so that a non-empty file proves this export wrote it.
        QFile::remove(file);
        auto *button = control<QAbstractButton>(m_window, "ButtonExportResultData");
        bool clicked = false;
        measure(QStringLiteral("export of about %1 rows").arg(rows),
            [&] {
                // The file name is set before the click that starts the export.
                core::UserInteraction::setNextFileName(file);
                button->click();
                clicked = true;
            },
            [&] { return clicked && button->isEnabled() && QFileInfo(file).size() > 0 && noBusyBar(); });
        const QFileInfo written(file);
        m_results.last().note += QStringLiteral("%1 bytes written").arg(written.size());
        // Messages the export showed are taken off so they do not carry into the next activity.
        core::UserInteraction::takeShownMessages();
    }

    void report(int rows)
    {
        selectLastResults(rows);
        auto *button = control<QAbstractButton>(m_window, "ButtonReportResultData");
        bool previewed = false;
        // The preview is a modal dialog: it is closed as soon as it shows.
        QTimer closer;
        // The modal preview runs its own event loop, which still fires this timer, so the timer
        // can see the dialog and close it.
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                previewed = true;
                modal->close();
            }
        });
        closer.start(20);
        measure(QStringLiteral("report of about %1 rows").arg(rows), [&] { button->click(); },
            [&] { return previewed && button->isEnabled() && !QApplication::activeModalWidget() && noBusyBar(); });
        closer.stop();
        core::UserInteraction::takeShownMessages();
    }

    // A dispensing keyed in at the simulator, printed when it is stored
    // (printing after each dispensing is switched on from the start). The
    // look at its row goes through the order number's index, so the look
    // itself holds up nothing.
    void printout(QProcess &sim)
    {
        // Counts rows for the simulator's order 777000 that also meet the given condition; with no
        // row it returns 0.
        const auto count = [&](const QString &condition) {
            db::SqlQuery q(m_datenmodul.connection(),
                QStringLiteral("SELECT COUNT(*) FROM DISPENSINGDATA WHERE ORDERNUMBER = '777000' AND ") + condition);
            q.exec();
            return q.next() ? q.value(0).toInt() : 0;
        };
        measure(QStringLiteral("a dispensing and its printout"),
            [&] { sim.write(QByteArrayLiteral("flow 5 1 2 0.5\nkey 5 1 777000 - 0.5\n")); },
            [&] { return count(QStringLiteral("STATUS >= 3 AND PRINTED = 1")) > 0; }, 60000);
        // Only after a timeout or error are both counts added, showing whether the row was stored
        // but not printed.
        if (!m_results.last().note.isEmpty())
            m_results.last().note += QStringLiteral(" (stored: %1, printed: %2)")
                                         .arg(count(QStringLiteral("STATUS >= 3")))
                                         .arg(count(QStringLiteral("PRINTED = 1")));
    }

    void summary() const
    {
        std::printf("\n%-34s %10s %10s\n", "", "line", "window");
        for (const Row &r : m_results) {
            // Example: a quiet gap of 30 ms and an activity gap of 33 ms give 1.10x, "line ok"; 40
            // ms gives 1.33x, "LINE WAITED".
            const double ratio = m_quietGap > 0 ? r.lineGap / m_quietGap : 0;
            std::printf("%-34s %9.2fx %8.0f ms   %s / %s\n", qPrintable(r.what), ratio, r.tickGap,
                ratio <= 1.2 ? "line ok" : "LINE WAITED", r.tickGap < 100 ? "window ok" : "WINDOW FROZE");
        }
    }

private:
    static void print(const Row &r)
    {
        std::printf("%-34s longest telegram gap %7.1f ms (%lld frames)  longest window tick gap %7.1f ms  %6.2f s  %s\n",
            qPrintable(r.what), r.lineGap, r.frames, r.tickGap, r.seconds, qPrintable(r.note));
        std::fflush(stdout);
    }

    bool noBusyBar() const
    {
        // A visible progress bar with maximum 0 is Qt's indeterminate busy display, taken as work
        // still running.
        for (QProgressBar *bar : m_window.findChildren<QProgressBar *>())
            if (bar->isVisible() && bar->maximum() == 0)
                return false;
        return true;
    }

    app::TFormMain &m_window;
    db::TDatenmodul &m_datenmodul;
    bench::OrdersTimeLine m_time;
    int m_rows;
    SendGaps m_sends;
    TickGaps m_ticks;
    QList<Row> m_results;
    double m_quietGap = 0;

public:
    // Gives run's directly connected lambda access to the frame counter.
    SendGaps &sends() { return m_sends; }
};

} // namespace

namespace {

int run(const QStringList &args)
{
    const int rows = bench::intArgument(args, QStringLiteral("--rows"), 1000000);
    const int quietSeconds = bench::intArgument(args, QStringLiteral("--quiet"), 60);
    const int exportRows = bench::intArgument(args, QStringLiteral("--export"), 100000);
    const int reportRows = bench::intArgument(args, QStringLiteral("--report"), 10000);

    bench::printMachine("bench_linegap");
    bench::DeliveredTemplate delivered;
    if (!delivered.isValid()) {
        std::fprintf(stderr, "bench_linegap: %s\n", qPrintable(delivered.error()));
        return 1;
    }
    bench::ProgramDataFolder folder(delivered.path());
    QTemporaryDir exports;
    if (!folder.isValid() || !exports.isValid()) {
        std::fprintf(stderr, "bench_linegap: cannot make the program-data folder\n");
        return 1;
    }
    // Set before the Workstation is built, so the program finds the prepared folder.
    qputenv("QUORVANE_PROGRAMDATA", folder.path().toUtf8());
    std::printf("database on %s\n", qPrintable(bench::fileSystemType(folder.databaseFile())));

    // One timeline serves both the filling and the later result selection, so the chosen dates
    // match the filled rows.
    const bench::OrdersTimeLine time;
    {
        db::FbConnection c;
        db::FbConnectionParams params;
        params.database = folder.databaseFile();
        c.attach(params);
        QElapsedTimer clock;
        clock.start();
        // The rows are filled on a connection of its own, closed again before the window starts.
        fill(c, rows, time);
        std::printf("filled %d rows in %.1f s\n", rows, double(clock.elapsed()) / 1000);
        c.detach();
    }

    // Every controller was online when the program last ran.
    const QString ini = folder.path() + QStringLiteral("settings/settings.ini");
    // One "On" entry per controller index, 0 to 35.
    for (int a = 0; a < Controllers; ++a)
        core::IniWriteString(ini, QStringLiteral("Online"), QString::number(a), QStringLiteral("On"));

    QProcess sim;
    QStringList simArgs;
    for (int a = 0; a < Controllers; ++a)
        simArgs << QStringLiteral("--controller") << QString(device::AddressChar(a)) + QStringLiteral(":")
                + (a % 2 == 0 ? QStringLiteral("t") : QStringLiteral("i"));
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(VRK_SIM), simArgs);
    QString pty;
    // Waits up to 10 s for the simulator's line starting with "PTY "; the rest of that line is the
    // terminal path.
    waitUntil(
        [&] {
            while (sim.canReadLine()) {
                const QString line = QString::fromLatin1(sim.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("PTY ")))
                    pty = line.mid(4);
            }
            return !pty.isEmpty();
        },
        10000);
    if (pty.isEmpty()) {
        std::fprintf(stderr, "bench_linegap: vrk-sim did not start\n");
        return 1;
    }
    // The simulator's own lines are not needed any more.
    QObject::connect(&sim, &QProcess::readyReadStandardOutput, &sim, [&] { sim.readAll(); });

    test::CupsQueue queue;
    if (queue.isValid()) {
        db::FbConnection c;
        db::FbConnectionParams params;
        params.database = folder.databaseFile();
        c.attach(params);
        // Switches on printing after each dispensing to the test queue; done only when a queue
        // exists, otherwise the printout is skipped.
        c.executeImmediate(QStringLiteral("UPDATE ADMINISTRATION SET PRINT_EACH = 1, DEFAULT_PRINTER = 0, "
                                          "PRINTER = '%1', PRINTINGS = 1 WHERE ID = 1")
                               .arg(queue.name()));
        c.detach();
    } else {
        std::printf("printout: %s; the printout is skipped\n", qPrintable(queue.whyNot()));
    }

    app::Workstation workstation(QCoreApplication::applicationFilePath());
    db::TDatenmodul &datenmodul = workstation.datenmodul();
    app::TFormMain window(workstation);
    QElapsedTimer started;
    started.start();
    window.show();
    // Both the start-up and the database connection must have succeeded before any control is
    // used.
    if (!workstation.startedUp() || !datenmodul.isConnected()) {
        std::fprintf(stderr, "bench_linegap: the start-up did not complete on the database\n");
        return 1;
    }
    std::printf("start-up on %d rows: %.1f s\n", rows, double(started.elapsed()) / 1000);
    LineGapRun bench(window, datenmodul, time, rows);

    // The frames as they go out, on the link's own thread.
    workstation.link().setDebugMonitorActive(true);
    // A direct connection runs the lambda on the thread that emits, the link's own, which is why
    // SendGaps takes a lock.
    QObject::connect(
        &workstation.link(), &device::DeviceLink::debugLine, &workstation.link(),
        [&bench](const QString &line) {
            // Only debug lines with "-> " at column 15 count as frames the PC sent.
            if (line.size() > 18 && line.mid(15, 3) == QLatin1String("-> "))
                bench.sends().frameSent();
        },
        Qt::DirectConnection);

    control<QComboBox>(window, "ComboBoxCOM")->setEditText(pty);
    control<QComboBox>(window, "ComboBoxBaudrate")->setCurrentText(QStringLiteral("19200"));
    control<QAbstractButton>(window, "ButtonConnectToDevice")->click();
    control<QAbstractButton>(window, "RadioButtonAllowAllOrders")->click();
    // Opening the pseudo-terminal is checked before any waiting begins.
    if (!workstation.link().isOpen()) {
        std::fprintf(stderr, "bench_linegap: the link cannot open %s\n", qPrintable(pty));
        return 1;
    }
    // Until every controller answers.
    waitUntil([&] { return workstation.link().onlineControllers() == (quint64(1) << Controllers) - 1; }, 30000);
    // Two more seconds of events let polling settle before the quiet stretch.
    letEventsRun(2000);

    std::printf("\n");
    bench.quiet(quietSeconds);
    bench.overview();
    bench.figures();
    bench.exportRows(exportRows, exports.path());
    bench.report(reportRows);
    if (queue.isValid())
        bench.printout(sim);
    bench.summary();

    workstation.link().DisconnectFromDevicePort();
    // The simulator gets 3 s to quit on its own before it is killed.
    sim.write("quit\n");
    if (!sim.waitForFinished(3000))
        sim.kill();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform is chosen before the application object is built.
    bench::useOffscreenWindow();
    app::QuorvaneApplication application(argc, argv);
    // Closing a window, such as the report preview, must not end the application during the run.
    QApplication::setQuitOnLastWindowClosed(false);
    // A non-negative result means the arguments were handled or rejected, and that becomes the
    // exit code.
    if (const int exit = bench::CheckArguments(application.arguments(),
            {QStringLiteral("  bench_linegap [--rows 1000000] [--quiet 60] [--export 100000] [--report 10000]"),
                {QStringLiteral("--rows"), QStringLiteral("--quiet"), QStringLiteral("--export"),
                    QStringLiteral("--report")},
                {}});
        exit >= 0)
        return exit;
    try {
        // Any exception escaping run, including a missing control outside measure, ends with exit
        // code 1.
        return run(application.arguments());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "bench_linegap: %s\n", e.what());
        return 1;
    }
}
