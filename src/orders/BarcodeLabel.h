#pragma once

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace qv::orders {

// The two controller models a label can be made for.
enum class LabelModel { Vrk3, Vrk2 };

// What one label is printed for.
struct LabelOrder {
    QString orderNumber; // as the caller passes it (padded or not)
    QString productCode; // three characters "0" + tens digit + units digit; "000" no product
    QString position; // up to four digits
    double litres = 0; // preset quantity in litres, encoded in the barcode
    double display = 0; // preset quantity in the display unit, printed in the text line
};

// The texts printed under the barcode.
struct LabelTexts {
    QString orderCaption; // text tag 3120
    QString quantityCaption; // text tag 3130
    QString productCaption; // text tag 3150
    QString unit; // display unit name ("ltr", "gal", ...)
    QString productText; // product name followed by one blank
};

// One EPL label: the command lines (without CR LF), the same lines as the
// debug monitor echoes them, and the data the barcode encodes.
struct OrderLabel {
    QStringList lines;
    QStringList echo;
    QString barcodeData;
    // The three text lines as a person reads them (for the preview).
    QStringList textLines;

    // The lines each ended by CR LF, in the printer's single-byte code page.
    QByteArray bytes() const;
};

// Builds the label. blanks: order numbers are padded with blanks instead of
// zeros (narrow bars). locale gives the decimal separator of the printed
// quantity. Throws std::invalid_argument for a product code shorter than
// three characters.
OrderLabel BuildOrderLabel(
    const LabelOrder &order, LabelModel model, bool blanks, const LabelTexts &texts, const QLocale &locale = QLocale());

} // namespace qv::orders
