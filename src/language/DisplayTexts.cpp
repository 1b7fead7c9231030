/*
 * Holds the display language's texts: reload reads them in one call and signals changed, and
 * showNextLanguage steps the settings record's Speech code to the next column and reloads,
 * restoring the code if reading fails.
 */
#include "language/DisplayTexts.h"

#include "db/TUsername.h"
#include "language/SpeechTable.h"

namespace qv::language {

DisplayTexts::DisplayTexts(qv::db::FbConnection &connection, qv::db::TUsername &username, QObject *parent)
    : QObject(parent), m_connection(connection), m_username(username)
{ }

void DisplayTexts::reload()
{
    m_catalogue = qv::core::TextCatalogue(m_username.Speech, SpeechTable(m_connection).allTexts(m_username.Speech));
    emit changed();
}

void DisplayTexts::showNextLanguage(const QStringList &columns)
{
    if (columns.isEmpty())
        return;
    const int current = columns.indexOf(m_username.Speech + QLatin1Char('_'));
    // Columns DE_, EN_ with Speech EN give current 1 and next 0; a code not in the list starts at
    // 0.
    const int next = current < 0 ? 0 : (current + 1) % int(columns.size());
    const QString previous = m_username.Speech;
    m_username.Speech = SpeechTable::codeOfColumn(columns[next]);
    try {
        reload();
    } catch (...) {
        // A failed switch leaves the texts as they were.
        m_username.Speech = previous;
        throw;
    }
}

} // namespace qv::language
