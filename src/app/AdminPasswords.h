#pragma once

#include <QString>

namespace qv::db {
class TDatenmodul;
struct TUsername;
} // namespace qv::db

namespace qv::app {

// The workstation's administrator password, kept in its settings row and in
// the settings record; the record changes only after the database accepted
// the change. It writes on the data module's connection at each call.
class AdminPasswords {
public:
    enum class ChangeResult { WrongOldPassword, Mismatch, Changed };

    AdminPasswords(qv::db::TDatenmodul &db, qv::db::TUsername &username) : m_db(db), m_username(username) { }

    // Exact comparison: case-sensitive, nothing trimmed.
    static bool matches(const QString &typed, const QString &stored) { return typed == stored; }

    // Changes the stored password when old matches exactly and the trimmed
    // new and confirmed texts agree. An empty new password removes it.
    ChangeResult change(const QString &oldPassword, const QString &newPassword, const QString &confirmation);

    // Clears the password (the reset with the day's service code).
    void reset();

private:
    void store(const QString &password);

    qv::db::TDatenmodul &m_db;
    qv::db::TUsername &m_username;
};

} // namespace qv::app
