/*
 * Holds a report's data set as field names plus rows of QVariant, filled either row by row through
 * addRow or from one select through fromStatement. Both paths pass values through normalized, so
 * integer and float types are stored as double. fromStatement can instead apply a field map, which
 * turns a non-null value into a QString. fromStatement reads in a read-only transaction of its
 * own, takes the field names from the statement's columns, and commits only after the last row. A
 * stop or an error throws before the commit is reached.
 */
#include "results/ReportDataSet.h"

#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "results/BandReport.h"

namespace qv::results {

namespace {

// Widens each listed integer type and float to double. Double, texts, dates and invalid (NULL)
// values pass through as they are.
QVariant normalized(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
        return QVariant(v.toDouble());
    default:
        return v;
    }
}

} // namespace

ReportDataSet::ReportDataSet(const QString &name, const QStringList &fields) : m_name(name), m_fields(fields)
{ }

// Linear search. When two fields differ only in case, the first one wins.
int ReportDataSet::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ReportDataSet::addRow(QVector<QVariant> values)
{
    // resize pads missing values with invalid QVariants (NULL) and drops extra ones, so every row
    // has exactly one value per field.
    values.resize(m_fields.size());
    for (QVariant &v : values)
        v = normalized(v);
    m_rows.append(std::move(values));
}

ReportDataSet ReportDataSet::fromStatement(const QString &name, qv::db::FbConnection &db, const QString &sql,
    const QVector<QPair<QString, QVariant>> &parameters, const FieldMaps &maps, const Stop &stop)
{
    qv::db::FbTransaction transaction(db, qv::db::FbTransaction::Kind::ReadOnlyCommitted);
    ReportDataSet data;
    {
        // The inner block ends the statement's lifetime before transaction.commit() runs.
        qv::db::FbStatement select(db, transaction, sql);
        for (const auto &[field, value] : parameters)
            select.bind(field, value);
        data = ReportDataSet(name, select.columnNames());
        const int columns = int(data.m_fields.size());
        // mapOf holds, for each column index, a pointer to that field's map or null. Map names
        // that match no column, and empty functions, are skipped.
        QVector<const std::function<QString(const QVariant &)> *> mapOf(columns, nullptr);
        for (auto it = maps.constBegin(); it != maps.constEnd(); ++it) {
            const int field = data.fieldIndex(it.key());
            if (field >= 0 && it.value())
                mapOf[field] = &it.value();
        }
        select.open(transaction);
        while (select.next()) {
            QVector<QVariant> row(columns);
            for (int c = 0; c < columns; ++c) {
                QVariant v = select.value(c);
                // A mapped non-null value becomes the map's text. NULL skips the map and stays
                // NULL through normalized.
                row[c] = mapOf[c] && !v.isNull() ? QVariant((*mapOf[c])(v)) : normalized(v);
            }
            data.m_rows.append(std::move(row));
            // Often enough that the program's end does not wait for a report
            // of every result ever stored.
            if (stop && data.m_rows.size() % 1024 == 0 && stop())
                throw ReportError("the report's rows were not read to the end: stopped");
        }
    }
    transaction.commit();
    return data;
}

} // namespace qv::results
