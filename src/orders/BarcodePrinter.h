#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>

namespace qv::orders {

// The serial port of the label printer (fixed settings: 9600 baud, 8 data
// bits, no parity, one stop bit, no handshake, DTR and RTS on). Nothing is
// ever read from it.
class BarcodePrinter : public QObject {
    Q_OBJECT
public:
    explicit BarcodePrinter(QObject *parent = nullptr);
    ~BarcodePrinter() override;

    // Opens the named port (a device path, or a name QSerialPortInfo lists).
    // On failure returns false and errorText() says why; the port stays closed.
    bool open(const QString &portName);
    // Closes the port; emits closed() when it was open.
    void close();
    bool isOpen() const { return ComPortBarcode.isOpen(); }
    QString portName() const { return ComPortBarcode.portName(); }
    QString errorText() const { return m_errorText; }

    // Writes the bytes and waits until they are handed to the port. On a
    // failure (the device is gone, the port is closed) returns false and
    // errorText() says why. Nothing is retried.
    bool write(const QByteArray &bytes);

    // The port itself, for tests.
    QSerialPort &port() { return ComPortBarcode; }

signals:
    void opened(); // ComPortBarcodeActivate
    void closed(); // ComPortBarcodeDeactivate

private:
    QSerialPort ComPortBarcode;
    QString m_errorText;
};

} // namespace qv::orders
