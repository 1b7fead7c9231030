#pragma once

#include "db/FbConnection.h"

#include <QObject>

namespace qv::db {

// What a page may know of the window's database: whether it is there, where
// a grid opens its read-only cursor (and the few short reads a page makes on
// the window's thread), where a worker attaches for a long read of its own,
// and when the connection is about to go. Writes go through the services.
class GridSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool isConnected() const = 0;
    // The window's connection, for reads only: a grid's cursor, a short look
    // at a few rows.
    virtual FbConnection &readConnection() = 0;
    // The current connection's attach parameters, for a worker's attachment.
    virtual FbConnectionParams params() const = 0;

signals:
    // The connection is about to go: whatever reads on it ends now.
    void disconnecting();
};

} // namespace qv::db
