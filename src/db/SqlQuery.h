#pragma once

#include "db/FbConnection.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace qv::db {

class FbStatement;

// An identifier for a statement text where no parameter can stand (a table,
// a column): in double quotes, inner quotes doubled, and in capitals, as
// the engine reads an unquoted name. Whatever the text, it stays one name.
QString QuoteIdentifier(const QString &name);

// The short-lived query every operation uses: set the text, bind parameters
// by name, run. A writing statement runs in its own short transaction that
// commits as soon as it completes (a failure rolls back and leaves the data
// as it was); a select reads its rows in a read-only read-committed
// transaction and keeps them, so nothing stays open afterwards.
class SqlQuery {
public:
    SqlQuery(FbConnection &connection, const QString &sql);
    SqlQuery(FbConnection &connection, const QStringList &lines);

    SqlQuery &bind(const QString &name, const QVariant &value);
    void exec();
    // Runs the statement inside tra, which the caller commits, so that
    // several statements take effect together or not at all.
    void exec(FbTransaction &tra);
    // Inside tra when one is given, else on its own as exec().
    void exec(FbTransaction *tra) { tra ? exec(*tra) : exec(); }

    // Rows of a select, or the row a RETURNING clause gave back. Before the
    // first next() the values are those of the first row.
    bool next();
    int rowCount() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    QStringList columnNames() const { return m_columns; }
    QVariant value(int column) const;
    QVariant value(const QString &column) const;

private:
    // Prepared in tra with the bindings; the previous result is dropped.
    std::unique_ptr<FbStatement> prepare(FbTransaction &tra);
    void readAll(FbStatement &st, FbTransaction &tra);
    // A non-select; a RETURNING clause leaves its row.
    void execute(FbStatement &st, FbTransaction &tra);
    void takeRow(FbStatement &st);

    FbConnection *m_connection;
    QString m_sql;
    QVector<QPair<QString, QVariant>> m_bindings;
    QStringList m_columns;
    QVector<QVector<QVariant>> m_rows;
    int m_current = -1;
};

} // namespace qv::db
