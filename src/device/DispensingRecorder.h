#pragma once

#include "db/DispensingStatus.h"
#include "db/DispensingTable.h"
#include "device/DeviceContext.h"
#include "device/StoredEndReports.h"

#include <QDateTime>

namespace qv::device {

// Writes what the controllers report about running and ended dispensings
// into the orders table: the start, the running quantity, and the final
// result (or a new row for a dispensing without order).
class DispensingRecorder {
public:
    explicit DispensingRecorder(DeviceContext context) : m_ctx(context), m_orders(context.db), m_storedEnds(context.db) {}

    // Every report of a point passes here before it is handled: a request
    // for release means the dispensing stored last there is over, so an end
    // reported next is a new dispensing. Throws when that cannot be
    // recorded; the report is then handed on again.
    void PointReported(const PointReport &report);

    void HandleNoDispensing(const PointReport &report);
    void HandleDispensingRunning(const PointReport &report);
    void HandleDispensingEnded(const PointReport &report);

    void StoreDispensingStart(const PointReport &report);
    void StoreDispensingProgress(const PointReport &report);
    void StoreFinishedDispensing(const PointReport &report, qv::db::DispensingStatus resultStatus);

    // The date and time a controller sent (DDMMYY, HHMM); now when it is not
    // a valid date and time.
    static QDateTime TelegramDateTime(const QString &date, const QString &time);
    // Both read inside tra when one is given.
    QString OperatorName(int operatorNumber, qv::db::FbTransaction *tra = nullptr);
    QString ProductName(int product, qv::db::FbTransaction *tra = nullptr);

private:
    DeviceContext m_ctx;
    qv::db::DispensingTable m_orders;
    StoredEndReports m_storedEnds;
};

} // namespace qv::device
