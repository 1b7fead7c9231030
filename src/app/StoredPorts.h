#pragma once

#include <QString>

namespace qv::app {

// The two serial ports as settings.ini keeps them: section "COM" for the
// controllers, "Barcode" for the label printer; whether the port was
// connected when the program last ran, its name and (controllers only) the
// baud rate.
struct StoredPort {
    static inline const QString ControllerSection = QStringLiteral("COM");
    static inline const QString LabelPrinterSection = QStringLiteral("Barcode");

    bool connect = false;
    QString port;
    QString baudrate;

    static StoredPort read(const QString &ini, const QString &section);
    // The state after a port opened or closed: the name (and the baud rate,
    // when given) only when it opened, so a closed port keeps the last one.
    static void write(const QString &ini, const QString &section, bool connected, const QString &port,
                      const QString &baudrate = QString());
};

} // namespace qv::app
