#pragma once

#include <QString>

// What the verbs of quorvane-db share.

// Prints "quorvane-db: " and the message on standard error; returns 1.
int fail(const QString &message);

// The embedded engine keeps a database file to the one process that has it
// open; another gets a message saying so.
bool heldByAnotherProgram(const QString &engineMessage);
QString heldText(const QString &database);

#include "db/FbConnection.h"

#include <QStringList>

#include <optional>

// "--server HOST[/PORT]:DATABASE" and "--password P", taken out of args:
// the database on that server (logged in as SYSDBA with P, or our servers'
// password), nothing when no --server stands there. error tells what
// could not be read.
struct ServerOption {
    std::optional<qv::db::FbConnectionParams> server;
    QString error;
};
ServerOption takeServerOption(QStringList &args);
