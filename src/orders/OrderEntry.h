#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

namespace qv::orders {

// The rules of the order entry page that need no window: what the fields
// accept, how they are tidied when left, and the order text sent to the
// controllers.

constexpr int OrderNumberLength = 11;
constexpr int PositionLength = 4;
constexpr int PresetLength = 5;
constexpr int AdditionalTextLength = 25;
constexpr int OrderTextLength = 75;

// Keys the order number takes: blank, digits, Latin letters and the six
// German umlauts. (Backspace is a key, not a character, and always passes.)
bool IsOrderNumberChar(QChar c);
// Keys the preset quantity takes: digits and both decimal marks.
bool IsPresetChar(QChar c);
// Keys the position takes: digits.
bool IsPositionChar(QChar c);

// Pasted text is held to the same characters the keys allow.
QString FilterOrderNumber(const QString &text);
QString FilterPreset(const QString &text);
QString FilterPosition(const QString &text);

// The order number as stored: without surrounding blanks and leading zeros.
// Empty for an empty number or one of zeros only.
QString NormalizeOrderNumber(const QString &text);

// The order number field when it is left: without leading zeros when blanks
// pad the order text, else padded with zeros to 11 characters.
QString OrderNumberFieldText(const QString &text, bool blanks);
// The position field when it is left: padded with zeros to 4 digits.
QString PositionFieldText(const QString &text);

// An edit that would make the order number longer than the controllers take
// keeps only as much of what it inserts as fits, as a field of at most 11
// characters does; cut is what was left out (a refused key, the tail of a
// paste), for the page to say so.
struct OrderNumberEdit {
    QString text;
    int cursor = 0;
    QString cut;
};
// before is the field's text before the edit, after the text the edit would
// give; the inserted stretch is what lies between their common start and end.
OrderNumberEdit HoldOrderNumber(const QString &before, const QString &after);

// What is wrong with a typed preset quantity, if anything.
enum class PresetProblem {
    None,
    NotANumber, // not digits with one decimal mark (the locale's or a dot)
    BelowMinimum,
    AboveMaximum,
};
struct PresetCheck {
    PresetProblem problem = PresetProblem::None;
    double value = 0; // the typed quantity (display unit) when it is a number
};
// A typed preset against its limits. An empty field is no preset (0).
PresetCheck CheckPreset(const QString &text, double min, double max, const QLocale &locale = QLocale());

// The preset formatted "0.00" with the locale's decimal mark.
QString FormatPreset(double value, const QLocale &locale = QLocale());

// The preset field when it is left: a text that is no number counts as the
// minimum, a quantity below the minimum is raised to it and one above the
// maximum lowered to it; the result is written "0.00" (more decimals where
// more were typed, so that nothing typed in range is lost). problem says
// which correction was made, for the page to tell the user.
struct PresetCorrection {
    PresetProblem problem = PresetProblem::None;
    QString text; // the field's new text
};
PresetCorrection CorrectPreset(const QString &text, double min, double max, const QLocale &locale = QLocale());
QString PresetFieldText(const QString &text, double min, double max, const QLocale &locale = QLocale());

// An entered preset (display unit) in litres: divided by the factor and
// kept whole, so that the grids, which convert the litres back and round
// them in the database, show the quantity as typed at any decimals.
double LitresFromEntered(double entered, double factor);

// The 5-digit quantity field of the order text: hundredths of a litre with
// the gateway option, else thousandths.
QString QuantityField(double litres, bool gateway);

// The order number padded to 11 characters, with blanks or with zeros.
QString PaddedOrderNumber(const QString &number, bool blanks);

struct OrderTextFields {
    QString orderNumber; // as stored (no leading zeros)
    bool blanks = false; // pad with blanks instead of zeros
    QString quality = QStringLiteral("000");
    double litres = 0;
    bool gateway = false;
    QString position = QStringLiteral("0000");
    QString additional;
};

// The payload of the new-order telegram after the address: "V", order
// number, units digit, quantity, position, 12 blanks, the additional text in
// 40 characters and the tens digit; 75 characters.
QString BuildOrderText(const OrderTextFields &fields);

// The payload of the delete-order telegram after the address: "L", the
// order number padded as for a new order, "0", the position.
QString BuildDeleteOrderText(const QString &orderNumber, const QString &position, bool blanks);

} // namespace qv::orders
