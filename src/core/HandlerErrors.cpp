#include "core/HandlerErrors.h"

#include <QDebug>
#include <QObject>

namespace qv::core {

namespace {
HandlerErrors::Sink &sink()
{
    static HandlerErrors::Sink s;
    return s;
}
} // namespace

void HandlerErrors::setSink(Sink s)
{
    sink() = std::move(s);
}

void HandlerErrors::report(QObject *sender, const std::exception *error, const char *kind)
{
    if (sink()) {
        sink()(sender, error, kind);
        return;
    }
    qCritical().noquote() << "unhandled error in a handler of" << (sender ? sender->metaObject()->className() : "?")
                          << ":" << (error ? error->what() : kind);
}

} // namespace qv::core
