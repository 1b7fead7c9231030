#pragma once

#include <QStringList>

// quorvane-db import-gen5 SQLITEFILE DATABASE [--kinds dispensing,operators,products,points,tanks]
//                         [--replace-names] [--replace-tanks]
//
// Takes the data of the previous generation's SQLite database into a
// database of this program (the file is only read). args are those after
// the verb; --kinds may stand anywhere among them and picks some of the five
// kinds (all when absent). Rows changed in this database since it was
// delivered (named operators and products, points given another product,
// tanks whose level was set after the file's) are listed with what is
// there and what the file has, and kept unless --replace-names (names and
// points) or --replace-tanks says to replace them. Prints how far each
// kind came, and a summary that counts what was kept;
// returns 0 when everything asked was taken over, 1 when the import failed
// or ended early, 2 for wrong arguments.
int importGen5Command(const QStringList &args);
