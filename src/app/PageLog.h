#pragma once

#include "pages/PageContext.h"

#include <memory>

namespace Ui {
class PageLog;
}

namespace qv::app {

// The debug monitor: the device link's telegram log, the decision log of the
// release logic, and their buttons.
class PageLog : public qv::pages::Page {
    Q_OBJECT
public:
    explicit PageLog(const qv::pages::PageContext &context, QWidget *parent = nullptr);
    ~PageLog() override;

    // Lines each log keeps: the newest ones. A monitor left open for days on
    // a busy line would otherwise grow without end.
    static constexpr int MonitorLines = 5000;

    void appendDebugLine(const QString &line);
    void appendStatusLine(const QString &line);
    // The stop button names what it will do: stop a running monitor, start a
    // stopped one.
    void setMonitorRunning(bool running);
    // The communication log switch as stored; its signal follows.
    void setCommunicationLog(bool on);

signals:
    void monitorStopToggled();
    void communicationLogSwitched(bool on);
    void closeRequested();

private:
    void ButtonDebugCopyClick();
    void ButtonDebugClearClick();

    std::unique_ptr<Ui::PageLog> ui;
};

} // namespace qv::app
