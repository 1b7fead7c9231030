#pragma once

#include <QStringList>

// quorvane-db backup DATABASE FILE
// quorvane-db restore FILE DATABASE [--force]
// args: what follows the verb. Each returns the exit code.
int backupCommand(const QStringList &args);
int restoreCommand(const QStringList &args);
