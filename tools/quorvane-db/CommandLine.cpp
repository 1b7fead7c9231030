/*
 * Shared helpers of the quorvane-db verbs: one-line error reporting, recognising and wording the
 * embedded engine's held-file error, and taking the server options out of a verb's arguments.
 */
#include "CommandLine.h"

#include <QDir>

#include <cstdio>

int fail(const QString &message)
{
    std::fprintf(stderr, "quorvane-db: %s\n", qPrintable(message));
    return 1;
}

bool heldByAnotherProgram(const QString &engineMessage)
{
    // Any engine message containing "already opened", in any case, counts as held.
    return engineMessage.contains(QLatin1String("already opened"), Qt::CaseInsensitive);
}

QString heldText(const QString &database)
{
    return QStringLiteral("%1 is open in another program; close Quorvane 6 first")
        .arg(QDir::toNativeSeparators(database));
}

ServerOption takeServerOption(QStringList &args)
{
    ServerOption out;
    QString address;
    QString password;
    bool passwordGiven = false;
    // i does not advance after a removal, because the next word moves into slot i. With {"x",
    // "--server", "h:db", "--password", "p"}, only {"x"} is left. A repeated option keeps its last
    // value.
    for (qsizetype i = 0; i < args.size();) {
        const bool isServer = args[i] == QLatin1String("--server");
        const bool isPassword = args[i] == QLatin1String("--password");
        if (!isServer && !isPassword) {
            ++i;
            continue;
        }
        // An option that is the last word has no value. The error returns at once, with earlier
        // pairs already removed.
        if (i + 1 >= args.size()) {
            out.error = args[i] + QStringLiteral(" needs a value");
            return out;
        }
        (isServer ? address : password) = args[i + 1];
        passwordGiven = passwordGiven || isPassword;
        args.remove(i, 2);
    }
    // Neither option gives an empty result with no error; --password alone is an error.
    if (address.isEmpty()) {
        if (passwordGiven)
            out.error = QStringLiteral("--password belongs to --server");
        return out;
    }
    out.server = qv::db::FbConnectionParams::fromServerAddress(address);
    if (!out.server) {
        out.error = QStringLiteral("%1: not a server database; write HOST[/PORT]:ALIAS-or-path").arg(address);
        return out;
    }
    // The password is set only when given, so otherwise the one fromServerAddress filled in stays.
    if (passwordGiven)
        out.server->password = password;
    return out;
}
