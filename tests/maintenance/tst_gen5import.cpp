// Taking over the previous generation's SQLite database, on real files: an
// SQLite file made here with the sqlite3 API and a copy of the delivered
// database. The five kinds and what each writes; a second import that finds
// everything stored; dispensings with the same figures at other moments,
// points or with another status all stored; the date and time rule for ISO
// text and day numbers; the controller as index or address letter;
// unreadable dates and controllers skipped and named; master data changed
// in the database listed, kept or replaced; only the asked kinds touching
// their tables; column names in any case; files that cannot be used, left
// as they were; an error that ends the import part-way; the import on a
// worker, its progress handed over; and the quorvane-db verb run as a
// process, with and without its replace flags.

#include "DbTest.h"

#include "db/BackgroundWork.h"
#include "db/DispensingSums.h"
#include "maintenance/Gen5Conflicts.h"
#include "maintenance/Gen5Import.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "SqliteFile.h"

using namespace qv;
using test::makeSqliteFile;
using namespace qv::maintenance;

Q_DECLARE_METATYPE(qv::maintenance::Gen5Kind)
Q_DECLARE_METATYPE(QList<qv::maintenance::Gen5Kind>)
Q_DECLARE_METATYPE(QList<QVariantList>)

namespace {

// The old dispensing table with the given rows, each value bound with its
// own type (text, integer, real or NULL) in the order of the columns.
bool makeDispensingRows(const QString &path, const QList<QVariantList> &rows)
{
    if (!makeSqliteFile(path,
            QStringLiteral("CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY, Ordernumber, Position, Quality, "
                           "Status, SOLL, IST, DispensingDate, DispensingTime, VRK, POINT, Usernumber, Username, "
                           "Additional);")))
        return false;
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    bool ok = true;
    for (const QVariantList &row : rows) {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO T_DISPENSING_DATA VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
        for (int i = 0; i < row.size(); ++i) {
            const QVariant &v = row[i];
            if (v.isNull())
                sqlite3_bind_null(st, i + 1);
            else if (v.typeId() == QMetaType::Double)
                sqlite3_bind_double(st, i + 1, v.toDouble());
            else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                sqlite3_bind_int64(st, i + 1, v.toLongLong());
            else
                sqlite3_bind_text(st, i + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT);
        }
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return ok;
}

// One dispensing row with its date and time stored as the given values
// (text, integer, real or null), as the old program may have left them.
bool makeDispensingFile(const QString &path, const QVariant &date, const QVariant &time)
{
    return makeDispensingRows(path,
        {{qint64(17), QStringLiteral("5001"), QStringLiteral("0000"), QStringLiteral("011"), qint64(6), qint64(0), 2.5,
            date, time, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("Ann"),
            QVariant()}});
}

// A workshop's auto-stored dispensing as the old program left it: order
// "0", no position, product 011, ended, 5 litres, at controller 0 point 1.
QVariantList autoStored(qint64 id, const char *date, const char *time, const QVariant &status = qint64(6),
    const QVariant &vrk = QStringLiteral("0"), const QVariant &point = QStringLiteral("1"))
{
    return {id, QStringLiteral("0"), QStringLiteral("0000"), QStringLiteral("011"), status, 0.0, 5.0,
        QString::fromLatin1(date), QString::fromLatin1(time), vrk, point, QStringLiteral("3"), QStringLiteral("Ann"),
        QVariant()};
}

// A database in use for a while: an operator and a product named here, a
// point given another product, a tank booked after the old file's level;
// and beside them rows still as delivered, or named as the file names them.
const QStringList kChangedHere{
    QStringLiteral("UPDATE USERNAME SET USERNAME = 'Thomas' WHERE USERNUMBER = 7"),
    QStringLiteral("UPDATE USERNAME SET USERNAME = 'Hans' WHERE USERNUMBER = 12"),
    QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = 'Engine oil' WHERE QUALITY = '011'"),
    QStringLiteral("UPDATE QUALITY SET QUALITY = '019' WHERE QUALITY_ID = 1"),
    QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE) "
                   "VALUES ('011', 500, 392, '2026-11-30 10:00:00')"),
    // Set before the file's level: the file knows better.
    QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE) "
                   "VALUES ('012', 300, 50, '2013-05-01 00:00:00')"),
    // Its level was set, but the file says the same.
    QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE) "
                   "VALUES ('013', 1000, 250, '2026-11-30 10:00:00')"),
};

// The old file for that database: every kind but the dispensing data.
QString masterDataScript()
{
    return QStringLiteral("CREATE TABLE T_USER (Usernumber INTEGER, Username VARCHAR(40));"
                          "INSERT INTO T_USER VALUES (7, 'Tom'), (9, 'Eva'), (12, 'Hans');"
                          "CREATE TABLE T_QUALITYNAME (Quality VARCHAR(3), Qualityname VARCHAR(40));"
                          "INSERT INTO T_QUALITYNAME VALUES ('011', 'Motor oil'), ('013', 'Gear oil');"
                          "CREATE TABLE T_QUALITY (ID INTEGER, Quality VARCHAR(3));"
                          "INSERT INTO T_QUALITY VALUES (1, '014'), (2, '015');"
                          "CREATE TABLE T_TANK (Quality VARCHAR(3), Tankinhalt DOUBLE, ActualValue DOUBLE, ActualDate, "
                          "Fuelling DOUBLE, FuellingDate);"
                          "INSERT INTO T_TANK VALUES ('011', 2000, 1487, '2014-03-01 10:00:00', 800, NULL);"
                          "INSERT INTO T_TANK VALUES ('012', 3000, 100, '2014-02-01 08:00:00', 0, NULL);"
                          "INSERT INTO T_TANK VALUES ('013', 1000, 250, '2026-11-30 10:00:00', 0, NULL);");
}

QString conflictText(const Gen5Conflict &c)
{
    const auto tank = [](const Gen5TankValues &t) {
        return QStringLiteral("%1/%2/%3")
            .arg(t.capacity.toString(), t.level.toString(),
                t.levelDate.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    };
    if (c.kind == Gen5Kind::TankData)
        return QStringLiteral("%1 %2: %3 -> %4").arg(Gen5KindName(c.kind), c.key, tank(c.nowTank), tank(c.fileTank));
    if (c.kind == Gen5Kind::QualityAssignment)
        return QStringLiteral("%1 %2 (%3/%4): %5 -> %6")
            .arg(Gen5KindName(c.kind), c.key)
            .arg(c.address)
            .arg(c.point)
            .arg(c.now, c.file);
    return QStringLiteral("%1 %2: %3 -> %4").arg(Gen5KindName(c.kind), c.key, c.now, c.file);
}

// What the master data hold after the import, in a few lines.
QStringList masterData(db::FbConnection &db)
{
    const auto all = [&db](const QString &sql) {
        db::SqlQuery q(db, sql);
        q.exec();
        QStringList values;
        while (q.next()) {
            QStringList row;
            for (int c = 0; c < q.columnNames().size(); ++c)
                row << q.value(c).toString();
            values << row.join(QLatin1Char('|'));
        }
        return values.join(QLatin1Char(' '));
    };
    return {all(QStringLiteral("SELECT USERNUMBER, USERNAME FROM USERNAME WHERE USERNUMBER IN (7, 9, 12) ORDER BY 1")),
        all(QStringLiteral("SELECT QUALITY, QUALITYNAME FROM QUALITYNAME WHERE QUALITY IN ('011', '013') ORDER BY 1")),
        all(QStringLiteral("SELECT QUALITY_ID, QUALITY FROM QUALITY WHERE QUALITY_ID <= 2 ORDER BY 1")),
        all(QStringLiteral("SELECT QUALITY, CAPACITY, ACTUALVALUE FROM TANK ORDER BY 1"))};
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The tables of a complete old file: the columns as the old program named
// them, each CREATE TABLE passed through `spell` (to write the names in
// another case). T_USER has no declared column types, so a number and a
// name of the same text differ for SQLite itself.
QString oldScript(const std::function<QString(const QString &)> &spell = {})
{
    const auto create = [&](const QString &sql) { return (spell ? spell(sql) : sql) + QLatin1Char(';'); };
    return create(QStringLiteral(
               "CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY, Ordernumber VARCHAR(20), Position VARCHAR(4), "
               "Quality VARCHAR(3), Status INTEGER, SOLL DOUBLE, IST DOUBLE, DispensingDate, DispensingTime, "
               "VRK VARCHAR(2), POINT VARCHAR(2), Usernumber VARCHAR(3), Username VARCHAR(40), Additional "
               "VARCHAR(40))"))
        // Read in order of ID: 4712, 4713, 4711, then a second 4711 that
        // differs only in its moment: another dispensing, not a twin.
        + QStringLiteral(
            "INSERT INTO T_DISPENSING_DATA VALUES (3, '4711', '0001', '011', 6, 20, 18.5, '2014-03-12', '08:15:00', "
            "'2', '3', '7', 'Tom', 'bay 1');"
            "INSERT INTO T_DISPENSING_DATA VALUES (1, '4712', '0000', '012', 6, 0, 4.25, 41710.75, 0.5, '0', '1', "
            "'12', 'Hans', NULL);"
            // Never dispensed: blank controller; its garbage date does not matter.
            // Its position is NULL, which a second import must match.
            "INSERT INTO T_DISPENSING_DATA VALUES (2, '4713', NULL, '013', 0, 10, 0, 'never', NULL, '  ', '4', '9', "
            "'Eva', 'x');"
            "INSERT INTO T_DISPENSING_DATA VALUES (4, '4711', '0001', '011', 6, 20, 18.5, '2014-03-13', '09:00:00', "
            "'2', '3', '7', 'Tom', 'bay 1');")
        + create(QStringLiteral("CREATE TABLE T_USER (Usernumber, Username)"))
        + QStringLiteral("INSERT INTO T_USER VALUES (7, 'Tom'), (8, '8'), (12, 'Hans'), (1000, 'Nobody'), (5, NULL);")
        + create(QStringLiteral("CREATE TABLE T_QUALITYNAME (Quality VARCHAR(3), Qualityname VARCHAR(40))"))
        + QStringLiteral("INSERT INTO T_QUALITYNAME VALUES ('011', 'Motor oil'), ('012', '012'), ('013', 'Gear oil');")
        + create(QStringLiteral("CREATE TABLE T_QUALITY (ID INTEGER, Quality VARCHAR(3))"))
        + QStringLiteral("INSERT INTO T_QUALITY VALUES (2, '015'), (1, '014');")
        + create(QStringLiteral("CREATE TABLE T_TANK (Quality VARCHAR(3), Tankinhalt DOUBLE, ActualValue DOUBLE, "
                                "ActualDate, Fuelling DOUBLE, FuellingDate)"))
        + QStringLiteral("INSERT INTO T_TANK VALUES ('011', 5000, 1200.5, '2014-03-01 10:00:00', 800, 41699.25);"
                         "INSERT INTO T_TANK VALUES ('012', 3000, 100, '', 0, NULL);");
}

struct Fixture {
    test::ProgramDataDir dir;
    QTemporaryDir files;
    db::FbConnection db;

    Fixture() { test::attachFile(db, dir.databaseFile()); }

    QString oldFile() const { return files.filePath(QStringLiteral("old.db")); }

    // Every row of a statement, one line each, columns separated by "|",
    // NULL as such and moments to the second.
    QStringList rows(const QString &sql)
    {
        db::SqlQuery q(db, sql);
        q.exec();
        QStringList out;
        while (q.next()) {
            QStringList columns;
            for (int c = 0; c < q.columnNames().size(); ++c) {
                const QVariant v = q.value(c);
                if (v.isNull())
                    columns << QStringLiteral("NULL");
                else if (v.typeId() == QMetaType::QDateTime)
                    columns << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                else
                    columns << v.toString();
            }
            out << columns.join(QLatin1Char('|'));
        }
        return out;
    }

    // Everything the import could touch, table by table.
    QMap<QString, QStringList> contents()
    {
        QMap<QString, QStringList> all;
        for (const QString &table : {QStringLiteral("DISPENSINGDATA"), QStringLiteral("USERNAME"),
                 QStringLiteral("QUALITYNAME"), QStringLiteral("QUALITY"), QStringLiteral("TANK"),
                 QStringLiteral("TANKMOVEMENT"), QStringLiteral("DISPENSINGSUMCHANGE")}) {
            QStringList lines = rows(QStringLiteral("SELECT * FROM %1").arg(table));
            lines.sort();
            all[table] = lines;
        }
        return all;
    }

    Gen5ImportResult import(const QList<Gen5Kind> &kinds, QList<Gen5Progress> *reports = nullptr,
        const Gen5StopRequest &stop = {}, const QList<Gen5Kind> &replace = {})
    {
        return ImportGen5(
            oldFile(), db, kinds, replace,
            [reports](const Gen5Progress &p) {
                if (reports)
                    reports->append(p);
            },
            stop);
    }
};

QString dispensingColumns()
{
    return QStringLiteral("SELECT ORDERNUMBER, ORDERPOSITION, QUALITY, VRK, POINT, USERNUMBER, USERNAME, ADDITIONAL, "
                          "STATUS, SOLL, IST, DISPENSINGDATETIME FROM DISPENSINGDATA ORDER BY DISPENSING");
}

bool sameCounters(const Gen5Counters &a, const Gen5Counters &b)
{
    return a.imported == b.imported && a.skipped == b.skipped && a.total == b.total;
}

QString countersText(const Gen5Counters &c)
{
    return QStringLiteral("%1/%2/%3").arg(c.imported).arg(c.skipped).arg(c.total);
}

// The quorvane-db binary, run on its own: the embedded engine keeps a
// database file to one process, so the test holds none open meanwhile
// (unless a case wants exactly that).
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

ToolRun runTool(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(QV_QUORVANE_DB), QStringList{QStringLiteral("import-gen5")} + args);
    ToolRun run;
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = p.exitCode();
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

} // namespace

class TestGen5Import : public QObject {
    Q_OBJECT

private slots:
    void everyKind_data();
    void everyKind();
    void dispensingMoment_data();
    void dispensingMoment();
    void distinctDispensingsAllArrive_data();
    void distinctDispensingsAllArrive();
    void controllerAndPointColumns_data();
    void controllerAndPointColumns();
    void changedRowsKeptOrReplaced_data();
    void changedRowsKeptOrReplaced();
    void onlyTheAskedKindTouchesItsTables();
    void databaseNotUpgradedYet();
    void unusableFile_data();
    void unusableFile();
    void errorEndsTheImport_data();
    void errorEndsTheImport();
    void stopRequest();
    void onTheWorker();
    void commandLine_data();
    void commandLine();
    void commandLineKeepsChangedRows_data();
    void commandLineKeepsChangedRows();
};

void TestGen5Import::everyKind_data()
{
    QTest::addColumn<int>("spelling");
    QTest::newRow("as the old program named them") << 0;
    QTest::newRow("upper case") << 1;
    QTest::newRow("lower case") << 2;
}

// All five kinds from one file, in any case of the names: what each writes,
// what it leaves, its counters and progress; the imported ended rows move
// their tanks; the same file again adds nothing.
void TestGen5Import::everyKind()
{
    QFETCH(int, spelling);
    Fixture f;
    QVERIFY(f.files.isValid());
    QVERIFY(makeSqliteFile(f.oldFile(), oldScript([spelling](const QString &sql) {
        return spelling == 1 ? sql.toUpper() : spelling == 2 ? sql.toLower() : sql;
    })));
    // A tank the database has already keeps what the old file does not name.
    test::run(
        f.db, QStringLiteral("INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, WARNLEVEL) VALUES ('011', 1, 2, 300)"));

    QList<Gen5Progress> reports;
    const Gen5ImportResult r = f.import({Gen5Kind::TankData, Gen5Kind::DispensingData, Gen5Kind::UserNames,
                                            Gen5Kind::QualityNames, Gen5Kind::QualityAssignment},
        &reports);
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(r.unreadable, qint64(0));

    // Run in the fixed order, whatever the order asked.
    const QList<QPair<Gen5Kind, QString>> expected{
        {Gen5Kind::DispensingData, QStringLiteral("4/0/4")},
        {Gen5Kind::UserNames, QStringLiteral("3/0/3")},
        {Gen5Kind::QualityNames, QStringLiteral("2/0/2")},
        {Gen5Kind::QualityAssignment, QStringLiteral("2/0/2")},
        {Gen5Kind::TankData, QStringLiteral("2/0/2")},
    };
    QCOMPARE(r.done.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        QCOMPARE(r.done[i].first, expected[i].first);
        QCOMPARE(countersText(r.done[i].second), expected[i].second);
        // The last report of a kind carries its final counters.
        Gen5Progress last;
        for (const Gen5Progress &p : reports)
            if (p.kind == expected[i].first)
                last = p;
        QVERIFY(last.kindEnded);
        QVERIFY(sameCounters(last.counters, r.done[i].second));
    }
    QCOMPARE(Gen5ProgressText(QStringLiteral("Dispensing data"), Gen5Kind::DispensingData, r.done[0].second),
        QStringLiteral("Dispensing data (4/0/4)"));
    QCOMPARE(Gen5ProgressText(QStringLiteral("Operators"), Gen5Kind::UserNames, r.done[1].second),
        QStringLiteral("Operators (3/3)"));

    // In the order of ID; the never-dispensed order without anything of a
    // dispensing; the date of one column with the time of the other; the
    // second 4711, dispensed a day later, is a dispensing of its own.
    QCOMPARE(f.rows(dispensingColumns()),
        QStringList({
            QStringLiteral("4712|0000|012|0|1|12|Hans|NULL|6|0|4.25|2014-03-12 12:00:00"),
            QStringLiteral("4713|NULL|013|NULL|NULL|NULL|NULL|NULL|0|10|0|NULL"),
            QStringLiteral("4711|0001|011|2|3|7|Tom|bay 1|6|20|18.5|2014-03-12 08:15:00"),
            QStringLiteral("4711|0001|011|2|3|7|Tom|bay 1|6|20|18.5|2014-03-13 09:00:00"),
        }));
    // They count as printed: the scheduled printout is not for the old
    // program's history.
    QCOMPARE(f.rows(QStringLiteral("SELECT DISTINCT PRINTED FROM DISPENSINGDATA")), QStringList{QStringLiteral("1")});
    // The ended rows take their quantity out of their tanks, as a stored
    // dispensing does.
    QCOMPARE(f.rows(QStringLiteral("SELECT QUALITY, QUANTITY FROM TANKMOVEMENT WHERE KIND = 1 ORDER BY QUALITY")),
        QStringList({QStringLiteral("011|-18.5"), QStringLiteral("011|-18.5"), QStringLiteral("012|-4.25")}));

    // And they count in the running sums of the overview, once folded.
    db::DispensingSums::fold(f.db);
    QCOMPARE(f.rows(QStringLiteral("SELECT QUALITY, DISPENSINGS, IST FROM DISPENSINGSUM WHERE KIND = 1 ORDER BY 1")),
        QStringList({QStringLiteral("011|1|18.5"), QStringLiteral("011|1|18.5"), QStringLiteral("012|1|4.25")}));

    // Names only where they differ from the number (8 and "8" do not; a
    // NULL name compares as nothing); a number the database lacks changes
    // nothing.
    QCOMPARE(f.rows(QStringLiteral("SELECT USERNUMBER, USERNAME FROM USERNAME WHERE USERNUMBER IN (5, 7, 8, 12) "
                                   "ORDER BY 1")),
        QStringList(
            {QStringLiteral("5|005"), QStringLiteral("7|Tom"), QStringLiteral("8|008"), QStringLiteral("12|Hans")}));
    QCOMPARE(f.rows(QStringLiteral("SELECT COUNT(*) FROM USERNAME")), QStringList{QStringLiteral("1000")});
    QCOMPARE(f.rows(QStringLiteral("SELECT QUALITY, QUALITYNAME FROM QUALITYNAME WHERE QUALITY IN ('011', '012', "
                                   "'013') ORDER BY 1")),
        QStringList({QStringLiteral("011|Motor oil"), QStringLiteral("012|012"), QStringLiteral("013|Gear oil")}));
    QCOMPARE(f.rows(QStringLiteral("SELECT QUALITY_ID, QUALITY FROM QUALITY WHERE QUALITY_ID <= 3 ORDER BY 1")),
        QStringList({QStringLiteral("1|014"), QStringLiteral("2|015"), QStringLiteral("3|013")}));
    // Both date forms; a blank date stays empty; the warning level stays.
    QCOMPARE(f.rows(QStringLiteral("SELECT QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE, FUELLING, FUELLINGDATE, "
                                   "WARNLEVEL FROM TANK ORDER BY 1")),
        QStringList({QStringLiteral("011|5000|1200.5|2014-03-01 10:00:00|800|2014-03-01 06:00:00|300"),
            QStringLiteral("012|3000|100|NULL|0|NULL|NULL")}));

    // The same file again: every dispensing is found stored.
    const QMap<QString, QStringList> before = f.contents();
    const Gen5ImportResult again = f.import({Gen5Kind::DispensingData});
    QVERIFY2(again.complete, qPrintable(again.error));
    QCOMPARE(countersText(again.done.value(0).second), QStringLiteral("0/4/4"));
    QCOMPARE(f.contents(), before);
}

void TestGen5Import::dispensingMoment_data()
{
    QTest::addColumn<QVariant>("date");
    QTest::addColumn<QVariant>("time");
    QTest::addColumn<QString>("stored"); // empty: skipped for its date

    const auto text = [](const char *s) { return QVariant(QString::fromLatin1(s)); };
    const auto real = [](double d) { return QVariant(d); };
    const auto integer = [](qint64 n) { return QVariant(n); };

    QTest::newRow("ISO date, ISO time") << text("2014-03-12") << text("08:15:00") << "2014-03-12 08:15:00";
    // Whatever time the date column and whatever date the time column carry.
    QTest::newRow("ISO date-times with a space and a T")
        << text("2014-03-12 23:59:00") << text("1999-01-01T08:15:30") << "2014-03-12 08:15:30";
    QTest::newRow("ISO time without seconds") << text("2014-03-12") << text("8:15") << "2014-03-12 08:15:00";
    QTest::newRow("day numbers") << real(41710.75) << real(0.34375) << "2014-03-12 08:15:00";
    QTest::newRow("whole day number, time with a day") << integer(41710) << real(40000.5) << "2014-03-12 12:00:00";
    QTest::newRow("day numbers as text") << text("41710.34375") << text(" 0.34375 ") << "2014-03-12 08:15:00";
    QTest::newRow("ISO date, day-number time") << text("2014-03-12") << real(0.75) << "2014-03-12 18:00:00";
    QTest::newRow("day-number date, ISO time") << real(41710.1) << text("17:45:10") << "2014-03-12 17:45:10";
    // Binary fractions rarely hit a second: the nearest one counts.
    QTest::newRow("fraction a hair short of 08:15") << real(41710) << real(0.34375 - 1e-9) << "2014-03-12 08:15:00";
    QTest::newRow("fraction 0.4 s past a second")
        << real(41710) << real((8 * 3600 + 15 * 60 + 29.6) / 86400.0) << "2014-03-12 08:15:30";
    QTest::newRow("fraction a hair short of midnight") << real(41710) << real(0.9999999999) << "2014-03-12 00:00:00";

    QTest::newRow("unreadable date") << text("garbage") << text("08:15:00") << "";
    QTest::newRow("local date format") << text("12.03.2014") << text("08:15:00") << "";
    QTest::newRow("no such day") << text("2014-02-30") << text("08:15:00") << "";
    QTest::newRow("no such time") << text("2014-03-12") << text("25:10:00") << "";
    QTest::newRow("time in the date column") << text("08:15:00") << text("08:15:00") << "";
    QTest::newRow("NULL date") << QVariant() << text("08:15:00") << "";
    QTest::newRow("empty time") << text("2014-03-12") << text("") << "";
    QTest::newRow("negative day number") << real(-3.5) << real(0.5) << "";
}

// The moment of a dispensed row from its two columns, in either form; one
// that is neither is skipped, counted and named with its ID and values,
// never stored with a made-up moment.
void TestGen5Import::dispensingMoment()
{
    QFETCH(QVariant, date);
    QFETCH(QVariant, time);
    QFETCH(QString, stored);
    Fixture f;
    QVERIFY(makeDispensingFile(f.oldFile(), date, time));

    const Gen5ImportResult r = f.import({Gen5Kind::DispensingData});
    QVERIFY2(r.complete, qPrintable(r.error));
    const QStringList rows = f.rows(QStringLiteral("SELECT DISPENSINGDATETIME FROM DISPENSINGDATA"));
    if (!stored.isEmpty()) {
        QCOMPARE(rows, QStringList{stored});
        QCOMPARE(r.unreadable, qint64(0));
        return;
    }
    QCOMPARE(rows, QStringList());
    QCOMPARE(countersText(r.done.value(0).second), QStringLiteral("0/0/1"));
    QCOMPARE(r.unreadable, qint64(1));
    QCOMPARE(r.unreadableRows.size(), 1);
    const QString named = r.unreadableRows[0];
    QVERIFY2(named.startsWith(QStringLiteral("ID 17:")), qPrintable(named));
    QVERIFY2(named.contains(date.isNull() ? QStringLiteral("NULL") : date.toString()), qPrintable(named));
}

void TestGen5Import::distinctDispensingsAllArrive_data()
{
    QTest::addColumn<QList<QVariantList>>("rows"); // the old file's dispensings
    QTest::addColumn<QString>("recorded"); // a row this program stored before, or nothing
    QTest::addColumn<int>("imported"); // by the first import

    const QVariantList monday = autoStored(1, "2014-03-12", "08:15:00");
    QVariantList tuesday = autoStored(2, "2014-03-13", "08:15:00");
    tuesday[11] = QStringLiteral("4"); // another operator
    tuesday[12] = QStringLiteral("Bob");
    QTest::newRow("same figures on two days") << QList<QVariantList>{monday, tuesday} << QString() << 2;
    QTest::newRow("same day, another time")
        << QList<QVariantList>{monday, autoStored(2, "2014-03-12", "08:40:00")} << QString() << 2;
    QTest::newRow("same moment, another controller")
        << QList<QVariantList>{monday, autoStored(2, "2014-03-12", "08:15:00", qint64(6), QStringLiteral("1"))}
        << QString() << 2;
    QTest::newRow("same moment, another point") << QList<QVariantList>{monday,
        autoStored(2, "2014-03-12", "08:15:00", qint64(6), QStringLiteral("0"), QStringLiteral("2"))}
                                                << QString() << 2;
    // An ended and an aborted dispensing that agree in everything else.
    QTest::newRow("ended and aborted") << QList<QVariantList>{monday,
        autoStored(2, "2014-03-12", "08:15:00", qint64(5))}
                                       << QString() << 2;
    QTest::newRow("the same dispensing twice in the file")
        << QList<QVariantList>{monday, autoStored(2, "2014-03-12", "08:15:00")} << QString() << 1;
    // Never dispensed: no moment, controller or point; NULL matches NULL.
    QVariantList open = autoStored(1, "", "", qint64(0), QStringLiteral(" "), QVariant());
    open[6] = 0.0;
    QVariantList openAgain = open;
    openAgain[0] = qint64(2);
    QTest::newRow("an open order twice in the file") << QList<QVariantList>{open, openAgain} << QString() << 1;
    // This program recorded the same figures at the same point, today.
    QTest::newRow("recorded here on another day")
        << QList<QVariantList>{monday}
        << QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, VRK, POINT, USERNUMBER, "
                          "STATUS, SOLL, IST, DISPENSINGDATETIME) VALUES ('0', '0000', '011', 0, 1, 3, 6, 0, 5, "
                          "'2026-12-01 10:00:00')")
        << 1;
}

// A twin is the same dispensing, not the same figures: rows that differ in
// their moment, controller, point or status all arrive, with their
// quantity out of the tank; only a row that is the same in everything is
// skipped; and a second import of the same file adds nothing.
void TestGen5Import::distinctDispensingsAllArrive()
{
    QFETCH(QList<QVariantList>, rows);
    QFETCH(QString, recorded);
    QFETCH(int, imported);
    Fixture f;
    QVERIFY(makeDispensingRows(f.oldFile(), rows));
    if (!recorded.isEmpty())
        test::run(f.db, recorded);
    const int before = test::count(f.db, QStringLiteral("DISPENSINGDATA"));

    const Gen5ImportResult first = f.import({Gen5Kind::DispensingData});
    QVERIFY2(first.complete, qPrintable(first.error));
    QCOMPARE(first.unreadable, qint64(0));
    const int total = int(rows.size());
    QCOMPARE(countersText(first.done.value(0).second),
        QStringLiteral("%1/%2/%3").arg(imported).arg(total - imported).arg(total));
    QCOMPARE(test::count(f.db, QStringLiteral("DISPENSINGDATA")), before + imported);
    // Each ended dispensing that arrived took its 5 litres out of the tank.
    const double dispensedBefore = recorded.isEmpty() ? 0 : 5;
    const double ended = rows.first()[4].toInt() >= 3 ? 5 : 0;
    QCOMPARE(test::scalar(f.db,
                 QStringLiteral("SELECT COALESCE(-SUM(QUANTITY), 0) FROM TANKMOVEMENT WHERE KIND = 1 AND "
                                "QUALITY = '011'"))
                 .toDouble(),
        dispensedBefore + ended * imported);

    const QMap<QString, QStringList> stored = f.contents();
    const Gen5ImportResult again = f.import({Gen5Kind::DispensingData});
    QVERIFY2(again.complete, qPrintable(again.error));
    QCOMPARE(countersText(again.done.value(0).second), QStringLiteral("0/%1/%1").arg(total));
    QCOMPARE(f.contents(), stored);
}

void TestGen5Import::controllerAndPointColumns_data()
{
    QTest::addColumn<QString>("column"); // VRK or POINT
    QTest::addColumn<QVariant>("value"); // as the old file holds it
    QTest::addColumn<QString>("stored"); // the number stored, "NULL", or empty: skipped

    const auto text = [](const char *s) { return QVariant(QString::fromLatin1(s)); };
    const struct {
        const char *column, *name;
        QVariant value;
        const char *stored;
    } cases[] = {
        {"VRK", "index 0", text("0"), "0"},
        {"VRK", "index 7", text("7"), "7"},
        {"VRK", "index 35", text("35"), "35"},
        {"VRK", "index with a leading zero", text("07"), "7"},
        {"VRK", "index as an integer", QVariant(qint64(12)), "12"},
        {"VRK", "index as a real", QVariant(3.0), "3"},
        {"VRK", "address letter A", text("A"), "10"},
        {"VRK", "address letter Z", text("Z"), "35"},
        {"VRK", "letter with blanks", text(" K "), "20"},
        {"VRK", "blank: never dispensed", text("  "), "NULL"},
        {"VRK", "NULL: never dispensed", QVariant(), "NULL"},
        {"VRK", "index 36", text("36"), ""},
        {"VRK", "two letters", text("AB"), ""},
        {"VRK", "negative", text("-1"), ""},
        {"VRK", "small letter", text("a"), ""},
        {"VRK", "fraction", QVariant(1.5), ""},
        {"VRK", "letter outside the alphabet", text("Ä"), ""},
        {"POINT", "text", text("4"), "4"},
        {"POINT", "text with blanks", text(" 10 "), "10"},
        {"POINT", "integer", QVariant(qint64(3)), "3"},
        {"POINT", "whole real", QVariant(2.0), "2"},
        {"POINT", "blank", text(" "), "NULL"},
        {"POINT", "letter", text("x"), ""},
        {"POINT", "fraction as text", text("1.5"), ""},
        {"POINT", "fraction", QVariant(1.5), ""},
    };
    for (const auto &c : cases)
        QTest::addRow("%s %s", c.column, c.name)
            << QString::fromLatin1(c.column) << c.value << QString::fromLatin1(c.stored);
}

// The controller as an index or as its address letter, stored as the
// index, and the point as a whole number; a value that is neither skips
// its row, counted and named, instead of ending the import with the
// database's conversion error, and the rows around it arrive.
void TestGen5Import::controllerAndPointColumns()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, stored);
    const bool vrk = column == QLatin1String("VRK");
    Fixture f;
    QVariantList tested = autoStored(
        2, "2014-03-12", "09:00:00", qint64(6), vrk ? value : QStringLiteral("0"), vrk ? QStringLiteral("1") : value);
    tested[1] = QStringLiteral("2");
    QVariantList before = autoStored(1, "2014-03-12", "08:00:00", qint64(6), QStringLiteral("4"));
    before[1] = QStringLiteral("1");
    QVariantList after = autoStored(3, "2014-03-12", "10:00:00", qint64(6), QStringLiteral("B"));
    after[1] = QStringLiteral("3");
    QVERIFY(makeDispensingRows(f.oldFile(), {before, tested, after}));

    const Gen5ImportResult r = f.import({Gen5Kind::DispensingData});
    QVERIFY2(r.complete, qPrintable(r.error));
    QStringList expected{vrk ? QStringLiteral("1|4") : QStringLiteral("1|1")};
    if (!stored.isEmpty())
        expected << QStringLiteral("2|") + stored;
    expected << (vrk ? QStringLiteral("3|11") : QStringLiteral("3|1"));
    QCOMPARE(f.rows(QStringLiteral("SELECT ORDERNUMBER, %1 FROM DISPENSINGDATA ORDER BY ORDERNUMBER").arg(column)),
        expected);
    if (!stored.isEmpty()) {
        QCOMPARE(r.unreadable, qint64(0));
        return;
    }
    QCOMPARE(countersText(r.done.value(0).second), QStringLiteral("2/0/3"));
    QCOMPARE(r.unreadable, qint64(1));
    QCOMPARE(r.unreadableRows.size(), 1);
    QVERIFY2(r.unreadableRows[0].startsWith(QStringLiteral("ID 2: ") + column), qPrintable(r.unreadableRows[0]));
    QVERIFY2(r.unreadableRows[0].contains(value.toString()), qPrintable(r.unreadableRows[0]));
}

void TestGen5Import::changedRowsKeptOrReplaced_data()
{
    QTest::addColumn<QList<Gen5Kind>>("replace");
    QTest::addColumn<QStringList>("after"); // masterData() afterwards
    QTest::addColumn<qint64>("kept");

    const QString operators = QStringLiteral("7|Thomas 9|Eva 12|Hans");
    const QString operatorsReplaced = QStringLiteral("7|Tom 9|Eva 12|Hans");
    const QString products = QStringLiteral("011|Engine oil 013|Gear oil");
    const QString productsReplaced = QStringLiteral("011|Motor oil 013|Gear oil");
    const QString points = QStringLiteral("1|019 2|015");
    const QString pointsReplaced = QStringLiteral("1|014 2|015");
    // 012 was set before the file's level and 013 as the file has it:
    // taken either way.
    const QString tanks = QStringLiteral("011|500|392 012|3000|100 013|1000|250");
    const QString tanksReplaced = QStringLiteral("011|2000|1487 012|3000|100 013|1000|250");
    const QList<Gen5Kind> names{Gen5Kind::UserNames, Gen5Kind::QualityNames, Gen5Kind::QualityAssignment};

    QTest::newRow("No: all kept") << QList<Gen5Kind>{} << QStringList{operators, products, points, tanks} << qint64(4);
    QTest::newRow("names and points replaced")
        << names << QStringList{operatorsReplaced, productsReplaced, pointsReplaced, tanks} << qint64(1);
    QTest::newRow("tanks replaced") << QList<Gen5Kind>{Gen5Kind::TankData}
                                    << QStringList{operators, products, points, tanksReplaced} << qint64(3);
    QTest::newRow("Yes: all replaced") << AllGen5Kinds()
                                       << QStringList{operatorsReplaced, productsReplaced, pointsReplaced,
                                              tanksReplaced}
                                       << qint64(0);
}

// Rows this database changed since its delivery are listed with what is
// there and what the file has; a row the file would leave as it is, one
// still as delivered and a tank level older than the file's are not. Only
// the kinds asked are overwritten, the rest is kept and counted as done
// but not written; everything else is imported either way.
void TestGen5Import::changedRowsKeptOrReplaced()
{
    QFETCH(QList<Gen5Kind>, replace);
    QFETCH(QStringList, after);
    QFETCH(qint64, kept);
    Fixture f;
    QVERIFY(makeSqliteFile(f.oldFile(), masterDataScript()));
    for (const QString &sql : kChangedHere)
        test::run(f.db, sql);

    QStringList listed;
    for (const Gen5Conflict &c : FindGen5Conflicts(f.oldFile(), f.db, AllGen5Kinds()))
        listed << conflictText(c);
    QCOMPARE(listed,
        QStringList({
            QStringLiteral("operator names 7: Thomas -> Tom"),
            QStringLiteral("product names 011: Engine oil -> Motor oil"),
            QStringLiteral("products at the points 1 (0/1): 019 -> 014"),
            QStringLiteral("tanks 011: 500/392/2026-11-30 10:00 -> 2000/1487/2014-03-01 10:00"),
        }));
    // Asked for fewer kinds, it lists only theirs.
    QCOMPARE(FindGen5Conflicts(f.oldFile(), f.db, {Gen5Kind::DispensingData, Gen5Kind::TankData}).size(), 1);

    const Gen5ImportResult r
        = f.import({Gen5Kind::UserNames, Gen5Kind::QualityNames, Gen5Kind::QualityAssignment, Gen5Kind::TankData},
            nullptr, {}, replace);
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(masterData(f.db), after);
    QCOMPARE(r.kept(), kept);
    for (const auto &[kind, counters] : r.done) {
        // A kept row is done but not written.
        QCOMPARE(counters.imported + counters.kept, counters.total);
        QCOMPARE(counters.kept > 0, !replace.contains(kind));
    }
    QCOMPARE(Gen5ProgressText(QStringLiteral("Operators"), Gen5Kind::UserNames, r.done.value(0).second),
        QStringLiteral("Operators (3/3)"));
    // What was kept stays kept: nothing to ask a second time unless it
    // was replaced.
    QCOMPARE(FindGen5Conflicts(f.oldFile(), f.db, AllGen5Kinds()).size(), int(kept));
}

// Only the tanks asked: the tank table changes and nothing else, not even
// with dispensing data and names in the same file.
void TestGen5Import::onlyTheAskedKindTouchesItsTables()
{
    Fixture f;
    QVERIFY(makeSqliteFile(f.oldFile(), oldScript()));
    QMap<QString, QStringList> before = f.contents();

    const Gen5ImportResult r = f.import({Gen5Kind::TankData});
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(r.done.size(), 1);
    QCOMPARE(r.done[0].first, Gen5Kind::TankData);

    QMap<QString, QStringList> after = f.contents();
    QVERIFY(after.take(QStringLiteral("TANK")) != before.take(QStringLiteral("TANK")));
    QCOMPARE(after, before);
}

// A database of the previous version, which the program upgrades at its
// next start (no printed mark, no tank movements yet), takes the rows too.
void TestGen5Import::databaseNotUpgradedYet()
{
    test::ProgramDataDir dir(test::ProgramDataDir::Database::Version601);
    QTemporaryDir files;
    const QString old = files.filePath(QStringLiteral("old.db"));
    QVERIFY(makeSqliteFile(old, oldScript()));
    db::FbConnection db;
    test::attachFile(db, dir.databaseFile());
    const Gen5ImportResult r = ImportGen5(old, db, {Gen5Kind::DispensingData}, {}, {});
    QVERIFY2(r.complete, qPrintable(r.error));
    QCOMPARE(countersText(r.done.value(0).second), QStringLiteral("4/0/4"));
    QCOMPARE(test::count(db, QStringLiteral("DISPENSINGDATA")), 4);
}

void TestGen5Import::unusableFile_data()
{
    QTest::addColumn<QByteArray>("content"); // what the file holds; "-" for no file
    QTest::addColumn<bool>("sqlite"); // content is an SQLite script
    QTest::addColumn<QString>("message");

    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QTest::newRow("another program's SQLite file")
        << QByteArray("CREATE TABLE CUSTOMER (ID INTEGER, NAME TEXT); INSERT INTO CUSTOMER VALUES (1, 'x');") << true
        << "holds none of the generation-5 tables";
    QTest::newRow("random bytes") << noise << false << "is not an SQLite database";
    QTest::newRow("a text file") << QByteArray("Ordernumber;Quality;IST\n4711;011;18.5\n") << false
                                 << "is not an SQLite database";
    QTest::newRow("no such file") << QByteArray("-") << false << "cannot open";
}

// A file that cannot be used says why in words, writes nothing, and is left
// as it was (a missing one is not created).
void TestGen5Import::unusableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, sqlite);
    QFETCH(QString, message);
    Fixture f;
    if (sqlite) {
        QVERIFY(makeSqliteFile(f.oldFile(), QString::fromUtf8(content)));
    } else if (content != "-") {
        QFile file(f.oldFile());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const QByteArray hash = fileHash(f.oldFile());
    const QMap<QString, QStringList> before = f.contents();

    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            if (attempt == 0)
                CheckGen5Database(f.oldFile());
            else
                f.import(AllGen5Kinds());
            QFAIL("the file was taken");
        } catch (const Gen5Error &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
            QVERIFY2(e.message().contains(f.oldFile()), qPrintable(e.message()));
        }
    }
    QCOMPARE(f.contents(), before);
    QCOMPARE(QFileInfo::exists(f.oldFile()), content != "-");
    QCOMPARE(fileHash(f.oldFile()), hash);
    // Nothing beside it either (no journal, no new file).
    QCOMPARE(QDir(f.files.path()).entryList(QDir::Files).size(), content == "-" ? 0 : 1);
}

void TestGen5Import::errorEndsTheImport_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<Gen5Kind>("failedKind");
    QTest::addColumn<int>("failedRow");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QStringList>("orders"); // the order numbers stored
    QTest::addColumn<int>("kindsRun");

    const QString dispensing = QStringLiteral(
        "CREATE TABLE T_DISPENSING_DATA (ID, Ordernumber, Position, Quality, Status, SOLL, IST, DispensingDate, "
        "DispensingTime, VRK, POINT, Usernumber, Username, Additional);"
        "INSERT INTO T_DISPENSING_DATA VALUES (1, '1', '0000', '011', 6, 0, 1, '2014-03-12', '08:00', '1', '1', '1', "
        "'A', NULL);"
        "INSERT INTO T_DISPENSING_DATA VALUES (2, '2', '0000', '011', 6, 0, 2, '2014-03-12', '09:00', '1', '1', '1', "
        "'A', NULL);");
    const QString names = QStringLiteral("CREATE TABLE T_QUALITYNAME (Quality, Qualityname);"
                                         "INSERT INTO T_QUALITYNAME VALUES ('011', 'Motor oil');");

    QTest::newRow("T_USER without Username, after the dispensings")
        << dispensing + QStringLiteral("CREATE TABLE T_USER (Usernumber, Name); INSERT INTO T_USER VALUES (7, 'x');")
            + names
        << Gen5Kind::UserNames << 0 << "T_USER has no column Username"
        << QStringList{QStringLiteral("1"), QStringLiteral("2")} << 2;
    QTest::newRow("a table asked for is missing")
        << dispensing + names << Gen5Kind::UserNames << 0 << "the file has no table T_USER"
        << QStringList{QStringLiteral("1"), QStringLiteral("2")} << 2;
    // A product number longer than the column: the third row is refused,
    // the two before it stay.
    QTest::newRow("a value the database refuses")
        << dispensing
            + QStringLiteral("INSERT INTO T_DISPENSING_DATA VALUES (3, '3', '0000', '01234', 6, 0, 3, '2014-03-12', "
                             "'10:00', '1', '1', '1', 'A', NULL);"
                             "INSERT INTO T_DISPENSING_DATA VALUES (4, '4', '0000', '011', 6, 0, 4, '2014-03-12', "
                             "'11:00', '1', '1', '1', 'A', NULL);")
            + names
        << Gen5Kind::DispensingData << 3 << "truncation" << QStringList{QStringLiteral("1"), QStringLiteral("2")} << 1;
}

// An error ends the whole import where it happens: what came before stays
// written, later kinds do not run, and the result names the kind, the row
// (0: the table itself) and why.
void TestGen5Import::errorEndsTheImport()
{
    QFETCH(QString, script);
    QFETCH(Gen5Kind, failedKind);
    QFETCH(int, failedRow);
    QFETCH(QString, why);
    QFETCH(QStringList, orders);
    QFETCH(int, kindsRun);
    Fixture f;
    QVERIFY(makeSqliteFile(f.oldFile(), script));
    const QStringList namesBefore = f.rows(QStringLiteral("SELECT * FROM QUALITYNAME ORDER BY 1"));

    const Gen5ImportResult r = f.import({Gen5Kind::DispensingData, Gen5Kind::UserNames, Gen5Kind::QualityNames});
    QVERIFY(!r.complete);
    QCOMPARE(r.failedKind, std::optional<Gen5Kind>(failedKind));
    QCOMPARE(r.failedRow, qint64(failedRow));
    QVERIFY2(r.error.contains(why, Qt::CaseInsensitive), qPrintable(r.error));
    QCOMPARE(r.done.size(), kindsRun);
    QCOMPARE(r.done.last().first, failedKind);
    QCOMPARE(f.rows(QStringLiteral("SELECT ORDERNUMBER FROM DISPENSINGDATA ORDER BY DISPENSING")), orders);
    QCOMPARE(f.rows(QStringLiteral("SELECT * FROM QUALITYNAME ORDER BY 1")), namesBefore);
}

// A stop request ends the import between two rows; what was written stays.
void TestGen5Import::stopRequest()
{
    Fixture f;
    QVERIFY(makeSqliteFile(f.oldFile(), oldScript()));
    int asked = 0;
    const Gen5ImportResult r = f.import(AllGen5Kinds(), nullptr, [&asked] { return ++asked > 2; });
    QVERIFY(!r.complete);
    QCOMPARE(r.error, QStringLiteral("stopped"));
    QCOMPARE(r.failedKind, std::optional<Gen5Kind>(Gen5Kind::DispensingData));
    QCOMPARE(r.done.size(), 1);
    QCOMPARE(f.rows(QStringLiteral("SELECT ORDERNUMBER FROM DISPENSINGDATA ORDER BY DISPENSING")),
        QStringList({QStringLiteral("4712"), QStringLiteral("4713")}));
}

// As the database tab runs it: on a worker with its own attachment, each
// progress handed to the owner as it came, the last of every kind with the
// counters of the result, all before the result.
void TestGen5Import::onTheWorker()
{
    Fixture f;
    QVERIFY(makeSqliteFile(f.oldFile(), oldScript()));
    db::BackgroundWork worker;
    QList<Gen5Progress> reports;
    connect(&worker, &db::BackgroundWork::reported, this,
        [&reports](const QVariant &value) { reports << value.value<Gen5Progress>(); });
    std::optional<Gen5ImportResult> result;
    qsizetype reportsBeforeResult = -1;
    QVERIFY(worker.start(
        f.db.params(), ImportGen5, Gen5ImportRequest{f.oldFile(), AllGen5Kinds(), {}},
        [&](Gen5ImportResult r) {
            result = r;
            reportsBeforeResult = reports.size();
        },
        [](const QString &why) { QFAIL(qPrintable(why)); }));
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QVERIFY2(result->complete, qPrintable(result->error));
    QCOMPARE(reportsBeforeResult, reports.size());
    QCOMPARE(result->done.size(), AllGen5Kinds().size());
    for (const auto &[kind, counters] : result->done) {
        std::optional<Gen5Progress> last;
        for (const Gen5Progress &p : reports)
            if (p.kind == kind)
                last = p;
        QVERIFY(last && last->kindEnded);
        QVERIFY(sameCounters(last->counters, counters));
    }
    QCOMPARE(test::count(f.db, QStringLiteral("DISPENSINGDATA")), 4);
}

void TestGen5Import::commandLine_data()
{
    QTest::addColumn<QStringList>("args"); // {old}, {db}, {foreign}, {missing} stand for the files
    QTest::addColumn<bool>("holdOpen"); // the test keeps the database attached meanwhile
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("out"); // what stdout holds
    QTest::addColumn<QString>("err"); // what stderr holds
    QTest::addColumn<int>("dispensings"); // rows in DISPENSINGDATA afterwards

    const QString old = QStringLiteral("{old}");
    const QString db = QStringLiteral("{db}");
    QTest::newRow("every kind") << QStringList{old, db} << false << 0
                                << QStringList{QStringLiteral("Dispensing data (4/0/4)"), QStringLiteral("Tanks (2/2)"),
                                       QStringLiteral("import finished"),
                                       QStringLiteral("dispensing data: 4 imported, 0 stored already, 4 rows"),
                                       QStringLiteral("tanks: 2 written, 2 rows")}
                                << QString() << 4;
    QTest::newRow("--kinds before the paths")
        << QStringList{QStringLiteral("--kinds"), QStringLiteral("tanks,operators"), old, db} << false << 0
        << QStringList{QStringLiteral("Operator names (3/3)"), QStringLiteral("Tanks (2/2)")} << QString() << 0;
    QTest::newRow("--kinds= after the paths")
        << QStringList{old, db, QStringLiteral("--kinds=dispensing")} << false << 0
        << QStringList{QStringLiteral("dispensing data: 4 imported")} << QString() << 4;
    QTest::newRow("unknown kind") << QStringList{old, db, QStringLiteral("--kinds"), QStringLiteral("dispensing,oil")}
                                  << false << 2 << QStringList() << "unknown kind \"oil\"" << 0;
    QTest::newRow("missing database") << QStringList{old, QStringLiteral("{missing}")} << false << 1 << QStringList()
                                      << "no such database file" << 0;
    QTest::newRow("foreign SQLite file") << QStringList{QStringLiteral("{foreign}"), db} << false << 1 << QStringList()
                                         << "holds none of the generation-5 tables" << 0;
    QTest::newRow("database open in the program") << QStringList{old, db} << true << 1 << QStringList()
                                                  << "is open in another program; close Quorvane 6 first" << 0;
}

// quorvane-db import-gen5 as a process: progress and summary, the kinds
// chosen wherever the option stands, and a clear message and exit code for
// what it refuses.
void TestGen5Import::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(bool, holdOpen);
    QFETCH(int, exitCode);
    QFETCH(QStringList, out);
    QFETCH(QString, err);
    QFETCH(int, dispensings);
    test::ProgramDataDir dir;
    QTemporaryDir files;
    const QString old = files.filePath(QStringLiteral("old.db"));
    const QString foreign = files.filePath(QStringLiteral("foreign.db"));
    QVERIFY(makeSqliteFile(old, oldScript()));
    QVERIFY(makeSqliteFile(foreign, QStringLiteral("CREATE TABLE ORDERS (ID INTEGER);")));
    for (QString &a : args) {
        a.replace(QStringLiteral("{old}"), old)
            .replace(QStringLiteral("{db}"), dir.databaseFile())
            .replace(QStringLiteral("{foreign}"), foreign)
            .replace(QStringLiteral("{missing}"), files.filePath(QStringLiteral("none.fdb")));
    }

    ToolRun run;
    {
        db::FbConnection holder;
        if (holdOpen)
            test::attachFile(holder, dir.databaseFile());
        run = runTool(args);
    }
    QVERIFY2(run.exitCode == exitCode, qPrintable(run.out + run.err));
    for (const QString &line : out)
        QVERIFY2(run.out.contains(line), qPrintable(line + QStringLiteral(" in:\n") + run.out));
    if (exitCode == 0) {
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    } else {
        QVERIFY2(run.err.contains(err), qPrintable(run.err));
    }
    db::FbConnection after;
    test::attachFile(after, dir.databaseFile());
    QCOMPARE(test::count(after, QStringLiteral("DISPENSINGDATA")), dispensings);
}

void TestGen5Import::commandLineKeepsChangedRows_data()
{
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("operator7");
    QTest::addColumn<QString>("tank011"); // capacity
    QTest::addColumn<QStringList>("out");

    const QString list = QStringLiteral("7: now \"Thomas\", in the file \"Tom\"");
    const QString tankLine = QStringLiteral("011: now \"capacity 500 l, level 392 l on ");
    QTest::newRow("no flag: kept and said")
        << QStringList() << "Thomas"
        << "500"
        << QStringList{list, tankLine, QStringLiteral("Controller 0, point 1: now \"019\", in the file \"014\""),
               QStringLiteral("operator names: kept (--replace-names replaces them)"),
               QStringLiteral("tanks: kept (--replace-tanks replaces them)"),
               QStringLiteral("operator names: 2 written, 1 kept as changed in this database, 3 rows"),
               QStringLiteral("tanks: 2 written, 1 kept as changed in this database, 3 rows")};
    QTest::newRow("--replace-names") << QStringList{QStringLiteral("--replace-names")} << "Tom"
                                     << "500"
                                     << QStringList{list, QStringLiteral("operator names: replaced by the file's"),
                                            QStringLiteral("tanks: kept (--replace-tanks replaces them)"),
                                            QStringLiteral("operator names: 3 written, 3 rows")};
    QTest::newRow("--replace-tanks") << QStringList{QStringLiteral("--replace-tanks")} << "Thomas"
                                     << "2000"
                                     << QStringList{tankLine, QStringLiteral("tanks: replaced by the file's"),
                                            QStringLiteral("tanks: 3 written, 3 rows")};
    QTest::newRow("both") << QStringList{QStringLiteral("--replace-tanks"), QStringLiteral("--replace-names")} << "Tom"
                          << "2000" << QStringList{list, QStringLiteral("import finished")};
}

// The command line lists what was changed in the database with what the
// file has, keeps it without a flag and says so, and replaces a kind's
// rows with its flag.
void TestGen5Import::commandLineKeepsChangedRows()
{
    QFETCH(QStringList, flags);
    QFETCH(QString, operator7);
    QFETCH(QString, tank011);
    QFETCH(QStringList, out);
    test::ProgramDataDir dir;
    QTemporaryDir files;
    const QString old = files.filePath(QStringLiteral("old.db"));
    QVERIFY(makeSqliteFile(old, masterDataScript()));
    {
        db::FbConnection db;
        test::attachFile(db, dir.databaseFile());
        for (const QString &sql : kChangedHere)
            test::run(db, sql);
    }

    const ToolRun run = runTool(
        QStringList{old, dir.databaseFile(), QStringLiteral("--kinds=operators,products,points,tanks")} + flags);
    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    for (const QString &line : out)
        QVERIFY2(run.out.contains(line), qPrintable(line + QStringLiteral(" in:\n") + run.out));
    db::FbConnection after;
    test::attachFile(after, dir.databaseFile());
    QCOMPARE(test::scalar(after, QStringLiteral("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 7")).toString(),
        operator7);
    QCOMPARE(
        test::scalar(after, QStringLiteral("SELECT CAPACITY FROM TANK WHERE QUALITY = '011'")).toString(), tank011);
}

QTEST_GUILESS_MAIN(TestGen5Import)
#include "tst_gen5import.moc"
