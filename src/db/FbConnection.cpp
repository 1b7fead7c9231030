/*
 * Opens one Firebird attachment per FbConnection and runs transactions on it. FbConnectionParams
 * turns a host, port and database into the client library's connect string, or parses one back.
 * open() builds a parameter block from the params and then either attaches or creates the file.
 * FbTransaction starts with one of four fixed parameter blocks and rolls itself back on
 * destruction unless commit() succeeded. Every library object sits in an owning handle, so an
 * exception thrown midway leaves nothing unreleased.
 */
#include "db/FbConnection.h"

#include "db/FbApi.h"

#include <ibase.h>

using namespace Firebird;

namespace qv::db {

void initialiseClientLibrary()
{
    // Only loading the library is wanted here; the provider returned is not kept.
    fbapi::provider();
}

QString FbConnectionParams::connectString() const
{
    // No server means the embedded engine, which takes the bare file path.
    if (server.isEmpty())
        return database;
    QString s = server;
    // Example: server db1, port 3051, database stock gives db1/3051:stock; with port 3050 or 0 the
    // port is left out, giving db1:stock.
    if (port != 3050 && port > 0)
        s += QLatin1Char('/') + QString::number(port);
    return s + QLatin1Char(':') + database;
}

std::optional<FbConnectionParams> FbConnectionParams::fromServerAddress(const QString &text)
{
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    // The first colon splits host from database, so any later colon stays in the database part. A
    // colon at position 0 (no host) or at the end (no database) rejects the text. Example:
    // srv/3051:emp gives host srv, port 3051, database emp; without a slash the port keeps its
    // default.
    if (colon <= 0 || colon == text.size() - 1)
        return std::nullopt;
    FbConnectionParams p;
    QString host = text.left(colon).trimmed();
    p.database = text.mid(colon + 1).trimmed();
    const qsizetype slash = host.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        bool ok = false;
        p.port = host.mid(slash + 1).toInt(&ok);
        // A port that is not a number, such as srv/x:db, or that lies outside 1 to 65535 rejects
        // the whole text.
        if (!ok || p.port <= 0 || p.port > 65535)
            return std::nullopt;
        host.truncate(slash);
    }
    // Checked after trimming and cutting off the port, so /3051:db or a host of blanks is rejected
    // as well.
    if (host.isEmpty() || p.database.isEmpty())
        return std::nullopt;
    p.server = host;
    return p;
}

namespace {

fbapi::XpbBuilderHandle makeDpb(fbapi::Status &st, const FbConnectionParams &p, int pageSize)
{
    // Held from the start: any of the inserts below may throw.
    fbapi::XpbBuilderHandle dpb(fbapi::util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0));
    // Embedded mode checks no password but takes the user name for the rights
    // on the tables; they all belong to SYSDBA.
    dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.server.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    // Connection character set: texts are sent and read back as UTF8.
    dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
    // A positive page size means the database is being created; only then are the page size and
    // the UTF8 default character set put in.
    if (pageSize > 0) {
        dpb->insertInt(&st, isc_dpb_page_size, pageSize);
        dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
    }
    return dpb;
}

} // namespace

FbConnection::FbConnection() = default;

FbConnection::~FbConnection()
{
    try {
        detach();
    } catch (...) {
        // Nothing sensible is left to do with a failing detach at destruction.
    }
}

void FbConnection::attach(const FbConnectionParams &params)
{
    open(params, 0);
}

void FbConnection::create(const FbConnectionParams &params, int pageSize)
{
    open(params, pageSize);
}

void FbConnection::open(const FbConnectionParams &params, int pageSize)
{
    // Any previous attachment is dropped first. m_params is set only after success, so after a
    // failed open the connection is detached and params() still returns the earlier values.
    detach();
    fbapi::guarded([&] {
        fbapi::Status st;
        const fbapi::XpbBuilderHandle dpb = makeDpb(st, params, pageSize);
        const QByteArray where = params.connectString().toUtf8();
        const unsigned length = dpb->getBufferLength(&st);
        const unsigned char *buffer = dpb->getBuffer(&st);
        m_attachment.reset(pageSize > 0 ? fbapi::provider()->createDatabase(&st, where.constData(), length, buffer)
                                        : fbapi::provider()->attachDatabase(&st, where.constData(), length, buffer));
    });
    m_params = params;
}

void FbConnection::detach()
{
    // A broken link (server gone) cannot be detached cleanly; the attachment
    // is then only dropped.
    fbapi::endQuietly(m_attachment, [](IAttachment *att, ThrowStatusWrapper *st) { att->detach(st); });
}

void FbConnection::dropQuietly()
{
    fbapi::endQuietly(m_attachment, [](IAttachment *att, ThrowStatusWrapper *st) { att->dropDatabase(st); });
}

void FbConnection::executeImmediate(const QString &sql)
{
    // If execute throws, the local transaction is rolled back by its destructor; commit runs only
    // after success.
    FbTransaction tra(*this, FbTransaction::Kind::Write);
    fbapi::guarded([&] {
        fbapi::Status st;
        const QByteArray text = sql.toUtf8();
        handle()->execute(&st, tra.handle(), 0, text.constData(), SQL_DIALECT_V6, nullptr, nullptr, nullptr, nullptr);
    });
    tra.commit();
}

IAttachment *FbConnection::handle() const
{
    if (!m_attachment)
        throw FbError(QStringLiteral("not connected to a database"));
    return m_attachment.get();
}

// --- FbTransaction -------------------------------------------------------

FbTransaction::FbTransaction(FbConnection &connection, Kind kind) : m_connection(&connection)
{
    // Write is the only kind that waits for a lock, bounded by its isc_tpb_lock_timeout entry; the
    // other three use nowait and fail at once on a conflict. Write and ReadOnlyCommitted read
    // committed record versions, while the Snapshot kinds use concurrency.
    static const unsigned char writeTpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
        isc_tpb_rec_version, isc_tpb_wait, isc_tpb_lock_timeout, 1, 10};
    static const unsigned char readTpb[]
        = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
    static const unsigned char snapshotReadTpb[]
        = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_nowait};
    static const unsigned char snapshotWriteTpb[]
        = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_nowait};
    fbapi::guarded([&] {
        fbapi::Status st;
        const auto start = [&](const unsigned char *tpb, unsigned length) {
            m_handle.reset(connection.handle()->startTransaction(&st, length, tpb));
        };
        switch (kind) {
        case Kind::Write:
            start(writeTpb, sizeof writeTpb);
            break;
        case Kind::ReadOnlyCommitted:
            start(readTpb, sizeof readTpb);
            break;
        case Kind::SnapshotRead:
            start(snapshotReadTpb, sizeof snapshotReadTpb);
            break;
        case Kind::SnapshotWrite:
            start(snapshotWriteTpb, sizeof snapshotWriteTpb);
            break;
        }
    });
}

FbTransaction::FbTransaction(FbTransaction &&other) noexcept = default;

FbTransaction::~FbTransaction()
{
    // A transaction still active is rolled back here; after a successful commit the handle is
    // already empty.
    rollback();
}

void FbTransaction::commit()
{
    // A commit that fails (a lock conflict, a constraint checked at the end)
    // leaves the transaction active: it stays ours, to be rolled back.
    fbapi::guarded([&] {
        fbapi::Status st;
        m_handle.consume([&](ITransaction *t) { t->commit(&st); });
    });
}

void FbTransaction::rollback()
{
    fbapi::endQuietly(m_handle, [](ITransaction *t, ThrowStatusWrapper *st) { t->rollback(st); });
}

ITransaction *FbTransaction::handle() const
{
    if (!m_handle)
        throw FbError(QStringLiteral("transaction is not active"));
    return m_handle.get();
}

} // namespace qv::db
