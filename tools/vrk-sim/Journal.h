#pragma once

#include <QChar>
#include <QFile>
#include <QString>

#include <optional>

namespace qv::sim {

// One dispensing the mechanics completed (the point reached its end digit),
// with every field as the PC will read it from the status telegram: the
// order number as the point shows it, the quantity at the resolution of the
// telegram's field, the operator field, and the telegram's date and time.
struct CompletedDispensing {
    QChar address;
    QChar kind; // 't' or 'i'
    int point = 0;
    QString order; // 11 characters, padding included
    QString number; // white space trimmed, leading zeros removed
    QString position; // 4 characters; "0000" for kind t
    QString quantity; // litres, decimals as the field resolves them: "2.000", "2.00"
    int code = 0; // end digit 3..6
    QString operatorNo; // the operator field: 3 digits (t) or 4 (i)
    QString date; // DDMMYY
    QString time; // HHMM

    // The quantity in thousandths of a litre, for exact sums.
    qint64 thousandths() const;
    bool operator==(const CompletedDispensing &) const = default;
};

// Litres from the digits of a quantity field in 1/divisor litre, written
// with as many decimals as the divisor resolves ("01250", 1000 -> "1.250").
QString FieldLitres(const QString &digits, int divisor);

// The journal line of a dispensing: one JSON object, no line end.
QString JournalLine(const CompletedDispensing &d);
// Reads a line JournalLine wrote; nullopt for anything else.
std::optional<CompletedDispensing> ParseJournalLine(const QString &line);

// The journal file: one line per completed dispensing, appended and flushed
// at once, so that whoever checks the PC's records against it (and a run
// that is killed) never misses a line that was written.
class Journal {
public:
    bool open(const QString &path, QString *error);
    bool isOpen() const { return m_file.isOpen(); }
    // False when the line could not be written; errorString() says why.
    bool write(const CompletedDispensing &d);
    QString errorString() const { return m_file.errorString(); }

private:
    QFile m_file;
};

} // namespace qv::sim
