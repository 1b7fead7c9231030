#pragma once

// Owning handles for the interfaces the client library hands out.
//
// Every interface we get from the library must be given back exactly once:
// reference-counted ones (attachment, transaction, statement, cursor, blob,
// message metadata and its builder) with release(), the disposable ones
// (status, parameter block builder) with dispose(). A handle does that when
// it goes, so an error thrown half-way through a sequence of calls leaves
// nothing behind.
//
// Some calls end the object themselves when they succeed: IAttachment::detach,
// ITransaction::commit and rollback, IStatement::free, IResultSet::close and
// IBlob::close. After such a call succeeded the pointer is dead and must not
// be released again; after it failed the object is still alive and is ours
// to release. consume() covers both.
//
// This header needs only the names of the interfaces, so the layer's own
// headers can hold handles without pulling in the library's declarations;
// the calls are made where the handle is dropped, in the layer's sources.

#include <utility>

namespace Firebird {
class IAttachment;
class IBlob;
class IMessageMetadata;
class IMetadataBuilder;
class IResultSet;
class IStatement;
class IStatus;
class ITransaction;
class IXpbBuilder;
} // namespace Firebird

namespace qv::db::fbapi {

struct ReleaseInterface {
    template <typename T> void operator()(T *p) const noexcept { p->release(); }
};

struct DisposeInterface {
    template <typename T> void operator()(T *p) const noexcept { p->dispose(); }
};

template <typename T, typename Drop = ReleaseInterface> class Handle {
public:
    Handle() noexcept = default;
    explicit Handle(T *p) noexcept : m_p(p) { }
    ~Handle() { reset(); }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    Handle(Handle &&other) noexcept : m_p(other.take()) { }
    Handle &operator=(Handle &&other) noexcept
    {
        if (this != &other)
            reset(other.take());
        return *this;
    }

    T *get() const noexcept { return m_p; }
    T *operator->() const noexcept { return m_p; }
    explicit operator bool() const noexcept { return m_p != nullptr; }

    // Gives the object back to the library and holds p instead.
    void reset(T *p = nullptr) noexcept
    {
        T *old = std::exchange(m_p, p);
        if (old)
            Drop{}(old);
    }

    // Lets go of the object without giving it back, for a caller that has
    // taken it over.
    [[nodiscard]] T *take() noexcept { return std::exchange(m_p, nullptr); }

    // Runs end(object), a call that frees the object when it succeeds. Only
    // when end returns is the pointer forgotten; when it throws the handle
    // still holds the live object and releases it in its turn.
    template <typename F> void consume(F &&end)
    {
        if (!m_p)
            return;
        end(m_p);
        m_p = nullptr;
    }

private:
    T *m_p = nullptr;
};

using AttachmentHandle = Handle<Firebird::IAttachment>;
using TransactionHandle = Handle<Firebird::ITransaction>;
using StatementHandle = Handle<Firebird::IStatement>;
using ResultSetHandle = Handle<Firebird::IResultSet>;
using BlobHandle = Handle<Firebird::IBlob>;
using MetadataHandle = Handle<Firebird::IMessageMetadata>;
using MetadataBuilderHandle = Handle<Firebird::IMetadataBuilder>;
using XpbBuilderHandle = Handle<Firebird::IXpbBuilder, DisposeInterface>;
using StatusHandle = Handle<Firebird::IStatus, DisposeInterface>;

} // namespace qv::db::fbapi
