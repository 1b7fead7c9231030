#include "language/TranslationFile.h"

#include "language/LanguageCode.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>

#include <stdexcept>

namespace qv::language {

namespace {

// Windows-1252 differs from Latin-1 in 0x80..0x9F only. The five bytes the
// code page leaves free stand for the control characters of the same number,
// so that they come back as they were.
constexpr char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC,
    0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromWindows1252(const QByteArray &bytes)
{
    QString s;
    s.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        s += (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return s;
}

void appendWindows1252(QByteArray &out, const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out.append(char(c));
            continue;
        }
        const auto *found = std::find(std::begin(high), std::end(high), c);
        if (found != std::end(high)) {
            out.append(char(0x80 + (found - std::begin(high))));
            continue;
        }
        // One "?" for a character outside the code page, also for one
        // written as a pair of surrogates.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        out.append('?');
    }
}

} // namespace

// A file saved by an editor of this system has no byte-order mark but is
// UTF-8: taken as such when it has characters beyond ASCII and every one of
// them is well-formed UTF-8. A file of the code page almost never is (its
// accented letters stand alone, where UTF-8 needs a following byte of
// 0x80..0xBF), so the old files still read as Windows-1252.
bool TranslationFile::isUtf8BeyondAscii(const QByteArray &content)
{
    const bool beyondAscii = std::any_of(content.cbegin(), content.cend(), [](char c) { return uchar(c) >= 0x80; });
    if (!beyondAscii)
        return false;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString decoded = utf8.decode(content);
    return !utf8.hasError();
}

QStringList TranslationFile::decodeLines(const QByteArray &content)
{
    QString text;
    if (content.startsWith("\xEF\xBB\xBF"))
        text = QString::fromUtf8(content.mid(3));
    else if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        text = QStringDecoder(QStringDecoder::Utf16).decode(content);
    else if (isUtf8BeyondAscii(content))
        text = QString::fromUtf8(content);
    else
        text = fromWindows1252(content);
    if (!text.isEmpty() && text.front() == QChar(0xFEFF))
        text.remove(0, 1);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TranslationFile TranslationFile::parse(const QByteArray &content)
{
    TranslationFile file;
    const QStringList lines = decodeLines(content);
    if (lines.isEmpty())
        return file;
    file.firstLine = lines.first();
    file.languageCode = file.firstLine.left(2);
    for (int i = 1; i < lines.size(); ++i) {
        const QString &line = lines[i];
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        bool ok = false;
        const int tag = line.left(eq).trimmed().toInt(&ok);
        // Tags are positive numbers; anything else is no text of ours.
        if (!ok || tag <= 0)
            continue;
        file.texts.insert(tag, line.mid(eq + 1).trimmed());
    }
    return file;
}

bool TranslationFile::namesLanguage() const
{
    return isLanguageCode(firstLine.trimmed());
}

TranslationFile TranslationFile::read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read text file %1: %2").arg(path, f.errorString()).toStdString());
    return parse(f.readAll());
}

QByteArray TranslationFile::write(const QString &code, const QList<QPair<int, QString>> &rows)
{
    QByteArray out;
    appendWindows1252(out, code);
    out.append("\r\n");
    for (const auto &[tag, text] : rows) {
        out.append(QByteArray::number(tag)).append('=');
        QString line = text;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        line.replace(QLatin1Char('\r'), QLatin1Char(' '));
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        appendWindows1252(out, line);
        out.append("\r\n");
    }
    return out;
}

} // namespace qv::language
