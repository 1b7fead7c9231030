#pragma once

#include "core/TextCatalogue.h"

#include <QMap>
#include <QString>
#include <QStringList>

namespace qv::db {
class FbConnection;
struct StatusDisplay;
} // namespace qv::db

namespace qv::language {

// The grids' status names and marks from texts, read each time a cell is
// shown, so that they follow the display language.
qv::db::StatusDisplay statusDisplay(const qv::core::SpeechTexts &texts);

// Reads the text table: one column per language, named code + "_".
class SpeechTable {
public:
    explicit SpeechTable(db::FbConnection &connection) : m_connection(connection) {}

    // The text of a tag in a language; reads the table at every call. A tag
    // without a row gives "Error[S=<tag>]"; an empty or null text is empty.
    QString GetSpeechText(const QString &speech, int tag);
    static QString missingText(int tag);

    // All texts of a language in one statement (same result as asking for
    // every tag in turn).
    QMap<int, QString> allTexts(const QString &speech);

    // The language column names in table order ("DE_", "EN_", ...). Errors
    // are swallowed: an unreadable table gives an empty list.
    QStringList languageColumns();

    // "DE_" -> "DE"
    static QString codeOfColumn(const QString &column);

private:
    db::FbConnection &m_connection;
};

} // namespace qv::language
