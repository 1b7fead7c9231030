#include "db/SchemaUpgrade.h"

#include "db/DispensingSums.h"
#include "db/SqlQuery.h"
#include "db/TankMovements.h"

namespace qv::db {

const QVector<SchemaUpgrade::Step> &SchemaUpgrade::printingSteps()
{
    static const QVector<Step> steps = {
        {QStringLiteral("ALTER TABLE DISPENSINGDATA ADD PRINTED INTEGER DEFAULT 0"), QStringLiteral("ALTER # ")},
        // Rows that exist before the printing feature count as printed, so the
        // first scheduled printout does not print the whole history.
        {QStringLiteral("UPDATE DISPENSINGDATA SET PRINTED = 1"), QStringLiteral("UPDATE # ")},
        {QStringLiteral("ALTER TABLE ADMINISTRATION ADD PRINT_EACH INTEGER DEFAULT 0"), QStringLiteral("ALTER # ")},
        {QStringLiteral("ALTER TABLE ADMINISTRATION ADD DEFAULT_PRINTER INTEGER DEFAULT 1"),
            QStringLiteral("ALTER # ")},
        {QStringLiteral("ALTER TABLE ADMINISTRATION ADD PRINTER VARCHAR(100) COLLATE UTF8"),
            QStringLiteral("ALTER # ")},
        {QStringLiteral("ALTER TABLE ADMINISTRATION ADD PRINTINGS INTEGER DEFAULT 1"), QStringLiteral("ALTER # ")},
        {QStringLiteral("UPDATE ADMINISTRATION SET PRINT_EACH = 0, DEFAULT_PRINTER = 1, PRINTINGS = 1"),
            QStringLiteral("UPDATE # ")},
        {QStringLiteral("CREATE TABLE INTERVALL (\n"
                        "  ID VARCHAR(5) NOT NULL,\n"
                        "  DAY_VALUE INTEGER,\n"
                        "  HOUR_VALUE INTEGER,\n"
                        "  MINUTE_VALUE INTEGER,\n"
                        "CONSTRAINT PK_INTERVALL PRIMARY KEY (ID))"),
            QStringLiteral("CREATE # ")},
    };
    return steps;
}

const QVector<SchemaUpgrade::Text> &SchemaUpgrade::printingTexts()
{
    static const QVector<Text> texts = {
        {10000, QStringLiteral("Nach jeder Abgabe drucken"), QStringLiteral("Print after each dispensing")},
        {10010, QStringLiteral("Stunde"), QStringLiteral("Hour")},
        {10020, QStringLiteral("Minute"), QStringLiteral("Minute")},
        {10030, QStringLiteral("Anzeige drucken"), QStringLiteral("Print display")},
        {10040, QStringLiteral("Auswahl löschen"), QStringLiteral("Delete selection")},
        {10050, QStringLiteral("Standarddrucker"), QStringLiteral("Default printer")},
        {10060, QStringLiteral("Ausdrucke"), QStringLiteral("Number of prints")},
        {10070, QStringLiteral("Drucken"), QStringLiteral("Printing")},
        {10080, QStringLiteral("Täglich"), QStringLiteral("Daily")},
    };
    return texts;
}

const QVector<SchemaUpgrade::Text> &SchemaUpgrade::addedTexts()
{
    static const QVector<Text> texts = {
        {10100, QStringLiteral("Warnstand"), QStringLiteral("Warning level")},
        {10110, QStringLiteral("Tank auf Warnstand"), QStringLiteral("Tank at warning level")},
        {10120, QStringLiteral("Kapazität ändern"), QStringLiteral("Change capacity")},
        {10130, QStringLiteral("Der Tankinhalt fällt damit unter null"),
            QStringLiteral("This takes the tank level below zero")},
        {10140, QStringLiteral("Die erste Buchung eines Tanks muss ein Zugang sein"),
            QStringLiteral("The first booking of a tank must be an addition")},
        {10150, QStringLiteral("Die Datei gibt es schon. Soll sie ersetzt werden?"),
            QStringLiteral("The file exists already. Replace it?")},
        {10700, QStringLiteral("Sicherung läuft: %1 Zeilen, Tabelle %2"),
            QStringLiteral("Backup running: %1 lines, table %2")},
        {10710, QStringLiteral("Wiederherstellung läuft: %1 Zeilen, Tabelle %2"),
            QStringLiteral("Restore running: %1 lines, table %2")},
        {10720,
            QStringLiteral(
                "Die Datenbank wurde aus „%1“ wiederhergestellt. Die bisherige Datenbank bleibt als „%2“ erhalten."),
            QStringLiteral("The database was restored from \"%1\". The previous database is kept as \"%2\".")},
        {11200,
            QStringLiteral(
                "„%1“ ist keine Menge. Erlaubt sind Ziffern mit höchstens einem Dezimalzeichen, etwa %2 oder %3."),
            QStringLiteral("\"%1\" is not a quantity. Use digits with at most one decimal mark, such as %2 or %3.")},
        {11210,
            QStringLiteral("„%1“ ist keine Menge. Erlaubt sind Ziffern mit höchstens einem Dezimalzeichen, etwa %2."),
            QStringLiteral("\"%1\" is not a quantity. Use digits with at most one decimal mark, such as %2.")},
        {11220, QStringLiteral("Die Kapazität muss größer als 0 und höchstens %1 sein."),
            QStringLiteral("The capacity must be above 0 and at most %1.")},
        {11230, QStringLiteral("Der Warnstand muss zwischen 0 und %1 liegen."),
            QStringLiteral("The warning level must lie between 0 and %1.")},
        {11240, QStringLiteral("Damit fiele der Tankinhalt unter null, auf %1. Trotzdem buchen?"),
            QStringLiteral("This would take the tank level below zero, to %1. Book it anyway?")},
        {11250, QStringLiteral("Damit stiege der Tankinhalt auf %1, über die Kapazität von %2. Trotzdem buchen?"),
            QStringLiteral("This would raise the tank level to %1, above the capacity of %2. Book it anyway?")},
        {10730, QStringLiteral("Die Datenbank wurde nicht aus „%1“ wiederhergestellt, sie bleibt unverändert: %2"),
            QStringLiteral("The database was not restored from \"%1\" and stays as it was: %2")},
        {10750, QStringLiteral("Eine Sicherung oder Wiederherstellung läuft; bitte warten Sie, bis sie beendet ist."),
            QStringLiteral("A backup or restore is running; please wait until it has ended.")},
        {10760, QStringLiteral("Die Datei kann nicht importiert werden: %1"),
            QStringLiteral("The file cannot be imported: %1")},
        {10770,
            QStringLiteral(
                "Der Import wurde bei „%1“, Zeile %2 abgebrochen: %3. Was davor importiert wurde, bleibt erhalten."),
            QStringLiteral("The import stopped at \"%1\", row %2: %3. What was imported before it stays.")},
        {10780, QStringLiteral("%1 Abgabezeilen wurden nicht importiert, weil ihr Datum nicht lesbar ist: %2"),
            QStringLiteral("%1 dispensing rows were not imported because their date cannot be read: %2")},
        {10790, QStringLiteral("Der Import ist abgeschlossen."), QStringLiteral("The import has finished.")},
        {10800, QStringLiteral("Ein Sprachkürzel besteht aus zwei Buchstaben von A bis Z."),
            QStringLiteral("A language code is two letters from A to Z.")},
        {10810, QStringLiteral("Die Textdatei „%1“ kann nicht gelesen werden."),
            QStringLiteral("The text file \"%1\" cannot be read.")},
        {10820,
            QStringLiteral("Die Textdatei „%1“ beginnt nicht mit einem Sprachkürzel aus zwei Buchstaben von A bis Z; "
                           "es wurde nichts importiert."),
            QStringLiteral("The text file \"%1\" does not begin with a language code of two letters from A to Z; "
                           "nothing was imported.")},
        {10830, QStringLiteral("Englisch und Deutsch werden nicht aus einer Textdatei importiert."),
            QStringLiteral("English and German are not imported from a text file.")},
        {10840, QStringLiteral("Die Sprache %1 kann nicht hinzugefügt werden: %2"),
            QStringLiteral("The language %1 cannot be added: %2")},
        {10850, QStringLiteral("%1 Texte der Sprache %2 importiert."),
            QStringLiteral("%1 texts of the language %2 imported.")},
        {10860, QStringLiteral("Die Textdatei „%1“ kann nicht geschrieben werden: %2"),
            QStringLiteral("The text file \"%1\" cannot be written: %2")},
        {10900, QStringLiteral("Es ist kein Benutzerhandbuch installiert."),
            QStringLiteral("No user manual is installed.")},
        {10910, QStringLiteral("Falsches Passwort"), QStringLiteral("Wrong password")},
        // A serial port that did not open: no rights to it, or in use.
        {11000,
            QStringLiteral(
                "%1: Zugriff verweigert. Ihr Benutzer %2 darf diese Schnittstelle nicht benutzen: Der Administrator "
                "nimmt ihn in die Gruppe dialout auf (sudo adduser %2 dialout); danach neu anmelden."),
            QStringLiteral("%1: permission denied. Your user %2 may not use this port: the administrator adds it to "
                           "the group dialout (sudo adduser %2 dialout); then log in again.")},
        {11010, QStringLiteral("Die Schnittstelle gehört der Gruppe %1."),
            QStringLiteral("The port belongs to the group %1.")},
        {11020,
            QStringLiteral("%1: Die Schnittstelle wird von einem anderen Programm benutzt; nur ein Programm kann eine "
                           "Leitung bedienen."),
            QStringLiteral("%1: the port is in use by another program; only one program can serve a line.")},
        {11030, QStringLiteral("Keine Rechte: Gruppe dialout"), QStringLiteral("No rights: group dialout")},
        {11040, QStringLiteral("Von einem anderen Programm belegt"), QStringLiteral("In use by another program")},
        {11050, QStringLiteral("Nicht geöffnet"), QStringLiteral("Not opened")},
        // Where the backups of a server database lie.
        {11060, QStringLiteral("Datensicherung auf dem Server %1"), QStringLiteral("Backup on the server %1")},
        {11070,
            QStringLiteral("Die Datenbank liegt auf dem Server %1 im Ordner %2. Der Server schreibt und liest die "
                           "Sicherungsdateien selbst, in seinen Ordnern: Geben Sie Pfade auf dem Server an. Die "
                           "Wiederherstellung behält die bisherige Datenbank als %3 auf dem Server."),
            QStringLiteral("The database lies on the server %1 in the folder %2. The server writes and reads the "
                           "backup files itself, in its own folders: give paths on the server. A restore keeps the "
                           "previous database as %3 on the server.")},
        {11080, QStringLiteral("Dateien auf dem Server %1: Pfade gelten dort (die Datenbank liegt in %2)."),
            QStringLiteral("Files on the server %1: the paths are the server's (its database lies in %2).")},
        // The restore's question, and what the status bar says while it runs and after.
        {11300,
            QStringLiteral("Die Datenbank durch die Sicherung „%1“ vom %2 ersetzen? Die jetzigen Daten bleiben als "
                           "Sicherheitskopie „%3“ erhalten."),
            QStringLiteral("Replace the database by the backup \"%1\" of %2? The present data are kept as the safety "
                           "copy \"%3\".")},
        {11310, QStringLiteral("Wiederherstellung läuft: Eingaben sind bis zu ihrem Ende gesperrt"),
            QStringLiteral("Restore running: input is locked until it has ended")},
        {11320, QStringLiteral("Datenbank wiederhergestellt"), QStringLiteral("Database restored")},
        {11330, QStringLiteral("Wiederherstellung fehlgeschlagen"), QStringLiteral("Restore failed")},
        {11340, QStringLiteral("Ein Import läuft; die Datenbank kann erst nach seinem Ende wiederhergestellt werden."),
            QStringLiteral("An import is running; the database can be restored only after it has ended.")},
        // The import of the previous generation's file: what it would replace, what it skipped and kept.
        {11100,
            QStringLiteral("Die Datei würde %1 Einträge ersetzen, die in dieser Datenbank seit der Auslieferung "
                           "geändert wurden (unten: jetzt und in der Datei). Sollen sie durch die Werte der Datei "
                           "ersetzt werden? Nein behält sie, wie sie sind, und importiert alles andere."),
            QStringLiteral("The file would replace %1 entries that were changed in this database since it was "
                           "delivered (below: now, and in the file). Replace them with the file's values? No keeps "
                           "them as they are and imports everything else.")},
        {11110,
            QStringLiteral("%1 Zeilen wurden nicht importiert, weil ein Datum, eine Uhrzeit, eine Geräteadresse oder "
                           "eine Abgabestelle darin nicht lesbar ist: %2"),
            QStringLiteral("%1 rows were not imported because a date, a time, a controller address or a point in them "
                           "cannot be read: %2")},
        {11120, QStringLiteral("%1: jetzt „%2“, in der Datei „%3“"),
            QStringLiteral("%1: now \"%2\", in the file \"%3\"")},
        {11130, QStringLiteral("Geräteadresse %1, Abgabestelle %2"), QStringLiteral("Controller %1, point %2")},
        {11140, QStringLiteral("Volumen %1 l, Füllstand %2 l am %3"),
            QStringLiteral("capacity %1 l, level %2 l on %3")},
        {11150, QStringLiteral("Volumen %1 l, Füllstand %2 l"), QStringLiteral("capacity %1 l, level %2 l")},
        {11160, QStringLiteral("%1 in dieser Datenbank geänderte Einträge wurden beibehalten."),
            QStringLiteral("%1 entries changed in this database were kept as they were.")},
        // What the order entry corrected or cut, said beside the field.
        {11400, QStringLiteral("Höchstens %1 Zeichen: „%2“ nicht übernommen."),
            QStringLiteral("At most %1 characters: “%2” not taken.")},
        {11410, QStringLiteral("„%1“ ist keine Menge: auf %2 gesetzt."),
            QStringLiteral("“%1” is no quantity: set to %2.")},
        {11420, QStringLiteral("%1 liegt über dem Maximum von %2: auf %3 berichtigt."),
            QStringLiteral("%1 is above the maximum of %2: corrected to %3.")},
        {11430, QStringLiteral("%1 liegt unter dem Minimum von %2: auf %3 berichtigt."),
            QStringLiteral("%1 is below the minimum of %2: corrected to %3.")},
        {11440, QStringLiteral("Nicht angelegt: Wert prüfen."), QStringLiteral("Not created: check the value.")},
        {11600,
            QStringLiteral("Es ist kein Programm zum Anzeigen von PDF-Dateien installiert. Das Benutzerhandbuch ist "
                           "die Datei %1."),
            QStringLiteral("No program to show PDF files is installed. The user manual is the file %1.")},
        // An older database may lack the notice of an order without product.
        {2285, QStringLiteral("Keinem Abgabepunkt ist ein Produkt zugeordnet."),
            QStringLiteral("No product is assigned to a dispensing point.")},
        // The link's status bar texts; the link puts ": " and the order after them.
        {10200, QStringLiteral("Prüfung"), QStringLiteral("check")},
        {10210, QStringLiteral("Freigabe"), QStringLiteral("enable")},
        {10220, QStringLiteral("Abweisung"), QStringLiteral("refuse")},
        {10230, QStringLiteral("Aktiv"), QStringLiteral("active")},
        {10240, QStringLiteral("Abgabe"), QStringLiteral("dispense")},
        {10250, QStringLiteral("Beendet"), QStringLiteral("finished")},
        // The status names and marks of the grids, by status: 10300 + 10 * status
        // and 10400 + 10 * status.
        {10300, QStringLiteral("neuer Auftrag"), QStringLiteral("new order")},
        {10310, QStringLiteral("freigegeben"), QStringLiteral("released")},
        {10320, QStringLiteral("läuft"), QStringLiteral("running")},
        {10330, QStringLiteral("unterbrochen"), QStringLiteral("interrupted")},
        {10340, QStringLiteral("unter 0,5 Liter"), QStringLiteral("under 0.5 litres")},
        {10350, QStringLiteral("abgebrochen"), QStringLiteral("cancelled")},
        {10360, QStringLiteral("beendet"), QStringLiteral("finished")},
        {10400, QStringLiteral("N"), QStringLiteral("N")},
        {10410, QStringLiteral("F"), QStringLiteral("R")},
        {10420, QStringLiteral("L"), QStringLiteral("D")},
        {10430, QStringLiteral("U"), QStringLiteral("I")},
        {10440, QStringLiteral("K"), QStringLiteral("E")},
        {10450, QStringLiteral("A"), QStringLiteral("C")},
        {10460, QStringLiteral("B"), QStringLiteral("F")},
        // Messages of the result export and the settings folder.
        {10500, QStringLiteral("%1 Zeilen in „%2“ geschrieben."), QStringLiteral("%1 rows written to \"%2\".")},
        {10510, QStringLiteral("Keine Zeilen zu exportieren; „%1“ wurde nicht geschrieben."),
            QStringLiteral("No rows to export; \"%1\" was not written.")},
        {10520, QStringLiteral("Einstellungsordner nicht beschreibbar"),
            QStringLiteral("settings folder not writable")},
        {10530, QStringLiteral("Kein Schreibrecht im Einstellungsordner"),
            QStringLiteral("Cannot write the settings folder")},
        // The report preview's buttons.
        {10600, QStringLiteral("Drucken"), QStringLiteral("Print")},
        {10610, QStringLiteral("Ganze Seite"), QStringLiteral("Whole page")},
        {10620, QStringLiteral("Erste Seite"), QStringLiteral("First page")},
        {10630, QStringLiteral("Vorherige Seite"), QStringLiteral("Previous page")},
        {10640, QStringLiteral("Nächste Seite"), QStringLiteral("Next page")},
        {10650, QStringLiteral("Letzte Seite"), QStringLiteral("Last page")},
        // The label printer's failures and the result export's.
        {10660, QStringLiteral("Die Schnittstelle des Etikettendruckers ist nicht geöffnet."),
            QStringLiteral("The port of the label printer is not open.")},
        {10670, QStringLiteral("Das Etikett konnte nicht an die Schnittstelle übergeben werden."),
            QStringLiteral("The label could not be handed to the port.")},
        {10680, QStringLiteral("Der Drucker hat %1 Sekunden lang keine Daten angenommen."),
            QStringLiteral("The printer took no data for %1 seconds.")},
        {10690, QStringLiteral("„%1“ kann nicht geschrieben werden: %2"), QStringLiteral("Cannot write \"%1\": %2")},
    };
    return texts;
}

SchemaUpgrade::SchemaUpgrade(FbConnection &connection, ErrorLog errorLog)
    : m_connection(connection), m_errorLog(std::move(errorLog))
{ }

int SchemaUpgrade::storedVersion()
{
    SqlQuery q(m_connection, QStringLiteral("SELECT PROGRAMMVERSION FROM ADMINISTRATION WHERE ID = 1;"));
    q.exec();
    if (!q.next())
        return 0;
    const QVariant v = q.value(0);
    return v.isNull() ? 0 : v.toInt();
}

const QVector<SchemaUpgrade::Index> &SchemaUpgrade::speedIndexes()
{
    static const QVector<Index> indexes = {
        // The open-orders grid and the searches list the newest rows first by
        // their key. Without this the engine reads every row and sorts: about
        // 0.8 s on a million results, against 4 ms with it.
        {QStringLiteral("IDX_DISPENSING_DESC"),
            QStringLiteral("CREATE DESCENDING INDEX IDX_DISPENSING_DESC ON DISPENSINGDATA (DISPENSING)")},
        // The tank display and the warning watch add up one product's
        // dispensings since its level was set. Through the time index alone
        // the engine reads every product's rows of that time: 21 ms for a
        // level set 30 days back on a million results, 7.7 ms with this.
        {QStringLiteral("IDX_DISPENSING_QUALITY_TIME"),
            QStringLiteral("CREATE INDEX IDX_DISPENSING_QUALITY_TIME ON DISPENSINGDATA (QUALITY, DISPENSINGDATETIME)")},
        // The order search for one status before finished (new, released,
        // running, interrupted): walking the descending key index, the
        // engine checks each entry against the rows this index finds
        // instead of fetching every row: about 20 ms instead of 0.7-1.4 s
        // for 100 new orders among a million results. An index on STATUS itself
        // would serve it too, but every statement with a STATUS condition
        // (the grid, the result views, the device link's look-ups) would
        // then be planned through it, most of them slower.
        {QStringLiteral("IDX_DISPENSING_UNFINISHED"),
            QStringLiteral("CREATE INDEX IDX_DISPENSING_UNFINISHED ON DISPENSINGDATA COMPUTED BY (")
                + unfinishedStatusKey(QStringLiteral("STATUS")) + QLatin1Char(')')},
    };
    return indexes;
}

QString SchemaUpgrade::unfinishedStatusKey(const QString &statusColumn)
{
    return QStringLiteral("IIF(%1 <= 3, %1, NULL)").arg(statusColumn);
}

void SchemaUpgrade::ensureIndexes()
{
    for (const Index &index : speedIndexes()) {
        SqlQuery q(m_connection, QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"));
        q.bind(QStringLiteral("NAME"), index.name);
        q.exec();
        if (q.next() && q.value(0).toInt() > 0)
            continue;
        try {
            SqlQuery create(m_connection, index.sql);
            create.exec();
        } catch (const std::exception &e) {
            // Another workstation may hold the table; the next start tries again.
            m_errorLog(QStringLiteral("CREATE # ") + QString::fromUtf8(e.what()));
        }
    }
}

const QVector<SchemaUpgrade::Table> &SchemaUpgrade::addedTables()
{
    static const QVector<Table> tables = {
        // Per controller point, the end report stored last, written in the
        // same transaction as the dispensing itself. A controller repeats its
        // end report until it has dropped the order; this row lets a repeat
        // be recognised also after the program was restarted or crashed.
        // It is cleared when the point asks for a release, because the
        // controller cannot start another dispensing there without one.
        {QStringLiteral("STOREDENDREPORT"),
            QStringLiteral("CREATE TABLE STOREDENDREPORT (\n"
                           "  VRK INTEGER NOT NULL,\n"
                           "  POINT INTEGER NOT NULL,\n"
                           "  ORDERNUMBER VARCHAR(20),\n"
                           "  ORDERPOSITION VARCHAR(4),\n"
                           "  USERNUMBER INTEGER,\n"
                           "  QUANTITY DOUBLE PRECISION,\n"
                           "  DISPENSING INTEGER,\n"
                           "  STOREDDATETIME TIMESTAMP DEFAULT CURRENT_TIMESTAMP,\n"
                           "  PRIMARY KEY (VRK, POINT))")},
    };
    return tables;
}

void SchemaUpgrade::ensureTable(FbConnection &connection, const Table &table)
{
    SqlQuery q(connection, QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :NAME"));
    q.bind(QStringLiteral("NAME"), table.name);
    q.exec();
    if (q.next() && q.value(0).toInt() > 0)
        return;
    connection.executeImmediate(table.sql);
}

void SchemaUpgrade::ensureTables()
{
    for (const Table &table : addedTables()) {
        try {
            ensureTable(m_connection, table);
        } catch (const std::exception &e) {
            // The device link tries again before it needs the table.
            m_errorLog(QStringLiteral("CREATE # ") + QString::fromUtf8(e.what()));
        }
    }
}

const QVector<SchemaUpgrade::Column> &SchemaUpgrade::addedColumns()
{
    static const QVector<Column> columns = {
        // Per tank, the level in litres at or below which the workshop is
        // warned; null for a tank nobody watches.
        {QStringLiteral("TANK"), QStringLiteral("WARNLEVEL"),
            QStringLiteral("ALTER TABLE TANK ADD WARNLEVEL DOUBLE PRECISION")},
    };
    return columns;
}

void SchemaUpgrade::ensureColumns()
{
    for (const Column &column : addedColumns()) {
        try {
            SqlQuery q(m_connection,
                QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS "
                               "WHERE RDB$RELATION_NAME = :TABLENAME "
                               "AND RDB$FIELD_NAME = :COLUMNNAME"));
            q.bind(QStringLiteral("TABLENAME"), column.table);
            q.bind(QStringLiteral("COLUMNNAME"), column.name);
            q.exec();
            if (q.next() && q.value(0).toInt() > 0)
                continue;
            m_connection.executeImmediate(column.sql);
        } catch (const std::exception &e) {
            // Another workstation may hold the table; the next start tries
            // again, and until then only what needs the column is missing.
            m_errorLog(QStringLiteral("ALTER # ") + QString::fromUtf8(e.what()));
        }
    }
}

void SchemaUpgrade::checkSchemaVersion()
{
    ensureTables();
    TankMovements::ensure(m_connection, m_errorLog);
    DispensingSums::ensure(m_connection, m_errorLog);
    ensureColumns();
    ensureTexts();
    ensureIndexes();
    refreshIndexStatistics();
    const int version = storedVersion();
    if (version >= CurrentVersion)
        return;
    if (version < 602)
        upgradeSchema();
    SqlQuery q(m_connection, QStringLiteral("UPDATE ADMINISTRATION SET PROGRAMMVERSION = :PARAM;"));
    q.bind(QStringLiteral("PARAM"), CurrentVersion);
    q.exec();
}

namespace {

QString quoted(const QString &text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace

QString SchemaUpgrade::textInsert(const QStringList &languageColumns, const Text &text)
{
    QString columns = QStringLiteral("INSERT INTO SPEECH (TAG");
    for (const QString &c : languageColumns)
        columns += QStringLiteral(", ") + QuoteIdentifier(c);
    columns += QLatin1Char(')');
    QString values = QStringLiteral("VALUES (") + QString::number(text.tag);
    for (int i = 0; i < languageColumns.size(); ++i)
        values += QStringLiteral(", ") + quoted(i == 0 ? text.german : text.english);
    values += QLatin1Char(')');
    return columns + QLatin1Char('\n') + values;
}

void SchemaUpgrade::refreshIndexStatistics()
{
    // The engine chooses among indexes by the selectivity counted when an
    // index was made or last counted. The delivered ones are made on an
    // empty table and never counted again, so on a grown table the tank's
    // sum would run through the time index (a month of every product's rows)
    // instead of the product's own. Counting takes about 0.3 s per million
    // results.
    QStringList names;
    try {
        SqlQuery q(m_connection,
            QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE RDB$RELATION_NAME = 'DISPENSINGDATA' "
                           "ORDER BY RDB$INDEX_NAME"));
        q.exec();
        while (q.next())
            names << q.value(0).toString().trimmed();
    } catch (const std::exception &e) {
        m_errorLog(QStringLiteral("STATISTICS # ") + QString::fromUtf8(e.what()));
        return;
    }
    for (const QString &name : names) {
        try {
            m_connection.executeImmediate(QStringLiteral("SET STATISTICS INDEX ") + QuoteIdentifier(name));
        } catch (const std::exception &e) {
            // A user without the right to count keeps the old figures; the
            // program only runs slower.
            m_errorLog(QStringLiteral("STATISTICS # ") + QString::fromUtf8(e.what()));
        }
    }
}

QStringList SchemaUpgrade::languageColumns()
{
    // The language columns are whatever the text table has after TAG.
    SqlQuery probe(m_connection, QStringLiteral("SELECT * FROM SPEECH WHERE TAG = 1000"));
    probe.exec();
    QStringList languages = probe.columnNames();
    languages.removeFirst();
    return languages;
}

void SchemaUpgrade::ensureTexts()
{
    try {
        const QStringList languages = languageColumns();
        for (const Text &text : addedTexts()) {
            SqlQuery present(m_connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH WHERE TAG = :TAG"));
            present.bind(QStringLiteral("TAG"), text.tag);
            present.exec();
            if (present.next() && present.value(0).toInt() > 0)
                continue;
            SqlQuery q(m_connection, textInsert(languages, text));
            q.exec();
        }
    } catch (const std::exception &e) {
        // The captions then show empty until the next start adds them.
        m_errorLog(QStringLiteral("INSERT # ") + QString::fromUtf8(e.what()));
    }
}

void SchemaUpgrade::upgradeSchema()
{
    for (const Step &step : printingSteps()) {
        try {
            SqlQuery q(m_connection, step.sql);
            q.exec();
        } catch (const std::exception &e) {
            m_errorLog(step.logPrefix + QString::fromUtf8(e.what()));
        }
    }

    const QStringList languages = languageColumns();

    for (const Text &text : printingTexts()) {
        // A row that is already there (a database upgraded by hand, or a text
        // file import) must not end the start-up: log it and go on.
        try {
            SqlQuery q(m_connection, textInsert(languages, text));
            q.exec();
        } catch (const std::exception &e) {
            m_errorLog(QStringLiteral("INSERT # ") + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace qv::db
