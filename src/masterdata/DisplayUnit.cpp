/*
 * Converts between stored litres and a unit's display. QuantityExpression lets the database
 * multiply and round. FormatQuantity does the same multiplication in C++ and passes the result to
 * FormatDisplayValue, which takes its decimals from ShownDecimals. ParseTypedQuantity reads typed
 * text back into a number.
 */
#include "masterdata/DisplayUnit.h"

#include <cmath>
#include <utility>

namespace qv::masterdata {

std::optional<double> ParseTypedQuantity(const QString &text, const QLocale &locale, bool allowNegative)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // A locale without a decimal point falls back to a dot; of a longer mark only the first
    // character is used.
    const QChar mark = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    bool negative = false;
    // Both the ASCII hyphen and the minus sign U+2212 are accepted, but only one: in "--5" the
    // second one fails in the loop below.
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QChar(0x2212))) {
        if (!allowNegative)
            return std::nullopt;
        negative = true;
        t = t.mid(1).trimmed();
    }
    // Digits and at most one decimal mark, the locale's or a dot, nothing else:
    // no exponent, no grouping, no sign in the middle.
    int marks = 0;
    int digits = 0;
    QString plain;
    plain.reserve(t.size());
    for (const QChar c : std::as_const(t)) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            ++digits;
            plain += c;
        } else if (c == mark || c == QLatin1Char('.')) {
            if (++marks > 1)
                return std::nullopt;
            plain += QLatin1Char('.');
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

QString QuantityExpression(const QString &expression, const qv::db::TUmrechnungsEinheit &unit)
{
    // Faktor goes into the SQL as its stored text; the database does the rounding.
    return QStringLiteral("ROUND(") + expression + QStringLiteral(" * ") + unit.Faktor + QStringLiteral(", ")
        + QString::number(unit.Nachkommastellen) + QLatin1Char(')');
}

QString FormatQuantity(double litres, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale)
{
    // FaktorZahl is the numeric form of the factor; toString rounds to the shown decimals.
    return FormatDisplayValue(litres * unit.FaktorZahl, unit, locale);
}

QString FormatDisplayValue(double value, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', ShownDecimals(unit));
}

int ShownDecimals(const qv::db::TUmrechnungsEinheit &unit)
{
    const qsizetype dot = unit.Ausgabeformat.indexOf(QLatin1Char('.'));
    // The decimals are the characters after the first dot of Ausgabeformat: "0.000" gives 3, "0"
    // gives 0.
    return dot < 0 ? 0 : int(unit.Ausgabeformat.size() - dot - 1);
}

double MaxPresetFor(bool gateway, double factor)
{
    const double base = gateway ? 999.99 : 99.99;
    // Adding just under one half before trunc rounds positive values half up to hundredths. For
    // example, factor 0.264 gives 99.99 × 0.264 × 100 = 2639.736; adding the half gives 2640.236,
    // trunc gives 2640, and the result is 26.40.
    return std::trunc(base * factor * 100.0 + 0.4999999999999999) / 100.0;
}

} // namespace qv::masterdata
