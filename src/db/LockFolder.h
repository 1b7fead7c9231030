#pragma once

#include <QString>
#include <QStringList>

namespace qv::db {

// Whether path is a folder (not a link to one) that this user owns and that
// nobody else may write to (for root, its own group root may). Lock files in a folder others can write to can
// be planted or removed under the engine's feet.
bool IsPrivateFolder(const QString &path);

// The lock folder for the embedded engine: an empty text when its own
// default (standard) may be used, which is when it is private, or missing
// and this process is root (the engine then makes it). Otherwise the first
// of candidates that is private, made with mode 0700 when missing; an empty
// text again when none is.
QString ChooseLockFolder(const QString &standard, const QStringList &candidates);

} // namespace qv::db
