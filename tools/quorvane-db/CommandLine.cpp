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
    return engineMessage.contains(QLatin1String("already opened"), Qt::CaseInsensitive);
}

QString heldText(const QString &database)
{
    return QStringLiteral("%1 is open in another program; close Quorvane 6 first")
        .arg(QDir::toNativeSeparators(database));
}
