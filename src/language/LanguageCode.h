#pragma once

#include <QString>

#include <algorithm>

namespace qv::language {

// A language code that may name a column of the text table: exactly two
// capital letters A to Z. Anything else is refused before it comes near a
// statement.
inline bool isLanguageCode(const QString &code)
{
    return code.size() == 2 && std::all_of(code.begin(), code.end(), [](QChar c) {
        return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
    });
}

// English and German: always there, never added, deleted or imported.
inline bool isBaseLanguage(const QString &code)
{
    return code == QLatin1String("EN") || code == QLatin1String("DE");
}

} // namespace qv::language
