#pragma once

#include "db/FbConnection.h"
#include "db/TUsername.h"
#include "device/TFormConnection.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

namespace qv::device {

class LinkWorker;

// What the link reads of the workstation's settings. It gets a copy on every
// change and never reads the window's own record.
struct LinkOptions {
    qv::db::TUsername username; // the order check and the display unit
    QString connectText; // the status bar's "connected"
    QString notConnectText;
    OrderStatusTexts orderTexts; // the status bar's "check: ", "enable: ", ...
    qv::core::PortTexts portTexts; // a port that did not open
};

// The device link on a thread of its own, so that the line to the
// controllers is served whatever the window is doing. The link has its own
// attachment to the program's database; what it has to tell (status bar,
// monitors, changed orders and results, port state, errors) arrives as this
// object's signals on the window's thread. Nothing of the window is read or
// called from the link's thread.
//
// Connecting, disconnecting, pausing and resuming are requests that return
// once the link has done them; new orders and option changes are handed over
// without waiting. The destructor stops the link: the timers stop, the port
// closes, the online list is stored and the attachment ends, all before the
// thread goes.
class DeviceLink : public QObject {
    Q_OBJECT
public:
    // userDataDirectory as for TFormConnection (settings.ini, the
    // communication log files); timeScale shortens its intervals for tests.
    explicit DeviceLink(const QString &userDataDirectory, double timeScale = 1.0, QObject *parent = nullptr);
    ~DeviceLink() override;

    // Attaches the link to the database (after the start-up has checked it);
    // an attachment it holds is ended first. Throws qv::db::FbError when
    // the database cannot be attached.
    void attachDatabase(const qv::db::FbConnectionParams &params);
    // Ends the link's attachment (before the database file is replaced).
    void detachDatabase();

    // Opens the controller port and starts polling; false and portError
    // when it cannot be opened.
    bool ConnectToDevicePort(const QString &port, int baudrate);
    void DisconnectFromDevicePort();
    bool isOpen() const { return m_open.load(); }
    // The controllers that answer: bit i for address index i, as last
    // reported by the link.
    quint64 onlineControllers() const { return m_online.load(); }

    // Keeps the line quiet until resumePolling: no telegram is sent after
    // pausePolling returns, an answer already on its way is still taken
    // and handled. resumePolling polls again if the link polled before.
    TFormConnection::Pause pausePolling();
    void resumePolling(const TFormConnection::Pause &pause);

    // Stops the link for good (the destructor does it too).
    void stop();

    // Handed to the link without waiting.
    void NewOrderData(const QString &order);
    void setOptions(const LinkOptions &options);
    void SetPelvorDivisor(qint32 divisor);
    void SetWriteLog(bool on);
    // The divisor last handed over.
    qint32 PelvorDivisor() const { return m_divisor.load(); }
    void setDebugMonitorActive(bool active) { m_debugMonitor.store(active); }
    bool debugMonitorActive() const { return m_debugMonitor.load(); }
    // Whether the communication log was last switched on.
    bool writesLog() const { return m_writeLog.load(); }

signals:
    void statusText(int position, const QString &value);
    // A debug monitor line, with the time in front where the link wants it.
    void debugLine(const QString &line);
    // A status monitor line with its time.
    void statusMonitorLine(const QString &line);
    // Stored orders or results changed (after a release, a recorded end).
    void tableDataChanged(bool openOrders, bool resultData);
    // The open orders changed (a dispensing started or ran).
    void openOrdersChanged();
    void portStatusChanged(bool open);
    void onlineControllersChanged(quint64 mask);
    void portError(const QString &message, const QString &brief);
    // A line for the error log.
    void errorOccurred(const QString &line);

private:
    friend class LinkWorker;

    // Runs work on the link's thread and returns when it has run there.
    template <typename F>
    void request(F work);
    // Queues work for the link's thread and returns at once.
    template <typename F>
    void handOver(F work);

    QThread m_thread;
    QObject *m_anchor = nullptr; // lives on the link's thread
    LinkWorker *m_worker = nullptr; // created and deleted on the link's thread
    std::atomic<bool> m_open{false};
    std::atomic<bool> m_debugMonitor{false};
    std::atomic<bool> m_writeLog{false};
    std::atomic<quint64> m_online{0};
    std::atomic<qint32> m_divisor{1000};
    bool m_stopped = false;
};

} // namespace qv::device
