#pragma once

#include "db/TUsername.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::db {
class FbConnection;
class FbTransaction;
} // namespace qv::db

namespace qv::tanks {

// The computed stock of the product tanks. There is no sensor: a tank row
// holds a level with the moment it was set, and everything dispensed of the
// product since that moment is taken off it. Quantities are stored in litres;
// every function here takes and gives them in the display unit it is handed.
// Database errors come out as qv::db::FbError.

// The largest tank capacity accepted, in litres.
inline constexpr double MaxTankCapacityLitres = 9999999.0;

// What the tank group shows for one product.
struct TankDisplay {
    bool hasTank = false; // false: no row, every value below is empty or 0
    double capacity = 0; // whole display units
    double level = 0; // stored level minus what was dispensed since; may be negative
    double dispensed = 0; // dispensed since levelDate
    double lastRefill = 0;
    QDateTime lastRefillDate; // as entered; invalid when the row has none
    QDateTime levelDate; // when the stored level was set
    int gaugeMaximum = 0;
    int gaugePosition = 0; // the level rounded and kept within 0 and gaugeMaximum
};

// Everything dispensed of the product from `since` on, in the display unit,
// rounded by the database to the display decimals. Every status counts; 0
// when nothing was dispensed.
double DispensedSince(
    qv::db::FbConnection &db, const QString &quality, const QDateTime &since, const qv::db::TUmrechnungsEinheit &unit);

// The product's tank as the tank group shows it.
TankDisplay ShowTankData(qv::db::FbConnection &db, const QString &quality, const qv::db::TUmrechnungsEinheit &unit);

// The gauge runs from 0 to the capacity: a negative level (more dispensed
// than was stocked) shows an empty gauge, the label keeps the real value.
int GaugePosition(double level, int gaugeMaximum);

// A first refill before it is saved: what was dispensed since its time is
// already gone from the tank.
struct FirstRefillPreview {
    double dispensed = 0;
    int level = 0; // whole display units
    int gaugePosition = 0;
};
FirstRefillPreview PreviewFirstTankFilling(qv::db::FbConnection &db, const QString &quality, double refill,
    const QDateTime &refillTime, double capacity, const qv::db::TUmrechnungsEinheit &unit);

// A number typed by the user in the system's number format; text that does
// not convert counts as 0, as the tank group has always treated it.
double TypedNumber(const QString &text, const QLocale &locale = QLocale());

// The capacity typed for a new tank, in the display unit, when it is
// accepted: above 0 and at most MaxTankCapacityLitres once converted back to
// litres. Text, 0 and negative numbers are refused (nullopt).
std::optional<double> AcceptTankCapacity(
    const QString &input, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

// Saves a booking of `quantity` (a refill; negative: a withdrawal or a
// correction after dipping the tank) made at `refillTime` and returns the
// new stored level (display unit). The booking is kept as a movement of the
// tank, in the same transaction. `capacity` is the capacity shown (for a new
// tank the one just entered); it is stored with the refill.
//
// The level is re-based at the moment of saving (ACTUALDATE = now): for a
// tank that exists, the refill is added to its current level, which already
// holds every dispensing up to now, so the refill time does not matter. Only
// a first refill has no current level; what was dispensed since its refill
// time has left the tank already and is taken off.
//
// The level carries only the display decimals, like the label it is read
// from. Runs inside tra when one is given.
double SaveTankRefill(qv::db::FbConnection &db, const QString &quality, double quantity, const QDateTime &refillTime,
    double capacity, const qv::db::TUmrechnungsEinheit &unit, qv::db::FbTransaction *tra = nullptr);

// What a booking of `quantity` (display unit) would do to the product's tank.
struct BookingCheck {
    bool firstBooking = false; // no level yet: the booking starts the tank
    bool refused = false; // a first booking that takes out: nothing to take from
    bool belowZero = false; // a withdrawal that leaves the level below zero
    double levelAfter = 0; // the level after it (for a first one: the booking)
};
BookingCheck CheckTankBooking(
    qv::db::FbConnection &db, const QString &quality, double quantity, const qv::db::TUmrechnungsEinheit &unit);

// Stores a new capacity (display unit) for the product's tank, leaving its
// level and bookings as they are. False when the product has no tank.
bool ChangeTankCapacity(
    qv::db::FbConnection &db, const QString &quality, double capacity, const qv::db::TUmrechnungsEinheit &unit);

// Removes the product's tank row; inside tra when one is given.
void DeleteTank(qv::db::FbConnection &db, const QString &quality, qv::db::FbTransaction *tra = nullptr);

// The products of the drop-down list: every product number assigned to a
// dispensing point, sorted, without the group numbers (those ending in 0).
QStringList TankQualityList(qv::db::FbConnection &db);

} // namespace qv::tanks
