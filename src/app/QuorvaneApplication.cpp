/*
 * Routes every event delivery through notify, so an exception thrown from any handler is caught
 * here. It is reported through the installed handler when there is one, otherwise as a critical
 * log line, instead of leaving the event loop.
 */
#include "app/QuorvaneApplication.h"

#include "core/HandlerErrors.h"

#include <QDebug>

namespace qv::app {

QuorvaneApplication::QuorvaneApplication(int &argc, char **argv) : QApplication(argc, argv) {}

QString QuorvaneApplication::errorLine(const QObject *sender, const std::exception *error, const char *kind)
{
    return qv::core::ErrorLine(sender, error, kind);
}

bool QuorvaneApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        if (m_handler)
            m_handler(receiver, &e, nullptr);
        else
            qCritical().noquote() << errorLine(receiver, &e);
    } catch (...) {
        if (m_handler)
            m_handler(receiver, nullptr, "unknown");
        else
            qCritical().noquote() << errorLine(receiver, nullptr, "unknown");
    }
    // A delivery that threw counts as not handled.
    return false;
}

} // namespace qv::app
