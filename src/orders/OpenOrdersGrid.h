#pragma once

#include <QObject>
#include <QPair>
#include <QVariant>
#include <QVector>

class QTableView;

namespace qv::db {
class GridModel;
class TDatenmodul;
struct TUmrechnungsEinheit;
} // namespace qv::db

namespace qv::orders {

// The open-orders grid: the data module's open-orders query shown in the
// orders tab's table with its fixed columns, the statement it runs, and its
// cursor, which stays on its order across refreshes (or on the same place
// when the order is gone).
class OpenOrdersGrid : public QObject {
    Q_OBJECT
public:
    OpenOrdersGrid(QTableView *view, qv::db::TDatenmodul &datenmodul, QObject *parent = nullptr);

    qv::db::GridModel &model() const { return *m_model; }
    bool isOpen() const;

    // Runs a new statement. Should it fail, the grid keeps its rows and
    // stays open, so the next refresh tries again.
    void open(const QString &sql, const QVector<QPair<QString, QVariant>> &parameters,
              const qv::db::TUmrechnungsEinheit &unit);
    // Re-runs the statement as it stands, if the grid is open. When that
    // fails the grid keeps showing what it showed, says why through
    // refreshFailed, and the next refresh tries again.
    void refresh();

    // The cursor row, -1 when there is none.
    int currentRow() const;
    bool selectKey(qint64 dispensing);
    int rowCount() const;
    QVariant value(int row, const char *field) const;
    // The cursor row's key (DISPENSING), -1 without a row.
    qint64 currentKey() const;

signals:
    // The cursor moved to another row, or the rows were read anew.
    void currentOrderChanged();
    void refreshFailed(const QString &reason);

private:
    void attach();

    QTableView *m_view;
    qv::db::TDatenmodul &m_db;
    qv::db::GridModel *m_model;
    // The cursor across a refresh: the row's key, and its place.
    qint64 m_keptKey = -1;
    int m_keptRow = -1;
};

} // namespace qv::orders
