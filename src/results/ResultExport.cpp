#include "results/ResultExport.h"

#include "core/Clock.h"
#include "core/IniFile.h"
#include "db/BackgroundWork.h"
#include "db/DisplayFormats.h"
#include "db/FbConnection.h"
#include "db/FbStatement.h"
#include "db/GridModel.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

#include <bit>
#include <cstring>

namespace qv::results {

namespace {

// The columns of the result view that leave the program; the hidden ones
// (key, second product name) stay inside.
constexpr int ExportedColumns = 13;

// The file's bytes are collected in a block of this size and written when it
// is full: a handful of large writes rather than one or more per row.
constexpr qsizetype WriteBlock = qsizetype(1) << 20;

// How often the export asks whether it is to give up: often enough that the
// program's end does not wait for it, seldom enough to cost nothing.
constexpr qsizetype StopCheckRows = 1024;

// The byte Windows-1252 has for a UTF-16 unit from 0x80 on; "?" where it has
// none. The 27 characters it puts where Latin-1 has control codes 0x80 to
// 0x9F; everything else up to U+00FF is Latin-1.
char windows1252Byte(char16_t c)
{
    // clang-format off
    static constexpr char16_t upper[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    // clang-format on
    if (c >= 0xA0 && c <= 0xFF)
        return char(c);
    if (c >= 0x100) {
        for (int k = 0; k < 32; ++k)
            if (upper[k] == c)
                return char(0x80 + k);
    }
    return '?';
}

// Writes text in Windows-1252 at dst, which has room for text.size() bytes,
// and returns the end. A character beyond the basic plane is one "?", not two.
char *toWindows1252(QStringView text, char *dst)
{
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            *dst++ = char(c);
            continue;
        }
        *dst++ = windows1252Byte(c);
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
            ++i;
    }
    return dst;
}

// Decimal digits of v at dst (room for 20 bytes); returns the end.
char *writeInteger(qint64 v, char *dst)
{
    char digits[20];
    int n = 0;
    quint64 u = v < 0 ? 0 - quint64(v) : quint64(v);
    do {
        digits[n++] = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *dst++ = '-';
    while (n > 0)
        *dst++ = digits[--n];
    return dst;
}

// Two digits, or one where width is 1 and the value has one.
char *writeTwoDigits(int v, int width, char *dst)
{
    if (width > 1 || v >= 10)
        *dst++ = char('0' + v / 10);
    *dst++ = char('0' + v % 10);
    return dst;
}

// The file being written: QSaveFile (it takes the place of the file only
// when everything is written) behind a large block of bytes.
class Sink {
public:
    Sink(const QString &fileName, const QString &cannotWrite)
        : m_file(fileName), m_fileName(fileName), m_cannotWrite(cannotWrite)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            fail(m_file.errorString());
        m_block.resize(WriteBlock);
    }

    // Where the next n bytes go; advance() says how many were put there.
    char *room(qsizetype n)
    {
        if (m_used + n > m_block.size()) {
            flush();
            if (n > m_block.size())
                m_block.resize(n);
        }
        return m_block.data() + m_used;
    }
    void advance(const char *end) { m_used = end - m_block.constData(); }

    void put(char c)
    {
        *room(1) = c;
        ++m_used;
    }
    void put(const char *bytes, qsizetype n)
    {
        std::memcpy(room(n), bytes, size_t(n));
        m_used += n;
    }
    void put(const QByteArray &bytes) { put(bytes.constData(), bytes.size()); }
    void putText(QStringView text) { advance(toWindows1252(text, room(text.size()))); }

    void commit()
    {
        flush();
        if (!m_file.commit())
            fail(m_file.errorString());
    }

    [[noreturn]] void fail(const QString &reason) const { throw ExportError(m_fileName, reason, m_cannotWrite); }

private:
    void flush()
    {
        if (m_used > 0 && m_file.write(m_block.constData(), m_used) != m_used)
            fail(m_file.errorString());
        m_used = 0;
    }

    QSaveFile m_file;
    QString m_fileName;
    QString m_cannotWrite;
    QByteArray m_block;
    qsizetype m_used = 0;
};

// A time of day in the locale's long time format, written as QLocale writes
// it but without asking QLocale for every row: asked for 100,000 times, its
// format interpretation costs more than all the rest of a row. The format is
// read once into its pieces (hours, minutes, seconds, AM/PM, literal text);
// a format with anything else, or a locale with other digits, or one whose
// pieces give anything but what QLocale gives for a set of sample times, is
// left to QLocale for every row.
class TimeText {
public:
    TimeText(const QLocale &locale, const QString &format) : m_locale(locale), m_format(format)
    {
        m_own = m_locale.zeroDigit() == QLatin1String("0") && compile() && agreesWithLocale();
    }

    void write(Sink &out, const QTime &t) const
    {
        if (m_own)
            out.advance(write(t, out.room(m_maxSize)));
        else
            out.putText(m_locale.toString(t, m_format));
    }

private:
    struct Piece {
        enum class Kind { Text, Hour, Hour12, Minute, Second, AmPm } kind = Kind::Text;
        int width = 1;
        QByteArray text; // the text; for AmPm the morning's
        QByteArray pm;
    };

    char *write(const QTime &t, char *dst) const
    {
        for (const Piece &p : m_pieces) {
            switch (p.kind) {
            case Piece::Kind::Text:
                std::memcpy(dst, p.text.constData(), size_t(p.text.size()));
                dst += p.text.size();
                break;
            case Piece::Kind::Hour:
                dst = writeTwoDigits(t.hour(), p.width, dst);
                break;
            case Piece::Kind::Hour12: {
                const int h = t.hour() > 12 ? t.hour() - 12 : (t.hour() == 0 ? 12 : t.hour());
                dst = writeTwoDigits(h, p.width, dst);
                break;
            }
            case Piece::Kind::Minute:
                dst = writeTwoDigits(t.minute(), p.width, dst);
                break;
            case Piece::Kind::Second:
                dst = writeTwoDigits(t.second(), p.width, dst);
                break;
            case Piece::Kind::AmPm: {
                const QByteArray &text = t.hour() < 12 ? p.text : p.pm;
                std::memcpy(dst, text.constData(), size_t(text.size()));
                dst += text.size();
                break;
            }
            }
        }
        return dst;
    }

    void addText(const QString &text)
    {
        if (text.isEmpty())
            return;
        if (m_pieces.isEmpty() || m_pieces.last().kind != Piece::Kind::Text)
            m_pieces.append(Piece{});
        m_pieces.last().text += EncodeWindows1252(text);
    }

    // False for a format with a piece QLocale alone knows how to write.
    bool compile()
    {
        const QString &f = m_format;
        const qsizetype n = f.size();
        bool twelveHours = false;
        qsizetype i = 0;
        while (i < n) {
            const char16_t c = f[i].unicode();
            if (c == u'\'') {
                // Quoted text as it is; two quotes are one, inside and out.
                ++i;
                if (i < n && f[i] == QLatin1Char('\'')) {
                    addText(QStringLiteral("'"));
                    ++i;
                    continue;
                }
                QString quoted;
                while (i < n) {
                    if (f[i] == QLatin1Char('\'')) {
                        if (i + 1 < n && f[i + 1] == QLatin1Char('\'')) {
                            quoted += QLatin1Char('\'');
                            i += 2;
                            continue;
                        }
                        break;
                    }
                    quoted += f[i++];
                }
                if (i < n)
                    ++i;
                addText(quoted);
                continue;
            }
            if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))) {
                addText(QString(QChar(c)));
                ++i;
                continue;
            }
            qsizetype repeat = 1;
            while (i + repeat < n && f[i + repeat].unicode() == c)
                ++repeat;
            Piece p;
            p.width = int(qMin<qsizetype>(repeat, 2));
            switch (c) {
            case u'h':
                p.kind = Piece::Kind::Hour12; // made 24 hours below without AM/PM
                break;
            case u'H':
                p.kind = Piece::Kind::Hour;
                break;
            case u'm':
                p.kind = Piece::Kind::Minute;
                break;
            case u's':
                p.kind = Piece::Kind::Second;
                break;
            case u'a':
            case u'A': {
                const qsizetype length
                    = i + 1 < n && (f[i + 1] == QLatin1Char('p') || f[i + 1] == QLatin1Char('P')) ? 2 : 1;
                const QString token = f.mid(i, length);
                p.kind = Piece::Kind::AmPm;
                p.text = EncodeWindows1252(m_locale.toString(QTime(1, 0), token));
                p.pm = EncodeWindows1252(m_locale.toString(QTime(13, 0), token));
                twelveHours = true;
                m_pieces.append(p);
                i += length;
                continue;
            }
            default:
                return false;
            }
            m_pieces.append(p);
            i += p.width;
        }
        m_maxSize = 0;
        for (Piece &p : m_pieces) {
            if (p.kind == Piece::Kind::Hour12 && !twelveHours)
                p.kind = Piece::Kind::Hour;
            m_maxSize += p.kind == Piece::Kind::Text ? p.text.size()
                : p.kind == Piece::Kind::AmPm        ? qMax(p.text.size(), p.pm.size())
                                                     : 2;
        }
        return true;
    }

    bool agreesWithLocale() const
    {
        static const QTime samples[] = {QTime(0, 0), QTime(0, 5, 9, 7), QTime(1, 2, 3, 40), QTime(9, 59, 59, 999),
            QTime(10, 0, 10), QTime(11, 59), QTime(12, 0), QTime(12, 34, 56, 700), QTime(13, 7, 8, 100),
            QTime(22, 10, 1), QTime(23, 59, 59, 999)};
        QByteArray mine(m_maxSize, '\0');
        for (const QTime &t : samples) {
            const qsizetype size = write(t, mine.data()) - mine.constData();
            if (QByteArrayView(mine.constData(), size) != EncodeWindows1252(m_locale.toString(t, m_format)))
                return false;
        }
        return true;
    }

    QLocale m_locale;
    QString m_format;
    QVector<Piece> m_pieces;
    qsizetype m_maxSize = 0;
    bool m_own = false;
};

// Writes the values of one row as the grid shows them. Dates and quantities
// repeat from row to row, so their texts are kept once made.
class RowWriter {
public:
    RowWriter(const QStringList &fields, const ExportOptions &options)
        : m_locale(options.locale), m_time(options.locale, qv::db::longTimeFormat(options.locale))
    {
        m_locale.setNumberOptions(m_locale.numberOptions() | QLocale::OmitGroupSeparator);
        m_decimals = qv::db::ColumnFormat::fromDisplayFormat(options.displayFormat).decimals;
        m_dateFormat = qv::db::shortDateFormat(m_locale);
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

    void write(Sink &out, const qv::db::FbStatement &row, char separator)
    {
        for (int c = 0; c < m_kinds.size(); ++c) {
            const QVariant v = row.value(c);
            if (!v.isNull())
                writeValue(out, m_kinds[c], v);
            out.put(separator);
        }
        out.put("\r\n", 2);
    }

private:
    enum class Kind { Plain, Quantity, Moment };

    // More different quantities than this in one export, and the kept texts
    // start over: memory stays bounded whatever the rows hold.
    static constexpr qsizetype MaxKeptQuantities = 1 << 16;

    void writeValue(Sink &out, Kind kind, const QVariant &v)
    {
        switch (kind) {
        case Kind::Plain:
            switch (v.typeId()) {
            case QMetaType::QString:
                out.putText(*static_cast<const QString *>(v.constData()));
                return;
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Short:
                out.advance(writeInteger(v.toLongLong(), out.room(20)));
                return;
            default:
                out.putText(v.toString());
                return;
            }
        case Kind::Quantity: {
            const double d = v.toDouble();
            const quint64 key = std::bit_cast<quint64>(d);
            auto it = m_quantities.constFind(key);
            if (it == m_quantities.constEnd()) {
                if (m_quantities.size() >= MaxKeptQuantities)
                    m_quantities.clear();
                it = m_quantities.insert(key, EncodeWindows1252(m_locale.toString(d, 'f', m_decimals)));
            }
            out.put(*it);
            return;
        }
        case Kind::Moment: {
            const QDateTime dt = v.toDateTime();
            const QDate date = dt.date();
            if (date != m_lastDate || m_lastDateText.isEmpty()) {
                m_lastDate = date;
                m_lastDateText = EncodeWindows1252(m_locale.toString(date, m_dateFormat));
            }
            out.put(m_lastDateText);
            out.put(' ');
            m_time.write(out, dt.time());
            return;
        }
        }
    }

    QLocale m_locale;
    TimeText m_time;
    int m_decimals = 2;
    QString m_dateFormat;
    QVector<Kind> m_kinds;
    QHash<quint64, QByteArray> m_quantities;
    QDate m_lastDate;
    QByteArray m_lastDateText;
};

} // namespace

ExportError::ExportError(const QString &fileName, const QString &reason, const QString &message)
    : std::runtime_error(message.arg(QDir::toNativeSeparators(fileName), reason).toStdString()),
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

qsizetype ExportResultRows(qv::db::FbConnection &db, const ResultStatement &statement, const QString &fileName,
    const ExportOptions &options, const ExportStop &stop)
{
    qv::db::FbTransaction transaction(db, qv::db::FbTransaction::Kind::ReadOnlyCommitted);
    qsizetype rows = 0;
    {
        qv::db::FbStatement select(db, transaction, statement.sql);
        for (const auto &[name, value] : statement.parameters)
            select.bind(name, value);
        select.open(transaction);
        if (!select.next())
            return 0;

        // Opened once there is a row to write, and before the others are
        // read, so that a folder the user may not write to is reported
        // before a hundred thousand rows are read for nothing.
        Sink out(fileName, options.cannotWrite);
        const QStringList fields = select.columnNames();
        const int columns = int(qMin<qsizetype>(ExportedColumns, fields.size()));
        const char separator = ExportSeparator(options.separatorIndex).toLatin1();
        if (options.headline) {
            QString line;
            for (int c = 0; c < columns; ++c)
                line += options.titles.value(c, fields[c]) + QLatin1Char(separator);
            // A spreadsheet takes a file that begins with "ID" for its own
            // symbolic-link format and refuses it; a blank in front avoids that.
            if (line.startsWith(QLatin1String("ID")))
                line.prepend(QLatin1Char(' '));
            out.putText(line);
            out.put("\r\n\r\n", 4);
        }

        RowWriter writer(fields, options);
        do {
            writer.write(out, select, separator);
            if (++rows % StopCheckRows == 0 && stop && stop())
                out.fail(QStringLiteral("the export was stopped"));
        } while (select.next());
        out.commit();
    }
    transaction.commit();
    return rows;
}

qsizetype ExportResultRows(qv::db::WorkContext &work, ExportRequest request)
{
    return ExportResultRows(work.attachment(), request.statement, request.fileName, request.options,
        [&work] { return work.stopRequested(); });
}

QString ProposedExportFileName(const QString &dataTabCaption)
{
    const QDateTime now = qv::core::Clock::now();
    return dataTabCaption + QLatin1Char('-') + now.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
        + now.toString(QStringLiteral("hhmmss"));
}

QByteArray EncodeWindows1252(QStringView text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    out.truncate(toWindows1252(text, out.data()) - out.constData());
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
