#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace qv::db {
class FbConnection;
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

    // What a report shows of a field's stored value, by field name
    // (case-insensitive): a code as the workshop knows it, as the grid's
    // mapped formats show it (a controller's index as its address letter).
    // NULL stays NULL.
    using FieldMaps = QHash<QString, std::function<QString(const QVariant &)>>;
    // Asked now and then while the rows are read; true gives the read up
    // (ReportError).
    using Stop = std::function<bool()>;

    // Every row of a select, read on db in a read-only transaction of its
    // own: the rows a grid shows, read again on a worker's attachment
    // rather than taken from the grid on the screen. Database errors throw
    // qv::db::FbError.
    static ReportDataSet fromStatement(const QString &name, qv::db::FbConnection &db, const QString &sql,
        const QVector<QPair<QString, QVariant>> &parameters, const FieldMaps &maps = {}, const Stop &stop = {});

private:
    QString m_name;
    QStringList m_fields;
    QVector<QVector<QVariant>> m_rows;
};

} // namespace qv::results
