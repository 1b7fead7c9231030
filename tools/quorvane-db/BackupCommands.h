#pragma once

#include <QStringList>

// quorvane-db backup DATABASE FILE
// quorvane-db backup --server HOST[/PORT]:DATABASE FILE      (FILE on the server)
// quorvane-db restore FILE DATABASE [--force]
// quorvane-db restore FILE --server HOST[/PORT]:DATABASE [--force]
// args: what follows the verb. Each returns the exit code.
int backupCommand(const QStringList &args);
int restoreCommand(const QStringList &args);
