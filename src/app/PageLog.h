#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageLog;
}

namespace qv::device {
class DeviceLink;
}

namespace qv::app {

// The debug monitor: the device link's telegram log, the decision log of the
// release logic, and their buttons.
class PageLog : public qv::pages::Page {
    Q_OBJECT
public:
    // link: takes the communication log switch.
    PageLog(const qv::pages::PageContext &context, qv::device::DeviceLink &link, QWidget *parent = nullptr);
    ~PageLog() override;

    // Lines each log keeps: the newest ones. A monitor left open for days on
    // a busy line would otherwise grow without end.
    static constexpr int MonitorLines = 5000;

    void appendDebugLine(const QString &line);
    void appendStatusLine(const QString &line);
    // The stop button names what it will do: stop a running monitor, start a
    // stopped one.
    void setMonitorRunning(bool running);
    // The communication log switch as stored; the link takes it.
    void setCommunicationLog(bool on);

signals:
    void monitorStopToggled();
    void closeRequested();

private:
    void ButtonDebugCopyClick();
    void ButtonDebugClearClick();

    std::unique_ptr<Ui::PageLog> ui;
    qv::device::DeviceLink &m_link;
};

} // namespace qv::app
