#pragma once

#include <QString>

#include <exception>
#include <functional>

class QObject;

namespace qv::core {

// Where an error goes that a control's handler did not handle itself: the
// program writes it to error.dat and goes on. Handlers are wrapped where
// they are connected, because an exception that unwinds through the
// toolkit's own frames would leave them half done.
class HandlerErrors {
public:
    using Sink = std::function<void(QObject *sender, const std::exception *error, const char *kind)>;
    static void setSink(Sink sink);
    // sender: the control whose signal ran the handler; error null with kind
    // "unknown" for anything that is no std::exception.
    static void report(QObject *sender, const std::exception *error, const char *kind);
};

// The error log's line for an error: "# Sender: <class> - Typ: <error type>
// - Error: <message>"; kind names what is no std::exception.
QString ErrorLine(const QObject *sender, const std::exception *error, const char *kind = nullptr);

// A handler of receiver's, wrapped so that what it throws is reported as
// coming from sender instead of unwinding through the toolkit.
template <typename C, typename... Args> auto guarded(QObject *sender, C *receiver, void (C::*handler)(Args...))
{
    return [sender, receiver, handler](Args... args) {
        try {
            (receiver->*handler)(args...);
        } catch (const std::exception &e) {
            HandlerErrors::report(sender, &e, nullptr);
        } catch (...) {
            HandlerErrors::report(sender, nullptr, "unknown");
        }
    };
}

// The same for a handler without arguments given as a function object.
template <typename F> auto guarded(QObject *sender, F handler)
{
    return [sender, handler]() mutable {
        try {
            handler();
        } catch (const std::exception &e) {
            HandlerErrors::report(sender, &e, nullptr);
        } catch (...) {
            HandlerErrors::report(sender, nullptr, "unknown");
        }
    };
}

} // namespace qv::core
