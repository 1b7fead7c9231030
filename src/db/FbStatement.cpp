/*
 * Prepares one SQL statement written with named :parameters and moves values in and out of the
 * engine's message buffers. parse() rewrites the names to ? and records them in order; the
 * constructor prepares the text and reads the output columns' layout once. bind() stores values,
 * and execute() or open() builds a fresh input message from them on each call. open() then hands
 * rows one at a time to next(), and value() decodes the current row. Blob columns can be read only
 * while a row from open() is current.
 */
#include "db/FbStatement.h"

#include "db/FbApi.h"

#include <ibase.h>

#include <cstring>

using namespace Firebird;

namespace qv::db {

// Example: SELECT * FROM t WHERE a = :id AND b = ':x' becomes ... a = ? AND b = ':x' with
// parameters [ID]. Names are uppercased, and a name used twice yields two entries, one per ?.
NamedSql NamedSql::parse(const QString &sql)
{
    NamedSql out;
    out.positional.reserve(sql.size());
    const int n = sql.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // Copy a quoted literal or identifier unchanged; doubled quotes stay inside.
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // An unterminated quote runs to the end of the text: j stops at n, mid() clamps, and
            // the loop then ends.
            out.positional += sql.mid(i, j - i + 1);
            i = j;
            continue;
        }
        // A -- comment is copied through to its newline, so a :name inside it is not taken as a
        // parameter; i = j - 1 lets the next pass copy the newline itself.
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out.positional += sql.mid(i, j - i);
            i = j - 1;
            continue;
        }
        // A colon starts a name only when a letter or underscore follows; later characters may
        // also be digits or $.
        if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            out.parameters << sql.mid(i + 1, j - i - 1).toUpper();
            out.positional += QLatin1Char('?');
            i = j - 1;
            continue;
        }
        out.positional += c;
    }
    return out;
}

FbStatement::FbStatement(FbConnection &connection, FbTransaction &prepareIn, const QString &sql)
    : m_connection(&connection), m_sql(NamedSql::parse(sql))
{
    // Should preparing fail, the handles already filled give their objects
    // back as members of a half-built statement.
    prepare(prepareIn);
    // One slot per ? in order, all unbound until bind() fills them.
    m_values.resize(m_sql.parameters.size());
    m_bound.fill(false, m_sql.parameters.size());
}

void FbStatement::prepare(FbTransaction &prepareIn)
{
    FbConnection &connection = *m_connection;
    // The observer is told before preparing, so it also sees statements that fail to prepare.
    connection.notePrepared(m_sql.positional);
    fbapi::guarded([&] {
        fbapi::Status st;
        const QByteArray text = m_sql.positional.toUtf8();
        m_statement.reset(connection.handle()->prepare(
            &st, prepareIn.handle(), 0, text.constData(), SQL_DIALECT_V6, IStatement::PREPARE_PREFETCH_METADATA));
        m_type = m_statement->getType(&st);
        fbapi::MetadataHandle out(m_statement->getOutputMetadata(&st));
        const unsigned count = out->getCount(&st);
        // A statement without output keeps m_outMeta empty, which execute() and open() pass on as
        // no output message.
        if (count > 0) {
            m_row.resize(static_cast<int>(out->getMessageLength(&st)));
            m_columns.reserve(static_cast<int>(count));
            for (unsigned i = 0; i < count; ++i) {
                Column c;
                c.name = QString::fromUtf8(out->getAlias(&st, i));
                // The alias names the column; when it is empty, the underlying field name is used.
                if (c.name.isEmpty())
                    c.name = QString::fromUtf8(out->getField(&st, i));
                c.type = out->getType(&st, i);
                c.subType = out->getSubType(&st, i);
                c.scale = out->getScale(&st, i);
                c.charSet = out->getCharSet(&st, i);
                c.length = out->getLength(&st, i);
                // These offsets locate each value and its null flag inside m_row, the buffer that
                // every fetch overwrites.
                c.offset = out->getOffset(&st, i);
                c.nullOffset = out->getNullOffset(&st, i);
                m_columns << c;
            }
            m_outMeta = std::move(out);
        }
    });
}

FbStatement::~FbStatement()
{
    close();
    // A statement whose attachment is gone cannot be freed any more, only dropped.
    fbapi::endQuietly(m_statement, [](IStatement *s, ThrowStatusWrapper *st) { s->free(st); });
}

void FbStatement::bind(const QString &name, const QVariant &value)
{
    // The leading colon is optional and case is ignored: bind("id") and bind(":ID") fill the same
    // slots, and every occurrence of a repeated name gets the value.
    const QString key = name.startsWith(QLatin1Char(':')) ? name.mid(1).toUpper() : name.toUpper();
    bool found = false;
    for (int i = 0; i < m_sql.parameters.size(); ++i) {
        if (m_sql.parameters[i] == key) {
            m_values[i] = value;
            m_bound[i] = true;
            found = true;
        }
    }
    // Binding a name the statement lacks throws at once rather than being ignored.
    if (!found)
        throw FbError(QStringLiteral("statement has no parameter :%1").arg(key));
}

void FbStatement::clearBindings()
{
    for (int i = 0; i < m_values.size(); ++i) {
        m_values[i] = QVariant();
        m_bound[i] = false;
    }
}

bool FbStatement::isSelect() const
{
    return m_type == isc_info_sql_stmt_select || m_type == isc_info_sql_stmt_select_for_upd;
}

namespace {

ISC_TIMESTAMP encodeTimestamp(const QDateTime &dt)
{
    const QDate d = dt.date();
    const QTime t = dt.time();
    ISC_TIMESTAMP ts;
    ts.timestamp_date = fbapi::util()->encodeDate(d.year(), d.month(), d.day());
    // The engine keeps time fractions in ten-thousandths of a second: 250 ms becomes 2500, and
    // decodeTimestamp divides by 10 to get back.
    ts.timestamp_time = fbapi::util()->encodeTime(t.hour(), t.minute(), t.second(), t.msec() * 10);
    return ts;
}

QDateTime decodeTimestamp(const ISC_TIMESTAMP &ts)
{
    unsigned y, mo, d, h, mi, s, f;
    fbapi::util()->decodeDate(ts.timestamp_date, &y, &mo, &d);
    fbapi::util()->decodeTime(ts.timestamp_time, &h, &mi, &s, &f);
    return QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(s), int(f / 10)));
}

} // namespace

fbapi::MetadataHandle FbStatement::buildInput(QByteArray &buffer)
{
    const int n = m_sql.parameters.size();
    // No parameters: an empty handle tells execute() and open() to send no input message.
    if (n == 0)
        return {};
    // Every parameter must be bound, even to a null QVariant, before any execute or open.
    for (int i = 0; i < n; ++i) {
        if (!m_bound[i])
            throw FbError(QStringLiteral("parameter :%1 is not bound").arg(m_sql.parameters[i]));
    }
    // The message is laid out for the values we hold (text, integer, double,
    // timestamp); the engine converts them to the columns' types.
    QVector<QByteArray> texts(n);
    // The texts encoded in the first pass stay in texts, declared outside this lambda, until the
    // second pass copies them into the buffer.
    return fbapi::guarded([&] {
        fbapi::Status st;
        const fbapi::MetadataHandle declared(m_statement->getInputMetadata(&st));
        fbapi::MetadataBuilderHandle b(declared->getBuilder(&st));
        for (int i = 0; i < n; ++i) {
            const QVariant &v = m_values[i];
            const unsigned idx = static_cast<unsigned>(i);
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::Short:
            case QMetaType::Bool:
                // Adding 1 to an SQL type marks it nullable, so the null flag written below is
                // honoured; a bool travels as the integer 0 or 1.
                b->setType(&st, idx, SQL_INT64 + 1);
                b->setScale(&st, idx, 0);
                b->setLength(&st, idx, sizeof(ISC_INT64));
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                b->setType(&st, idx, SQL_DOUBLE + 1);
                b->setScale(&st, idx, 0);
                b->setLength(&st, idx, sizeof(double));
                break;
            case QMetaType::QDateTime:
            case QMetaType::QDate:
                // A QDate is sent as a timestamp at the start of that day.
                b->setType(&st, idx, SQL_TIMESTAMP + 1);
                b->setLength(&st, idx, sizeof(ISC_TIMESTAMP));
                break;
            default: {
                // Text, and NULL of any kind, travel as UTF8 text.
                texts[i] = v.isNull() ? QByteArray() : v.toString().toUtf8();
                // The value travels with a 16-bit length: a longer text would
                // arrive cut to the remainder, without any error.
                if (texts[i].size() > 0xFFFF) {
                    throw FbError(QStringLiteral("parameter :%1: a text of %2 bytes is too long for a statement value")
                                      .arg(m_sql.parameters[i])
                                      .arg(texts[i].size()));
                }
                b->setType(&st, idx, SQL_VARYING + 1);
                b->setCharSet(&st, idx, 4 /* UTF8 */);
                // The declared length is at least 1 byte; an empty text still sends a length
                // prefix of 0.
                b->setLength(&st, idx, static_cast<unsigned>(qMax<qsizetype>(texts[i].size(), 1)));
                break;
            }
            }
        }
        fbapi::MetadataHandle meta(b->getMetadata(&st));
        // The builder is given back as soon as the metadata exists; filling the buffer needs only
        // the metadata.
        b.reset();
        // Zero-filled to the message length, so bytes no value covers stay zero.
        buffer.fill('\0', static_cast<int>(meta->getMessageLength(&st)));
        char *buf = buffer.data();
        for (int i = 0; i < n; ++i) {
            const QVariant &v = m_values[i];
            const unsigned idx = static_cast<unsigned>(i);
            short *nullFlag = reinterpret_cast<short *>(buf + meta->getNullOffset(&st, idx));
            char *data = buf + meta->getOffset(&st, idx);
            // A null flag of -1 means NULL and 0 a value; a null value writes no data bytes.
            const bool isNull = !v.isValid() || v.isNull();
            *nullFlag = isNull ? -1 : 0;
            if (isNull)
                continue;
            // Masking off the low bit drops the nullable marker before the type is matched.
            switch (meta->getType(&st, idx) & ~1u) {
            case SQL_INT64: {
                const ISC_INT64 x = v.toLongLong();
                std::memcpy(data, &x, sizeof x);
                break;
            }
            case SQL_DOUBLE: {
                const double x = v.toDouble();
                std::memcpy(data, &x, sizeof x);
                break;
            }
            case SQL_TIMESTAMP: {
                const QDateTime dt = v.typeId() == QMetaType::QDate ? v.toDate().startOfDay() : v.toDateTime();
                const ISC_TIMESTAMP ts = encodeTimestamp(dt);
                std::memcpy(data, &ts, sizeof ts);
                break;
            }
            default: {
                // A VARYING slot is a 16-bit length followed by the bytes: abc is written as 3,
                // then a, b, c.
                const unsigned short len = static_cast<unsigned short>(texts[i].size());
                std::memcpy(data, &len, sizeof len);
                std::memcpy(data + sizeof len, texts[i].constData(), len);
                break;
            }
            }
        }
        return meta;
    });
}

void FbStatement::execute(FbTransaction &tra)
{
    // Any open cursor is closed first; its remaining rows are then gone.
    close();
    QByteArray inBuf;
    const fbapi::MetadataHandle inMeta = buildInput(inBuf);
    fbapi::guarded([&] {
        fbapi::Status st;
        m_statement->execute(&st, tra.handle(), inMeta.get(), inMeta ? inBuf.data() : nullptr, m_outMeta.get(),
            m_outMeta ? m_row.data() : nullptr);
    });
    // For a statement with output, the single row is in m_row now without any cursor, so value()
    // works but blob columns throw because m_cursorTra is null.
    m_hasRow = static_cast<bool>(m_outMeta);
}

void FbStatement::open(FbTransaction &tra)
{
    close();
    QByteArray inBuf;
    const fbapi::MetadataHandle inMeta = buildInput(inBuf);
    fbapi::guarded([&] {
        fbapi::Status st;
        m_cursor.reset(m_statement->openCursor(
            &st, tra.handle(), inMeta.get(), inMeta ? inBuf.data() : nullptr, m_outMeta.get(), 0));
    });
    m_cursorTra = &tra;
    // No row is current until next() fetches one.
    m_hasRow = false;
}

bool FbStatement::next()
{
    if (!m_cursor) {
        m_hasRow = false;
        return false;
    }
    const int r = fbapi::guarded([&] {
        fbapi::Status st;
        return m_cursor->fetchNext(&st, m_row.data());
    });
    // Any result other than RESULT_OK ends the rows: the cursor is closed, so later calls return
    // false without calling the engine.
    m_hasRow = r == IStatus::RESULT_OK;
    if (!m_hasRow)
        close();
    return m_hasRow;
}

void FbStatement::close()
{
    // A blob of a later row must not be read through a transaction that may
    // be gone by then (and execute() leaves rows that come from no cursor).
    m_cursorTra = nullptr;
    // A cursor whose transaction ended already cannot be closed, only dropped.
    fbapi::endQuietly(m_cursor, [](IResultSet *c, ThrowStatusWrapper *st) { c->close(st); });
}

QStringList FbStatement::columnNames() const
{
    QStringList names;
    for (const Column &c : m_columns)
        names << c.name;
    return names;
}

int FbStatement::columnIndex(const QString &name) const
{
    // Names compare case-insensitively and the first match wins; -1 when none matches.
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant FbStatement::value(int column) const
{
    // Throws before the first next(), after the last row, and for an index outside m_columns.
    if (!m_hasRow || column < 0 || column >= m_columns.size())
        throw FbError(QStringLiteral("no value for column %1").arg(column));
    return decode(m_columns[column]);
}

QVariant FbStatement::value(const QString &column) const
{
    const int i = columnIndex(column);
    if (i < 0)
        throw FbError(QStringLiteral("the result has no column %1").arg(column));
    return value(i);
}

QVariant FbStatement::decode(const Column &c) const
{
    const char *buf = m_row.constData();
    // A nonzero null flag gives an invalid QVariant.
    if (*reinterpret_cast<const short *>(buf + c.nullOffset) != 0)
        return QVariant();
    const char *data = buf + c.offset;
    // A negative scale divides by ten once per step: raw 12345 with scale -2 gives the double
    // 123.45, while scale 0 or above returns the raw integer.
    auto scaled = [&](qint64 raw) -> QVariant {
        if (c.scale >= 0)
            return QVariant(raw);
        double d = double(raw);
        for (int s = c.scale; s < 0; ++s)
            d /= 10.0;
        return QVariant(d);
    };
    switch (c.type & ~1u) {
    case SQL_VARYING: {
        unsigned short len;
        std::memcpy(&len, data, sizeof len);
        // OCTETS values come back as unconverted bytes.
        if (c.charSet == 1 /* OCTETS */)
            return QByteArray(data + sizeof len, len);
        return QString::fromUtf8(data + sizeof len, len);
    }
    case SQL_TEXT: {
        // Fixed-length text comes padded with blanks.
        const int len = static_cast<int>(c.length);
        if (c.charSet == 1)
            return QByteArray(data, len);
        QString s = QString::fromUtf8(data, len);
        // Stripping the blank padding also strips any blanks the stored value itself ended with.
        while (s.endsWith(QLatin1Char(' ')))
            s.chop(1);
        return s;
    }
    case SQL_SHORT: {
        short x;
        std::memcpy(&x, data, sizeof x);
        // Without a scale, SMALLINT and INTEGER come back as int, whereas SQL_INT64 always goes
        // through scaled(), giving a qint64 for scale 0.
        return c.scale < 0 ? scaled(x) : QVariant(int(x));
    }
    case SQL_LONG: {
        ISC_LONG x;
        std::memcpy(&x, data, sizeof x);
        return c.scale < 0 ? scaled(x) : QVariant(int(x));
    }
    case SQL_INT64: {
        ISC_INT64 x;
        std::memcpy(&x, data, sizeof x);
        return scaled(x);
    }
    case SQL_FLOAT: {
        float x;
        std::memcpy(&x, data, sizeof x);
        return double(x);
    }
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        double x;
        std::memcpy(&x, data, sizeof x);
        return x;
    }
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, data, sizeof ts);
        return decodeTimestamp(ts);
    }
    case SQL_TYPE_DATE: {
        ISC_DATE d;
        std::memcpy(&d, data, sizeof d);
        unsigned y, mo, dd;
        fbapi::util()->decodeDate(d, &y, &mo, &dd);
        return QDate(int(y), int(mo), int(dd));
    }
    case SQL_TYPE_TIME: {
        ISC_TIME t;
        std::memcpy(&t, data, sizeof t);
        unsigned h, mi, s, f;
        fbapi::util()->decodeTime(t, &h, &mi, &s, &f);
        return QTime(int(h), int(mi), int(s), int(f / 10));
    }
    case SQL_BOOLEAN:
        // Any nonzero byte reads as true.
        return bool(*reinterpret_cast<const unsigned char *>(data));
    case SQL_BLOB: {
        ISC_QUAD id;
        std::memcpy(&id, data, sizeof id);
        // A blob is read through the transaction of the open cursor.
        if (!m_cursorTra)
            throw FbError(QStringLiteral("blob columns can only be read from a cursor"));
        QByteArray bytes;
        fbapi::guarded([&] {
            fbapi::Status st;
            fbapi::BlobHandle blob(m_connection->handle()->openBlob(&st, m_cursorTra->handle(), &id, 0, nullptr));
            char chunk[16384];
            // The whole blob is read into memory 16 KB at a time; every result other than
            // RESULT_NO_DATA appends the bytes got.
            for (;;) {
                unsigned got = 0;
                const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
                if (r == IStatus::RESULT_NO_DATA)
                    break;
                bytes.append(chunk, static_cast<int>(got));
            }
            // consume() forgets the blob only when close succeeds; otherwise the handle releases
            // it as the lambda exits.
            blob.consume([&](IBlob *b) { b->close(&st); });
        });
        // Sub-type 1 is text and is decoded as UTF8; every other sub-type returns raw bytes.
        if (c.subType == 1)
            return QString::fromUtf8(bytes);
        return bytes;
    }
    default:
        // Any type not listed throws, naming the type number and the column.
        throw FbError(QStringLiteral("unsupported column type %1 of %2").arg(c.type).arg(c.name));
    }
}

} // namespace qv::db
