#pragma once

#include "db/TUsername.h"
#include "results/ResultDataQuery.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qv::db {
class FbConnection;
class FbTransaction;
} // namespace qv::db

namespace qv::results {

// The printing options of the administration row (ID = 1), shared by all
// workstations. Each setter writes its column and then the field of the
// settings record, so the two never disagree; a database error throws
// qv::db::FbError and leaves the record as it was.
class PrintingStore {
public:
    PrintingStore(qv::db::FbConnection &db, qv::db::TPrinting &printing) : m_db(db), m_printing(printing) { }

    void setAutoprinting(bool printEach); // PRINT_EACH
    void setDefaultPrinter(bool defaultPrinter); // DEFAULT_PRINTER
    void setPrinter(const QString &printer); // PRINTER
    // The number-of-prints field as left by the user; returns the text the
    // field shows afterwards ("1" for an empty or blank field).
    QString setNumberOfPrintings(const QString &fieldText); // PRINTINGS

    // The field's rule on its own: an empty or blank field becomes "1", and
    // a text that is no number counts as 1 copy.
    static QString NumberOfPrintingsText(const QString &fieldText);
    static int NumberOfPrintings(const QString &fieldText);

private:
    qv::db::FbConnection &m_db;
    qv::db::TPrinting &m_printing;
};

// What a printout takes: every ended dispensing not printed yet (the
// schedule and the printing after each dispensing), or the rows of the
// result view's period (the manual printout).
enum class PrintSelection { Unprinted, Period };

// The printout's rows, newest first, IST in the display unit. Unprinted
// takes every ended dispensing (status 3 to 6) whose PRINTED is 0: an open,
// released or running order has no quantity to print yet, and is printed
// when it ends. Period takes every row between start and end (parameters
// START and ENDE).
ResultStatement PrintDispensingsStatement(PrintSelection selection, const qv::db::TUmrechnungsEinheit &unit,
    const QDateTime &start = {}, const QDateTime &end = {});

} // namespace qv::results
