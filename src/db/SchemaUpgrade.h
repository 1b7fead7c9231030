#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace qv::db {

class FbConnection;

// Brings an older database up to the current schema version: databases of
// version 601 lack the printing feature (the PRINTED column, the printing
// options of the administration row, the schedule table and their texts).
class SchemaUpgrade {
public:
    static constexpr int CurrentVersion = 603;

    struct Step {
        QString sql;
        QString logPrefix; // "ALTER # ", "UPDATE # " or "CREATE # "
    };
    struct Text {
        int tag;
        QString german;
        QString english;
    };

    // Statements that add the printing objects, in order. The database creator
    // runs the same ones, so a new database and an upgraded one look alike.
    static const QVector<Step> &printingSteps();
    // The texts the printing feature adds.
    static const QVector<Text> &printingTexts();

    // Indexes the program needs for speed on a large table. A database
    // made before one of them gets it at the next start.
    struct Index {
        QString name;
        QString sql;
    };
    static const QVector<Index> &speedIndexes();
    // The key of the speed index on the statuses before finished (0 to 3;
    // null for the others), for the given status column. A statement that
    // compares this expression, not the bare column, finds the few rows of
    // such a status through that index; nothing that compares STATUS
    // itself is drawn to it.
    static QString unfinishedStatusKey(const QString &statusColumn);

    // Tables added after the first release of this schema version. A
    // database made before one of them gets it at the next start.
    struct Table {
        QString name;
        QString sql;
    };
    static const QVector<Table> &addedTables();

    // Columns added to an existing table after the first release of this
    // schema version. A database made before one of them gets it at the next
    // start; the database creator writes them with the table.
    struct Column {
        QString table;
        QString name;
        QString sql;
    };
    static const QVector<Column> &addedColumns();

    // Texts of features added after the first release of this schema
    // version (the tank warning level, then the texts the link writes on the
    // status bar, the grids' status names and marks and a few messages that
    // were English only). A database made before them gets the
    // missing ones at the next start; the database creator writes them from
    // the translation files.
    static const QVector<Text> &addedTexts();

    using ErrorLog = std::function<void(const QString &line)>;

    SchemaUpgrade(FbConnection &connection, ErrorLog errorLog);

    // Adds a missing table, column, text and speed index (and the tank
    // movements and the running sums of the orders table, filled from its
    // rows once), reads the stored version, upgrades when it is older than
    // 602 and stores the current version when it is 602 or less.
    void checkSchemaVersion();
    // Creates the speed indexes the database lacks; a failure is logged and
    // the start goes on (the program works without them, only slower).
    void ensureIndexes();
    // Counts the selectivity of the orders table's indexes anew, so that the
    // engine's choice follows the table's growth; a failure is logged.
    void refreshIndexStatistics();
    // Creates the added tables the database lacks; a failure is logged.
    void ensureTables();
    // Creates one added table when it is missing; throws when that fails.
    static void ensureTable(FbConnection &connection, const Table &table);
    // Adds the added columns the database lacks; a failure is logged.
    void ensureColumns();
    // Adds the added texts the database lacks; a failure is logged.
    void ensureTexts();
    void upgradeSchema();
    int storedVersion();

    // Builds the insert of one text row for the given language columns
    // (German first, English for every further language).
    static QString textInsert(const QStringList &languageColumns, const Text &text);

private:
    QStringList languageColumns();

    FbConnection &m_connection;
    ErrorLog m_errorLog;
};

} // namespace qv::db
