#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace qv::db {
class DispensingTable;
}

namespace qv::orders {

// A new order as the order entry page has it: the fields as typed and the
// options that shape it.
struct OrderInput {
    QString orderNumber; // as typed; blanks and leading zeros go
    QString position; // as typed; padded to four digits
    bool withAdditional = false;
    QString additional;
    bool withQuality = false;
    QString quality; // the chosen product number (three digits)
    bool withPreset = false;
    QString preset; // as typed, in the display unit
    double minPreset = 0;
    double maxPreset = 0;
    double unitFactor = 1; // litres to the display unit
    bool blanks = false; // the order number padded with blanks in the telegram
    bool gateway = false;
    bool devicePortOpen = false;
    QDateTime created;
    QLocale locale;
};

struct CreatedOrder {
    enum class Outcome {
        Created,
        NoNumber, // nothing left of the number
        NumberTooLong, // more characters than the controllers take
        PresetNotANumber, // the preset is no quantity
        PresetBelowMinimum,
        PresetAboveMaximum,
        NoProduct, // a product is required and none is chosen
        AlreadyOpen, // an open order has this number and position
    };
    Outcome outcome = Outcome::NoNumber;
    qint64 key = 0; // the stored row
    QString orderNumber; // as stored
    QString position;
    QString quality;
    double litres = 0; // the preset in litres (0 for none)
    double entered = 0; // the preset as entered (display unit)
    // The new-order payload for every online controller; empty while the
    // controller port is closed (nobody would hear it).
    QString orderText;
    // The number as the label shows it: as the controllers have it when
    // they were told, else as stored.
    QString labelNumber;
};

// Creating an order: the checks, the stored row (status new) and what the
// controllers and the label printer are to be given. A field the order
// cannot be made from as typed refuses it; nothing is cut or held to a
// limit behind the user's back. Runs without a window; database errors come
// out as qv::db::FbError and store nothing.
CreatedOrder CreateOrder(qv::db::DispensingTable &orders, const OrderInput &input);

} // namespace qv::orders
