/*
 * Runs one statement and keeps its whole result in memory. QuoteIdentifier makes names safe to
 * splice. exec prepares with the stored bindings and sends a select to readAll and anything else
 * to execute. takeRow copies each row into m_rows. next and value then walk those rows after every
 * transaction has ended.
 */
#include "db/SqlQuery.h"

#include "db/FbStatement.h"

namespace qv::db {

QString QuoteIdentifier(const QString &name)
{
    // Example: my"tab becomes "MY""TAB".
    QString inner = name.toUpper();
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

SqlQuery::SqlQuery(FbConnection &connection, const QString &sql) : m_connection(&connection), m_sql(sql) {}

SqlQuery::SqlQuery(FbConnection &connection, const QStringList &lines)
    : m_connection(&connection), m_sql(lines.join(QLatin1Char('\n')))
{
}

SqlQuery &SqlQuery::bind(const QString &name, const QVariant &value)
{
    // Bindings pile up in order and survive exec(), so the query can run again with them.
    m_bindings.append({name, value});
    return *this;
}

void SqlQuery::exec()
{
    // Prepare in a read-only transaction: cheap, and a select then runs in it.
    FbTransaction reader(*m_connection, FbTransaction::Kind::ReadOnlyCommitted);
    const std::unique_ptr<FbStatement> st = prepare(reader);
    if (st->isSelect()) {
        readAll(*st, reader);
        reader.commit();
        return;
    }
    // The reader is committed before the writer begins. The statement prepared in it is then run
    // in the writer.
    reader.commit();
    FbTransaction writer(*m_connection, FbTransaction::Kind::Write);
    execute(*st, writer);
    writer.commit();
}

void SqlQuery::exec(FbTransaction &tra)
{
    const std::unique_ptr<FbStatement> st = prepare(tra);
    if (st->isSelect()) {
        readAll(*st, tra);
        // The caller's transaction stays open, so the cursor is closed here. exec() commits its
        // reader instead.
        st->close();
    } else {
        execute(*st, tra);
    }
}

std::unique_ptr<FbStatement> SqlQuery::prepare(FbTransaction &tra)
{
    // Reset first, so that a rerun never mixes its rows with the last result.
    m_rows.clear();
    m_columns.clear();
    m_current = -1;
    auto st = std::make_unique<FbStatement>(*m_connection, tra, m_sql);
    for (const auto &[name, value] : m_bindings)
        st->bind(name, value);
    m_columns = st->columnNames();
    return st;
}

void SqlQuery::readAll(FbStatement &st, FbTransaction &tra)
{
    st.open(tra);
    while (st.next())
        takeRow(st);
}

void SqlQuery::execute(FbStatement &st, FbTransaction &tra)
{
    st.execute(tra);
    // Only a RETURNING clause gives a non-select columns, and then one row.
    if (st.columnCount() > 0)
        takeRow(st);
}

void SqlQuery::takeRow(FbStatement &st)
{
    QVector<QVariant> row;
    row.reserve(st.columnCount());
    for (int i = 0; i < st.columnCount(); ++i)
        row << st.value(i);
    m_rows << row;
}

bool SqlQuery::next()
{
    // With two rows m_current goes -1, 0, 1, and the third call sets it to 2 and returns false.
    // From then on value() throws.
    if (m_current + 1 >= m_rows.size()) {
        m_current = m_rows.size();
        return false;
    }
    ++m_current;
    return true;
}

QVariant SqlQuery::value(int column) const
{
    // Before the first next() m_current is -1, so row 0 is read.
    const int row = m_current < 0 ? 0 : m_current;
    if (row >= m_rows.size() || column < 0 || column >= m_columns.size())
        throw FbError(QStringLiteral("no current row or no column %1").arg(column));
    return m_rows[row][column];
}

QVariant SqlQuery::value(const QString &column) const
{
    // Names match regardless of case, and the first match wins.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0)
            return value(i);
    throw FbError(QStringLiteral("the result has no column %1").arg(column));
}

} // namespace qv::db
