#pragma once

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace qv::db {

// The system's long time format without the time zone Qt adds to it: a
// workshop's times are local, and "UTC" or "CET" beside every time is noise.
inline QString longTimeFormat(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    format.replace(zone, QString());
    return format.trimmed();
}

// The system's short date format with the year in four digits: a
// workshop's records reach back and forward across centuries' ends of
// invoices, and "01.03.26" is ambiguous on paper ("01.03.2026" is not).
inline QString shortDateFormat(const QLocale &locale)
{
    QString format = locale.dateFormat(QLocale::ShortFormat);
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
    format.replace(twoDigitYear, QStringLiteral("yyyy"));
    return format;
}

inline QString shortDateText(const QLocale &locale, const QDate &date)
{
    return locale.toString(date, shortDateFormat(locale));
}

// Short date, one blank, long time: how grids and printouts show a moment.
inline QString dateTimeText(const QLocale &locale, const QDateTime &dt)
{
    return shortDateText(locale, dt.date()) + QLatin1Char(' ') + locale.toString(dt.time(), longTimeFormat(locale));
}

} // namespace qv::db
