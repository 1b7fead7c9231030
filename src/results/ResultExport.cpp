#include "results/ResultExport.h"

#include "core/Clock.h"
#include "core/IniFile.h"
#include "db/DisplayFormats.h"
#include "db/GridModel.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace qv::results {

namespace {

// The columns of the result view that leave the program; the hidden ones
// (status, additional text, key) stay inside.
constexpr int ExportedColumns = 13;

// How often the page hears of the progress: often enough to keep a window
// responsive, seldom enough not to cost anything.
constexpr qsizetype ProgressStep = 1024;

// Lines are collected and written in chunks of about this many characters.
constexpr qsizetype WriteChunk = 1 << 16;

const QString &crlf()
{
    static const QString text = QStringLiteral("\r\n");
    return text;
}

// Notices when the grid is re-opened, emptied or destroyed while the export
// runs: a page that lets its window process events during the export may
// refresh the grid, and the rows would no longer be the ones counted.
class GridWatch {
public:
    explicit GridWatch(qv::db::GridModel &grid) : m_grid(&grid)
    {
        const auto changed = [this] { m_changed = true; };
        m_connections[0] = QObject::connect(&grid, &QAbstractItemModel::modelAboutToBeReset, changed);
        m_connections[1] = QObject::connect(&grid, &QAbstractItemModel::rowsAboutToBeRemoved, changed);
    }
    ~GridWatch()
    {
        for (const auto &c : m_connections)
            QObject::disconnect(c);
    }
    GridWatch(const GridWatch &) = delete;
    GridWatch &operator=(const GridWatch &) = delete;

    bool changed() const { return m_changed || m_grid.isNull(); }

private:
    QPointer<qv::db::GridModel> m_grid;
    QMetaObject::Connection m_connections[2];
    bool m_changed = false;
};

// Turns the raw values of one row into their exported text, formatted as
// the grid shows them. The formats are worked out once: with 100,000 rows
// the locale's format lookups would cost more than the writing.
class ValueFormatter {
public:
    ValueFormatter(const qv::db::GridModel &grid, const QString &displayFormat) : m_grid(grid)
    {
        m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
        m_decimals = qv::db::ColumnFormat::fromDisplayFormat(displayFormat).decimals;
        m_dateFormat = qv::db::shortDateFormat(m_locale);
        m_timeFormat = qv::db::longTimeFormat(m_locale);
        const QStringList fields = grid.fieldNames();
        for (int c = 0; c < qMin<qsizetype>(ExportedColumns, fields.size()); ++c) {
            const QString field = fields[c].toUpper();
            if (field == QLatin1String("SOLL") || field == QLatin1String("IST"))
                m_kinds << Kind::Quantity;
            else if (field == QLatin1String("DISPENSINGDATETIME"))
                m_kinds << Kind::Moment;
            else
                m_kinds << Kind::Plain;
        }
    }

    void appendRow(QString &out, int row, QChar separator)
    {
        for (int c = 0; c < m_kinds.size(); ++c) {
            const QVariant v = m_grid.rawValue(row, c);
            if (!v.isNull())
                appendValue(out, m_kinds[c], v);
            out += separator;
        }
        out += crlf();
    }

private:
    enum class Kind { Plain, Quantity, Moment };

    void appendValue(QString &out, Kind kind, const QVariant &v)
    {
        switch (kind) {
        case Kind::Plain:
            out += v.toString();
            return;
        case Kind::Quantity:
            out += m_locale.toString(v.toDouble(), 'f', m_decimals);
            return;
        case Kind::Moment: {
            // Rows come sorted by time or key, so neighbours mostly share
            // their day: its text is kept rather than formatted again.
            const QDateTime dt = v.toDateTime();
            if (dt.date() != m_lastDate) {
                m_lastDate = dt.date();
                m_lastDateText = m_locale.toString(m_lastDate, m_dateFormat);
            }
            out += m_lastDateText;
            out += QLatin1Char(' ');
            out += m_locale.toString(dt.time(), m_timeFormat);
            return;
        }
        }
    }

    const qv::db::GridModel &m_grid;
    QLocale m_locale;
    int m_decimals = 2;
    QString m_dateFormat;
    QString m_timeFormat;
    QVector<Kind> m_kinds;
    QDate m_lastDate;
    QString m_lastDateText;
};

class Writer {
public:
    explicit Writer(const QString &fileName) : m_file(fileName), m_fileName(fileName)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail(m_file.errorString());
    }

    QString &text() { return m_text; }

    // Writes what was collected once there is enough of it (or always).
    void flush(bool always = false)
    {
        if (m_text.isEmpty() || (!always && m_text.size() < WriteChunk))
            return;
        const QByteArray bytes = EncodeWindows1252(m_text);
        if (m_file.write(bytes) != bytes.size())
            fail(m_file.errorString());
        m_text.clear();
    }

    void commit()
    {
        flush(true);
        if (!m_file.commit())
            fail(m_file.errorString());
    }

    [[noreturn]] void fail(const QString &reason) const { throw ExportError(m_fileName, reason); }

private:
    QSaveFile m_file;
    QString m_fileName;
    QString m_text;
};

} // namespace

ExportError::ExportError(const QString &fileName, const QString &reason)
    : std::runtime_error(
        QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(fileName), reason).toStdString()),
      m_message(QString::fromStdString(what()))
{ }

QChar ExportSeparator(int index)
{
    switch (index) {
    case 1:
        return QLatin1Char(',');
    case 2:
        return QLatin1Char('|');
    case 3:
        return QLatin1Char('\t');
    case 4:
        return QLatin1Char(' ');
    default:
        return QLatin1Char(';');
    }
}

ExportOutcome ExportResultData(
    qv::db::GridModel &grid, const QString &fileName, const ExportOptions &options, const ExportProgress &progress)
{
    if (!grid.isOpen() || grid.rowCount() == 0)
        return ExportOutcome::NothingToExport;

    // Opened first, so that a folder the user may not write to is reported
    // before a hundred thousand rows are read for nothing.
    Writer writer(fileName);
    GridWatch watch(grid);
    qsizetype reported = 0;
    const auto report = [&](qsizetype done, qsizetype total, bool always = false) {
        if (!progress || (!always && done - reported < ProgressStep && done != total))
            return;
        reported = done;
        progress(done, total);
        if (watch.changed())
            writer.fail(QStringLiteral("the result view was reloaded during the export"));
    };

    while (grid.canFetchMore()) {
        grid.fetchMore();
        report(grid.rowCount(), 0);
    }
    const int rows = grid.rowCount();
    reported = 0;
    report(0, rows, true);

    const QChar separator = ExportSeparator(options.separatorIndex);
    QString &text = writer.text();
    text.reserve(WriteChunk + 1024);
    if (options.headline) {
        QString line;
        for (int c = 0; c < qMin(ExportedColumns, grid.columnCount()); ++c)
            line += grid.headerData(c, Qt::Horizontal).toString() + separator;
        // A spreadsheet takes a file that begins with "ID" for its own
        // symbolic-link format and refuses it; a blank in front avoids that.
        if (line.startsWith(QLatin1String("ID")))
            line.prepend(QLatin1Char(' '));
        text += line + crlf() + crlf();
    }

    ValueFormatter formatter(grid, options.displayFormat);
    for (int row = 0; row < rows; ++row) {
        formatter.appendRow(text, row, separator);
        writer.flush();
        report(row + 1, rows);
    }
    writer.commit();
    return ExportOutcome::Written;
}

QString ProposedExportFileName(const QString &dataTabCaption)
{
    const QDateTime now = qv::core::Clock::now();
    return dataTabCaption + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
        + now.toString(QStringLiteral("hhmmss"));
}

QByteArray EncodeWindows1252(QStringView text)
{
    // The 27 characters Windows-1252 puts where Latin-1 has control codes
    // 0x80 to 0x9F; everything else up to U+00FF is Latin-1.
    // clang-format off
    static constexpr char16_t upper[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    // clang-format on
    QByteArray out;
    out.resize(text.size());
    char *dst = out.data();
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    qsizetype written = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        char byte = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            byte = char(c);
        } else if (c >= 0x100) {
            for (int k = 0; k < 32; ++k) {
                if (upper[k] == c) {
                    byte = char(0x80 + k);
                    break;
                }
            }
            // A character beyond the basic plane is one "?", not two.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
                ++i;
        }
        dst[written++] = byte;
    }
    out.truncate(written);
    return out;
}

QString ExportFileName(const QString &chosen, int separatorIndex)
{
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + (ExportSeparator(separatorIndex) == QLatin1Char('\t') ? QStringLiteral(".txt") : QStringLiteral(".csv"));
}

QString ExportFolder(const QString &settingsIni)
{
    const QString folder = qv::core::IniReadString(settingsIni, QStringLiteral("EXPORT"), QStringLiteral("Folder"), QString());
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void RememberExportFolder(const QString &settingsIni, const QString &exportedFile)
{
    qv::core::IniWriteString(
        settingsIni, QStringLiteral("EXPORT"), QStringLiteral("Folder"), QFileInfo(exportedFile).absolutePath());
}

} // namespace qv::results
