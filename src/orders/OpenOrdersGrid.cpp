#include "orders/OpenOrdersGrid.h"

#include "db/GridModel.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"

#include <QHeaderView>
#include <QTableView>

namespace qv::orders {

namespace {

struct GridColumn {
    const char *field;
    int width; // 0: hidden
    Qt::Alignment alignment;
    bool titleToo;
};

const GridColumn openOrdersColumns[] = {
    {"ORDERNUMBER", 100, Qt::AlignLeft, false},
    {"ORDERPOSITION", 60, Qt::AlignHCenter, true},
    {"QUALITY", 55, Qt::AlignHCenter, true},
    {"QUALITYNAME", 100, Qt::AlignLeft, false},
    {"TOKEN", 60, Qt::AlignHCenter, true},
    {"LABEL", 90, Qt::AlignLeft, false},
    {"SOLL", 60, Qt::AlignRight, false},
    {"IST", 60, Qt::AlignRight, false},
    {"ACTUAL", 60, Qt::AlignRight, false},
    {"ADDITIONAL", 120, Qt::AlignLeft, false},
    {"STATUS", 0, Qt::AlignLeft, false},
    {"DISPENSING", 0, Qt::AlignLeft, false},
    {"VRK", 0, Qt::AlignLeft, false},
    {"POINT", 0, Qt::AlignLeft, false},
    {"USERNUMBER", 0, Qt::AlignLeft, false},
    {"USERNAME", 0, Qt::AlignLeft, false},
    {"DISPENSINGDATETIME", 0, Qt::AlignLeft, false},
};

} // namespace

OpenOrdersGrid::OpenOrdersGrid(QTableView *view, qv::db::TDatenmodul &datenmodul, QObject *parent)
    : QObject(parent), m_view(view), m_db(datenmodul), m_model(datenmodul.QueryGridOpenOrders())
{
    m_view->verticalHeader()->setDefaultSectionSize(20);
    m_view->verticalHeader()->setFixedWidth(14);
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setShowGrid(true);
    attach();
}

void OpenOrdersGrid::attach()
{
    QStringList fields;
    for (const GridColumn &c : openOrdersColumns) {
        fields << QString::fromLatin1(c.field);
        m_model->setFieldAlignment(QString::fromLatin1(c.field), c.alignment, c.titleToo);
    }
    m_model->setDisplayColumns(fields);
    m_view->setModel(m_model);
    for (int i = 0; i < int(std::size(openOrdersColumns)); ++i) {
        if (openOrdersColumns[i].width == 0)
            m_view->setColumnHidden(i, true);
        else
            m_view->setColumnWidth(i, openOrdersColumns[i].width);
    }

    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_keptRow = currentRow();
        m_keptKey = currentKey();
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        if (m_keptKey < 0 || !selectKey(m_keptKey)) {
            const int rows = m_model->rowCount();
            if (rows > 0)
                m_view->selectRow(std::clamp(m_keptRow, 0, rows - 1));
        }
        emit currentOrderChanged();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &OpenOrdersGrid::currentOrderChanged);
}

bool OpenOrdersGrid::isOpen() const
{
    return m_model->isOpen();
}

void OpenOrdersGrid::open(const QString &sql, const QVector<QPair<QString, QVariant>> &parameters,
                          const qv::db::TUmrechnungsEinheit &unit)
{
    m_view->setUpdatesEnabled(false);
    // Not closed first: should the new statement fail, the grid keeps its
    // rows and stays open, so the next refresh tries again.
    m_model->setStatement(sql);
    m_model->clearParameters();
    for (const auto &[name, value] : parameters)
        m_model->setParameter(name, value);
    try {
        m_model->open(m_db.connection());
        m_db.QueryGridOpenOrdersAfterOpen(unit.Ausgabeformat);
    } catch (...) {
        m_view->setUpdatesEnabled(true);
        throw;
    }
    m_view->setUpdatesEnabled(true);
}

void OpenOrdersGrid::refresh()
{
    if (!m_model->isOpen())
        return;
    try {
        m_model->refresh();
    } catch (const std::exception &e) {
        emit refreshFailed(QString::fromUtf8(e.what()).simplified());
    }
}

int OpenOrdersGrid::currentRow() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? current.row() : -1;
}

int OpenOrdersGrid::rowCount() const
{
    return m_model->rowCount();
}

QVariant OpenOrdersGrid::value(int row, const char *field) const
{
    return m_model->rawValue(row, QString::fromLatin1(field));
}

qint64 OpenOrdersGrid::currentKey() const
{
    const int row = currentRow();
    return row >= 0 ? value(row, "DISPENSING").toLongLong() : -1;
}

bool OpenOrdersGrid::selectKey(qint64 dispensing)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (value(row, "DISPENSING").toLongLong() == dispensing) {
            m_view->selectRow(row);
            return true;
        }
    }
    return false;
}

} // namespace qv::orders
