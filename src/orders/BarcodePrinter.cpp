#include "orders/BarcodePrinter.h"

#include <QDeadlineTimer>

namespace qv::orders {

namespace {
// A label is a few hundred bytes, well under a second at 9600 baud. Longer
// than this and the printer is not taking data; the window must not wait on
// it.
constexpr int WriteTimeoutMs = 2000;
} // namespace

BarcodePrinter::BarcodePrinter(QObject *parent) : QObject(parent)
{
    ComPortBarcode.setObjectName(QStringLiteral("ComPortBarcode"));
}

BarcodePrinter::~BarcodePrinter()
{
    // Closed quietly: nobody listens for closed() while the program ends.
    if (ComPortBarcode.isOpen())
        ComPortBarcode.close();
}

bool BarcodePrinter::open(const QString &portName)
{
    m_errorText.clear();
    m_errorBrief.clear();
    close();
    ComPortBarcode.setPortName(portName);
    ComPortBarcode.setBaudRate(QSerialPort::Baud9600);
    ComPortBarcode.setDataBits(QSerialPort::Data8);
    ComPortBarcode.setParity(QSerialPort::NoParity);
    ComPortBarcode.setStopBits(QSerialPort::OneStop);
    ComPortBarcode.setFlowControl(QSerialPort::NoFlowControl);
    // Write only: the printer's answers are never read, and a read side on a
    // vanished device would only wake the event loop with errors.
    if (!ComPortBarcode.open(QIODevice::WriteOnly)) {
        const bool permission = ComPortBarcode.error() == QSerialPort::PermissionError;
        const QString systemText = ComPortBarcode.errorString();
        ComPortBarcode.clearError();
        const qv::core::PortRefusal why = qv::core::WhyPortRefused(portName, permission);
        m_errorText = why.message(m_texts.port, portName, systemText);
        m_errorBrief = why.brief(m_texts.port);
        return false;
    }
    // Some printers' adapters want the modem lines up before they take data.
    // A pseudo-terminal has no modem lines and refuses; that is harmless, so
    // the refusal is cleared rather than reported.
    ComPortBarcode.setDataTerminalReady(true);
    ComPortBarcode.setRequestToSend(true);
    ComPortBarcode.clearError();
    emit opened();
    return true;
}

void BarcodePrinter::close()
{
    if (!ComPortBarcode.isOpen())
        return;
    ComPortBarcode.close();
    ComPortBarcode.clearError();
    emit closed();
}

bool BarcodePrinter::write(const QByteArray &bytes)
{
    m_errorText.clear();
    if (!ComPortBarcode.isOpen()) {
        m_errorText = m_texts.notOpen;
        return false;
    }
    ComPortBarcode.clearError();

    const auto fail = [this](const QString &fallback) {
        // The port's own words where the system gave a reason; a timeout
        // says more in ours.
        const QSerialPort::SerialPortError error = ComPortBarcode.error();
        const QString reason = error == QSerialPort::NoError || error == QSerialPort::TimeoutError
            ? fallback
            : ComPortBarcode.errorString();
        m_errorText = ComPortBarcode.portName() + QStringLiteral(": ") + reason;
        // What did not go out is dropped: a half label printed later, in
        // front of the next one, would only spoil that one too.
        ComPortBarcode.clear(QSerialPort::Output);
        ComPortBarcode.clearError();
        return false;
    };

    if (ComPortBarcode.write(bytes) != bytes.size())
        return fail(m_texts.notHanded);

    const QDeadlineTimer deadline(WriteTimeoutMs);
    while (ComPortBarcode.bytesToWrite() > 0) {
        const int remaining = int(deadline.remainingTime());
        if (remaining <= 0 || !ComPortBarcode.waitForBytesWritten(remaining))
            return fail(m_texts.noData.arg(WriteTimeoutMs / 1000));
    }
    return true;
}

} // namespace qv::orders
