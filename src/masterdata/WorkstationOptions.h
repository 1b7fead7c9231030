#pragma once

#include <QString>

namespace qv::db {
class TDatenmodul;
struct TUsername;
} // namespace qv::db

namespace qv::masterdata {

// The workstation's display and release options as the administration page
// changes them: each is stored in the workstation's SETTINGS row and taken
// into the running settings record.
class WorkstationOptions {
public:
    WorkstationOptions(qv::db::TDatenmodul &datenmodul, qv::db::TUsername &username)
        : m_db(datenmodul), m_username(username)
    {
    }

    // "ltr", "gal", "pt" or "qt".
    void storeUnit(const QString &unit);
    // 0 to 3.
    void storeDecimals(int decimals);
    // 0 check, 1 allow all, 2 refuse all. The running record takes the mode
    // only once it is stored, so no request is decided on a mode the
    // database does not hold.
    void storeOrderCheck(int mode);
    void storeGateway(bool gateway);

private:
    qv::db::TDatenmodul &m_db;
    qv::db::TUsername &m_username;
};

} // namespace qv::masterdata
