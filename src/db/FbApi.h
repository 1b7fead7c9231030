#pragma once

// Private helpers around the Firebird OO API, shared by the layer's sources.

#include "db/FbError.h"
#include "db/FbHandles.h"

#include <firebird/Interface.h>

namespace qv::db::fbapi {

// Handle::consume() relies on detach, commit, rollback, free and close freeing
// their object when they succeed, as they do in the version 3 interfaces we
// build against. Later versions leave the object to be released after such a
// call; building against them needs consume() and its callers revisited.
static_assert(Firebird::IAttachment::VERSION == 3 && Firebird::ITransaction::VERSION == 3
        && Firebird::IStatement::VERSION == 3 && Firebird::IResultSet::VERSION == 3 && Firebird::IBlob::VERSION == 3,
    "close/commit/free/detach of these interfaces may not free the object: revisit Handle::consume");

Firebird::IMaster *master();
Firebird::IUtil *util();
Firebird::IProvider *provider();

// Makes sure the engine finds a writable lock folder before its first use.
void prepareEnvironment();

// One status object per call site; converts an engine error into FbError.
class Status {
public:
    Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::ThrowStatusWrapper *operator&() { return &m_wrapper; }
    Firebird::ThrowStatusWrapper *get() { return &m_wrapper; }

private:
    StatusHandle m_status; // declared first: the wrapper is built on it
    Firebird::ThrowStatusWrapper m_wrapper;
};

[[noreturn]] void rethrow(const Firebird::FbException &e);

// Runs f, turning the engine's exception into FbError.
template <typename F> auto guarded(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException &e) {
        rethrow(e);
    }
}

// Ends the object of h with a call that frees it on success (detach,
// rollback, free, close) where a failure cannot be reported any more: when
// cleaning up after another error, or when the link to the server is gone and
// the object can only be dropped. A failed call releases the object instead.
// h is empty afterwards either way.
template <typename T, typename D, typename End> void endQuietly(Handle<T, D> &h, End &&end) noexcept
{
    Handle<T, D> owned = std::move(h);
    try {
        Status st;
        owned.consume([&](T *p) { end(p, &st); });
    } catch (...) {
        // owned still holds the object and releases it on the way out.
    }
}

} // namespace qv::db::fbapi
