#include "db/FbApi.h"

#include "db/LockFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <ibase.h>

#include <cstdlib>
#include <unistd.h>

namespace qv::db::fbapi {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = [] {
        prepareEnvironment();
        return Firebird::fb_get_master_interface();
    }();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Firebird::IProvider *provider()
{
    static Firebird::IProvider *p = master()->getDispatcher();
    return p;
}

void prepareEnvironment()
{
    // The embedded engine keeps its lock files in /tmp/firebird, which only
    // root may write on a stock installation. Unless the environment names
    // a folder, one that only this user can write is used: the standard one
    // when it is such, else one of our own under /tmp, else one under the
    // user's runtime or data folder.
    if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
        return;
    const QString uid = QString::number(geteuid());
    QStringList candidates{QDir::tempPath() + QStringLiteral("/quorvane-firebird-") + uid};
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        candidates << runtime + QStringLiteral("/quorvane-firebird");
    candidates << QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/quorvane-firebird-") + uid;
    const QString folder = ChooseLockFolder(QStringLiteral("/tmp/firebird"), candidates);
    if (!folder.isEmpty())
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
}

Status::Status() : m_status(master()->getStatus()), m_wrapper(m_status.get())
{ }

void rethrow(const Firebird::FbException &e)
{
    const Firebird::IStatus *st = e.getStatus();
    char text[2048] = {};
    util()->formatStatus(text, sizeof text - 1, const_cast<Firebird::IStatus *>(st));
    const ISC_STATUS *vector = const_cast<Firebird::IStatus *>(st)->getErrors();
    const int sqlCode = isc_sqlcode(vector);
    char state[6] = {};
    fb_sqlstate(state, vector);
    long gds = 0;
    if (vector[0] == isc_arg_gds)
        gds = static_cast<long>(vector[1]);
    throw FbError(QString::fromUtf8(text).trimmed(), sqlCode, gds, QString::fromLatin1(state));
}

} // namespace qv::db::fbapi
