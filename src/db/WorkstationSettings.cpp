/*
 * Reads a workstation's SETTINGS row and the ADMINISTRATION row into a TUsername record, filling
 * in defaults where a row is missing or a column is null. LoadWorkstationSettings first reads or
 * defaults the fields. It then checks the language, sets the display unit and decimals through
 * TUmrechnungsEinheit, and only after that inserts a new row, so the stored SPEECH is the checked
 * one. LoadAdministrationSettings returns false and changes nothing when its row is absent.
 */
#include "db/WorkstationSettings.h"

#include "db/SqlQuery.h"

namespace qv::db {

void TUmrechnungsEinheit::setUnit(const QString &unit)
{
    // The match ignores case, so "GAL" selects "gal". Any other text, including an empty one,
    // falls back to "ltr" with factor 1.
    const QString u = unit.toLower();
    if (u == QLatin1String("gal")) {
        Einheit = QStringLiteral("gal");
        Faktor = QStringLiteral("0.264172052");
    } else if (u == QLatin1String("pt")) {
        Einheit = QStringLiteral("pt");
        Faktor = QStringLiteral("2.11337642");
    } else if (u == QLatin1String("qt")) {
        Einheit = QStringLiteral("qt");
        Faktor = QStringLiteral("1.05668821");
    } else {
        Einheit = QStringLiteral("ltr");
        Faktor = QStringLiteral("1");
    }
    // Text and number always describe the same factor.
    FaktorZahl = Faktor.toDouble();
}

void TUmrechnungsEinheit::setDecimals(int decimals)
{
    // Nachkommastellen keeps the value exactly as given. The format names only 0, 1 and 3; 2 and
    // any other value, such as 5 or -1, get "0.00".
    Nachkommastellen = decimals;
    switch (decimals) {
    case 0:
        Ausgabeformat = QStringLiteral("0");
        break;
    case 1:
        Ausgabeformat = QStringLiteral("0.0");
        break;
    case 3:
        Ausgabeformat = QStringLiteral("0.000");
        break;
    default:
        Ausgabeformat = QStringLiteral("0.00");
        break;
    }
}

namespace {

// Looks the column up by name. A null gives nullValue; a non-null value that does not convert
// gives 0 through QVariant::toInt.
int intOf(const SqlQuery &q, const char *column, int nullValue = 0)
{
    const QVariant v = q.value(QString::fromLatin1(column));
    return v.isNull() ? nullValue : v.toInt();
}

} // namespace

WorkstationRow WorkstationSettings::LoadWorkstationSettings(TUsername &s, const QStringList &languageColumns,
                                                            const Environment &env)
{
    WorkstationRow row;
    SqlQuery q(m_connection,
               QStringLiteral("SELECT * FROM SETTINGS WHERE IDENTIFICATIONNUMBER = :IDENTIFICATIONNUMBER"));
    q.bind(QStringLiteral("IDENTIFICATIONNUMBER"), s.WorkstationKey);
    q.exec();
    QString unit;
    int decimals = 2;
    // With no row for this workstation key, the record comes from the environment: an empty
    // password, unit "ltr", all orders allowed, the last update check twenty days before env.today
    // at 00:00, and decimals left at 2. The order fields of row are not set here, and row.created
    // tells the caller.
    if (!q.next()) {
        row.created = true;
        s.Username = env.userName;
        s.Speech = env.systemLanguage;
        s.Passwort.clear();
        unit = QStringLiteral("ltr");
        s.OrderCheckValue = static_cast<int>(TAdminOrderCheck::oAllowAll);
        s.LastUpdateCheck = QDateTime(env.today.addDays(-20), QTime(0, 0));
    } else {
        // Null columns read as empty text or 0.
        s.Speech = q.value(QStringLiteral("SPEECH")).toString();
        s.Passwort = q.value(QStringLiteral("USERPASSWORD")).toString();
        unit = q.value(QStringLiteral("UNIT")).toString();
        // intOf maps a null DECIMALPLACE to 0, which setDecimals turns into the format "0" rather
        // than the two decimals a new row gets.
        decimals = intOf(q, "DECIMALPLACE");
        s.OrderCheckValue = intOf(q, "ORDERCHECK");
        s.LastUpdateCheck = q.value(QStringLiteral("UPDATEDATE")).toDateTime();
        row.orderNumberZero = intOf(q, "ORDERNUMBERZERO");
        row.orderPreselection = intOf(q, "ORDERPRESELECTION");
        row.orderQuality = intOf(q, "ORDERQUALITY");
        row.orderPosition = intOf(q, "ORDERPOSITION");
        row.orderText = intOf(q, "ORDERTEXT");
        row.exportHeadline = intOf(q, "EXPORTHEADLINE");
        row.exportSeparator = intOf(q, "EXPORTSEPARATOR");
        row.pelvor = intOf(q, "PELVOR");
        // Any non-zero PELVOR turns Gateway on.
        s.Gateway = row.pelvor != 0;
        row.barcode = intOf(q, "BARCODE");
        row.updateCheck = intOf(q, "UPDATECHECK");
        row.updateInterval = intOf(q, "UPDATEINTERVALL");
    }

    // Language columns carry a trailing underscore, so "DE" is kept only when "DE_" is listed. An
    // unlisted or empty language becomes "EN".
    if (!languageColumns.contains(s.Speech + QLatin1Char('_')))
        s.Speech = QStringLiteral("EN");
    s.Einheit.setUnit(unit);
    s.Einheit.setDecimals(decimals);

    // The insert binds the same "ltr" and 2 used as defaults above, so the new row matches the
    // record just filled. USERNAME comes from env only on this path.
    if (row.created) {
        SqlQuery insert(m_connection, QStringList{
                                          QStringLiteral("INSERT INTO SETTINGS"),
                                          QStringLiteral("("),
                                          QStringLiteral(" IDENTIFICATIONNUMBER,"),
                                          QStringLiteral(" USERNAME,"),
                                          QStringLiteral(" SPEECH,"),
                                          QStringLiteral(" UNIT,"),
                                          QStringLiteral(" DECIMALPLACE,"),
                                          QStringLiteral(" UPDATEDATE"),
                                          QStringLiteral(")"),
                                          QStringLiteral("VALUES"),
                                          QStringLiteral("("),
                                          QStringLiteral(" :IDENTIFICATIONNUMBER,"),
                                          QStringLiteral(" :USERNAME,"),
                                          QStringLiteral(" :SPEECH,"),
                                          QStringLiteral(" :UNIT,"),
                                          QStringLiteral(" :DECIMALPLACE,"),
                                          QStringLiteral(" :UPDATEDATE"),
                                          QStringLiteral(")"),
                                      });
        insert.bind(QStringLiteral("IDENTIFICATIONNUMBER"), s.WorkstationKey)
            .bind(QStringLiteral("USERNAME"), s.Username)
            .bind(QStringLiteral("SPEECH"), s.Speech)
            .bind(QStringLiteral("UNIT"), QStringLiteral("ltr"))
            .bind(QStringLiteral("DECIMALPLACE"), 2)
            .bind(QStringLiteral("UPDATEDATE"), s.LastUpdateCheck);
        insert.exec();
    }
    return row;
}

bool WorkstationSettings::LoadAdministrationSettings(TUsername &s, const QDate &today)
{
    // Only the row with ID 1 is read. Without it, false is returned and the record keeps its
    // previous values.
    SqlQuery q(m_connection, QStringLiteral("SELECT * FROM ADMINISTRATION WHERE ID = 1"));
    q.exec();
    if (!q.next())
        return false;
    s.Backup.ActiveBackup = intOf(q, "BACKUP_ACTIVE") != 0;
    s.Printing.Autoprinting = intOf(q, "PRINT_EACH") != 0;
    s.Printing.DefaultPrinter = intOf(q, "DEFAULT_PRINTER") != 0;
    s.Printing.Printer = q.value(QStringLiteral("PRINTER")).toString();
    s.Printing.Number = intOf(q, "PRINTINGS");
    const QVariant dir = q.value(QStringLiteral("BACKUP_DIRECTORY"));
    // Unlike the other columns, a null directory leaves the directory already in the record
    // unchanged.
    if (!dir.isNull())
        s.Backup.BackupDirectory = dir.toString();
    const QVariant last = q.value(QStringLiteral("BACKUP_DATE"));
    // A null BACKUP_DATE becomes ten days before today at 00:00.
    s.Backup.LastBackup = last.isNull() ? QDateTime(today.addDays(-10), QTime(0, 0)) : last.toDateTime();
    return true;
}

} // namespace qv::db
