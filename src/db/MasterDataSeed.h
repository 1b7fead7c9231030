#pragma once

#include <QString>

#include <functional>

namespace qv::db {

class FbConnection;
class FbTransaction;

// The master data a new database starts with, one function per table. Each
// writes its rows inside tra, which the caller commits, so that a table is
// filled completely or not at all. After each row, progress gets what the
// row was: for QUALITY "<VRK> / <POINT>", for the two name tables the loop
// counter.
using SeedProgress = std::function<void(const QString &)>;

// Every point of the controller indexes 0 to 40 (five more than there are
// addresses): points 1-5 and 6-10 both get the products 011 to 015. 410 rows.
void SeedQuality(FbConnection &db, FbTransaction &tra, const SeedProgress &progress = {});
// The product numbers 000 to 099, each named by its own number. 100 rows.
void SeedQualityName(FbConnection &db, FbTransaction &tra, const SeedProgress &progress = {});
// The operator numbers 0 to 999, each named by its number in three digits.
// 1000 rows.
void SeedUserName(FbConnection &db, FbTransaction &tra, const SeedProgress &progress = {});

} // namespace qv::db
