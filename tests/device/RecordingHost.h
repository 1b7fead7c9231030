#pragma once

// A stand-in for the main window as the device link sees it: it records
// every status panel, debug line, status-monitor line, refresh call and
// report of the controllers online, so tests can check what the window
// would have shown.

#include "db/TUsername.h"
#include "device/DeviceHost.h"

#include <QMap>
#include <QObject>
#include <QStringList>

namespace qv::test {

class RecordingHost : public device::DeviceHost {
public:
    bool debugActive = true;
    bool autoUpdate = false;
    db::TUsername username;
    QStringList debugLines;  // as given, without time stamp
    QStringList statusLines; // status monitor
    QMap<int, QString> panels;
    QStringList actualizeCalls; // "open,result" as "1,0"
    int refreshOpenOrdersCalls = 0;
    QList<bool> portStatus;
    QStringList portErrors;
    QStringList portBriefs;
    QStringList exceptions; // "sender: message"
    // Every ControllersOnline mask, in order: the list from the last run as
    // the port opens, then each change.
    QList<quint64> onlineReports;

    static quint64 maskOf(const QList<int> &addresses)
    {
        quint64 mask = 0;
        for (int a : addresses)
            mask |= quint64(1) << a;
        return mask;
    }
    // The address indexes last reported online, ascending.
    QList<int> onlineAddresses() const
    {
        QList<int> list;
        const quint64 mask = onlineReports.isEmpty() ? 0 : onlineReports.last();
        for (int i = 0; i < 64; ++i)
            if (mask & (quint64(1) << i))
                list << i;
        return list;
    }
    bool isOnline(int address) const { return onlineAddresses().contains(address); }

    bool DebugMonitorActive() const override { return debugActive; }
    void DebugAnzeigeLog(const QString &value, bool) override { debugLines << value; }
    void StatusDebugAnzeige(const QString &value) override { statusLines << value; }
    void StatusAnzeige(int position, const QString &value) override { panels[position] = value; }
    void ActualizeTableData(bool openOrder, bool resultData) override
    {
        actualizeCalls << QStringLiteral("%1,%2").arg(int(openOrder)).arg(int(resultData));
    }
    void RefreshOpenOrders() override { ++refreshOpenOrdersCalls; }
    bool ResultAutoUpdate() const override { return autoUpdate; }
    db::TUsername &Username() override { return username; }
    QString StatusConnectText() override { return QStringLiteral("CONNECTED"); }
    QString StatusNotConnectText() override { return QStringLiteral("NOT CONNECTED"); }
    void SetDevicePortStatus(bool connect) override { portStatus << connect; }
    void ControllersOnline(quint64 mask) override { onlineReports << mask; }
    void ShowPortError(const QString &message, const QString &brief) override
    {
        portErrors << message;
        portBriefs << brief;
    }
    void HandleException(QObject *sender, const std::exception *error, const char *) override
    {
        exceptions << (sender ? sender->objectName() : QString()) + QStringLiteral(": ") +
                          QString::fromLocal8Bit(error ? error->what() : "unknown");
    }

    void clear()
    {
        debugLines.clear();
        statusLines.clear();
        panels.clear();
        actualizeCalls.clear();
        refreshOpenOrdersCalls = 0;
        onlineReports.clear();
    }
};

} // namespace qv::test
