/*
 * Keeps the workstation's administrator password in two places, the SETTINGS row keyed by the
 * workstation key and the in-memory settings record. change and reset each call store first and
 * update the record only afterwards.
 */
#include "app/AdminPasswords.h"

#include "db/SqlQuery.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"

namespace qv::app {

void AdminPasswords::store(const QString &password)
{
    qv::db::SqlQuery q(m_db.connection(),
        QStringLiteral("UPDATE SETTINGS SET USERPASSWORD = :USERPASSWORD WHERE "
                       "IDENTIFICATIONNUMBER = :IDENTIFICATIONNUMBER"));
    q.bind(QStringLiteral("USERPASSWORD"), password);
    q.bind(QStringLiteral("IDENTIFICATIONNUMBER"), m_username.WorkstationKey);
    q.exec();
}

AdminPasswords::ChangeResult AdminPasswords::change(
    const QString &oldPassword, const QString &newPassword, const QString &confirmation)
{
    if (oldPassword != m_username.Passwort)
        return ChangeResult::WrongOldPassword;
    // Only the new and confirmed texts are trimmed: new "abc " with confirmation " abc" stores
    // "abc", while the old password must match exactly.
    const QString fresh = newPassword.trimmed();
    if (fresh != confirmation.trimmed())
        return ChangeResult::Mismatch;
    store(fresh);
    m_username.Passwort = fresh;
    return ChangeResult::Changed;
}

void AdminPasswords::reset()
{
    store(QString());
    m_username.Passwort.clear();
}

} // namespace qv::app
