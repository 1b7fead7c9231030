/*
 * Keeps the printing options of the administration row and the in-memory printing record in step,
 * and builds the select that a printout reads its dispensings with. Each setter runs one UPDATE on
 * the row with ID 1 through updateAdministration, and only then assigns the matching field of the
 * record. If the query throws, the record keeps its old value. The number of copies first goes
 * through NumberOfPrintingsText and NumberOfPrintings, so the column, the record and the returned
 * text all agree.
 */
#include "results/PrintingStore.h"

#include "db/SqlQuery.h"
#include "masterdata/DisplayUnit.h"

#include <QStringList>

namespace qv::results {

namespace {

// Runs one statement with a single value bound by name, so a printer name is never pasted into the
// SQL text.
void updateAdministration(qv::db::FbConnection &db, const QString &sql, const QString &parameter, const QVariant &value)
{
    qv::db::SqlQuery q(db, sql);
    q.bind(parameter, value);
    q.exec();
}

} // namespace

void PrintingStore::setAutoprinting(bool printEach)
{
    // The column holds 1 or 0 for the flag.
    updateAdministration(m_db, QStringLiteral("UPDATE ADMINISTRATION SET PRINT_EACH = :PRINT_EACH WHERE ID = 1"),
        QStringLiteral("PRINT_EACH"), printEach ? 1 : 0);
    m_printing.Autoprinting = printEach;
}

void PrintingStore::setDefaultPrinter(bool defaultPrinter)
{
    updateAdministration(m_db,
        QStringLiteral("UPDATE ADMINISTRATION SET DEFAULT_PRINTER = :DEFAULT_PRINTER WHERE ID = 1"),
        QStringLiteral("DEFAULT_PRINTER"), defaultPrinter ? 1 : 0);
    m_printing.DefaultPrinter = defaultPrinter;
}

void PrintingStore::setPrinter(const QString &printer)
{
    updateAdministration(m_db, QStringLiteral("UPDATE ADMINISTRATION SET PRINTER = :PRINTER WHERE ID = 1"),
        QStringLiteral("PRINTER"), printer);
    m_printing.Printer = printer;
}

// Example: a blank field "  " is shown as "1" and stores 1, and "3" stores 3. "abc" is returned
// unchanged but stores 1, because NumberOfPrintings falls back to 1 when toInt fails.
QString PrintingStore::setNumberOfPrintings(const QString &fieldText)
{
    const QString shown = NumberOfPrintingsText(fieldText);
    const int number = NumberOfPrintings(shown);
    updateAdministration(m_db, QStringLiteral("UPDATE ADMINISTRATION SET PRINTINGS = :PRINTINGS WHERE ID = 1"),
        QStringLiteral("PRINTINGS"), number);
    m_printing.Number = number;
    return shown;
}

QString PrintingStore::NumberOfPrintingsText(const QString &fieldText)
{
    // Only an empty or all-blank text is replaced; any other text comes back exactly as given,
    // blanks included.
    return fieldText.trimmed().isEmpty() ? QStringLiteral("1") : fieldText;
}

int PrintingStore::NumberOfPrintings(const QString &fieldText)
{
    bool ok = false;
    // Going through NumberOfPrintingsText turns a blank field into "1" before parsing, and
    // trimming lets " 2 " parse as 2.
    const int number = NumberOfPrintingsText(fieldText).trimmed().toInt(&ok);
    return ok ? number : 1;
}

ResultStatement PrintDispensingsStatement(
    PrintSelection selection, const qv::db::TUmrechnungsEinheit &unit, const QDateTime &start, const QDateTime &end)
{
    // IST is not read raw but through QuantityExpression, which gives the column in the display
    // unit while keeping the name IST.
    QStringList lines{
        QStringLiteral("SELECT DISPENSING, ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT,"),
        QStringLiteral("USERNUMBER, USERNAME, ADDITIONAL, STATUS, SOLL,"),
        qv::masterdata::QuantityExpression(QStringLiteral("DISPENSINGDATA.IST"), unit) + QStringLiteral(" AS IST,"),
        QStringLiteral("ACTUAL, DISPENSINGDATETIME, CREATEDATETIME, PRINTED"),
        QStringLiteral("FROM DISPENSINGDATA"),
    };
    ResultStatement statement;
    // Unprinted binds no parameters, so start and end are ignored. Period binds START and ENDE,
    // and both bounds are inclusive.
    if (selection == PrintSelection::Unprinted) {
        lines << QStringLiteral("WHERE PRINTED = 0") << QStringLiteral("AND STATUS BETWEEN 3 AND 6");
    } else {
        lines << QStringLiteral("WHERE DISPENSINGDATETIME >= :START")
              << QStringLiteral("AND DISPENSINGDATETIME <= :ENDE");
        statement.parameters.append({QStringLiteral("START"), start});
        statement.parameters.append({QStringLiteral("ENDE"), end});
    }
    lines << QStringLiteral("ORDER BY DISPENSINGDATETIME DESC");
    // The clauses are joined with newlines, one clause per line of the SQL text.
    statement.sql = lines.join(QLatin1Char('\n'));
    return statement;
}

} // namespace qv::results
