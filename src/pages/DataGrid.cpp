#include "pages/DataGrid.h"

#include "db/TDatenmodul.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace qv::pages {

DataGrid::DataGrid(QTableView *view, const QString &name, const QString &designStatement,
    qv::db::TDatenmodul &datenmodul, std::span<const GridColumn> columns,
    std::function<void(qv::db::GridModel &)> afterOpen, QObject *parent)
    : QObject(parent), m_view(view), m_db(datenmodul), m_afterOpen(std::move(afterOpen))
{
    m_model.setObjectName(name);
    m_model.setStatement(designStatement);
    // The cursor and its transaction end before the attachment does; the
    // rows read stay shown.
    connect(&m_db, &qv::db::TDatenmodul::disconnecting, this, [this] { m_model.close(); });

    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->verticalHeader()->setFixedWidth(14);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setShowGrid(true);

    QStringList fields;
    for (const GridColumn &c : columns) {
        fields << QString::fromLatin1(c.field);
        m_model.setFieldAlignment(QString::fromLatin1(c.field), c.alignment, c.titleToo);
    }
    m_model.setDisplayColumns(fields);
    m_view->setModel(&m_model);
    for (int i = 0; i < int(columns.size()); ++i) {
        if (columns[size_t(i)].width == 0)
            m_view->setColumnHidden(i, true);
        else
            m_view->setColumnWidth(i, columns[size_t(i)].width);
    }

    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_keptRow = currentRow();
        m_keptKey = currentKey();
        m_wasAtTop = m_view->verticalScrollBar()->value() == m_view->verticalScrollBar()->minimum();
    });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_keptKey < 0 || !selectKey(m_keptKey)) {
            const int rows = m_model.rowCount();
            if (rows > 0)
                m_view->selectRow(std::clamp(m_keptRow, 0, rows - 1));
        }
        // The rows come newest first: whoever looked at the top sees the
        // newest ones still; whoever scrolled down keeps the place.
        if (m_wasAtTop)
            m_view->scrollToTop();
        emit currentRowChanged();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::currentRowChanged);
}

bool DataGrid::isOpen() const
{
    return m_model.isOpen();
}

void DataGrid::open(const QString &sql, const QVector<QPair<QString, QVariant>> &parameters)
{
    m_view->setUpdatesEnabled(false);
    // Not closed first: should the new statement fail, the grid keeps its
    // rows and stays open, so the next refresh tries again.
    m_model.setStatement(sql);
    m_model.clearParameters();
    for (const auto &[name, value] : parameters)
        m_model.setParameter(name, value);
    try {
        m_model.open(m_db.connection());
        m_afterOpen(m_model);
    } catch (...) {
        m_view->setUpdatesEnabled(true);
        throw;
    }
    m_view->setUpdatesEnabled(true);
}

void DataGrid::refresh()
{
    if (!m_model.isOpen())
        return;
    try {
        m_model.refresh();
    } catch (const std::exception &e) {
        emit refreshFailed(QString::fromUtf8(e.what()).simplified());
    }
}

int DataGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void DataGrid::selectRow(int row)
{
    if (row >= 0 && row < m_model.rowCount())
        m_view->selectRow(row);
}

int DataGrid::rowCount() const
{
    return m_model.rowCount();
}

QVariant DataGrid::value(int row, const char *field) const
{
    return m_model.rawValue(row, QString::fromLatin1(field));
}

qint64 DataGrid::currentKey() const
{
    const int row = currentRow();
    return row >= 0 ? value(row, "DISPENSING").toLongLong() : -1;
}

bool DataGrid::selectKey(qint64 dispensing)
{
    for (int row = 0; row < m_model.rowCount(); ++row) {
        if (value(row, "DISPENSING").toLongLong() == dispensing) {
            m_view->selectRow(row);
            return true;
        }
    }
    return false;
}

} // namespace qv::pages
