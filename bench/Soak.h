#pragma once

// The soak run of the device link: the workshop that keys dispensings in,
// the faults, the restarts and the count at the end. soak.cpp holds the
// run and its report, SoakWorkshop.cpp the set-up, the phases and the
// mechanics, SoakFaults.cpp the faults.

#include "BenchSupport.h"
#include "SoakCheck.h"
#include "SoakSupport.h"

#include "db/FbConnection.h"
#include "db/TUsername.h"
#include "device/DeviceLink.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <map>
#include <memory>

namespace qv::soak {

constexpr int Controllers = device::VrkCount;
// A small workshop: no more points of one controller busy at once.
constexpr int BusyPointsAtMost = 2;
constexpr int WorkshopTickMs = 100;
constexpr qint64 FirstOrderNumber = 10000001;

// Set by Ctrl-C or a kill: the run stops at the next look at the clock and
// cleans up (the simulator quits, the work folder goes), rather than
// leaving a simulator behind on its pseudo-terminal.
extern volatile std::sig_atomic_t interrupted;

struct Options {
    qint64 telegrams = 100000;
    quint32 seed = 0;
    double timeScale = 0.1;
    bool shortRun = false;
    bool faults = true;
    bool keep = false;
};

// What the mechanic at a point does besides dispensing to the target.
struct Plan {
    enum class Kind { None, EndWhileWaiting, StopEarly };
    Kind kind = Kind::None;
    qint64 atMs = 0; // soak clock; for StopEarly: after the flow has started
    int code = 3;
    int operatorNo = 1;
    qint64 lastGiveUpMs = -1;
};

class Soak {
public:
    explicit Soak(const Options &options) : m_options(options), m_random(options.seed) { }
    int run();

private:
    bool prepare();
    bool startLink();
    void stopLink();
    void handOptionsToLink();
    void restart(const QString &why);

    bool waitUntil(const std::function<bool()> &done, qint64 timeoutMs);
    void runPhase(db::TAdminOrderCheck mode, bool gateway, qint64 untilSent);
    void settle(const QString &why);
    bool allIdle();

    void workshopTick();
    void startDispensing(int address, int point);
    QChar kindOf(int address) const { return address % 2 == 0 ? u't' : u'i'; }

    void scheduleFault();
    void injectFault();
    void later(int ms, std::function<void()> action);
    void setRefusal(bool on);
    void setLogBroken(bool on);
    void allFaultsOff();
    void note(const QString &fault);

    void progress();
    int report();
    void printFindings(const CheckResult &result);

    double uniform(double from, double to) { return from + (to - from) * m_random.generateDouble(); }
    int between(int from, int to) { return int(m_random.bounded(from, to + 1)); }
    bool chance(double p) { return m_random.generateDouble() < p; }
    int timeoutMs() const { return std::max(1, int(device::TFormConnection::AnswerTimeout * m_options.timeScale)); }

    Options m_options;
    QRandomGenerator m_random;
    QElapsedTimer m_clock;
    Trace m_trace;
    std::unique_ptr<bench::DeliveredTemplate> m_template;
    std::unique_ptr<QTemporaryDir> m_work;
    QString m_databaseFile;
    QString m_settingsDir;
    QString m_journalFile;
    std::unique_ptr<SoakHost> m_host;
    std::unique_ptr<SimulatorChild> m_sim;
    db::FbConnection m_control; // the second attachment that switches the refusal
    std::unique_ptr<db::FbConnection> m_db;
    std::unique_ptr<device::DeviceLink> m_link;

    PointProducts m_products; // product at (controller, point)
    std::array<std::array<Plan, 11>, Controllers> m_plans{};
    std::array<bool, Controllers> m_away{};
    bool m_keying = false;
    bool m_faulting = false;
    bool m_gateway = false;
    bool m_refusing = false;
    bool m_logBroken = false;
    bool m_fatal = false; // the link could not be started again
    qint64 m_nextNumber = FirstOrderNumber;
    qint64 m_nextRestartAt = 0;
    QTimer m_workshop;
    QTimer m_faultTimer;
    QTimer m_progressTimer;

    // Figures
    int m_restarts = 0;
    qint64 m_keyed = 0;
    qint64 m_givenUp = 0; // requests the mechanic gave up on, unanswered
    qint64 m_ended = 0;
    qint64 m_ordersCreated = 0;
    qint64 m_ordersNotCreated = 0;
    qint64 m_ordersSent = 0;
    std::map<QString, int> m_faults;
    qint64 m_rssStart = 0, m_rssMinute = 0, m_simRssStart = 0, m_simRssMinute = 0;
};

} // namespace qv::soak
