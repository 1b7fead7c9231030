#pragma once

#include "db/TUsername.h"
#include "tanks/TankStock.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QVector>

#include <optional>

namespace qv::db {
class FbConnection;
class FbTransaction;
} // namespace qv::db

namespace qv::tanks {

// A tank that has a warning level, with its level now (display unit).
struct WatchedTank {
    QString quality;
    double level = 0;
    double warnLevel = 0;
    bool isLow() const { return level <= warnLevel; }
};

// A warning level per tank (TANK.WARNLEVEL, litres, null for none): the
// workshop wants to hear once when a tank runs low, not after every
// dispensing while it stays low. Levels here are in the display unit, the
// same values the tank group shows.
class TankWarning {
public:
    enum class Change {
        None, // no new state: still above, still low, or no warning level
        Crossed, // this change took the level to or below the warning level
        Cleared, // a refill lifted a low tank above its warning level again
    };

    // What the change of one tank's level from `before` to `after` means. A
    // tank without a warning level never warns. "Low" includes the warning
    // level itself.
    static Change check(double before, double after, std::optional<double> warnLevel);

    // Follows each product from one look to the next and says what its
    // newest level means. A product seen for the first time counts as not
    // low before, so a tank that is low at start-up is announced once.
    Change update(const QString &quality, double level, std::optional<double> warnLevel);
    // Forgets a product: its warning level changed, so the next look
    // announces it again when it is low.
    void forget(const QString &quality) { m_low.remove(quality); }

    // What one look at every watched tank found.
    struct Look {
        QVector<WatchedTank> crossed; // low since this look
        QVector<WatchedTank> low; // every tank at or below its level now
    };
    // Looks at every tank with a warning level, after a dispensing, a
    // refill or at start-up.
    Look look(qv::db::FbConnection &db, const qv::db::TUmrechnungsEinheit &unit);

private:
    // Whether the tank was low at the last look; the display unit does not
    // change that.
    QHash<QString, bool> m_low;
};

// The product's warning level in the display unit, rounded to its decimals;
// nullopt when the tank has none or there is no tank.
std::optional<double> ReadWarnLevel(
    qv::db::FbConnection &db, const QString &quality, const qv::db::TUmrechnungsEinheit &unit);

// Stores the warning level given in the display unit (as litres); nullopt
// removes it. Returns false when the product has no tank to hold it.
bool SaveWarnLevel(qv::db::FbConnection &db, const QString &quality, std::optional<double> level,
    const qv::db::TUmrechnungsEinheit &unit, qv::db::FbTransaction *tra = nullptr);

// A typed warning level: an empty field removes it (accepted, no level); a
// number (the locale's decimal mark or a dot) from 0 up to the largest tank
// capacity is accepted; anything else is refused, and error says why.
struct WarnLevelInput {
    bool accepted = false;
    std::optional<double> level; // display unit
    TankInputError error = TankInputError::None;
};
WarnLevelInput ParseWarnLevel(
    const QString &input, const qv::db::TUmrechnungsEinheit &unit, const QLocale &locale = QLocale());

// Every tank that has a warning level, by product number.
QVector<WatchedTank> WatchedTanks(qv::db::FbConnection &db, const qv::db::TUmrechnungsEinheit &unit);

} // namespace qv::tanks
