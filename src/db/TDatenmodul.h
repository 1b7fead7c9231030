#pragma once

#include "db/FbConnection.h"
#include "db/GridSource.h"

#include <QObject>
#include <QString>

namespace qv::db {

// The data module: the window's database connection and the small helpers
// every part of the program shares. The grids that show its rows own their
// queries and end them when it disconnects.
class TDatenmodul : public GridSource {
    Q_OBJECT
public:
    explicit TDatenmodul(QObject *parent = nullptr);
    ~TDatenmodul() override;

    // (Re)connects; never throws. An empty server name opens the local file
    // through the embedded engine. The client library comes from the system,
    // so DllDirectory is only kept for the record. The password is the one
    // the last connection used (the standard one at first).
    bool ConnectToDatabase(
        const QString &ServerName, const QString &DatabaseName, const QString &DllDirectory, int PortNumber);
    // The same with every attach parameter given, the password among them.
    bool ConnectToDatabase(const FbConnectionParams &params);
    void Disconnect();
    bool isConnected() const override { return m_connection.isAttached(); }
    // Why the last connect failed, for the error log.
    QString lastConnectError() const { return m_lastConnectError; }

    FbConnection &connection() { return m_connection; }
    FbConnection &readConnection() override { return m_connection; }
    FbConnectionParams params() const override { return m_connection.params(); }

    QString GetUsernameForNumber(int Nummer);

    // Sets one column of the rows whose condition column equals the condition
    // value. The value is written into the statement text, so anything but
    // digits is refused.
    void UpdateOneTableDataRecord(const QString &Tabelle, const QString &Feld, const QString &FeldWert,
        const QString &Bedingung, const QString &BedingungWert);
    void UpdateOneTableDataRecord(const QString &Tabelle, const QString &Feld, qint64 FeldWert,
        const QString &Bedingung, const QString &BedingungWert);

    // The text of the database page's information tool-tip.
    QString databaseInformation() const;

private:
    void updateOne(const QString &Tabelle, const QString &Feld, const QVariant &value, const QString &Bedingung,
        const QString &BedingungWert);

    FbConnection m_connection;
    QString m_lastConnectError;
};

} // namespace qv::db
