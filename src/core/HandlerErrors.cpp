/*
 * Sends errors thrown by wrapped handlers to one replaceable sink, kept in a function-local
 * static. When no sink is set, it logs a qCritical message instead. ErrorLine formats such an
 * error as one log line, with type names demangled and cut to their last component.
 */
#include "core/HandlerErrors.h"

#include <QDebug>
#include <QObject>

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace qv::core {

namespace {
QString typeName(const std::type_info &type)
{
    int status = 0;
    char *readable = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // If demangling fails, status is nonzero and the mangled name is used; freeing the null buffer
    // in that case does nothing.
    QString name = QString::fromLatin1(status == 0 && readable ? readable : type.name());
    std::free(readable);
    // Keep the class name without its namespaces.
    const int colon = name.lastIndexOf(QLatin1String("::"));
    return colon >= 0 ? name.mid(colon + 2) : name;
}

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

QString ErrorLine(const QObject *sender, const std::exception *error, const char *kind)
{
    const QString senderName = sender ? QString::fromLatin1(sender->metaObject()->className()) : QStringLiteral("?");
    // typeid on the dereferenced error gives its dynamic type, so a derived exception is logged
    // under its own class, not as std::exception.
    const QString errorType = error ? typeName(typeid(*error)) : QString::fromLatin1(kind ? kind : "unknown");
    const QString message = error ? QString::fromUtf8(error->what()) : QStringLiteral("unknown error");
    QString senderShort = senderName;
    const int colon = senderShort.lastIndexOf(QLatin1String("::"));
    if (colon >= 0)
        senderShort = senderShort.mid(colon + 2);
    // Line breaks in the message become blanks, so the entry stays on one log line.
    return QStringLiteral("# Sender: ") + senderShort + QStringLiteral(" - Typ: ") + errorType
        + QStringLiteral(" - Error: ") + QString(message).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

} // namespace qv::core
