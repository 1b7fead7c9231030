#pragma once

#include <QString>

namespace qv::db {
class FbConnection;
}

namespace qv::masterdata {

// The display name of a product number, followed by one blank; a name whose
// third character is "0" is a product group and says so. Empty (one blank)
// when the number has no name row.
QString GetQualitynameForNumber(qv::db::FbConnection &db, const QString &quality);
// A product name as the pages show it: a group's name gets " (Group)", and
// every name a trailing blank.
QString ShownQualityName(QString name);
// The name as stored for the product number, without the group mark and the
// trailing blank (empty when there is no name row): what a user edits.
QString StoredQualityName(qv::db::FbConnection &db, const QString &quality);
// Whether the pages mark this name as a product group's.
bool IsGroupName(const QString &name);

} // namespace qv::masterdata
