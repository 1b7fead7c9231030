#pragma once

#include "db/TUsername.h"
#include "tanks/TankStock.h"
#include "tanks/TankWarning.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace qv::db {
class TDatenmodul;
}

namespace qv::tanks {

// The workstation's tanks: what the overview's tank box and its warning
// watch read and write. It works on the data module's connection at each
// call, so that a reconnect (after a restore) is followed; quantities are in
// the display unit handed in. Every write says tankChanged(quality), so that
// whatever shows that tank or watches the warning levels follows, whoever
// wrote it.
class TankStore : public QObject {
    Q_OBJECT
public:
    explicit TankStore(qv::db::TDatenmodul &db, QObject *parent = nullptr);

    bool isConnected() const;

    // The products the tank list offers (no group numbers).
    QStringList qualities();
    // A product's name as the pages show it.
    QString productName(const QString &quality);

    TankDisplay show(const QString &quality, const qv::db::TUmrechnungsEinheit &unit);
    std::optional<double> warnLevel(const QString &quality, const qv::db::TUmrechnungsEinheit &unit);
    FirstRefillPreview previewFirstFilling(const QString &quality, double refill, const QDateTime &refillTime,
        double capacity, const qv::db::TUmrechnungsEinheit &unit);
    BookingCheck checkBooking(const QString &quality, double quantity, const qv::db::TUmrechnungsEinheit &unit,
        std::optional<double> capacity, const QDateTime &refillTime);

    // The writes: a booking (returns the new level), a new capacity, the
    // tank's removal and its warning level. A new warning level is announced
    // again at the next look when the tank is below it.
    double book(const QString &quality, double quantity, const QDateTime &refillTime, double capacity,
        const qv::db::TUmrechnungsEinheit &unit);
    bool changeCapacity(const QString &quality, double capacity, const qv::db::TUmrechnungsEinheit &unit);
    void remove(const QString &quality);
    bool saveWarnLevel(const QString &quality, std::optional<double> level, const qv::db::TUmrechnungsEinheit &unit);

    // One look of the warning watch at every tank with a warning level: the
    // tanks that went low since the last look, and those low now.
    TankWarning::Look lookAtWarnings(const qv::db::TUmrechnungsEinheit &unit);

signals:
    void tankChanged(const QString &quality);

private:
    qv::db::TDatenmodul &m_db;
    TankWarning m_warning;
};

} // namespace qv::tanks
