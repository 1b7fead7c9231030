#include "app/DatabaseLocation.h"

#include "core/IniFile.h"

namespace qv::app {

qv::db::FbConnectionParams DatabaseLocation(const QString &settingsIni, const QString &localDatabaseFile)
{
    const QString section = QStringLiteral("DATABASE");
    auto read = [&](const char *key) {
        return qv::core::IniReadString(settingsIni, section, QString::fromLatin1(key), QString()).trimmed();
    };

    qv::db::FbConnectionParams p;
    p.server = read("Server");
    bool ok = false;
    const int port = read("Port").toInt(&ok);
    p.port = ok && port > 0 && port <= 65535 ? port : 3050;
    const QString alias = read("Database");
    p.database = p.server.isEmpty() ? localDatabaseFile : alias.isEmpty() ? QStringLiteral("oil") : alias;
    // A hand-edited line may carry blanks no password is meant to have; an
    // empty value means the key is not really there.
    const QString password = read("Password");
    if (!password.isEmpty())
        p.password = password;
    return p;
}

} // namespace qv::app
