/*
 * Reads and writes one serial port's Connect, Port and Baudrate keys in a section of settings.ini.
 */
#include "app/StoredPorts.h"

#include "core/IniFile.h"

namespace qv::app {

StoredPort StoredPort::read(const QString &ini, const QString &section)
{
    StoredPort stored;
    stored.connect = qv::core::IniReadBool(ini, section, QStringLiteral("Connect"), false);
    stored.port = qv::core::IniReadString(ini, section, QStringLiteral("Port"), QString());
    // A missing key reads as not connected, no port name and 9600 baud.
    stored.baudrate = qv::core::IniReadString(ini, section, QStringLiteral("Baudrate"), QStringLiteral("9600"));
    return stored;
}

void StoredPort::write(const QString &ini, const QString &section, bool connected, const QString &port,
                       const QString &baudrate)
{
    qv::core::IniWriteBool(ini, section, QStringLiteral("Connect"), connected);
    if (!connected)
        return;
    qv::core::IniWriteString(ini, section, QStringLiteral("Port"), port);
    // A null baud rate, the default argument, leaves the stored one untouched; an empty but
    // non-null string is written.
    if (!baudrate.isNull())
        qv::core::IniWriteString(ini, section, QStringLiteral("Baudrate"), baudrate);
}

} // namespace qv::app
