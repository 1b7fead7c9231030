#include "results/ReportDataSet.h"

#include "db/GridModel.h"

namespace qv::results {

namespace {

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

int ReportDataSet::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ReportDataSet::addRow(QVector<QVariant> values)
{
    values.resize(m_fields.size());
    for (QVariant &v : values)
        v = normalized(v);
    m_rows.append(std::move(values));
}

ReportDataSet ReportDataSet::fromGridModel(const QString &name, qv::db::GridModel &model)
{
    while (model.canFetchMore())
        model.fetchMore();
    const QStringList fields = model.fieldNames();
    ReportDataSet data(name, fields);
    const int rows = model.rowCount();
    data.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVector<QVariant> row(fields.size());
        for (int f = 0; f < fields.size(); ++f)
            row[f] = model.reportValue(r, f);
        data.addRow(std::move(row));
    }
    return data;
}

} // namespace qv::results
