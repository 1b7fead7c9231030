#pragma once

#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qv::language {

// The text exchange file: the language code on the first line, then one
// "tag=text" line per text. Lines end with CR LF. Files with a UTF-8 or UTF-16
// byte-order mark are read as such, a file without one that is well-formed
// UTF-8 beyond ASCII (as editors here save it) as UTF-8, others as the 8-bit
// Windows code page (Windows-1252), which is also what the program writes.
struct TranslationFile {
    // The first two characters of the first line.
    QString languageCode;
    // The first line as it stands, without its line end.
    QString firstLine;
    // Texts by tag, blanks at both ends removed; a text may be empty.
    QMap<int, QString> texts;

    // Whether the first line names a language and nothing else: two
    // capital letters A to Z (blanks around them are allowed). Only such a
    // code may name a column of the text table.
    bool namesLanguage() const;

    // Splits raw file content into lines, honouring the byte-order mark.
    static QStringList decodeLines(const QByteArray &content);
    // Well-formed UTF-8 with characters beyond ASCII: how a file without a
    // byte-order mark is told from one of the code page.
    static bool isUtf8BeyondAscii(const QByteArray &content);
    // Parses a whole file; lines without a positive numeric tag are skipped.
    static TranslationFile parse(const QByteArray &content);
    static TranslationFile read(const QString &path); // throws std::runtime_error

    // A language's texts as the file holds them: the code, then "tag=text"
    // for each row in the order given, every line ended by CR LF, in
    // Windows-1252 without byte-order mark. A character the code page
    // lacks is written as "?"; line breaks inside a text become blanks, so
    // a text never spills into a line of its own.
    static QByteArray write(const QString &code, const QList<QPair<int, QString>> &rows);
};

} // namespace qv::language
