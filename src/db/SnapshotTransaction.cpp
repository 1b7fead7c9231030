/*
 * Runs several statements in one snapshot transaction on a connection. select prepares each
 * statement in that transaction, binds its named parameters, reads every row into memory and
 * closes the cursor before returning. scalar is built on select, and execute sends raw text to the
 * attachment. commit and rollback forward to the wrapped FbTransaction, and IsConflict sorts out
 * the errors a caller may retry.
 */
#include "db/SnapshotTransaction.h"

#include "db/FbApi.h"
#include "db/FbStatement.h"

#include <ibase.h>

namespace qv::db {

// Any access other than ReadOnly opens a snapshot that may write.
SnapshotTransaction::SnapshotTransaction(FbConnection &connection, Access access)
    : m_connection(&connection),
      m_transaction(connection,
          access == Access::ReadOnly ? FbTransaction::Kind::SnapshotRead : FbTransaction::Kind::SnapshotWrite)
{
}

SnapshotTransaction::~SnapshotTransaction() = default;

QVector<SnapshotTransaction::Row> SnapshotTransaction::select(const QString &sql, const Parameters &parameters)
{
    // Checked first, so a statement is never prepared on a transaction that has ended.
    if (!m_transaction.isActive())
        throw FbError(QStringLiteral("transaction is not active"));
    FbStatement statement(*m_connection, m_transaction, sql);
    for (const auto &[name, value] : parameters)
        statement.bind(name, value);
    // The cursor opens in the same transaction, so every row comes from the snapshot taken when it
    // began.
    statement.open(m_transaction);
    QVector<Row> rows;
    while (statement.next()) {
        Row row;
        row.reserve(statement.columnCount());
        for (int i = 0; i < statement.columnCount(); ++i)
            row << statement.value(i);
        rows << row;
    }
    // All values are copied into rows by now, so the cursor can end before they are returned.
    statement.close();
    return rows;
}

QVariant SnapshotTransaction::scalar(const QString &sql, const Parameters &parameters)
{
    const QVector<Row> rows = select(sql, parameters);
    // No row, or a first row with no columns, gives a null QVariant instead of throwing.
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

void SnapshotTransaction::execute(const QString &sql)
{
    if (!m_transaction.isActive())
        throw FbError(QStringLiteral("transaction is not active"));
    fbapi::guarded([&] {
        fbapi::Status st;
        const QByteArray text = sql.toUtf8();
        // Without input or output messages and without NamedSql, no parameter is parsed out of the
        // text. A procedural block's :VARIABLES reach the engine as written.
        m_connection->handle()->execute(
            &st, m_transaction.handle(), 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    });
}

void SnapshotTransaction::commit()
{
    m_transaction.commit();
}

void SnapshotTransaction::rollback()
{
    m_transaction.rollback();
}

// Either the SQLSTATE or any one of five engine codes counts as a conflict.
bool IsConflict(const FbError &error)
{
    // 40001: deadlock, update conflict, lock conflict on a no-wait
    // transaction; the key codes for a row another transaction inserted.
    return error.sqlState() == QLatin1String("40001") || error.gdsCode() == isc_lock_conflict
        || error.gdsCode() == isc_update_conflict || error.gdsCode() == isc_deadlock || error.gdsCode() == isc_no_dup
        || error.gdsCode() == isc_unique_key_violation;
}

} // namespace qv::db
