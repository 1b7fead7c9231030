#pragma once

#include "core/TextCatalogue.h"

#include <QObject>
#include <QStringList>

namespace qv::db {
class FbConnection;
struct TUsername;
} // namespace qv::db

namespace qv::language {

// The texts of the display language, held in memory for every page: read in
// one statement when the language changes or texts are imported, never per
// text. Whoever shows texts follows changed().
class DisplayTexts : public QObject {
    Q_OBJECT
public:
    // The display language is the settings record's (its Speech field).
    DisplayTexts(qv::db::FbConnection &connection, qv::db::TUsername &username, QObject *parent = nullptr);

    // The texts as last read; the same object for the program's life, so a
    // page may keep a reference to it.
    const qv::core::TextCatalogue &catalogue() const { return m_catalogue; }
    QString text(int tag) const { return m_catalogue.text(tag); }

    // Reads every text of the display language anew.
    void reload();
    // The language after the display language in columns ("DE_", "EN_",
    // ...), round again after the last; for this run only, not stored.
    // Nothing changes when there are no languages or they cannot be read.
    void showNextLanguage(const QStringList &columns);

signals:
    void changed();

private:
    qv::db::FbConnection &m_connection;
    qv::db::TUsername &m_username;
    qv::core::TextCatalogue m_catalogue;
};

} // namespace qv::language
