#include "device/DeviceLink.h"

#include "core/Clock.h"
#include "core/HandlerErrors.h"

#include <QMetaObject>

#include <exception>
#include <utility>

namespace qv::device {

namespace {
QString timed(const QString &value)
{
    return qv::core::Clock::now().toString(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral(" # ") + value;
}
} // namespace

// The link's side of the thread boundary: the attachment, the link itself,
// and the host it reports to, which turns every report into a signal of the
// DeviceLink (queued to the window's thread).
class LinkWorker final : public DeviceHost {
public:
    LinkWorker(DeviceLink &link, const QString &userDataDirectory, double timeScale)
        : m_link(link), m_connection(*this, m_db, userDataDirectory, timeScale)
    {
    }
    ~LinkWorker() override
    {
        m_connection.closeLink();
        // The port closed without the button: the stored "connect" stays.
        m_link.m_open.store(false);
    }

    TFormConnection &connection() { return m_connection; }
    qv::db::FbConnection &database() { return m_db; }
    void setOptions(const LinkOptions &options) { m_options = options; }

    // DeviceHost
    bool DebugMonitorActive() const override { return m_link.m_debugMonitor.load(); }
    void DebugAnzeigeLog(const QString &value, bool clock) override
    {
        emit m_link.debugLine(clock ? timed(value) : value);
    }
    void StatusDebugAnzeige(const QString &value) override { emit m_link.statusMonitorLine(timed(value)); }
    void StatusAnzeige(int position, const QString &value) override { emit m_link.statusText(position, value); }
    void ActualizeTableData(bool openOrder, bool resultData) override
    {
        emit m_link.tableDataChanged(openOrder, resultData);
    }
    void RefreshOpenOrders() override { emit m_link.openOrdersChanged(); }
    // Whether the result view follows is the window's choice when the
    // change arrives there.
    bool ResultAutoUpdate() const override { return true; }
    qv::db::TUsername &Username() override { return m_options.username; }
    QString StatusConnectText() override { return m_options.connectText; }
    QString StatusNotConnectText() override { return m_options.notConnectText; }
    OrderStatusTexts StatusOrderTexts() override { return m_options.orderTexts; }
    void SetDevicePortStatus(bool connect) override
    {
        m_link.m_open.store(connect);
        emit m_link.portStatusChanged(connect);
    }
    void ControllersOnline(quint64 mask) override
    {
        m_link.m_online.store(mask);
        emit m_link.onlineControllersChanged(mask);
    }
    void ShowPortError(const QString &message, const QString &brief) override
    {
        emit m_link.portError(message, brief);
    }
    qv::core::PortTexts PortErrorTexts() override { return m_options.portTexts; }
    void HandleException(QObject *sender, const std::exception *error, const char *kind) override
    {
        emit m_link.errorOccurred(qv::core::ErrorLine(sender, error, kind));
    }

private:
    DeviceLink &m_link;
    LinkOptions m_options;
    // Declared before the link, which holds a reference to it and is ended
    // first.
    qv::db::FbConnection m_db;
    TFormConnection m_connection;
};

DeviceLink::DeviceLink(const QString &userDataDirectory, double timeScale, QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DeviceLink"));
    m_thread.setObjectName(QStringLiteral("DeviceLinkThread"));
    m_anchor = new QObject;
    m_anchor->moveToThread(&m_thread);
    // The anchor goes with the thread's end.
    connect(&m_thread, &QThread::finished, m_anchor, &QObject::deleteLater);
    m_thread.start();
    // The port and the timers belong to the thread that creates them.
    request([this, userDataDirectory, timeScale] { m_worker = new LinkWorker(*this, userDataDirectory, timeScale); });
}

DeviceLink::~DeviceLink()
{
    stop();
}

template <typename F>
void DeviceLink::request(F work)
{
    if (m_stopped)
        return;
    std::exception_ptr failure;
    QMetaObject::invokeMethod(
        m_anchor,
        [&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (failure)
        std::rethrow_exception(failure);
}

void DeviceLink::stop()
{
    if (m_stopped)
        return;
    request([this] {
        // Timers off and port closed first, so nothing new arrives while the
        // attachment ends; the link stores its online list as it goes.
        delete m_worker;
        m_worker = nullptr;
    });
    m_stopped = true;
    m_thread.quit();
    m_thread.wait();
}

void DeviceLink::attachDatabase(const qv::db::FbConnectionParams &params)
{
    request([this, params] {
        qv::db::FbConnection &db = m_worker->database();
        if (db.isAttached())
            db.detach();
        db.attach(params);
    });
}

void DeviceLink::detachDatabase()
{
    request([this] {
        qv::db::FbConnection &db = m_worker->database();
        if (db.isAttached())
            db.detach();
    });
}

bool DeviceLink::ConnectToDevicePort(const QString &port, int baudrate)
{
    request([this, port, baudrate] { m_worker->connection().ConnectToDevicePort(port, baudrate); });
    return isOpen();
}

void DeviceLink::DisconnectFromDevicePort()
{
    request([this] { m_worker->connection().DisconnectFromDevicePort(); });
}

TFormConnection::Pause DeviceLink::pausePolling()
{
    TFormConnection::Pause pause{false};
    request([this, &pause] { pause = m_worker->connection().pausePolling(); });
    return pause;
}

void DeviceLink::resumePolling(const TFormConnection::Pause &pause)
{
    request([this, pause] { m_worker->connection().resumePolling(pause); });
}

template <typename F>
void DeviceLink::handOver(F work)
{
    if (!m_stopped)
        QMetaObject::invokeMethod(m_anchor, std::move(work));
}

void DeviceLink::NewOrderData(const QString &order)
{
    handOver([this, order] { m_worker->connection().NewOrderData(order); });
}

void DeviceLink::setOptions(const LinkOptions &options)
{
    handOver([this, options] { m_worker->setOptions(options); });
}

void DeviceLink::SetPelvorDivisor(qint32 divisor)
{
    m_divisor.store(divisor);
    handOver([this, divisor] { m_worker->connection().SetPelvorDivisor(divisor); });
}

void DeviceLink::SetWriteLog(bool on)
{
    m_writeLog.store(on);
    handOver([this, on] { m_worker->connection().SetWriteLog(on); });
}

} // namespace qv::device
