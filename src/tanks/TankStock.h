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
// product since is taken off it. "Since" is the order of storing for what
// the device link stores (its telegram time has only the minute and the
// controller's clock), and the dispensing time for the history taken over
// from elsewhere (see TankMovements). Quantities are stored in litres;
// every function here takes and gives them in the display unit it is
// handed. Database errors come out as qv::db::FbError.

// The largest tank capacity accepted, in litres.
inline constexpr double MaxTankCapacityLitres = 9999999.0;

// What the tank group shows for one product.
struct TankDisplay {
    bool hasTank = false; // false: no row, every value below is empty or 0
    double capacity = 0; // whole display units
    double level = 0; // stored level minus what was dispensed since; may be negative
    double dispensed = 0; // dispensed since the level was set
    double lastRefill = 0;
    QDateTime lastRefillDate; // as entered; invalid when the row has none
    QDateTime levelDate; // when the stored level was set
    int gaugeMaximum = 0;
    int gaugePosition = 0; // the level rounded and kept within 0 and gaugeMaximum
};

// Everything dispensed of the product from `since` on by its dispensing
// time, in the display unit, rounded by the database to the display
// decimals. Every status counts; 0 when nothing was dispensed. (What counts
// against a level that is set is ShowTankData's.)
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

// A number typed by the user or shown by the tank group, with the locale's
// decimal mark or a dot; text that does not convert counts as 0, for the
// previews that show what a half-typed number would do.
double TypedNumber(const QString &text, const QLocale &locale = QLocale());

// What is wrong with a quantity typed into one of the tank's fields.
enum class TankInputError {
    None,
    NotAQuantity, // empty, letters, two marks, a minus where none belongs
    OutOfRange, // a number, but not one the field takes
};
struct TankInput {
    std::optional<double> value; // display unit; nullopt when refused or left empty
    TankInputError error = TankInputError::None;
    bool accepted() const { return error == TankInputError::None; }
};

// A booking: a refill, or with a minus a withdrawal or a correction.
TankInput ParseTankBooking(const QString &input, const QLocale &locale = QLocale());

// The capacity of a tank: above 0 and at most MaxTankCapacityLitres once
// converted back to litres.
TankInput ParseTankCapacity(
    const QString &input, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

// The capacity typed for a new tank when it is accepted (ParseTankCapacity).
std::optional<double> AcceptTankCapacity(
    const QString &input, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

// The largest capacity in the display unit, in whole units.
double MaxTankCapacity(const qv::db::TUmrechnungsEinheit &unit);

// Saves a booking of `quantity` (a refill; negative: a withdrawal or a
// correction after dipping the tank) made at `refillTime` and returns the
// new stored level (display unit). The booking is kept as a movement of the
// tank, in the same transaction. `capacity` is the capacity shown (for a new
// tank the one just entered); it is stored with the refill.
//
// The level is re-based at the moment of saving (ACTUALDATE = now): for a
// tank that exists, the refill is added to its current level, which already
// holds every dispensing stored up to now, so the refill time does not
// matter. Only a first refill has no current level; what was dispensed
// since its refill time has left the tank already and is taken off.
//
// The level read and the level written are one snapshot: every stored
// dispensing it saw is marked as taken in by the new level, in the same
// transaction, and one the link commits meanwhile, unseen, counts against
// the new level. Another booking of the same tank at the same moment
// makes it start again with what that one stored.
//
// The level carries only the display decimals, like the label it is read
// from.
double SaveTankRefill(qv::db::FbConnection &db, const QString &quality, double quantity, const QDateTime &refillTime,
    double capacity, const qv::db::TUmrechnungsEinheit &unit);

// What a booking of `quantity` (display unit) would do to the product's tank.
struct BookingCheck {
    bool firstBooking = false; // no level yet: the booking starts the tank
    bool refused = false; // a first booking that takes out: nothing to take from
    bool belowZero = false; // a withdrawal that leaves the level below zero
    bool aboveCapacity = false; // a refill that takes the level above the capacity
    double levelAfter = 0; // the level after it (for a first one without refill time: the booking)
    double capacity = 0; // the one it was checked against
};
// `capacity` is the one shown (for a new tank the one just entered);
// without it the stored one. With a refill time a first booking's level
// after it is what SaveTankRefill would store: the booking less what was
// dispensed since that time.
BookingCheck CheckTankBooking(qv::db::FbConnection &db, const QString &quality, double quantity,
    const qv::db::TUmrechnungsEinheit &unit, std::optional<double> capacity = std::nullopt,
    const QDateTime &refillTime = QDateTime());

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
