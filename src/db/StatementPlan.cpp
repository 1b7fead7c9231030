/*
 * Prepares the text directly through the client library in its own read-only read-committed
 * transaction. It asks for the legacy or detailed plan and returns it trimmed. A failure to
 * prepare becomes text instead of an exception. The status is disposed of and the transaction
 * committed on both paths.
 */
#include "db/StatementPlan.h"

#include "db/FbConnection.h"
#include "db/FbStatement.h"

#include <firebird/Interface.h>

namespace qv::db {

QString StatementPlan(FbConnection &connection, const QString &sql, bool detailed)
{
    // FbStatement keeps its handle to itself, so the text is prepared once
    // more through the client library.
    using namespace Firebird;
    IMaster *master = fb_get_master_interface();
    IStatus *raw = master->getStatus();
    ThrowStatusWrapper status(raw);
    QString plan;
    FbTransaction tra(connection, FbTransaction::Kind::ReadOnlyCommitted);
    IStatement *st = nullptr;
    try {
        // Named parameters are turned into positional ones before the engine sees the text.
        const QByteArray text = NamedSql::parse(sql).positional.toUtf8();
        st = connection.handle()->prepare(&status, tra.handle(), 0, text.constData(), 3,
            detailed ? IStatement::PREPARE_PREFETCH_DETAILED_PLAN : IStatement::PREPARE_PREFETCH_LEGACY_PLAN);
        const char *p = st->getPlan(&status, detailed);
        // A null plan gives an empty string.
        plan = QString::fromUtf8(p ? p : "").trimmed();
        st->free(&status);
    } catch (const FbException &e) {
        char text[1024];
        // The message is cut to fit the buffer.
        master->getUtilInterface()->formatStatus(text, sizeof text, e.getStatus());
        plan = QStringLiteral("(no plan: %1)").arg(QString::fromUtf8(text));
        if (st)
            st->release();
    }
    raw->dispose();
    tra.commit();
    return plan;
}

} // namespace qv::db
