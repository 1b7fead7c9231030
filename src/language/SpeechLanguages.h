#pragma once

#include "core/UserInteraction.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace qv::db {
class FbConnection;
}

namespace qv::language {

// A language code that is not two letters A to Z, or a base language where
// only an added one may be named. Nothing was changed.
class RefusedLanguageCode : public std::invalid_argument {
public:
    explicit RefusedLanguageCode(const QString &code);
};

// What the import of a text file did.
struct TextFileImport {
    enum class Outcome {
        Imported, // the texts of the file are stored
        Unreadable, // the file could not be read; nothing changed
        BaseLanguage, // the file is for English or German; nothing changed
        NoLanguage, // the first line is no code of two letters A to Z
        Failed, // the language's column could not be added
    };
    Outcome outcome = Outcome::Unreadable;
    // The code of the file (its first line as it stands when refused).
    QString code;
    // Why the file could not be read, or the column not added.
    QString reason;
    // The language's column was added by this import.
    bool added = false;
    // Texts stored (lines with a text that is not empty, for a tag the
    // table has).
    int stored = 0;
    // One line per text that could not be stored: its tag and the reason.
    QStringList failures;
};

// What came of an import, for the status bar, in the display language;
// path names the file.
QString importNotice(const TextFileImport &import, const QString &path, const qv::core::TextLookup &text);
// The notice beside a language code field that holds no code of two
// letters A to Z.
QString refusedCodeNotice(const qv::core::TextLookup &text);
// The notice when a text file cannot be written: the file and the reason.
QString exportFailedNotice(const QString &path, const QString &reason, const qv::core::TextLookup &text);

// The languages of the text table SPEECH: one column per language, named
// code + "_". It owns the statements that add, delete, translate, write out
// and read in a language, and keeps the list of language columns: in table
// order as read, sorted after every language added here. Whatever changes
// the list says so through languagesChanged.
class SpeechLanguages : public QObject {
    Q_OBJECT
public:
    // What keeps the device link quiet during an import: it pauses the
    // link and gives back what resumes it as it was.
    using LinkPause = std::function<std::function<void()>()>;

    explicit SpeechLanguages(qv::db::FbConnection &connection, QObject *parent = nullptr);

    // Reads the language columns anew (at start-up and after a restore).
    // An unreadable table gives an empty list.
    void load();
    // "DE_", "EN_", ...
    QStringList columns() const { return m_columns; }
    bool contains(const QString &code) const;

    // Adds a language pre-filled with the English texts; false when it is
    // there already. Throws RefusedLanguageCode for a base language or a
    // code that is not two letters A to Z.
    bool addLanguage(const QString &code);
    // Drops a language's column with its texts; false when there is none.
    // Throws RefusedLanguageCode as addLanguage does.
    bool deleteLanguage(const QString &code);
    // Stores one text of an added language.
    void saveTranslation(const QString &code, int tag, const QString &text);

    // The statement of the language grid: the tag, the German and the
    // English texts, and the texts of the display language when it is an
    // added one.
    static QString gridStatement(const QString &displayCode);

    // Writes every text of a language, in the order of the tags, to a
    // text file (replaced when it exists). Throws std::runtime_error when
    // the file cannot be written.
    void exportFile(const QString &code, const QString &path);
    // The texts of a text file into the table, the language added when it
    // is new; the link is paused meanwhile and resumed whatever happens.
    // Texts that are empty in the file leave the table's as they are; a tag
    // without a row changes nothing.
    TextFileImport importFile(const QString &path);
    void setLinkPause(LinkPause pause) { m_linkPause = std::move(pause); }

signals:
    // A language was added or deleted, or the list read anew.
    void languagesChanged(const QStringList &columns);
    // Texts of the language code were stored from a text file.
    void textsImported(const QString &code);

private:
    // The code checked for a statement; throws RefusedLanguageCode.
    static QString addedLanguageColumn(const QString &code);
    bool hasColumn(const QString &column);
    void addColumn(const QString &column);
    void importTexts(const QString &path, TextFileImport &result);

    qv::db::FbConnection &m_connection;
    QStringList m_columns;
    LinkPause m_linkPause;
};

} // namespace qv::language
