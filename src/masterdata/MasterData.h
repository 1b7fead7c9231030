#pragma once

#include <QString>
#include <QStringList>

#include <array>

namespace qv::db {
class FbConnection;
class FbTransaction;
} // namespace qv::db

namespace qv::masterdata {

// The settings tab's master data without its widgets: stepping through
// addresses, product numbers and operator numbers, and the reads and saves
// of the products at the points, the product names and the operator names.
// Every save is one UPDATE of a row the delivered database already holds.

enum class Step { Next, Previous };

constexpr int PointsPerController = 10;
// The longest names the tab stores; longer ones are cut to this length.
constexpr int ProductNameMaxLength = 12;
constexpr int OperatorNameMaxLength = 20;

// A number in three digits with leading zeros ("011").
QString ThreeDigits(int number);

// The controller address after (or before) address, wrapping from "Z" to
// "0" and back. An address outside the alphabet counts as the one before "0".
QString SteppedAddress(const QString &address, Step step);
// The product number after (or before) number in the sequence 001..009,
// 011..019, ..., 091..099, wrapping at both ends.
QString SteppedProductNumber(const QString &number, Step step);
// The operator number after (or before) number in 001..999, wrapping.
QString SteppedOperatorNumber(const QString &number, Step step);

// What the point lists offer: 001..099 without the multiples of ten (the
// group numbers), ascending.
QStringList PointProductNumbers();

// The products at the ten points of the controller with this address: entry
// 0 is point 1. A point without a row (or without a product) is empty.
std::array<QString, PointsPerController> ReadPointProducts(qv::db::FbConnection &db, const QString &address);

// Connects product to a point (1 to 10) of the controller with this address.
void SavePointProduct(qv::db::FbConnection &db, const QString &address, int point, const QString &product,
    qv::db::FbTransaction *tra = nullptr);

// Stores the name of a product number: blanks at both ends removed, at most
// ProductNameMaxLength characters. Returns false, with nothing stored, when
// no name is left.
bool SaveProductName(
    qv::db::FbConnection &db, const QString &product, const QString &name, qv::db::FbTransaction *tra = nullptr);
// The same for an operator number, at most OperatorNameMaxLength characters.
bool SaveOperatorName(
    qv::db::FbConnection &db, int operatorNumber, const QString &name, qv::db::FbTransaction *tra = nullptr);

// The operator numbers that occur in the dispensing data, ascending, each
// as the database gives it ("5", not "005").
QStringList OperatorsWithDispensings(qv::db::FbConnection &db);

// The products an order may name: every product assigned to a dispensing
// point and its group entry, sorted, without duplicates.
QStringList OrderQualityList(qv::db::FbConnection &db);

} // namespace qv::masterdata
