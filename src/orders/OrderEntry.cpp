#include "orders/OrderEntry.h"

#include "device/Telegram.h"

#include <cmath>

namespace qv::orders {

using qv::device::PadLeft;
using qv::device::PadRight;

bool IsOrderNumberChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u == ' ' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z'))
        return true;
    // Ä Ö Ü ä ö ü
    return u == 196 || u == 214 || u == 220 || u == 228 || u == 246 || u == 252;
}

bool IsPresetChar(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char('.') || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

bool IsPositionChar(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

namespace {
template <typename Pred> QString keepOnly(const QString &text, Pred allowed)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (allowed(c))
            out += c;
    return out;
}
} // namespace

QString FilterOrderNumber(const QString &text)
{
    return keepOnly(text, IsOrderNumberChar);
}

QString FilterPreset(const QString &text)
{
    return keepOnly(text, IsPresetChar);
}

QString FilterPosition(const QString &text)
{
    return keepOnly(text, IsPositionChar);
}

QString NormalizeOrderNumber(const QString &text)
{
    QString number = text.trimmed();
    qsizetype zeros = 0;
    while (zeros < number.size() && number.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return number.mid(zeros);
}

QString OrderNumberFieldText(const QString &text, bool blanks)
{
    if (blanks) {
        qsizetype zeros = 0;
        while (zeros < text.size() && text.at(zeros) == QLatin1Char('0'))
            ++zeros;
        return text.mid(zeros);
    }
    return text.isEmpty() ? text : PadLeft(text, OrderNumberLength, QLatin1Char('0'));
}

QString PositionFieldText(const QString &text)
{
    return PadLeft(text, PositionLength, QLatin1Char('0'));
}

double ParsePreset(const QString &text, double fallback, const QLocale &locale)
{
    // The field lets both marks through; whichever was typed is the decimal
    // mark (the number has no thousands grouping).
    QString t = text.trimmed();
    const QChar mark = locale.decimalPoint().at(0);
    const QChar other = mark == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    t.replace(other, mark);
    bool ok = false;
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    const double value = strict.toDouble(t, &ok);
    return ok && std::isfinite(value) ? value : fallback;
}

QString FormatPreset(double value, const QLocale &locale)
{
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', 2);
}

QString PresetFieldText(const QString &text, double min, double max, const QLocale &locale)
{
    double value = ParsePreset(text, min, locale);
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    return FormatPreset(value, locale);
}

double LitresFromEntered(double entered, double factor)
{
    if (factor == 1.0)
        return entered;
    // nearbyint rounds halves to the even neighbour in the default mode.
    return std::nearbyint(entered / factor * 100.0) / 100.0;
}

QString QuantityField(double litres, bool gateway)
{
    QString digits = QString::number(litres, 'f', 2);
    digits.remove(QLatin1Char('.'));
    if (!gateway)
        digits += QLatin1Char('0');
    return PadLeft(digits, PresetLength, QLatin1Char('0'));
}

QString PaddedOrderNumber(const QString &number, bool blanks)
{
    return PadLeft(number, OrderNumberLength, blanks ? QLatin1Char(' ') : QLatin1Char('0'));
}

QString BuildOrderText(const OrderTextFields &f)
{
    const QString quality = PadLeft(f.quality, 3, QLatin1Char('0'));
    return QStringLiteral("V") + PaddedOrderNumber(f.orderNumber, f.blanks) + quality.at(2)
        + QuantityField(f.litres, f.gateway) + PositionFieldText(f.position) + QString(12, QLatin1Char(' '))
        + PadRight(f.additional, 40, QLatin1Char(' ')).left(40) + quality.at(1);
}

QString BuildDeleteOrderText(const QString &orderNumber, const QString &position, bool blanks)
{
    return QStringLiteral("L") + PaddedOrderNumber(orderNumber, blanks) + QLatin1Char('0') + position;
}

} // namespace qv::orders
