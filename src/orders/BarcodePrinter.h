#pragma once

#include "core/SerialPortAccess.h"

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
    // What errorText() says when a label does not go out, in the display
    // language; the page that prints labels sets them whenever the language
    // changes. Until then they are the English ones.
    struct Texts {
        QString notOpen = QStringLiteral("The port of the label printer is not open.");
        QString notHanded = QStringLiteral("The label could not be handed to the port.");
        QString noData = QStringLiteral("The printer took no data for %1 seconds."); // %1 the seconds
        qv::core::PortTexts port; // the port did not open

        // From a lookup (tag -> text) of the display language.
        template <typename Lookup> static Texts from(Lookup &&text)
        {
            Texts t;
            t.notOpen = text(10660);
            t.notHanded = text(10670);
            t.noData = text(10680);
            t.port = qv::core::PortTexts::from(text);
            return t;
        }
    };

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
    // The brief form of why the port did not open (the port's box).
    QString errorBrief() const { return m_errorBrief; }
    void setTexts(const Texts &texts) { m_texts = texts; }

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
    QString m_errorBrief;
    Texts m_texts;
};

} // namespace qv::orders
