#pragma once

#include <QObject>
#include <QString>

namespace qv::db {
class TDatenmodul;
struct TUsername;
} // namespace qv::db

namespace qv::masterdata {

// The workstation's display and release options as the administration page
// changes them: each is stored in the workstation's SETTINGS row, taken
// into the running settings record, and announced by changed(), so that
// whoever depends on it (the device link, the views) follows without the
// page knowing them.
class WorkstationOptions : public QObject {
    Q_OBJECT
public:
    enum class Option { Unit, Decimals, OrderCheck, Gateway };
    Q_ENUM(Option)

    WorkstationOptions(qv::db::TDatenmodul &datenmodul, qv::db::TUsername &username, QObject *parent = nullptr)
        : QObject(parent), m_db(datenmodul), m_username(username)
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

signals:
    // Stored and taken into the running record.
    void changed(qv::masterdata::WorkstationOptions::Option option);

private:
    qv::db::TDatenmodul &m_db;
    qv::db::TUsername &m_username;
};

} // namespace qv::masterdata
