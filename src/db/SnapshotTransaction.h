#pragma once

#include "db/FbConnection.h"

#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace qv::db {

// A transaction that sees the database as it was when it began, whatever
// others commit while it runs, and that never waits for a lock: a write
// that meets another transaction's change to the same row fails at once
// with a conflict (IsConflict) instead of waiting.
//
// The transactions of SqlQuery read committed: each row as it is when the
// engine comes to it. Where a figure is added up from several rows that
// another transaction changes together (a sum and the change that moves
// part of it elsewhere), a read-committed statement can meet one of them
// before that commit and the other after it, and count a part twice or not
// at all. Statements run in one snapshot agree with each other and with
// every transaction's commit: all of it or none of it.
//
// A select takes named parameters (":NAME") as SqlQuery does; execute()
// passes its text to the engine as it is, so that a block of procedural SQL
// keeps its :VARIABLES.
class SnapshotTransaction {
public:
    enum class Access { ReadOnly, ReadWrite };

    SnapshotTransaction(FbConnection &connection, Access access);
    // Rolls back what was not committed.
    ~SnapshotTransaction();
    SnapshotTransaction(const SnapshotTransaction &) = delete;
    SnapshotTransaction &operator=(const SnapshotTransaction &) = delete;

    using Row = QVector<QVariant>;
    using Parameters = QVector<QPair<QString, QVariant>>;
    // Every row of a select, each value as FbStatement gives it (text,
    // integer, double for a scaled or floating value, date-time, null).
    // Values are bound as FbStatement binds them (text, integer, double,
    // date-time, null).
    QVector<Row> select(const QString &sql, const Parameters &parameters = {});
    // The first column of the first row; null without a row.
    QVariant scalar(const QString &sql, const Parameters &parameters = {});
    // A statement without a result: DML, DDL, EXECUTE BLOCK.
    void execute(const QString &sql);

    void commit();
    void rollback();

private:
    FbConnection *m_connection;
    FbTransaction m_transaction;
};

// Whether an error says that another transaction changed, or is changing,
// the same rows (an update or lock conflict, or the same key inserted by a
// concurrent transaction): nothing is wrong, the other one came first.
bool IsConflict(const FbError &error);

} // namespace qv::db
