/*
 * Shows a grid query in a table view and keeps the two in step. The constructor lays out the
 * columns from the GridColumn list, sizes them from sample texts and stored user widths, and
 * connects the model's reset signals so the cursor survives a refresh. open and refresh run on the
 * database's read connection and leave the old rows in place when they fail. Widths the user drags
 * are written to the settings file half a second after the last change, or on destruction if a
 * write is still pending.
 */
#include "pages/DataGrid.h"

#include "core/IniFile.h"
#include "db/DisplayFormats.h"
#include "db/GridSource.h"

#include <QDateTime>
#include <QHeaderView>
#include <QLocale>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace qv::pages {

DataGrid::DataGrid(QTableView *view, const QString &name, const QString &designStatement, qv::db::GridSource &database,
    std::span<const GridColumn> columns, std::function<void(qv::db::GridModel &)> afterOpen,
    const QString &settingsFile, QObject *parent)
    : QObject(parent),
      m_view(view),
      m_db(database),
      m_afterOpen(std::move(afterOpen)),
      m_columns(columns.begin(), columns.end()),
      m_userWidths(columns.size(), 0),
      m_settingsFile(settingsFile),
      m_settingsSection(QStringLiteral("GRID_") + name)
{
    m_model.setObjectName(name);
    // The design statement stands until the first open replaces it.
    m_model.setStatement(designStatement);
    // The cursor and its transaction end before the attachment does; the
    // rows read stay shown.
    connect(&m_db, &qv::db::GridSource::disconnecting, this, [this] { m_model.close(); });

    m_view->verticalHeader()->setDefaultSectionSize(20);
    // Row numbers are whole up to three digits before the header has to
    // grow with them (it grows for longer ones by itself).
    {
        const QHeaderView *rows = m_view->verticalHeader();
        const int margin = rows->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, rows);
        m_view->verticalHeader()->setMinimumWidth(
            rows->fontMetrics().horizontalAdvance(QStringLiteral("999")) + 2 * margin + 4);
    }
    m_view->horizontalHeader()->setHighlightSections(false);
    m_view->setShowGrid(true);

    QStringList fields;
    for (const GridColumn &c : columns) {
        fields << QString::fromLatin1(c.field);
        m_model.setFieldAlignment(QString::fromLatin1(c.field), c.alignment, c.titleToo);
    }
    m_model.setDisplayColumns(fields);
    m_view->setModel(&m_model);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    for (int i = 0; i < int(columns.size()); ++i) {
        // A column without a sample is hidden and gets no stored width.
        if (!columns[size_t(i)].sample) {
            m_view->setColumnHidden(i, true);
            continue;
        }
        if (!m_settingsFile.isEmpty()) {
            // A missing or non-numeric entry reads as 0, and a negative one is raised to 0; both
            // mean no user width.
            const int stored = qv::core::IniReadString(
                m_settingsFile, m_settingsSection, QString::fromLatin1(columns[size_t(i)].field), QString())
                                   .toInt();
            m_userWidths[size_t(i)] = std::max(stored, 0);
        }
    }
    fitColumns();
    // A new title (another display language) may need more room.
    connect(&m_model, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation orientation) {
        if (orientation == Qt::Horizontal)
            fitColumns();
    });
    m_storeLater = new QTimer(this);
    m_storeLater->setSingleShot(true);
    // Resizes within 500 ms of each other restart the timer, so a whole drag costs one write of
    // the settings file.
    m_storeLater->setInterval(500);
    connect(m_storeLater, &QTimer::timeout, this, &DataGrid::storeWidths);
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this,
        [this](int column, int, int width) { userResized(column, width); });

    connect(&m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_keptRow = currentRow();
        m_keptKey = currentKey();
        m_wasAtTop = m_view->verticalScrollBar()->value() == m_view->verticalScrollBar()->minimum();
    });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        // The key is looked for first; without it the old place is clamped to the new row count,
        // so a kept row 7 with 5 rows left selects row 4.
        if (m_keptKey < 0 || !selectKey(m_keptKey)) {
            const int rows = m_model.rowCount();
            if (rows > 0)
                m_view->selectRow(std::clamp(m_keptRow, 0, rows - 1));
        }
        // The rows come newest first: whoever looked at the top sees the
        // newest ones still; whoever scrolled down keeps the place.
        if (m_wasAtTop)
            m_view->scrollToTop();
        // Emitted after every reset, even when the selection did not move, so listeners read the
        // current row's values again.
        emit currentRowChanged();
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DataGrid::currentRowChanged);
}

DataGrid::~DataGrid()
{
    // A change still waiting on the timer is written now; otherwise it would be lost along with
    // the timer.
    if (m_storeLater->isActive())
        storeWidths();
}

int DataGrid::neededWidth(int column) const
{
    const GridColumn &c = m_columns[size_t(column)];
    QString sample = QString::fromUtf8(c.sample);
    // The marker is replaced by a real moment whose day, month, hour, minute and second all have
    // two digits, formatted as the grid shows it in the system locale.
    if (sample == QLatin1String(DateTimeSample))
        sample = qv::db::dateTimeText(QLocale(), QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)));
    // The cell's text margins as the style draws them, and the grid line.
    const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
    // With a text advance of 50 and a focus-frame margin of 2, margin is 3 and the width is 50 + 6
    // + 2 = 58; a wider title wins below.
    const int value = m_view->fontMetrics().horizontalAdvance(sample) + 2 * margin + 2;
    const int title = m_view->horizontalHeader()->sectionSizeHint(column);
    return std::max(value, title);
}

void DataGrid::fitColumns()
{
    // setColumnWidth emits sectionResized; the flag makes userResized ignore those calls, so
    // fitted widths are not stored as the user's.
    m_fitting = true;
    for (int i = 0; i < int(m_columns.size()); ++i) {
        // A user width narrower than needed gives way to the needed one; a wider one is kept.
        if (m_columns[size_t(i)].sample)
            m_view->setColumnWidth(i, std::max(neededWidth(i), m_userWidths[size_t(i)]));
    }
    m_fitting = false;
}

void DataGrid::userResized(int column, int width)
{
    // Ignored: widths set by fitColumns, indices out of range, and hidden or sampleless columns.
    if (m_fitting || column < 0 || column >= int(m_columns.size()) || !m_columns[size_t(column)].sample
        || m_view->isColumnHidden(column))
        return;
    m_userWidths[size_t(column)] = width;
    if (!m_settingsFile.isEmpty())
        m_storeLater->start();
}

void DataGrid::storeWidths()
{
    m_storeLater->stop();
    try {
        for (size_t i = 0; i < m_columns.size(); ++i) {
            // Only columns the user resized are written; other entries in the file stay as they
            // were.
            if (m_userWidths[i] > 0)
                qv::core::IniWriteString(m_settingsFile, m_settingsSection, QString::fromLatin1(m_columns[i].field),
                    QString::number(m_userWidths[i]));
        }
    } catch (const std::exception &) {
        // An unwritable settings folder: the widths hold for this run.
    }
}

bool DataGrid::isOpen() const
{
    return m_model.isOpen();
}

void DataGrid::open(const QString &sql, const QVector<QPair<QString, QVariant>> &parameters)
{
    // Updates are off while the statement is swapped and are turned back on before any error
    // leaves, so the view does not stay frozen.
    m_view->setUpdatesEnabled(false);
    // Not closed first: should the new statement fail, the grid keeps its
    // rows and stays open, so the next refresh tries again.
    m_model.setStatement(sql);
    m_model.clearParameters();
    for (const auto &[name, value] : parameters)
        m_model.setParameter(name, value);
    try {
        m_model.open(m_db.readConnection());
        // Runs after every successful open, so the display formats are applied to the statement
        // just opened.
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
        // simplified() folds the line breaks of a database message into single spaces.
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
    // Without a current row this gives -1, which the reset handling takes as nothing to look for.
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
