#pragma once

#include "core/UserInteraction.h"
#include "maintenance/Gen5Import.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qv::db {
class FbConnection;
}

namespace qv::maintenance {

class Gen5Database;

// A tank's values as the conflict list shows them, litres.
struct Gen5TankValues {
    QVariant capacity;
    QVariant level; // stock at levelDate
    QVariant levelDate; // QDateTime, or null when never set
};

// A row of this database that the import would overwrite although it was
// changed since the database was delivered: an operator or product with a
// name of its own, a point whose product is not the delivered one, a tank
// whose level was set after the old file's. The old file's value differs
// from it (a row the file would leave as it is is no conflict).
struct Gen5Conflict {
    Gen5Kind kind = Gen5Kind::UserNames;
    // Which row, as the import matches it: the operator number, the product
    // number, the point's row number (QUALITY_ID) or the tank's product.
    QString key;
    // The point of a product assignment: controller index and point.
    int address = -1;
    int point = 0;
    // Names and products at points: what the database holds and what the
    // file has.
    QString now;
    QString file;
    // Tanks.
    Gen5TankValues nowTank;
    Gen5TankValues fileTank;
};

// The rows the asked kinds would overwrite, in the order the import runs
// them and each kind in the order of its table in the file. The dispensing
// data never conflict (they only add rows). A kind whose table or columns
// the file lacks lists nothing: the import itself names that error.
// Throws Gen5Error when the file cannot be used at all, and the database's
// errors as they come.
QList<Gen5Conflict> FindGen5Conflicts(const QString &path, qv::db::FbConnection &db, const QList<Gen5Kind> &kinds);
QList<Gen5Conflict> FindGen5Conflicts(Gen5Database &file, qv::db::FbConnection &db, Gen5Kind kind);

// The kinds that have conflicts, in the order they run.
QList<Gen5Kind> Gen5ConflictKinds(const QList<Gen5Conflict> &conflicts);

// The conflicts as lines of text for the user: each kind's heading (the
// caption of its check box on the database tab) and below it one line per
// row with what is there now and what the file has, quantities in litres,
// dates in the locale's short form. Every word comes from text.
QString Gen5ConflictList(const QList<Gen5Conflict> &conflicts, const core::TextLookup &text);

// The text tag of a kind's caption (its check box on the database tab).
int Gen5KindCaptionTag(Gen5Kind kind);

// Display texts of the conflict list and of what the import kept.
inline constexpr int Gen5ReplaceQuestionTag = 11100; // %1 rows, the list follows
inline constexpr int Gen5UnreadableRowsTag = 11110; // %1 rows, %2 the first of them
inline constexpr int Gen5ConflictLineTag = 11120; // %1 which row, %2 now, %3 in the file
inline constexpr int Gen5PointTag = 11130; // %1 controller address, %2 point
inline constexpr int Gen5TankValuesTag = 11140; // %1 capacity, %2 level, %3 its date
inline constexpr int Gen5TankValuesUndatedTag = 11150; // %1 capacity, %2 level
inline constexpr int Gen5KeptTag = 11160; // %1 rows kept

} // namespace qv::maintenance
