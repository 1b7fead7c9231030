#pragma once

#include "db/FbError.h"
#include "db/FbHandles.h"

#include <QString>

#include <functional>

#include <memory>
#include <optional>

namespace qv::db {

class FbConnection;

// Loads the client library. Its handlers for SIGINT and SIGTERM come with the
// first attach, so a program that ends on those signals itself keeps them
// from any handler (see app/TerminationSignals).
void initialiseClientLibrary();


// Where a database lives: a local file opened by the embedded engine when
// server is empty, otherwise an alias or path on a Firebird server.
struct FbConnectionParams {
    QString server;
    int port = 3050;
    QString database;
    QString user = QStringLiteral("SYSDBA");
    // The administrator password our servers are installed with; a server
    // set up with another one names it in settings.ini. The embedded engine
    // checks none.
    static inline const QString DefaultPassword = QStringLiteral("plumbrook");
    QString password = DefaultPassword;

    // The string the client library understands: "path" or "host/port:db".
    QString connectString() const;
    // A server database written as the client library writes it,
    // "HOST[/PORT]:DATABASE" (DATABASE an alias or a path on the server;
    // the port 3050 when not given). Nothing when the text is not of that
    // form or the port is no port.
    static std::optional<FbConnectionParams> fromServerAddress(const QString &text);
};

// A transaction; rolled back when it goes out of scope uncommitted.
class FbTransaction {
public:
    enum class Kind {
        Write, // read committed, waits briefly for locks, short-lived
        ReadOnlyCommitted, // read-only read committed: never pins old record versions
        SnapshotRead, // read-only snapshot (concurrency): sees the database as it began
        SnapshotWrite // snapshot that writes and never waits: a conflict fails at once
    };

    FbTransaction(FbConnection &connection, Kind kind);
    ~FbTransaction();
    FbTransaction(const FbTransaction &) = delete;
    FbTransaction &operator=(const FbTransaction &) = delete;
    FbTransaction(FbTransaction &&other) noexcept;

    void commit();
    void rollback();
    bool isActive() const { return static_cast<bool>(m_handle); }
    Firebird::ITransaction *handle() const;
    FbConnection &connection() const { return *m_connection; }

private:
    FbConnection *m_connection;
    fbapi::TransactionHandle m_handle;
};

// One attachment to a database.
class FbConnection {
public:
    FbConnection();
    ~FbConnection();
    FbConnection(const FbConnection &) = delete;
    FbConnection &operator=(const FbConnection &) = delete;

    void attach(const FbConnectionParams &params);
    // Creates a new UTF8 database file (fails when the file exists).
    void create(const FbConnectionParams &params, int pageSize = 8192);
    void detach();
    // Deletes the attached database (a half-made one); never throws.
    void dropQuietly();
    bool isAttached() const { return static_cast<bool>(m_attachment); }
    const FbConnectionParams &params() const { return m_params; }

    // Runs one statement without parameters in its own committed transaction
    // (DDL, scripts of the database creator).
    void executeImmediate(const QString &sql);

    Firebird::IAttachment *handle() const;

    // Told the text of every statement prepared on this connection (tests
    // count what a window runs); none by default.
    using StatementObserver = std::function<void(const QString &sql)>;
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }
    void notePrepared(const QString &sql) const
    {
        if (m_observer)
            m_observer(sql);
    }

private:
    // Attaches, or creates the file when a page size is given.
    void open(const FbConnectionParams &params, int pageSize);

    fbapi::AttachmentHandle m_attachment;
    FbConnectionParams m_params;
    StatementObserver m_observer;
};

} // namespace qv::db
