#pragma once

#include "db/GridModel.h"

#include <QObject>
#include <QPair>
#include <QVariant>
#include <QVector>

#include <functional>
#include <span>
#include <vector>

class QTableView;
class QTimer;

namespace qv::db {
class GridSource;
} // namespace qv::db

namespace qv::pages {

// A column of a data grid: its field, the longest value it usually shows
// (nullptr hides the column; DateTimeSample stands for a moment as the grid
// shows it, in the system's format), and its alignment, for the title too
// where titleToo is set.
struct GridColumn {
    const char *field;
    const char *sample;
    Qt::Alignment alignment;
    bool titleToo;
};
inline constexpr char DateTimeSample[] = "<date and time>";

// A grid query on the window's connection shown in a table: the query
// it owns (ended when the connection goes), the statement it runs, and its
// cursor, which stays on its row (found by the key field DISPENSING) across
// refreshes, or on the same place when the row is gone.
//
// Each column is at least as wide as its title and its sample value in the
// view's font; the user may widen a column, and that width is kept in
// settings.ini (section GRID_<name>, one key per field).
class DataGrid : public QObject {
    Q_OBJECT
public:
    // name: the query's object name; designStatement: its statement until
    // it is first opened; afterOpen sets the display formats each time the
    // query has opened; settingsFile: where the user's column widths are
    // kept (none when empty).
    DataGrid(QTableView *view, const QString &name, const QString &designStatement, qv::db::GridSource &database,
        std::span<const GridColumn> columns, std::function<void(qv::db::GridModel &)> afterOpen,
        const QString &settingsFile, QObject *parent = nullptr);
    ~DataGrid() override;

    qv::db::GridModel &model() { return m_model; }
    const qv::db::GridModel &model() const { return m_model; }
    bool isOpen() const;

    // Runs a new statement. Should it fail, the grid keeps its rows and
    // stays open, so the next refresh tries again.
    void open(const QString &sql, const QVector<QPair<QString, QVariant>> &parameters);
    // Re-runs the statement as it stands, if the grid is open. When that
    // fails the grid keeps showing what it showed, says why through
    // refreshFailed, and the next refresh tries again.
    void refresh();

    // The cursor row, -1 when there is none.
    int currentRow() const;
    void selectRow(int row);
    bool selectKey(qint64 dispensing);
    int rowCount() const;
    QVariant value(int row, const char *field) const;
    // The cursor row's key (DISPENSING), -1 without a row.
    qint64 currentKey() const;

signals:
    // The cursor moved to another row, or the rows were read anew.
    void currentRowChanged();
    void refreshFailed(const QString &reason);

private:
    // The least width of a column: its title and its sample value.
    int neededWidth(int column) const;
    void fitColumns();
    void userResized(int column, int width);
    void storeWidths();

    QTableView *m_view;
    qv::db::GridModel m_model;
    qv::db::GridSource &m_db;
    std::function<void(qv::db::GridModel &)> m_afterOpen;
    // The cursor across a refresh: the row's key, and its place.
    qint64 m_keptKey = -1;
    int m_keptRow = -1;
    bool m_wasAtTop = true;
    std::vector<GridColumn> m_columns;
    // The widths the user gave (0: none), and where they are kept.
    std::vector<int> m_userWidths;
    QString m_settingsFile;
    QString m_settingsSection;
    QTimer *m_storeLater = nullptr;
    bool m_fitting = false;
};

} // namespace qv::pages
