#pragma once

#include "db/FbConnection.h"

#include <QString>

namespace qv::app {

// Where the program's database is, from settings.ini's [DATABASE] section:
// without a Server= the local file through the embedded engine; with one,
// the alias (Database=, "oil" when absent) on that Firebird server at Port=
// (3050 when absent or not a port). Password= names the server's
// administrator password when it is not the one our servers are installed
// with; the embedded engine ignores it.
qv::db::FbConnectionParams DatabaseLocation(const QString &settingsIni, const QString &localDatabaseFile);

} // namespace qv::app
