#pragma once

#include "results/ResultDataQuery.h"

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <stdexcept>

namespace qv::db {
class FbConnection;
class WorkContext;
}

namespace qv::results {

// The export of the result view into a text file for spreadsheets and other
// programs: one line per row, each value followed by the separator.

// The separator for an item index of the separator box: 0 ";", 1 ",",
// 2 "|", 3 tab, 4 blank; anything else (no selection) ";".
QChar ExportSeparator(int index);

struct ExportOptions {
    bool headline = true; // titles, then an empty line
    int separatorIndex = 3; // item index of the separator box
    QString displayFormat = QStringLiteral("0.00"); // the display unit's format for SOLL and IST
    // The headline's titles, as the grid's columns show them; a column
    // without one has its field's name.
    QStringList titles;
    // Numbers, dates and times are written the way this locale writes them:
    // the program's locale when the options were made.
    QLocale locale;
    // The message of a file that cannot be written, in the display language:
    // %1 the file, %2 the reason.
    QString cannotWrite = DefaultCannotWrite;

    static inline const QString DefaultCannotWrite = QStringLiteral("Cannot write \"%1\": %2");
};

// Why an export failed; what() names the file and the reason, ready for the
// message box, in the words of message (%1 the file, %2 the reason).
class ExportError : public std::runtime_error {
public:
    ExportError(
        const QString &fileName, const QString &reason, const QString &message = ExportOptions::DefaultCannotWrite);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Asked now and then while the rows are written; true gives the export up
// (ExportError), and the file stays as it was.
using ExportStop = std::function<bool()>;

// Reads the rows of statement (the result view's, see ResultViewStatement)
// on db in a read-only transaction of its own and writes them to fileName,
// as the grid shows them: with a headline of the titles of the first 13
// columns, then per row the first 13 fields of the statement, SOLL and IST
// in the display format with the locale's decimal mark, the moment in the
// locale's short date (four-digit year) and long time, the controller as
// its stored index. Each line ends with CR LF; the text is Windows-1252
// without a byte-order mark. Made for a worker thread: it touches nothing
// but db, the file and its arguments.
//
// Returns the rows written; 0 when the statement has none, and then no file
// was touched. The file is written aside and takes the place of fileName
// only when everything was written, so a failure leaves what was there
// before. Throws ExportError when the file cannot be written or stop said
// so; a database error throws qv::db::FbError.
qsizetype ExportResultRows(qv::db::FbConnection &db, const ResultStatement &statement, const QString &fileName,
    const ExportOptions &options, const ExportStop &stop = {});

// An export as the result view asks for it on its own thread.
struct ExportRequest {
    ResultStatement statement;
    QString fileName;
    ExportOptions options;
};
// The same on a worker, through the worker's own attachment; it gives up
// when the worker goes.
qsizetype ExportResultRows(qv::db::WorkContext &work, ExportRequest request);

// The name the save dialog proposes: the data tab's caption, "-", the date
// as yyyyMMdd, "-", the time as hhmmss (from qv::core::Clock), no extension.
QString ProposedExportFileName(const QString &dataTabCaption);

// The file an export writes to: the chosen name, with ".csv" added when it
// has no extension (".txt" for tab-separated text).
QString ExportFileName(const QString &chosen, int separatorIndex);

// The folder the export's file dialog opens in: the one used last (kept in
// settings.ini, [EXPORT] Folder=) while it exists, else the user's documents.
QString ExportFolder(const QString &settingsIni);
void RememberExportFolder(const QString &settingsIni, const QString &exportedFile);

// Text in Windows-1252, the code page the workshops' spreadsheets read such
// files in; a character it cannot hold becomes "?".
QByteArray EncodeWindows1252(QStringView text);

} // namespace qv::results
