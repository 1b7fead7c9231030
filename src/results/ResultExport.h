#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <functional>
#include <stdexcept>

namespace qv::db {
class GridModel;
}

namespace qv::results {

// The export of the result grid into a text file for spreadsheets and other
// programs: one line per row, each value followed by the separator.

// The separator for an item index of the separator box: 0 ";", 1 ",",
// 2 "|", 3 tab, 4 blank; anything else (no selection) ";".
QChar ExportSeparator(int index);

struct ExportOptions {
    bool headline = true; // titles, then an empty line
    int separatorIndex = 3; // item index of the separator box
    QString displayFormat = QStringLiteral("0.00"); // the display unit's format for SOLL and IST
};

enum class ExportOutcome {
    Written,
    NothingToExport // the grid was closed or empty: no file was touched
};

// Why an export failed; what() names the file and the reason, ready for the
// message box.
class ExportError : public std::runtime_error {
public:
    ExportError(const QString &fileName, const QString &reason);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Called now and then with the rows done and the rows in all. total is 0
// while the rows are still being read from the database and their number is
// not known yet. A page may let its window process events here.
using ExportProgress = std::function<void(qsizetype done, qsizetype total)>;

// Writes every row of the grid (all of them, fetching what it has not read
// yet) to fileName: with a headline of the titles of the first 13 grid
// columns, then per row the first 13 fields of its statement, SOLL and IST in
// the display format with the locale's decimal mark and the moment in the
// locale's short date and long time. Each line ends with CR LF; the text is
// Windows-1252 without a byte-order mark.
//
// The file is written aside and takes the place of fileName only when
// everything was written, so a failure leaves what was there before.
// Throws ExportError when the file cannot be written, or when the grid is
// re-opened while the export runs (its rows are then not the ones counted);
// a database error while reading the rows throws qv::db::FbError.
ExportOutcome ExportResultData(qv::db::GridModel &grid, const QString &fileName, const ExportOptions &options,
    const ExportProgress &progress = {});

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
