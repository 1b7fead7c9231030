/*
 * Text rules of order entry that need no window: character predicates and filters for the three
 * fields, the tidying done when a field is left, and the length hold on the order number. It also
 * checks and corrects the preset quantity and builds the fixed-width order and delete texts sent
 * to the controllers. BuildOrderText reuses PositionFieldText, QuantityField and
 * PaddedOrderNumber, so a change to their padding changes the telegram layout too.
 */
#include "orders/OrderEntry.h"

#include "device/Telegram.h"
#include "masterdata/DisplayUnit.h"

#include <algorithm>
#include <optional>

namespace qv::orders {

using qv::device::PadLeft;
using qv::device::PadRight;

bool IsOrderNumberChar(QChar c)
{
    // Compares single UTF-16 code units, so only these exact units pass; letters with other
    // accents are refused.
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
// Keeps the allowed characters in their order and drops the rest.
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
    // Example: " 000123 " gives "123", and "000" gives an empty text.
    QString number = text.trimmed();
    qsizetype zeros = 0;
    while (zeros < number.size() && number.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return number.mid(zeros);
}

QString OrderNumberFieldText(const QString &text, bool blanks)
{
    // With blanks the text is not trimmed; only its leading zeros are dropped. Without blanks, an
    // empty field stays empty rather than becoming eleven zeros.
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

OrderNumberEdit HoldOrderNumber(const QString &before, const QString &after)
{
    OrderNumberEdit edit;
    edit.text = after;
    edit.cursor = int(after.size());
    // A result of at most 11 characters is taken whole, with the cursor at its end.
    if (after.size() <= OrderNumberLength)
        return edit;
    // head is the common prefix and tail the common suffix, limited so the two never overlap in
    // the shorter text. Example: before "1234567890" and after "1234567890AB" give head 10, tail
    // 0, inserted "AB" and room 1, so the text is "1234567890A", the cursor 11 and cut "B".
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype head = 0;
    while (head < shorter && before.at(head) == after.at(head))
        ++head;
    qsizetype tail = 0;
    while (head + tail < shorter && before.at(before.size() - 1 - tail) == after.at(after.size() - 1 - tail))
        ++tail;
    const QString inserted = after.mid(head, after.size() - head - tail);
    // What is kept of the field around the insertion may itself be too long
    // (a text the program put there); then nothing of the insertion fits.
    const qsizetype room = std::max<qsizetype>(0, OrderNumberLength - head - tail);
    edit.text = after.left(head) + inserted.left(room) + after.right(tail);
    edit.cursor = int(head + std::min(room, inserted.size()));
    edit.cut = inserted.mid(room);
    return edit;
}

PresetCheck CheckPreset(const QString &text, double min, double max, const QLocale &locale)
{
    PresetCheck check;
    // An empty or blank text keeps value 0, which is still checked against min: with min 1 it
    // reports BelowMinimum.
    if (!text.trimmed().isEmpty()) {
        const std::optional<double> typed = qv::masterdata::ParseTypedQuantity(text, locale);
        if (!typed) {
            check.problem = PresetProblem::NotANumber;
            return check;
        }
        check.value = *typed;
    }
    if (check.value < min)
        check.problem = PresetProblem::BelowMinimum;
    else if (check.value > max)
        check.problem = PresetProblem::AboveMaximum;
    return check;
}

QString FormatPreset(double value, const QLocale &locale)
{
    QLocale l = locale;
    // Group separators are left out, so 1234.5 is written "1234.50", not "1,234.50".
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(value, 'f', 2);
}

PresetCorrection CorrectPreset(const QString &text, double min, double max, const QLocale &locale)
{
    const PresetCheck check = CheckPreset(text, min, max, locale);
    PresetCorrection corrected;
    corrected.problem = check.problem;
    switch (check.problem) {
    case PresetProblem::NotANumber:
    case PresetProblem::BelowMinimum:
        corrected.text = FormatPreset(min, locale);
        return corrected;
    case PresetProblem::AboveMaximum:
        corrected.text = FormatPreset(max, locale);
        return corrected;
    case PresetProblem::None:
        break;
    }
    // Decimals beyond the two of the usual form were typed on purpose; the
    // order gets them, so the field shows them.
    const QString typed = text.trimmed();
    // decimalPoint is a string, and an empty one falls back to a dot. Whichever of the locale's
    // mark and a dot comes last counts, since either may have been typed.
    const QChar mark = locale.decimalPoint().isEmpty() ? QLatin1Char('.') : locale.decimalPoint().at(0);
    const qsizetype at = std::max(typed.lastIndexOf(mark), typed.lastIndexOf(QLatin1Char('.')));
    // Example: "12,345" in a German locale has 3 decimals and stays "12,345"; "12.5" has 1 and
    // becomes "12,50", because at least two are written.
    const int decimals = at < 0 ? 0 : int(typed.size() - at - 1);
    QLocale l = locale;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    corrected.text = l.toString(check.value, 'f', std::max(2, decimals));
    return corrected;
}

QString PresetFieldText(const QString &text, double min, double max, const QLocale &locale)
{
    return CorrectPreset(text, min, max, locale).text;
}

double LitresFromEntered(double entered, double factor)
{
    // Not rounded: the grids show ROUND(litres * factor, decimals), and
    // litres rounded to hundredths come back as another quantity (12.5 gal
    // would be 47.32 l, shown as 12.501 gal). Unrounded they come back as
    // typed to the last binary digit, which the database's ROUND does not
    // let tip a typed half (12.5 at no decimals) the wrong way.
    return entered / factor;
}

QString QuantityField(double litres, bool gateway)
{
    // Example: 12.34 litres give "1234", padded to "01234" with gateway. Without gateway a 0 is
    // appended, giving "12340", which is thousandths.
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
    // Example: quality "46" pads to "046". The units digit "6" follows the order number, the tens
    // digit "4" ends the text, and the hundreds digit is not sent.
    const QString quality = PadLeft(f.quality, 3, QLatin1Char('0'));
    // Lengths: 1 + 11 + 1 + 5 + 4 + 12 + 40 + 1 = 75. The additional text is padded and then cut
    // to exactly 40.
    return QStringLiteral("V") + PaddedOrderNumber(f.orderNumber, f.blanks) + quality.at(2)
        + QuantityField(f.litres, f.gateway) + PositionFieldText(f.position) + QString(12, QLatin1Char(' '))
        + PadRight(f.additional, 40, QLatin1Char(' ')).left(40) + quality.at(1);
}

QString BuildDeleteOrderText(const QString &orderNumber, const QString &position, bool blanks)
{
    // Unlike BuildOrderText, the position is appended as given, without padding.
    return QStringLiteral("L") + PaddedOrderNumber(orderNumber, blanks) + QLatin1Char('0') + position;
}

} // namespace qv::orders
