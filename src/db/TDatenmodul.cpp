#include "db/TDatenmodul.h"

#include "db/SqlQuery.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qv::db {

TDatenmodul::TDatenmodul(QObject *parent) : GridSource(parent)
{ }

TDatenmodul::~TDatenmodul()
{
    Disconnect();
}

bool TDatenmodul::ConnectToDatabase(
    const QString &ServerName, const QString &DatabaseName, const QString &DllDirectory, int PortNumber)
{
    Q_UNUSED(DllDirectory);
    FbConnectionParams p;
    p.server = ServerName;
    p.port = PortNumber;
    p.database = DatabaseName;
    // A reconnect (after a restore) logs in as the connection did before,
    // with the password settings.ini may have named.
    p.password = m_connection.params().password;
    return ConnectToDatabase(p);
}

bool TDatenmodul::ConnectToDatabase(const FbConnectionParams &params)
{
    m_lastConnectError.clear();
    try {
        Disconnect();
        m_connection.attach(params);
    } catch (const std::exception &e) {
        m_lastConnectError = QString::fromUtf8(e.what());
    }
    return m_connection.isAttached();
}

void TDatenmodul::Disconnect()
{
    // The grids end their cursors before the attachment goes.
    emit disconnecting();
    try {
        m_connection.detach();
    } catch (...) { }
}

QString TDatenmodul::GetUsernameForNumber(int Nummer)
{
    SqlQuery q(m_connection, QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = :USERNUMBER"));
    q.bind(QStringLiteral("USERNUMBER"), Nummer);
    q.exec();
    QString name;
    if (q.next())
        name = q.value(0).toString();
    if (name.isEmpty())
        name = QStringLiteral("%1").arg(Nummer, 3, 10, QLatin1Char('0'));
    return name;
}

void TDatenmodul::UpdateOneTableDataRecord(const QString &Tabelle, const QString &Feld, const QString &FeldWert,
    const QString &Bedingung, const QString &BedingungWert)
{
    updateOne(Tabelle, Feld, FeldWert, Bedingung, BedingungWert);
}

void TDatenmodul::UpdateOneTableDataRecord(const QString &Tabelle, const QString &Feld, qint64 FeldWert,
    const QString &Bedingung, const QString &BedingungWert)
{
    updateOne(Tabelle, Feld, FeldWert, Bedingung, BedingungWert);
}

void TDatenmodul::updateOne(const QString &Tabelle, const QString &Feld, const QVariant &value,
    const QString &Bedingung, const QString &BedingungWert)
{
    // The condition value is a workstation key or a row's key: digits only.
    // It is bound as a parameter all the same, and the names are quoted, so
    // no text given here can become part of the statement. Anchored to the
    // whole text: "$" alone would also let a trailing line break through.
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]+")));
    if (!digits.match(BedingungWert).hasMatch())
        throw FbError(QStringLiteral("refused update of %1.%2: the condition value \"%3\" is not a number")
                          .arg(Tabelle, Feld, BedingungWert));
    SqlQuery q(m_connection,
        QStringLiteral("UPDATE ") + QuoteIdentifier(Tabelle) + QStringLiteral(" SET ") + QuoteIdentifier(Feld)
            + QStringLiteral(" = :VALUE WHERE ") + QuoteIdentifier(Bedingung) + QStringLiteral(" = :CONDITION"));
    q.bind(QStringLiteral("VALUE"), value).bind(QStringLiteral("CONDITION"), BedingungWert);
    q.exec();
}

QString TDatenmodul::databaseInformation() const
{
    const FbConnectionParams &p = m_connection.params();
    QString text;
    if (!p.server.isEmpty())
        text = QStringLiteral("server=") + p.server + QStringLiteral("  database=") + p.database;
    else
        text = QStringLiteral("database=") + QFileInfo(p.database).fileName();
    return text.toLower();
}

} // namespace qv::db
