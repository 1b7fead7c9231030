/*
 * Finds, before an import from an old database file, the records where the current database holds
 * a value somebody set that differs from the file's, and turns them into a readable list. For each
 * chosen kind a helper reads the kind's table from the file through openSource, loads the matching
 * current rows into a hash under the same key, and reports a conflict only where the stored value
 * is neither blank nor the delivered default and differs from the file's. Dispensing data never
 * give a conflict. Gen5ConflictList groups the conflicts under one caption per kind, in list
 * order.
 */
#include "maintenance/Gen5Conflicts.h"

#include "db/FbConnection.h"
#include "db/SqlQuery.h"
#include "maintenance/Gen5Database.h"
#include "maintenance/Gen5Values.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <memory>
#include <optional>

namespace qv::maintenance {

using namespace gen5;

namespace {

// A kind's table in the old file, read with the columns it needs found by
// name.
struct Source {
    // The open query over the file's table; owned by the Source.
    std::unique_ptr<Gen5Rows> rows;
    // Column indices in rows, in the order the columns were asked for.
    QList<int> columns;
};

// nullopt when the file lacks the table or a column: the import says so.
std::optional<Source> openSource(
    Gen5Database &file, const QString &table, const QStringList &columns, const QString &where = {})
{
    // The file's own spelling of the table, or empty when it lacks it.
    const QString name = file.tableName(table);
    if (name.isEmpty())
        return std::nullopt;
    QStringList quoted;
    for (const QString &column : columns) {
        // Each column is looked up as the file spells it; one missing column gives nullopt for the
        // whole table.
        const QString spelled = file.column(name, column);
        if (spelled.isEmpty())
            return std::nullopt;
        quoted << Gen5Quoted(spelled);
    }
    QString sql = QStringLiteral("SELECT * FROM ") + Gen5Quoted(name);
    // The filter gets the first two quoted column names as %1 and %2; value() gives an empty text
    // where fewer columns were asked for.
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where.arg(quoted.value(0), quoted.value(1));
    Source source;
    source.rows = std::make_unique<Gen5Rows>(file, sql);
    for (const QString &column : columns)
        source.columns << source.rows->column(column);
    return source;
}

// The delivered database names each operator by its number in three
// digits and each product by its number, and connects the products 011 to
// 015 to the points 1 to 5 and again to 6 to 10 of every controller. A
// value that is still this, or none at all, is nobody's work.
bool isDelivered(const QString &value, const QString &delivered)
{
    return value.isEmpty() || value == delivered;
}

QString deliveredProduct(int point)
{
    // Points 1 to 5 and 6 to 10 map to the same products: point 3 gives "013", point 7 gives 7 - 5
    // = 2, so "012".
    return QStringLiteral("01") + QString::number(point <= 5 ? point : point - 5);
}

QList<Gen5Conflict> nameConflicts(Gen5Database &file, db::FbConnection &db, Gen5Kind kind)
{
    const bool operators = kind == Gen5Kind::UserNames;
    std::optional<Source> source = operators ? openSource(file, QStringLiteral("T_USER"),
                                       {QStringLiteral("Usernumber"), QStringLiteral("Username")}, NamedOnly)
                                             : openSource(file, QStringLiteral("T_QUALITYNAME"),
                                                 {QStringLiteral("Quality"), QStringLiteral("Qualityname")}, NamedOnly);
    if (!source)
        return {};
    // Current name by key text.
    QHash<QString, QString> stored;
    db::SqlQuery q(db,
        operators ? QStringLiteral("SELECT USERNUMBER, USERNAME FROM USERNAME")
                  : QStringLiteral("SELECT QUALITY, QUALITYNAME FROM QUALITYNAME"));
    q.exec();
    while (q.next())
        stored.insert(q.value(0).toString(), q.value(1).toString());

    QList<Gen5Conflict> conflicts;
    Gen5Rows &rows = *source->rows;
    while (rows.next()) {
        QString key;
        QString delivered;
        if (operators) {
            const QVariant number = integerValue(rows, source->columns[0]);
            bool ok = false;
            const qint64 n = number.toLongLong(&ok);
            // A number that cannot be read gives no conflict.
            if (!ok)
                continue; // the import refuses it and says so
            key = number.toString();
            // Looked up by the plain decimal form, so a file value 7 matches the stored key "7".
            const auto it = stored.constFind(QString::number(n));
            if (it == stored.constEnd())
                continue;
            // For example operator 7 has the delivered name "007".
            delivered = QString::number(n).rightJustified(3, QLatin1Char('0'));
            const QString name = textValue(rows, source->columns[1]).toString();
            if (!isDelivered(*it, delivered) && *it != name)
                conflicts.append({kind, key, -1, 0, *it, name, {}, {}});
        } else {
            // A product's key is also its delivered name, so an unrenamed product never conflicts.
            key = textValue(rows, source->columns[0]).toString();
            const auto it = stored.constFind(key);
            if (it == stored.constEnd())
                continue;
            const QString name = textValue(rows, source->columns[1]).toString();
            if (!isDelivered(*it, key) && *it != name)
                conflicts.append({kind, key, -1, 0, *it, name, {}, {}});
        }
    }
    return conflicts;
}

QList<Gen5Conflict> pointConflicts(Gen5Database &file, db::FbConnection &db)
{
    std::optional<Source> source
        = openSource(file, QStringLiteral("T_QUALITY"), {QStringLiteral("ID"), QStringLiteral("Quality")});
    if (!source)
        return {};
    struct Point {
        int address;
        int point;
        QString product;
    };
    // Current point and product by the row's QUALITY_ID.
    QHash<qint64, Point> stored;
    db::SqlQuery q(db, QStringLiteral("SELECT QUALITY_ID, VRK, POINT, QUALITY FROM QUALITY"));
    q.exec();
    while (q.next())
        stored.insert(q.value(0).toLongLong(), {q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString()});

    QList<Gen5Conflict> conflicts;
    Gen5Rows &rows = *source->rows;
    while (rows.next()) {
        const QVariant id = integerValue(rows, source->columns[0]);
        bool ok = false;
        // A row whose ID is not a number, or is unknown to the database, is skipped.
        const auto it = stored.constFind(id.toLongLong(&ok));
        if (!ok || it == stored.constEnd())
            continue;
        const QString product = textValue(rows, source->columns[1]).toString();
        // For example point 7 still holding "012" is delivered and gives no conflict whatever the
        // file says.
        if (!isDelivered(it->product, deliveredProduct(it->point)) && it->product != product)
            conflicts.append(
                {Gen5Kind::QualityAssignment, id.toString(), it->address, it->point, it->product, product, {}, {}});
    }
    return conflicts;
}

// A date column of T_TANK: null when blank, nullopt when unreadable (the
// import skips that tank).
std::optional<QVariant> tankDate(const Gen5Rows &rows, int column)
{
    const QVariant raw = rows.value(column);
    if (isBlank(raw))
        return QVariant();
    const std::optional<QDateTime> moment = Gen5Moment(raw);
    if (!moment)
        return std::nullopt;
    return QVariant(*moment);
}

bool sameTank(const Gen5TankValues &a, const Gen5TankValues &b)
{
    // Two nulls are the same; a null and a number are not; two numbers are compared as doubles.
    const auto sameNumber = [](const QVariant &x, const QVariant &y) {
        return x.isNull() == y.isNull() && (x.isNull() || x.toDouble() == y.toDouble());
    };
    return sameNumber(a.capacity, b.capacity) && sameNumber(a.level, b.level)
        && wallClock(a.levelDate.toDateTime()) == wallClock(b.levelDate.toDateTime());
}

QList<Gen5Conflict> tankConflicts(Gen5Database &file, db::FbConnection &db)
{
    // Indices into source->columns, in the order the columns are asked for below.
    enum { Quality, Capacity, Level, LevelDate, RefillDate };
    std::optional<Source> source = openSource(file, QStringLiteral("T_TANK"),
        {QStringLiteral("Quality"), QStringLiteral("Tankinhalt"), QStringLiteral("ActualValue"),
            QStringLiteral("ActualDate"), QStringLiteral("FuellingDate")});
    if (!source)
        return {};
    QHash<QString, Gen5TankValues> stored;
    db::SqlQuery q(db, QStringLiteral("SELECT QUALITY, CAPACITY, ACTUALVALUE, ACTUALDATE FROM TANK"));
    q.exec();
    while (q.next())
        stored.insert(q.value(0).toString(), {q.value(1), q.value(2), q.value(3)});

    QList<Gen5Conflict> conflicts;
    Gen5Rows &rows = *source->rows;
    const QList<int> &c = source->columns;
    while (rows.next()) {
        const QString key = textValue(rows, c[Quality]).toString();
        const auto it = stored.constFind(key);
        // A level never set (no date) is not one somebody keeps.
        if (it == stored.constEnd() || it->levelDate.isNull())
            continue;
        const std::optional<QVariant> levelDate = tankDate(rows, c[LevelDate]);
        // A file row with an unreadable level or refill date is skipped, as the import skips the
        // tank.
        if (!levelDate || !tankDate(rows, c[RefillDate]))
            continue;
        const Gen5TankValues fromFile{numberValue(rows, c[Capacity]), numberValue(rows, c[Level]), *levelDate};
        // Only a level set after the file's is newer than what the file knows.
        const QDateTime now = wallClock(it->levelDate.toDateTime());
        if (!levelDate->isNull() && now <= wallClock(levelDate->toDateTime()))
            continue;
        if (sameTank(*it, fromFile))
            continue;
        conflicts.append({Gen5Kind::TankData, key, -1, 0, {}, {}, *it, fromFile});
    }
    return conflicts;
}

QString litres(const QVariant &value)
{
    if (value.isNull())
        return QStringLiteral("–");
    // Two decimals, then trailing zeros and a bare separator removed: in an English locale 1500.5
    // gives "1,500.50", then "1,500.5"; 1500 gives "1,500.00", then "1,500".
    return QLocale().toString(value.toDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("[.,]?0+$")));
}

QString tankText(const Gen5TankValues &tank, const core::TextLookup &text)
{
    // An undated tank uses a text with two placeholders only.
    if (tank.levelDate.isNull())
        return text(Gen5TankValuesUndatedTag).arg(litres(tank.capacity), litres(tank.level));
    return text(Gen5TankValuesTag)
        .arg(litres(tank.capacity), litres(tank.level),
            QLocale().toString(QDateTime(tank.levelDate.toDateTime().date(), tank.levelDate.toDateTime().time()),
                QLocale::ShortFormat));
}

} // namespace

QList<Gen5Conflict> FindGen5Conflicts(Gen5Database &file, db::FbConnection &db, Gen5Kind kind)
{
    switch (kind) {
    case Gen5Kind::DispensingData:
        // Dispensing data are always added by the import, so nothing can conflict.
        return {};
    case Gen5Kind::UserNames:
    case Gen5Kind::QualityNames:
        return nameConflicts(file, db, kind);
    case Gen5Kind::QualityAssignment:
        return pointConflicts(file, db);
    case Gen5Kind::TankData:
        return tankConflicts(file, db);
    }
    // Reached only for a value outside the enumeration.
    return {};
}

QList<Gen5Conflict> FindGen5Conflicts(const QString &path, db::FbConnection &db, const QList<Gen5Kind> &kinds)
{
    CheckGen5Database(path);
    Gen5Database file(path);
    QList<Gen5Conflict> conflicts;
    // The order follows AllGen5Kinds, not kinds, and a kind listed twice in kinds is searched
    // once.
    for (const Gen5Kind kind : AllGen5Kinds())
        if (kinds.contains(kind))
            conflicts += FindGen5Conflicts(file, db, kind);
    return conflicts;
}

QList<Gen5Kind> Gen5ConflictKinds(const QList<Gen5Conflict> &conflicts)
{
    // Each kind once, in the order of its first conflict.
    QList<Gen5Kind> kinds;
    for (const Gen5Conflict &c : conflicts)
        if (!kinds.contains(c.kind))
            kinds << c.kind;
    return kinds;
}

int Gen5KindCaptionTag(Gen5Kind kind)
{
    switch (kind) {
    case Gen5Kind::DispensingData:
        return 3040;
    case Gen5Kind::UserNames:
        return 7070;
    case Gen5Kind::QualityNames:
        return 2750;
    case Gen5Kind::QualityAssignment:
        return 5250;
    case Gen5Kind::TankData:
        return 2640;
    }
    // 0 only for a value outside the enumeration.
    return 0;
}

QString Gen5ConflictList(const QList<Gen5Conflict> &conflicts, const core::TextLookup &text)
{
    // A controller address as one character: 0 to 9, then 10 as "A" up to 35 as "Z"; a negative
    // address or 36 and above is written as a number.
    static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QStringList lines;
    std::optional<Gen5Kind> heading;
    for (const Gen5Conflict &c : conflicts) {
        // A caption opens each run of one kind; conflicts of one kind that are not adjacent get
        // the caption again. Runs after the first are set off by a blank line.
        if (heading != c.kind) {
            if (heading)
                lines << QString();
            lines << text(Gen5KindCaptionTag(c.kind));
            heading = c.kind;
        }
        QString which = c.key;
        QString now = c.now;
        QString file = c.file;
        if (c.kind == Gen5Kind::QualityAssignment) {
            const QString address = c.address >= 0 && c.address < alphabet.size() ? QString(alphabet[c.address])
                                                                                  : QString::number(c.address);
            which = text(Gen5PointTag).arg(address, QString::number(c.point));
        } else if (c.kind == Gen5Kind::TankData) {
            now = tankText(c.nowTank, text);
            file = tankText(c.fileTank, text);
        }
        // Each conflict is indented two blanks under its caption.
        lines << QStringLiteral("  ") + text(Gen5ConflictLineTag).arg(which, now, file);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace qv::maintenance
