/*
 * Implements a read-only table model that runs a select through FbStatement, keeps the rows in
 * memory as vectors of QVariant, and shows them through per-field formats, titles and alignments
 * keyed by upper-case field name. open reads the first batch into locals and swaps them in only
 * inside a model reset, so a failing select changes nothing. fetchMore then appends further
 * batches while the statement is held, and endCursor releases statement and transaction once the
 * cursor runs dry or fails. Grid columns map one to one onto statement columns, or through
 * m_columnMap when setDisplayColumns gave a fixed list.
 */
#include "db/GridModel.h"

#include "db/DisplayFormats.h"
#include "db/FbStatement.h"

#include <QDateTime>
#include <QLocale>

namespace qv::db {

ColumnFormat ColumnFormat::fromDisplayFormat(const QString &format)
{
    // The decimals are the characters after the first dot: "0.000" has size 5 and dot 1, so 5 - 1
    // - 1 = 3; "0" has no dot and gives 0. Any text yields a Number format.
    const int dot = format.indexOf(QLatin1Char('.'));
    return number(dot < 0 ? 0 : int(format.size() - dot - 1));
}

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

GridModel::~GridModel()
{
    close();
}

void GridModel::setStatement(const QString &sql)
{
    m_sql = sql;
}

void GridModel::setParameter(const QString &name, const QVariant &value)
{
    // Names match case-insensitively, so a repeated name only replaces the value and keeps its
    // first position and spelling.
    for (auto &p : m_parameters) {
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    }
    m_parameters.append({name, value});
}

void GridModel::clearParameters()
{
    m_parameters.clear();
}

void GridModel::open(FbConnection &connection)
{
    // Everything is read aside first. A grid that emptied itself on a failed
    // select would also stop being refreshed, and then silently stop
    // following the controllers.
    auto transaction = std::make_unique<FbTransaction>(connection, FbTransaction::Kind::ReadOnlyCommitted);
    // Preparing needs a transaction, which is why the transaction is made before the statement.
    auto statement = std::make_unique<FbStatement>(connection, *transaction, m_sql);
    for (const auto &[name, value] : m_parameters)
        statement->bind(name, value);
    const QStringList fields = statement->columnNames();
    statement->open(*transaction);
    bool atEnd = false;
    QVector<QVector<QVariant>> rows = readBatch(*statement, BatchSize, atEnd);
    // Releasing the statement here means a null pointer is moved into m_statement below, so
    // canFetchMore reports false for a grid that was read completely.
    if (atEnd) {
        // Everything is read: nothing needs to stay open.
        statement.reset();
        transaction->commit();
        transaction.reset();
    }

    // Only from here on does the model change; endCursor drops the previous cursor and commits its
    // transaction before the new ones take their place.
    beginResetModel();
    endCursor();
    m_connection = &connection;
    m_transaction = std::move(transaction);
    m_statement = std::move(statement);
    m_fields = fields;
    // Must follow the assignment of m_fields, because fieldIndex looks display fields up among the
    // new statement's fields.
    mapDisplayColumns();
    m_rows = std::move(rows);
    m_open = true;
    endResetModel();
}

void GridModel::refresh()
{
    // A closed grid, or one never opened, is left alone.
    if (m_open && m_connection)
        open(*m_connection);
}

void GridModel::close()
{
    // Rows and fields stay, so the view keeps showing what was read.
    endCursor();
    m_open = false;
}

void GridModel::endCursor()
{
    // The statement goes before its transaction is committed.
    m_statement.reset();
    if (m_transaction) {
        try {
            m_transaction->commit();
        } catch (...) {
            // A read-only transaction has nothing to lose; the handle goes
            // with the object either way.
        }
        m_transaction.reset();
    }
}

// atEnd is set only when next() fails inside the loop: with exactly 256 rows left the batch comes
// back full with atEnd false, and the following fetchMore reads nothing, gets atEnd true and ends
// the cursor.
QVector<QVector<QVariant>> GridModel::readBatch(FbStatement &statement, int count, bool &atEnd)
{
    QVector<QVector<QVariant>> rows;
    rows.reserve(count);
    atEnd = false;
    for (int i = 0; i < count; ++i) {
        if (!statement.next()) {
            atEnd = true;
            break;
        }
        QVector<QVariant> row;
        row.reserve(statement.columnCount());
        for (int c = 0; c < statement.columnCount(); ++c)
            row << statement.value(c);
        rows << row;
    }
    return rows;
}

void GridModel::setFieldFormat(const QString &field, const ColumnFormat &format)
{
    // Every cell is announced as changed, since the field may appear in any column.
    m_formats.insert(field.toUpper(), format);
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void GridModel::clearFieldFormats()
{
    // No signal is sent; views pick up the plain texts when they next ask, for example after
    // redisplay.
    m_formats.clear();
}

void GridModel::setFieldTitle(const QString &field, const QString &title)
{
    m_titles.insert(field.toUpper(), title);
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void GridModel::setFieldAlignment(const QString &field, Qt::Alignment alignment, bool titleToo)
{
    m_alignments.insert(field.toUpper(), alignment);
    if (titleToo)
        m_titleAlignments.insert(field.toUpper(), alignment);
}

void GridModel::setDisplayColumns(const QStringList &fields)
{
    beginResetModel();
    m_displayColumns = fields;
    mapDisplayColumns();
    endResetModel();
}

void GridModel::mapDisplayColumns()
{
    // A display field the statement lacks maps to -1, which rawValue answers with a null QVariant,
    // shown as an empty cell.
    m_columnMap.clear();
    for (const QString &field : std::as_const(m_displayColumns))
        m_columnMap << fieldIndex(field);
}

int GridModel::sourceColumn(int column) const
{
    if (m_displayColumns.isEmpty())
        return column >= 0 && column < m_fields.size() ? column : -1;
    return column >= 0 && column < m_columnMap.size() ? m_columnMap[column] : -1;
}

QString GridModel::columnField(int column) const
{
    // value() gives an empty name for a column out of range, which matches no format, title or
    // alignment.
    if (m_displayColumns.isEmpty())
        return m_fields.value(column);
    return m_displayColumns.value(column);
}

int GridModel::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant GridModel::rawValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_fields.size())
        return {};
    return m_rows[row][column];
}

QVariant GridModel::rawValue(int row, const QString &field) const
{
    return rawValue(row, fieldIndex(field));
}

// The value comes from the source column, the format from the grid column's field name; a null
// value shows as empty text whatever the format.
QString GridModel::displayText(int row, int column) const
{
    const QVariant v = rawValue(row, sourceColumn(column));
    if (v.isNull())
        return {};
    const auto f = m_formats.constFind(columnField(column).toUpper());
    if (f == m_formats.constEnd())
        return v.toString();
    // Display formats such as "0.000" have no thousands grouping.
    QLocale locale;
    // The current default locale still decides the decimal sign: 1234.5 with 2 decimals gives
    // "1234.50" with a dot as decimal sign.
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    switch (f->kind) {
    case ColumnFormat::Kind::Number:
        return locale.toString(v.toDouble(), 'f', f->decimals);
    case ColumnFormat::Kind::DateTime: {
        return dateTimeText(locale, v.toDateTime());
    }
    case ColumnFormat::Kind::Mapped:
        return mappedText(*f, row, v);
    case ColumnFormat::Kind::Plain:
        break;
    }
    return v.toString();
}

// Works by statement column rather than grid column; Number and DateTime formats leave the stored
// value untouched, only a Mapped format with a function replaces it.
QVariant GridModel::reportValue(int row, int field) const
{
    const QVariant v = rawValue(row, field);
    const auto f = m_formats.constFind(m_fields.value(field).toUpper());
    if (v.isNull() || f == m_formats.constEnd() || f->kind != ColumnFormat::Kind::Mapped || !f->map)
        return v;
    return mappedText(*f, row, v);
}

// With fromField STATUS on LABEL, a row with STATUS 3 shows map(3); a null result from map, or a
// null STATUS, falls back to the row's own LABEL value. Without fromField, map's result is
// returned as it is.
QString GridModel::mappedText(const ColumnFormat &format, int row, const QVariant &v) const
{
    if (!format.map)
        return v.toString();
    if (format.fromField.isEmpty())
        return format.map(v);
    const QVariant from = rawValue(row, format.fromField);
    const QString text = from.isNull() ? QString() : format.map(from);
    return text.isNull() ? v.toString() : text;
}

void StatusDisplay::applyTo(GridModel &grid) const
{
    // Wraps an int function for a QVariant: a status that is not an integer gives a null text,
    // which mappedText turns into the stored value.
    const auto shown = [](const std::function<QString(int)> &text) {
        return [text](const QVariant &status) {
            bool ok = false;
            const int n = status.toInt(&ok);
            return ok ? text(n) : QString();
        };
    };
    // A missing function sets nothing, so a format set earlier for that field stays.
    if (label)
        grid.setFieldFormat(QStringLiteral("LABEL"), ColumnFormat::mappedFrom(QStringLiteral("STATUS"), shown(label)));
    if (token)
        grid.setFieldFormat(QStringLiteral("TOKEN"), ColumnFormat::mappedFrom(QStringLiteral("STATUS"), shown(token)));
}

void GridModel::redisplay()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int GridModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_displayColumns.isEmpty() ? int(m_fields.size()) : int(m_displayColumns.size());
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole)
        return displayText(index.row(), index.column());
    if (role == Qt::EditRole)
        return rawValue(index.row(), sourceColumn(index.column()));
    // Cell alignment always gets vertical centring added; a field without an entry returns nothing
    // and the view uses its default.
    if (role == Qt::TextAlignmentRole) {
        const auto a = m_alignments.constFind(columnField(index.column()).toUpper());
        if (a != m_alignments.constEnd())
            return QVariant::fromValue(*a | Qt::AlignVCenter);
    }
    return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const QString field = columnField(section);
    if (role == Qt::TextAlignmentRole) {
        const auto a = m_titleAlignments.constFind(field.toUpper());
        // Titles without an entry default to left, vertically centred.
        return a != m_titleAlignments.constEnd() ? QVariant::fromValue(*a | Qt::AlignVCenter)
                                                 : QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Without a title the field name itself is shown.
    return m_titles.value(field.toUpper(), field);
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    // True as long as a statement is held; endCursor clears it when the rows end or a fetch fails.
    return !parent.isValid() && m_statement != nullptr;
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    bool atEnd = false;
    QVector<QVector<QVariant>> rows;
    // After a failure m_statement is null, so no further batches are fetched, but m_open stays
    // true and refresh opens the select again.
    try {
        rows = readBatch(*m_statement, BatchSize, atEnd);
    } catch (...) {
        // The cursor is dead after a failed fetch; the rows read so far stay,
        // and the next refresh starts over.
        endCursor();
        throw;
    }
    // The cursor is ended before the rows are inserted; an empty last batch inserts nothing.
    if (atEnd)
        endCursor();
    if (rows.isEmpty())
        return;
    const int first = int(m_rows.size());
    // A batch of n rows after first existing ones spans first to first + n - 1: 256 rows after 256
    // give 256 to 511.
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    m_rows += rows;
    endInsertRows();
}

} // namespace qv::db
