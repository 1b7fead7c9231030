#pragma once

#include "masterdata/MasterData.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace qv::db {
class TDatenmodul;
}

namespace qv::masterdata {

// The workstation's master data: the products at the dispensing points, the
// product and operator names and the product lists built from them. It
// reads on the data module's connection at each call, so that a reconnect
// (after a restore) is followed, and it owns the name writes: whatever shows
// a name follows productRenamed or operatorRenamed, whoever saved it.
class MasterDataStore : public QObject {
    Q_OBJECT
public:
    explicit MasterDataStore(qv::db::TDatenmodul &db, QObject *parent = nullptr);

    // The products at the ten points of the controller with this address.
    std::array<QString, PointsPerController> pointProducts(const QString &address);
    void savePointProduct(const QString &address, int point, const QString &product);

    // A product's name as the pages show it (a group says so; a trailing blank).
    QString productName(const QString &product);
    // The name as stored: what a user edits.
    QString storedProductName(const QString &product);
    // False, with nothing stored and nothing announced, when no name is left.
    bool saveProductName(const QString &product, const QString &name);

    // The operator's name; the number in three digits when it has none.
    QString operatorName(int number);
    bool saveOperatorName(int number, const QString &name);
    // The operator numbers that occur in the dispensing data.
    QStringList operatorsWithDispensings();

    // The products an order may name (with their groups).
    QStringList orderProducts();

signals:
    void productRenamed(const QString &product);
    void operatorRenamed(int number);

private:
    qv::db::TDatenmodul &m_db;
};

} // namespace qv::masterdata
