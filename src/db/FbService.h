#pragma once

#include "db/FbConnection.h"

#include <QString>

#include <functional>

namespace qv::db {

// One line the engine's backup or restore service says while it works
// ("gbak:writing data for table TANK", "gbak:    1000 records written").
using ServiceLine = std::function<void(const QString &line)>;

// Whether the output of a backup or a restore has come to the closing
// words the service says only once its work is complete. A service whose
// output stops before them has not done its work, even when it reports no
// error (the embedded engine ends a restore of a cut backup that way).
enum class ServiceKind { Backup, Restore };
class ServiceEndWatch {
public:
    explicit ServiceEndWatch(ServiceKind kind);
    void take(const QString &line);
    bool finished() const { return m_finished; }

private:
    ServiceKind m_kind;
    bool m_finished = false;
};

// Backs the database up into file, in the engine's transportable format,
// through the engine's own backup service: in this process for a local file
// (the embedded engine lets it read a database this process holds open),
// on the server for a server database, where file is then a path on the
// server. Each verbose line is handed to line as it comes. The file is
// written anew. Throws FbError when the service fails; the file may then
// be incomplete.
void BackupDatabase(const FbConnectionParams &database, const QString &file, const ServiceLine &line);

// Creates the database target from the backup file by the engine's restore
// service (target must not exist). Throws FbError when the file is no
// backup, is damaged, or the service fails otherwise; target may then be
// left half made.
// With Replace, an existing target is replaced (nobody may be attached to
// it); a server database is replaced under its alias that way.
enum class RestoreMode { Create, Replace };
void RestoreDatabase(const QString &file, const FbConnectionParams &target, const ServiceLine &line,
    RestoreMode mode = RestoreMode::Create);

} // namespace qv::db
