#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace qv::db {
class GridModel;
}

namespace qv::results {

// The rows a report's data band prints: a name (what the memo expressions
// call it, e.g. "frxDBDatasetData"), field names and rows of values. Every
// number is held as a double, whatever integer or scaled type the database
// delivered, so that sums and number formats treat all of them alike; dates
// and times stay QDateTime, texts QString, NULL an invalid QVariant.
class ReportDataSet {
public:
    ReportDataSet() = default;
    ReportDataSet(const QString &name, const QStringList &fields);

    QString name() const { return m_name; }
    QStringList fields() const { return m_fields; }
    // Case-insensitive, as the database's own names; -1 when there is none.
    int fieldIndex(const QString &field) const;

    // A row with one value per field (missing values are NULL, extra ones
    // dropped).
    void addRow(QVector<QVariant> values);
    void reserve(int rows) { m_rows.reserve(rows); }
    int rowCount() const { return int(m_rows.size()); }
    const QVariant &value(int row, int field) const { return m_rows[row][field]; }

    // Every row of a grid, also those it has not fetched yet: the grid reads
    // lazily as its view scrolls, and a report of only the scrolled-to rows
    // would silently be short.
    static ReportDataSet fromGridModel(const QString &name, qv::db::GridModel &model);

private:
    QString m_name;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
};

} // namespace qv::results
