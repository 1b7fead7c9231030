#include "orders/BarcodeLabel.h"

#include "orders/OrderEntry.h"

#include <stdexcept>

namespace qv::orders {

namespace {

const QChar Quote = QLatin1Char('"');

// The quantity as a person reads it: two decimals with the locale's
// separator, but no grouping (the label line is short and "1.234,50" would
// read like two numbers on the printout).
QString displayQuantity(double display, const QLocale &locale)
{
    QLocale plain = locale;
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(display, 'f', 2);
}

QString textLine(int y, const QString &text)
{
    return QStringLiteral("A40,%1,0,3,1,1,N,").arg(y) + Quote + text + Quote;
}

} // namespace

QByteArray OrderLabel::bytes() const
{
    // The printer knows one single-byte code page. A character outside it
    // becomes one '?', also when it is a surrogate pair in UTF-16, so a
    // label never carries half a character.
    QByteArray out;
    for (const QString &line : lines) {
        out.reserve(out.size() + line.size() + 2);
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c.unicode() < 0x100) {
                out.append(char(c.unicode()));
            } else {
                out.append('?');
                if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate())
                    ++i;
            }
        }
        out.append("\r\n", 2);
    }
    return out;
}

OrderLabel BuildOrderLabel(
    const LabelOrder &order, LabelModel model, bool blanks, const LabelTexts &texts, const QLocale &locale)
{
    if (order.productCode.size() < 3)
        throw std::invalid_argument(
            "product code \"" + order.productCode.toStdString() + "\" has fewer than three characters");

    // Blank-padded order numbers are printed with narrow bars, since the
    // blanks make the symbol longer than digits packed in pairs would.
    const QString barWidth = blanks ? QStringLiteral("1") : QStringLiteral("2");
    const QString orderField = order.orderNumber.rightJustified(11, blanks ? QLatin1Char(' ') : QLatin1Char('0'));
    const QString product = order.productCode.mid(1, 2);
    // Hundredths of a litre, whatever the workstation's number format.
    const QString quantity = QuantityField(order.litres, true);

    OrderLabel label;
    QString barcodeLine;
    if (model == LabelModel::Vrk3) {
        const QString x = blanks ? QStringLiteral("40") : QStringLiteral("30");
        label.barcodeData = QStringLiteral("QV") + orderField + order.position.rightJustified(4, QLatin1Char('0'))
            + quantity + product;
        barcodeLine = QStringLiteral("B") + x + QStringLiteral(",25,0,1,") + barWidth + QStringLiteral(",2,100,N,");
    } else {
        label.barcodeData = QStringLiteral("QW") + orderField + quantity + product + QStringLiteral("7");
        barcodeLine = QStringLiteral("B40,25,0,1,") + barWidth + QStringLiteral(",2,100,N,");
    }
    barcodeLine += Quote + label.barcodeData + Quote;

    const QString orderPrefix = texts.orderCaption + QStringLiteral(": ");
    label.textLines << orderPrefix + order.orderNumber.trimmed()
                    << texts.quantityCaption + QStringLiteral(": ") + displayQuantity(order.display, locale)
            + QLatin1Char(' ') + texts.unit
                    << texts.productCaption + QStringLiteral(": ") + texts.productText;

    label.lines << QStringLiteral("N") << barcodeLine << textLine(140, label.textLines.at(0))
                << textLine(170, label.textLines.at(1)) << textLine(200, label.textLines.at(2)) << QStringLiteral("P1");

    // The debug monitor shows the order number as it came, blanks and all,
    // so a padding fault is visible there.
    const QString echoPrefix = QStringLiteral("BARCODE = ");
    for (qsizetype i = 0; i < label.lines.size(); ++i)
        label.echo << echoPrefix + (i == 2 ? textLine(140, orderPrefix + order.orderNumber) : label.lines.at(i));
    return label;
}

} // namespace qv::orders
