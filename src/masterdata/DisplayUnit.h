#pragma once

#include "db/TUsername.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace qv::masterdata {

// The one rule by which stored litres become the displayed unit.

// A stored quantity expression converted and rounded in the database:
// "ROUND(" + expression + " * " + factor + ", " + decimals + ")".
QString QuantityExpression(const QString &expression, const qv::db::TUmrechnungsEinheit &unit);

// Litres shown in the display unit, rounded to its decimals, with the
// locale's decimal mark and no grouping.
QString FormatQuantity(double litres, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());
// The decimals the display format shows ("0.00" shows two).
int ShownDecimals(const qv::db::TUmrechnungsEinheit &unit);
// A value that is in the display unit already (the database converted it),
// written with the unit's display format.
QString FormatDisplayValue(double value, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

// A quantity typed into a field: digits with either the locale's decimal
// mark or a dot as the decimal mark (a workshop types both, whatever the
// desktop's language), blanks around it ignored, no thousands grouping, a
// leading minus only where allowNegative says so. nullopt for anything
// else: an empty field, letters, two marks, "1.234,5", a minus where none
// is allowed, a value that is not finite.
std::optional<double> ParseTypedQuantity(
    const QString &text, const QLocale &locale = QLocale(), bool allowNegative = false);

// The largest preset quantity in the display unit: 99.99 litres, or 999.99
// with the gateway option, converted and rounded half up to hundredths.
double MaxPresetFor(bool gateway, double factor);

// The divisor that turns received quantities into litres.
inline int GatewayDivisor(bool gateway)
{
    return gateway ? 100 : 1000;
}

} // namespace qv::masterdata
