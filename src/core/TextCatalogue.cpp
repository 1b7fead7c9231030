/*
 * Keeps one language's texts in a read-only map shared by every copy, and fills the SpeechTexts
 * fields from it once, at construction.
 */
#include "core/TextCatalogue.h"

namespace qv::core {

TextCatalogue::TextCatalogue(const QString &language, QMap<int, QString> texts)
    : m_language(language), m_texts(std::make_shared<const QMap<int, QString>>(std::move(texts)))
{
    fill([this](int tag) { return text(tag); });
}

QString TextCatalogue::text(int tag) const
{
    const auto it = m_texts->constFind(tag);
    return it == m_texts->constEnd() ? missingText(tag) : *it;
}

QString TextCatalogue::missingText(int tag)
{
    return QStringLiteral("Error[S=%1]").arg(tag);
}

} // namespace qv::core
