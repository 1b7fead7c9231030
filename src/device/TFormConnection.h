#pragma once

#include "device/CommunicationLog.h"
#include "device/DeviceHost.h"
#include "device/DispensingRecorder.h"
#include "device/PollingRotation.h"
#include "device/ReleaseDecision.h"
#include "device/SendQueue.h"
#include "device/TelegramDecoder.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

namespace qv::db {
class FbConnection;
}

namespace qv::device {

// The link to the dispensing controllers: the controller port, the polling
// timer and the answer time-out, the per-address states and the send queue.
// It is never shown; it reaches the window only through DeviceHost. What it
// knows of the line (who answers, the state of each point, what is queued)
// it tells there and on the line itself; it keeps no getters for it.
class TFormConnection : public QObject, private TelegramEvents {
    Q_OBJECT
public:
    static constexpr int PollingInterval = 1000; // ms, the fall-back tick
    static constexpr int AnswerGap = 20;         // ms after an answer
    static constexpr int AnswerTimeout = 500;    // ms
    // Anything buffered beyond this without a line feed is noise.
    static constexpr int ReceiveBufferLimit = 4 * LongestTelegram;

    // userDataDirectory ends with a separator and holds settings.ini (the
    // online list) and the communication log files. timeScale shortens all
    // three intervals for tests (1 in the program).
    TFormConnection(DeviceHost &host, qv::db::FbConnection &db, const QString &userDataDirectory,
                    double timeScale = 1.0, QObject *parent = nullptr);
    ~TFormConnection() override;

    // Opens the port; an error is shown through the host and the link stays
    // closed.
    void ConnectToDevicePort(const QString &port, int baudrate);
    void DisconnectFromDevicePort();
    bool isOpen() const { return ComPortDevice.isOpen(); }
    // Queues Order (kind letter and fields) for every online controller.
    void NewOrderData(const QString &order);

    // The divisor of status telegram 2 quantities (the gateway's).
    void SetPelvorDivisor(qint32 value) { m_state.PelvorDivisor = value; }
    // The communication log switch.
    bool WriteLog() const override { return m_log.WriteLog(); }
    void SetWriteLog(bool value) { m_log.SetWriteLog(value); }

    // Keeping the line quiet for a while (restore, text import).
    struct Pause {
        bool pollingWasActive;
    };
    Pause pausePolling();
    void resumePolling(const Pause &pause);

    // Ends the link as the program ends: timers off, port closed.
    void closeLink();

private:
    // The fall-back tick and the answer time-out, the port's received
    // bytes, and one received line; connected in the constructor.
    void TimerPollingTimer();
    void TimerTimeoutTimer();
    void ComPortDeviceReceive();
    void ProcessTelegram(const QString &line);

    // TelegramEvents
    bool DebugMonitorActive() const override { return m_host.DebugMonitorActive(); }
    void DebugLog(const QString &line) override { m_host.DebugAnzeigeLog(line, true); }
    void StatusPanel(int position, const QString &value) override { m_host.StatusAnzeige(position, value); }
    void LogReceived(const QString &line) override { m_log.Write(line, false); }
    void Acknowledge() override
    {
        m_queue.acknowledge();
        m_unansweredDelete = -1;
    }
    void HandlePointReport(const PointReport &report) override;
    // Nothing busy at the address: the notes of stored ends stay, since a
    // controller back from a power cut may report one again after this.
    void AllPointsIdle(int) override { }

    void sendQueueHead();
    void sendPoll(int address);
    void writeFrame(const QString &frame);
    void scheduleNextTick(int interval);
    void portOpened();
    void portClosed();
    void storeOnlineList();
    void askAgainForEndedPoints(int address);
    void reportOnlineControllers();
    int scaled(int ms) const;

    DeviceHost &m_host;
    QString m_settingsFile;
    double m_timeScale;
    LinkState m_state;
    TelegramDecoder m_decoder;
    SendQueue m_queue;
    PollingRotation m_rotation;
    CommunicationLog m_log;
    ReleaseDecision m_release;
    DispensingRecorder m_recorder;
    QString m_sendeStr;
    qint32 m_abfrageAdresse = 0;
    // The address of a delete-order telegram on its last attempt that waits
    // for its answer; -1 for none.
    int m_unansweredDelete = -1;
    QByteArray m_deviceMessage; // bytes received since the last line feed
    int m_pollingInterval;
    bool m_paused = false; // between pausePolling and resumePolling
    quint64 m_reportedOnline = 0; // the controllers last reported as online

    QSerialPort ComPortDevice;
    QTimer TimerPolling;
    QTimer TimerTimeout;
};

} // namespace qv::device
