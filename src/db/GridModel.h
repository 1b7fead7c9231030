#pragma once

#include "db/FbConnection.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <memory>

namespace qv::db {

class FbStatement;

// How a grid shows one column's values.
struct ColumnFormat {
    // Mapped: a stored code shown as the workshop knows it (a controller's
    // index as its address letter); reports show it so too, exports keep
    // the stored value.
    enum class Kind { Plain, Number, DateTime, Mapped };
    Kind kind = Kind::Plain;
    int decimals = 0; // for numbers: "0" .. "0.000"
    std::function<QString(const QVariant &)> map;
    // When set, map gets this field's value of the same row instead of the
    // column's own, and a null result shows the own value (a status name
    // shown from the status number, the stored name for a number it lacks).
    QString fromField;

    static ColumnFormat plain() { return {}; }
    static ColumnFormat number(int decimals) { return {Kind::Number, decimals, {}, {}}; }
    static ColumnFormat dateTime() { return {Kind::DateTime, 0, {}, {}}; }
    static ColumnFormat mapped(std::function<QString(const QVariant &)> map)
    {
        return {Kind::Mapped, 0, std::move(map), {}};
    }
    static ColumnFormat mappedFrom(const QString &field, std::function<QString(const QVariant &)> map)
    {
        return {Kind::Mapped, 0, std::move(map), field};
    }
    // From a display format text such as "0.00".
    static ColumnFormat fromDisplayFormat(const QString &format);
};

// Read-only grid model over a select. Rows are fetched in batches as the view
// scrolls, through a read-only read-committed transaction that never holds
// back the database's garbage collection while the grid stays open.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(QObject *parent = nullptr);
    ~GridModel() override;

    void setStatement(const QString &sql);
    QString statement() const { return m_sql; }
    void setParameter(const QString &name, const QVariant &value);
    void clearParameters();

    // Opens (or re-opens) the select on the connection; the first batch is
    // read. The new rows replace the shown ones only once they are read: a
    // select that fails throws and leaves the grid as it was, rows, cursor
    // and open state alike, so that the next refresh tries again.
    void open(FbConnection &connection);
    // Ends the cursor and its transaction; the rows read stay shown, and the
    // grid counts as closed until it is opened again.
    void close();
    // Re-runs the current statement with its parameters, if it is open.
    void refresh();
    bool isOpen() const { return m_open; }

    // Display formats apply by field name (case-insensitive).
    void setFieldFormat(const QString &field, const ColumnFormat &format);
    void clearFieldFormats();
    void setFieldTitle(const QString &field, const QString &title);
    // Shows every cell anew (the texts a mapped format reads changed, such
    // as the display language).
    void redisplay();
    // How a field's cells (and, when titleToo, its title) are aligned.
    void setFieldAlignment(const QString &field, Qt::Alignment alignment, bool titleToo = false);

    // A fixed list of columns the grid shows, whatever the statement
    // delivers: a field the statement lacks stays an empty column. Without
    // it the columns are the statement's fields.
    void setDisplayColumns(const QStringList &fields);
    QStringList displayColumns() const { return m_displayColumns; }
    // The field shown in a grid column.
    QString columnField(int column) const;

    QStringList fieldNames() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    QVariant rawValue(int row, int column) const;
    QVariant rawValue(int row, const QString &field) const;
    // The shown text of a cell, by grid column.
    QString displayText(int row, int column) const;
    // What a report shows of a field: the mapped text for a Mapped field,
    // the stored value otherwise (by statement column).
    QVariant reportValue(int row, int field) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;

    static constexpr int BatchSize = 256;

private:
    // Up to count rows from statement; atEnd tells when it had no more.
    static QVector<QVector<QVariant>> readBatch(FbStatement &statement, int count, bool &atEnd);
    // Releases the cursor and commits its read-only transaction.
    void endCursor();
    // The statement's column behind a grid column; -1 when it has none.
    int sourceColumn(int column) const;
    void mapDisplayColumns();
    // The text of a Mapped format for a row whose own value is v.
    QString mappedText(const ColumnFormat &format, int row, const QVariant &v) const;

    QString m_sql;
    FbConnection *m_connection = nullptr;
    QVector<QPair<QString, QVariant>> m_parameters;
    std::unique_ptr<FbTransaction> m_transaction;
    std::unique_ptr<FbStatement> m_statement;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
    QHash<QString, ColumnFormat> m_formats;
    QHash<QString, QString> m_titles;
    QHash<QString, Qt::Alignment> m_alignments;
    QHash<QString, Qt::Alignment> m_titleAlignments;
    QStringList m_displayColumns;
    QVector<int> m_columnMap; // grid column -> statement column
    bool m_open = false;
};

// How a grid shows an order's status: its name (LABEL) and its mark
// (TOKEN) by the status number, in the display language. A null text, or
// no function, shows what the STATUS table holds.
struct StatusDisplay {
    std::function<QString(int status)> label;
    std::function<QString(int status)> token;

    // Sets the LABEL and TOKEN formats of a grid whose rows carry STATUS.
    void applyTo(GridModel &grid) const;
};

} // namespace qv::db
