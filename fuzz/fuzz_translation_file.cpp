// Fuzz target for the reader of translation text files.
//
// Each input is a whole text file as a translator, an editor or another
// program may have written it, in any encoding. The reader must take any
// bytes without failing and give only what an import can use:
// - a language code of at most two characters from the first line;
// - tags that are positive numbers, each with its text on one line,
//   trimmed, holding no line break;
// - no more texts than the file has lines;
// - the same result for the same bytes read again (no hidden state).

#include "FuzzCheck.h"

#include "language/TranslationFile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

using qv::language::TranslationFile;

namespace {

[[noreturn]] void fault(const char *rule, const QString &detail)
{
    qv::fuzz::fault("fuzz_translation_file", rule, detail);
}

void require(bool ok, const char *rule, const QString &detail = QString())
{
    qv::fuzz::require("fuzz_translation_file", ok, rule, detail);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QStringList lines = TranslationFile::decodeLines(bytes);
        for (const QString &line : lines)
            require(!line.contains(QLatin1Char('\n')) && !line.contains(QLatin1Char('\r')), "a line holds a line break",
                line);
        const TranslationFile file = TranslationFile::parse(bytes);
        require(file.languageCode.size() <= 2, "language code longer than two characters", file.languageCode);
        require(file.texts.size() <= qMax<qsizetype>(0, lines.size() - 1), "more texts than lines");
        for (auto it = file.texts.cbegin(); it != file.texts.cend(); ++it) {
            require(it.key() > 0, "a tag that is no positive number", QString::number(it.key()));
            require(it.value() == it.value().trimmed(), "a text not trimmed", it.value());
            require(!it.value().contains(QLatin1Char('\n')) && !it.value().contains(QLatin1Char('\r')),
                "a text holds a line break", it.value());
        }
        const TranslationFile again = TranslationFile::parse(bytes);
        require(again.languageCode == file.languageCode && again.texts == file.texts, "read twice, read differently");
        // Written out as the export does it: no byte-order mark, CR LF after
        // every line; read back, a file of the code page gives the same
        // texts. Not so a file read as UTF-8 (with a mark, or without one
        // as an editor saves it: its characters may lie outside the code
        // page), nor one whose code-page bytes happen to form UTF-8 beyond
        // ASCII ("Ã©"), which the reader takes for such a file.
        QList<QPair<int, QString>> rows;
        for (auto it = file.texts.cbegin(); it != file.texts.cend(); ++it)
            rows.append({it.key(), it.value()});
        const QByteArray written = TranslationFile::write(file.languageCode, rows);
        require(written.endsWith("\r\n") && written.count('\n') == written.count("\r\n"), "a line not ended by CR LF");
        require(written.count("\r\n") == rows.size() + 1, "not one line per text after the code");
        const bool marked
            = bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
        const TranslationFile back = TranslationFile::parse(written);
        require(marked || TranslationFile::isUtf8BeyondAscii(bytes) || TranslationFile::isUtf8BeyondAscii(written)
                || back.texts == file.texts,
            "written and read back, the texts differ");
    } catch (const std::exception &e) {
        fault("an error left the reader", QString::fromLocal8Bit(e.what()));
    }
    return 0;
}
