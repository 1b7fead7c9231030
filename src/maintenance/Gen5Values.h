#pragma once

// How the import reads the old file's values: SQLite keeps whatever type a
// row was written with, so one column may hold numbers, numeric text and
// text side by side. Shared by the import and its look at what it would
// replace, so that both read a row the same way.

#include "maintenance/Gen5Database.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <cmath>
#include <optional>

namespace qv::maintenance::gen5 {

// The raw value for a message: text in quotes, NULL as such.
inline QString shown(const Gen5Rows &rows, int column)
{
    const QString text = rows.text(column);
    return text.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + text + QLatin1Char('\'');
}

// A text column as it is stored: SQLite's own text of the value, NULL as NULL.
inline QVariant textValue(const Gen5Rows &rows, int column)
{
    const QString text = rows.text(column);
    return text.isNull() ? QVariant() : QVariant(text);
}

inline bool isBlank(const QVariant &value)
{
    return value.isNull() || value.toString().trimmed().isEmpty();
}

// A quantity in litres. Numeric text (also with a decimal comma) becomes a
// number; other text goes to the database as it is, which refuses it.
inline QVariant numberValue(const Gen5Rows &rows, int column)
{
    const QVariant v = rows.value(column);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString: {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const double d = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        return ok ? QVariant(d) : QVariant(t);
    }
    default:
        return QVariant();
    }
}

// A number as the old file holds it: a whole number stays one, text goes
// to the database to be read as a number there.
inline QVariant integerValue(const Gen5Rows &rows, int column)
{
    const QVariant v = rows.value(column);
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        if (std::abs(d) < 1e15 && d == std::trunc(d))
            return qint64(d);
    }
    if (v.typeId() == QMetaType::QByteArray)
        return textValue(rows, column);
    return v;
}

// The controller of a dispensed row. The old program wrote the controller's
// index ("0" to "35"), but files touched by other tools carry the address
// letter instead ("A" is index 10); the digits "0" to "9" mean the same
// either way. nullopt for anything else (an index out of range, two
// letters, a sign).
inline std::optional<int> controllerIndex(const QVariant &value)
{
    static const QString alphabet = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d >= 0 && d <= 35 && d == std::trunc(d))
            return int(d);
        return std::nullopt;
    }
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool allDigits = true;
    for (const QChar c : text)
        allDigits = allDigits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (allDigits) {
        bool ok = false;
        const int index = text.toInt(&ok);
        if (ok && index <= 35)
            return index;
        return std::nullopt;
    }
    if (text.size() == 1 && alphabet.contains(text[0]))
        return int(alphabet.indexOf(text[0]));
    return std::nullopt;
}

// The point of a dispensed row: a whole number, as text or as a number;
// a blank one stays empty. nullopt for anything else ("x", "1.5"), which
// the orders table's whole-number column would refuse.
inline std::optional<QVariant> pointNumber(const QVariant &value)
{
    if (isBlank(value))
        return QVariant();
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d == std::trunc(d) && std::abs(d) <= 1e9)
            return QVariant(int(d));
        return std::nullopt;
    }
    bool ok = false;
    const int point = value.toString().trimmed().toInt(&ok);
    return ok ? std::optional<QVariant>(QVariant(point)) : std::nullopt;
}

// A moment by its date and time of day only: the engine hands back
// timestamps without a zone, the import makes them in UTC.
inline QDateTime wallClock(const QDateTime &moment)
{
    return moment.isValid() ? QDateTime(moment.date(), moment.time(), Qt::UTC) : QDateTime();
}

} // namespace qv::maintenance::gen5

namespace qv::maintenance::gen5 {

// The names worth taking over: those that differ from their number. The old
// file compares as SQLite does (with the columns' types, 7 equals '007'
// where the number column is declared a number); a number and a name of
// the same text count as equal too, however each is stored. %1 is the
// number column, %2 the name column.
inline const QString NamedOnly = QStringLiteral("%1 <> %2 AND CAST(%1 AS TEXT) <> CAST(%2 AS TEXT)");

} // namespace qv::maintenance::gen5
