/*
 * Imports a previous-generation SQLite file into the Firebird database, one kind of data at a
 * time, always in the order of kKinds. ImportGen5 checks the file and then hands each requested
 * kind to Import::run. run picks the kind's columns, row filter, order and row writer. runRows
 * does the shared work: it resolves the file's spelling of the table and columns and collects the
 * rows to keep from FindGen5Conflicts. It then counts the rows, steps through them, commits every
 * RowsPerTransaction rows and reports progress. All kinds write their counts and the failure into
 * one Gen5ImportResult, and a failure or a stop ends the run after that kind. Prepared statements
 * live in members only while one kind runs.
 */
#include "maintenance/Gen5Import.h"

#include "maintenance/Gen5Conflicts.h"
#include "maintenance/Gen5Values.h"

#include "db/BackgroundWork.h"
#include "db/DispensingTable.h"
#include "db/FbConnection.h"
#include "db/FbError.h"
#include "db/FbStatement.h"

#include <QElapsedTimer>
#include <QSet>

#include <optional>

namespace qv::maintenance {

using qv::db::DispensingTable;
using qv::db::FbConnection;
using qv::db::FbStatement;
using qv::db::FbTransaction;
using qv::db::ImportedDispensing;
using namespace gen5;

namespace {

// Rows a write transaction takes before it is committed: enough that the
// commits (each waits for the disk) cost little per row, few enough that
// the engine's undo log stays small. An error loses nothing either way:
// what was stored before the failing row is committed.
constexpr qint64 RowsPerTransaction = 20000;
// The shortest pause between two progress reports while a kind runs.
constexpr qint64 ProgressIntervalMs = 50;

// One kind: its table in the file and its name in messages.
struct KindInfo {
    Gen5Kind kind;
    const char *table;
    const char *name;
};

// The kinds run in this table's order, whatever order the caller lists them in. AllGen5Kinds and
// CheckGen5Database read the same table.
constexpr KindInfo kKinds[] = {
    {Gen5Kind::DispensingData, "T_DISPENSING_DATA", "dispensing data"},
    {Gen5Kind::UserNames, "T_USER", "operator names"},
    {Gen5Kind::QualityNames, "T_QUALITYNAME", "product names"},
    {Gen5Kind::QualityAssignment, "T_QUALITY", "products at the points"},
    {Gen5Kind::TankData, "T_TANK", "tanks"},
};

const KindInfo &info(Gen5Kind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return k;
    // A kind not in the table falls back to the first entry.
    return kKinds[0];
}

// One run of the import over one file and one database.
class Import {
public:
    // Only references are held, so the file, connection, replace list, callbacks and result must
    // outlive the Import.
    Import(Gen5Database &file, FbConnection &target, const QList<Gen5Kind> &replace,
        const Gen5ProgressCallback &progress, const Gen5StopRequest &stop, Gen5ImportResult &result)
        : m_file(file), m_target(target), m_replace(replace), m_progress(progress), m_stop(stop), m_result(result)
    { }

    // false when the import ends here.
    bool run(Gen5Kind kind);

private:
    // What a kind reads and how it writes a row.
    struct Source {
        QStringList columns; // the columns it needs, as it names them
        QString where; // a condition on them (%1, %2: the first two columns as the file names them)
        QString orderBy; // the column to read in order of, as it names it; empty: the file's order
    };
    using RowWriter = std::function<void(const Gen5Rows &rows, const QList<int> &columns, FbTransaction &tra)>;

    void runRows(Gen5Kind kind, const Source &source, const RowWriter &write);

    void writeDispensing(const Gen5Rows &rows, const QList<int> &c, FbTransaction &tra);
    void writeTank(const Gen5Rows &rows, const QList<int> &c, FbTransaction &tra);
    // An UPDATE with two parameters, prepared once for the kind. The key
    // binds as a number or as text; numberedRows: the rows are known by
    // the key's number (operators, points), else by its text (products).
    RowWriter updateWriter(const QString &sql, const QString &valueParameter, const QString &keyParameter,
        int valueColumn, int keyColumn, bool keyIsNumber, bool numberedRows);
    // Whether the row of this key stays as the database has it; counted.
    bool keep(const QString &key);

    void unreadable(const QString &row);
    void report(Gen5Kind kind, bool final);

    Gen5Database &m_file;
    FbConnection &m_target;
    // The kinds whose conflicting rows are overwritten anyway.
    const QList<Gen5Kind> &m_replace;
    // The rows of the running kind that were changed here and stay.
    QSet<QString> m_keep;
    const Gen5ProgressCallback &m_progress;
    const Gen5StopRequest &m_stop;
    Gen5ImportResult &m_result;
    // The counters of the running kind; run resets them for each kind.
    Gen5Counters m_counters;
    // The timer is invalid until the first report, so the first report always goes out.
    QElapsedTimer m_sinceReport;
    std::unique_ptr<DispensingTable> m_dispensings;
    // Shared by the three update kinds, which use different SQL, so run drops it after each kind.
    std::unique_ptr<FbStatement> m_update;
    std::unique_ptr<FbStatement> m_tank;
};

void Import::report(Gen5Kind kind, bool final)
{
    if (!m_progress)
        return;
    // Reports that are not final come at most once per ProgressIntervalMs. A final report always
    // goes out and restarts the timer.
    if (!final && m_sinceReport.isValid() && m_sinceReport.elapsed() < ProgressIntervalMs)
        return;
    m_sinceReport.start();
    m_progress(Gen5Progress{kind, m_counters, final});
}

void Import::unreadable(const QString &row)
{
    ++m_result.unreadable;
    // Every unreadable row is counted, but only the first MaxNamedUnreadable are named.
    if (m_result.unreadableRows.size() < MaxNamedUnreadable)
        m_result.unreadableRows << row;
}

bool Import::keep(const QString &key)
{
    // The key must match a conflict's key text exactly.
    if (!m_keep.contains(key))
        return false;
    ++m_counters.kept;
    return true;
}

bool Import::run(Gen5Kind kind)
{
    m_counters = {};
    switch (kind) {
    case Gen5Kind::DispensingData:
        // A fresh DispensingTable for this run, released after the kind ends.
        m_dispensings = std::make_unique<DispensingTable>(m_target);
        runRows(kind,
            {{QStringLiteral("ID"), QStringLiteral("Ordernumber"), QStringLiteral("Position"),
                 QStringLiteral("Quality"), QStringLiteral("Status"), QStringLiteral("SOLL"), QStringLiteral("IST"),
                 QStringLiteral("DispensingDate"), QStringLiteral("DispensingTime"), QStringLiteral("VRK"),
                 QStringLiteral("POINT"), QStringLiteral("Usernumber"), QStringLiteral("Username"),
                 QStringLiteral("Additional")},
                {}, QStringLiteral("ID")},
            [this](const Gen5Rows &rows, const QList<int> &c, FbTransaction &tra) { writeDispensing(rows, c, tra); });
        m_dispensings.reset();
        break;
    case Gen5Kind::UserNames:
        // Only operators given a name of their own.
        runRows(kind, {{QStringLiteral("Usernumber"), QStringLiteral("Username")}, NamedOnly, {}},
            updateWriter(QStringLiteral("UPDATE USERNAME SET USERNAME = :USERNAME WHERE USERNUMBER = :USERNUMBER"),
                QStringLiteral("USERNAME"), QStringLiteral("USERNUMBER"), 1, 0, true, true));
        break;
    case Gen5Kind::QualityNames:
        runRows(kind, {{QStringLiteral("Quality"), QStringLiteral("Qualityname")}, NamedOnly, {}},
            updateWriter(QStringLiteral("UPDATE QUALITYNAME SET QUALITYNAME = :QUALITYNAME WHERE QUALITY = :QUALITY"),
                QStringLiteral("QUALITYNAME"), QStringLiteral("QUALITY"), 1, 0, false, false));
        break;
    case Gen5Kind::QualityAssignment:
        runRows(kind, {{QStringLiteral("ID"), QStringLiteral("Quality")}, {}, QStringLiteral("ID")},
            updateWriter(QStringLiteral("UPDATE QUALITY SET QUALITY = :QUALITY WHERE QUALITY_ID = :QUALITY_ID"),
                QStringLiteral("QUALITY"), QStringLiteral("QUALITY_ID"), 1, 0, false, true));
        break;
    case Gen5Kind::TankData:
        // The columns are listed in the order of writeTank's enum.
        runRows(kind,
            {{QStringLiteral("Quality"), QStringLiteral("Tankinhalt"), QStringLiteral("ActualValue"),
                 QStringLiteral("ActualDate"), QStringLiteral("Fuelling"), QStringLiteral("FuellingDate")},
                {}, QStringLiteral("Quality")},
            [this](const Gen5Rows &rows, const QList<int> &c, FbTransaction &tra) { writeTank(rows, c, tra); });
        break;
    }
    // Dropped here so that the next kind prepares its own statement.
    m_update.reset();
    m_tank.reset();
    // Recorded even when the kind failed, with the counts it reached.
    m_result.done.append({kind, m_counters});
    return m_result.complete;
}

void Import::runRows(Gen5Kind kind, const Source &source, const RowWriter &write)
{
    const QString wanted = QString::fromLatin1(info(kind).table);
    std::optional<FbTransaction> tra;
    // The number of the row being read, starting at 1. fail records it as the failing row, and it
    // is 0 once every row has been read.
    qint64 row = 0;
    // Each call overwrites the earlier failure fields and marks the run incomplete, which stops
    // the later kinds.
    const auto fail = [&](const QString &why) {
        m_result.complete = false;
        m_result.failedKind = kind;
        m_result.failedRow = row;
        m_result.error = why;
    };
    try {
        const QString table = m_file.tableName(wanted);
        if (table.isEmpty()) {
            fail(QStringLiteral("the file has no table %1").arg(wanted));
            report(kind, true);
            return;
        }
        QStringList names; // as the file spells them
        for (const QString &column : source.columns) {
            const QString name = m_file.column(table, column);
            if (name.isEmpty()) {
                fail(QStringLiteral("%1 has no column %2").arg(table, column));
                report(kind, true);
                return;
            }
            // The names are quoted in the file's spelling for use in the statements.
            names << Gen5Quoted(name);
        }
        QString condition;
        if (!source.where.isEmpty())
            condition = QStringLiteral(" WHERE ") + source.where.arg(names.value(0), names.value(1));
        QString order;
        if (!source.orderBy.isEmpty())
            order = QStringLiteral(" ORDER BY ") + names.at(source.columns.indexOf(source.orderBy));

        // What was changed here stays unless the user said to replace it;
        // looked at once, before the first row is written.
        m_keep.clear();
        // Conflicts are looked up once per kind, before anything is written, and their keys are
        // kept unless the kind is in m_replace.
        if (!m_replace.contains(kind))
            for (const Gen5Conflict &conflict : FindGen5Conflicts(m_file, m_target, kind))
                m_keep.insert(conflict.key);

        // The total uses the same condition as the select, so the progress report's total matches
        // the rows actually read.
        m_counters.total = m_file.count(QStringLiteral("SELECT COUNT(*) FROM ") + Gen5Quoted(table) + condition);
        report(kind, false);
        // A select of all columns, with each needed column found by name in the result; the checks
        // above made sure each one exists.
        Gen5Rows rows(m_file, QStringLiteral("SELECT * FROM ") + Gen5Quoted(table) + condition + order);
        QList<int> columns;
        for (const QString &column : source.columns)
            columns << rows.column(column);

        const auto commit = [&] {
            if (!tra)
                return;
            tra->commit();
            tra.reset();
        };
        for (;;) {
            // row is increased before next(), so at a stop or an error it names the row that was
            // not written.
            ++row;
            if (!rows.next())
                break;
            // A stop is checked after a row has been read but before it is written. The rows
            // written so far are committed, and the stop is recorded as a failure named "stopped".
            if (m_stop && m_stop()) {
                commit();
                fail(QStringLiteral("stopped"));
                report(kind, true);
                return;
            }
            // The transaction opens on the first row written after each commit, so an empty table
            // opens none.
            if (!tra)
                tra.emplace(m_target, FbTransaction::Kind::Write);
            write(rows, columns, *tra);
            // Commits after rows 20000, 40000 and so on; the remainder is committed after the
            // loop.
            if (row % RowsPerTransaction == 0)
                commit();
            report(kind, false);
        }
        row = 0;
        commit();
    } catch (const std::exception &e) {
        // The failed statement left nothing behind; what the rows before it
        // wrote stays.
        QString why = qv::db::ErrorText(e);
        // The rows written before the error are committed. If that commit fails too, its message
        // is added to the first one.
        try {
            if (tra && tra->isActive())
                tra->commit();
        } catch (const std::exception &commitError) {
            why += QStringLiteral(" (and the rows before it were lost: %1)").arg(qv::db::ErrorText(commitError));
        }
        fail(why);
    }
    report(kind, true);
}

void Import::writeDispensing(const Gen5Rows &rows, const QList<int> &c, FbTransaction &tra)
{
    // The enum follows the order of the columns that run lists for this kind.
    enum { Id, Order, Position, Quality, Status, Soll, Ist, Date, Time, Vrk, Point, UserNumber, UserName, Additional };
    ImportedDispensing d;
    d.orderNumber = textValue(rows, c[Order]);
    d.position = textValue(rows, c[Position]);
    d.quality = textValue(rows, c[Quality]);
    d.status = integerValue(rows, c[Status]);
    d.soll = numberValue(rows, c[Soll]);
    d.ist = numberValue(rows, c[Ist]);
    const QVariant vrk = rows.value(c[Vrk]);
    // An order never dispensed has no controller; what it would have from
    // the dispensing stays empty.
    if (!isBlank(vrk)) {
        const std::optional<int> address = controllerIndex(vrk);
        if (!address) {
            // An unreadable row is counted and named but not written, and the kind carries on with
            // the next row. Such a row counts as neither imported nor skipped.
            unreadable(QStringLiteral("ID %1: VRK %2").arg(rows.text(c[Id]), shown(rows, c[Vrk])));
            return;
        }
        const std::optional<QDateTime> when = Gen5DispensingMoment(rows.value(c[Date]), rows.value(c[Time]));
        if (!when) {
            unreadable(QStringLiteral("ID %1: DispensingDate %2, DispensingTime %3")
                           .arg(rows.text(c[Id]), shown(rows, c[Date]), shown(rows, c[Time])));
            return;
        }
        const std::optional<QVariant> point = pointNumber(rows.value(c[Point]));
        if (!point) {
            unreadable(QStringLiteral("ID %1: POINT %2").arg(rows.text(c[Id]), shown(rows, c[Point])));
            return;
        }
        d.vrk = *address;
        d.point = *point;
        d.userNumber = textValue(rows, c[UserNumber]);
        d.userName = textValue(rows, c[UserName]);
        d.additional = textValue(rows, c[Additional]);
        d.when = *when;
    }
    // When hasImportedTwin finds the row through tra, it is counted as skipped and not inserted.
    if (m_dispensings->hasImportedTwin(d, tra)) {
        ++m_counters.skipped;
        return;
    }
    m_dispensings->insertImported(d, tra);
    ++m_counters.imported;
}

Import::RowWriter Import::updateWriter(const QString &sql, const QString &valueParameter, const QString &keyParameter,
    int valueColumn, int keyColumn, bool keyIsNumber, bool numberedRows)
{
    // The arguments are captured by value because the lambda outlives this call. The statement is
    // prepared on the first row written and reused for every later row, each execute given the
    // current transaction.
    return [=, this](const Gen5Rows &rows, const QList<int> &c, FbTransaction &tra) {
        // A kept row is skipped before anything is bound.
        if (keep((numberedRows ? integerValue(rows, c[keyColumn]) : textValue(rows, c[keyColumn])).toString()))
            return;
        if (!m_update)
            m_update = std::make_unique<FbStatement>(m_target, tra, sql);
        m_update->bind(valueParameter, textValue(rows, c[valueColumn]));
        m_update->bind(keyParameter, keyIsNumber ? integerValue(rows, c[keyColumn]) : textValue(rows, c[keyColumn]));
        m_update->execute(tra);
        ++m_counters.imported;
    };
}

void Import::writeTank(const Gen5Rows &rows, const QList<int> &c, FbTransaction &tra)
{
    enum { Quality, Capacity, Level, LevelDate, Refill, RefillDate };
    // A kept tank is skipped before its dates are read.
    if (keep(textValue(rows, c[Quality]).toString()))
        return;
    // A blank date stays empty; one that is neither form skips the tank
    // rather than giving it a made-up date.
    QVariant dates[2];
    const int dateColumns[2] = {c[LevelDate], c[RefillDate]};
    // Both dates are checked before anything is bound, so one bad date writes nothing of the tank.
    for (int i = 0; i < 2; ++i) {
        const QVariant raw = rows.value(dateColumns[i]);
        if (isBlank(raw))
            continue;
        const std::optional<QDateTime> moment = Gen5Moment(raw);
        if (!moment) {
            unreadable(
                QStringLiteral("tank %1: %2 %3")
                    .arg(rows.text(c[Quality]), i == 0 ? QStringLiteral("ActualDate") : QStringLiteral("FuellingDate"),
                        shown(rows, dateColumns[i])));
            return;
        }
        dates[i] = *moment;
    }
    if (!m_tank) {
        // Firebird's UPDATE OR INSERT ... MATCHING updates the tank of this product, or adds one
        // when there is none.
        m_tank = std::make_unique<FbStatement>(m_target, tra,
            QStringLiteral("UPDATE OR INSERT INTO TANK (QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE, FUELLING, "
                           "FUELLINGDATE)\n"
                           "VALUES (:QUALITY, :CAPACITY, :ACTUALVALUE, :ACTUALDATE, :FUELLING, :FUELLINGDATE)\n"
                           "MATCHING (QUALITY)"));
    }
    m_tank->bind(QStringLiteral("QUALITY"), textValue(rows, c[Quality]));
    m_tank->bind(QStringLiteral("CAPACITY"), numberValue(rows, c[Capacity]));
    m_tank->bind(QStringLiteral("ACTUALVALUE"), numberValue(rows, c[Level]));
    // A blank date binds as a null QVariant.
    m_tank->bind(QStringLiteral("ACTUALDATE"), dates[0]);
    m_tank->bind(QStringLiteral("FUELLING"), numberValue(rows, c[Refill]));
    m_tank->bind(QStringLiteral("FUELLINGDATE"), dates[1]);
    m_tank->execute(tra);
    ++m_counters.imported;
}

} // namespace

// The kinds in the order they run.
QList<Gen5Kind> AllGen5Kinds()
{
    QList<Gen5Kind> kinds;
    for (const KindInfo &k : kKinds)
        kinds << k.kind;
    return kinds;
}

QString Gen5TableName(Gen5Kind kind)
{
    return QString::fromLatin1(info(kind).table);
}

QString Gen5KindName(Gen5Kind kind)
{
    return QString::fromLatin1(info(kind).name);
}

QString Gen5ProgressText(const QString &caption, Gen5Kind kind, const Gen5Counters &c)
{
    // Dispensing data show imported/skipped/total. The other kinds show written plus kept over
    // total: 3 written and 1 kept of 5 gives "(4/5)". Unreadable rows appear in neither figure.
    const QString counters = kind == Gen5Kind::DispensingData
        ? QStringLiteral("%1/%2/%3").arg(c.imported).arg(c.skipped).arg(c.total)
        : QStringLiteral("%1/%2").arg(c.imported + c.kept).arg(c.total);
    return caption + QStringLiteral(" (") + counters + QLatin1Char(')');
}

void CheckGen5Database(const QString &path)
{
    Gen5Database file(path);
    // The file is usable if it has any one of the tables.
    for (const KindInfo &k : kKinds)
        if (!file.tableName(QString::fromLatin1(k.table)).isEmpty())
            return;
    throw Gen5Error(QStringLiteral("%1 holds none of the generation-5 tables (T_DISPENSING_DATA, T_USER, "
                                   "T_QUALITYNAME, T_QUALITY, T_TANK)")
                        .arg(path));
}

qint64 Gen5ImportResult::kept() const
{
    qint64 sum = 0;
    // Sums the rows kept over the kinds that ran, including a kind that failed.
    for (const auto &kind : done)
        sum += kind.second.kept;
    return sum;
}

Gen5ImportResult ImportGen5(const QString &path, FbConnection &target, QList<Gen5Kind> kinds,
    const QList<Gen5Kind> &replace, const Gen5ProgressCallback &progress, const Gen5StopRequest &stop)
{
    // The check opens and closes the file on its own, and the file is then opened again for the
    // run.
    CheckGen5Database(path);
    Gen5Database file(path);
    Gen5ImportResult result;
    Import import(file, target, replace, progress, stop, result);
    // Going through kKinds fixes the order, and a kind listed twice in kinds runs only once.
    for (const KindInfo &k : kKinds) {
        if (!kinds.contains(k.kind))
            continue;
        // A failed or stopped kind ends the run; the kinds after it do not run.
        if (!import.run(k.kind))
            break;
    }
    return result;
}

Gen5ImportResult ImportGen5(qv::db::WorkContext &work, Gen5ImportRequest request)
{
    // The work's attachment is the target. Progress goes to work.report as a QVariant, and the
    // stop is polled through stopRequested. The lambdas capture work by reference and are used
    // only during this call.
    return ImportGen5(
        request.path, work.attachment(), request.kinds, request.replace,
        [&work](const Gen5Progress &progress) { work.report(QVariant::fromValue(progress)); },
        [&work] { return work.stopRequested(); });
}

} // namespace qv::maintenance
