#include "masterdata/DisplayUnit.h"

#include <cmath>

namespace qv::masterdata {

QString QuantityExpression(const QString &expression, const qv::db::TUmrechnungsEinheit &unit)
{
    return QStringLiteral("ROUND(") + expression + QStringLiteral(" * ") + unit.Faktor + QStringLiteral(", ")
        + QString::number(unit.Nachkommastellen) + QLatin1Char(')');
}

QString FormatQuantity(double litres, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale)
{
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
    return dot < 0 ? 0 : int(unit.Ausgabeformat.size() - dot - 1);
}

double MaxPresetFor(bool gateway, double factor)
{
    const double base = gateway ? 999.99 : 99.99;
    return std::trunc(base * factor * 100.0 + 0.4999999999999999) / 100.0;
}

} // namespace qv::masterdata
