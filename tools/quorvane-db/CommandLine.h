#pragma once

#include <QString>

// What the verbs of quorvane-db share.

// Prints "quorvane-db: " and the message on standard error; returns 1.
int fail(const QString &message);

// The embedded engine keeps a database file to the one process that has it
// open; another gets a message saying so.
bool heldByAnotherProgram(const QString &engineMessage);
QString heldText(const QString &database);
