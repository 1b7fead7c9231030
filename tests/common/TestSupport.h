#pragma once

#include "core/UserInteraction.h"

#include <QHash>
#include <QString>
#include <QTemporaryDir>

namespace qv::test {

// A program-data folder of its own for one test: settings/, database/ with a
// fresh copy of the delivered database (or none), and backup/.
class ProgramDataDir {
public:
    enum class Database { Current, Version601, None };

    explicit ProgramDataDir(Database db = Database::Current);

    bool isValid() const { return m_dir.isValid(); }
    QString path() const;         // with trailing separator
    QString settingsDir() const;  // with trailing separator
    QString databaseFile() const; // .../database/oil.fdb
    QString settingsIni() const;
    QString errorDat() const;

private:
    QTemporaryDir m_dir;
};

// Copies the template database of the given version to PATH.
bool copyTemplateDatabase(const QString &path, bool version601 = false);

// The delivered text files in the source tree.
QString sourcePath(const QString &relative);

// The delivered texts of a language, from the text file the database is
// made from.
QHash<int, QString> deliveredTexts(const QString &language);
// Those texts as the program's text lookup; a tag without one gives "?tag".
core::TextLookup lookup(const QHash<int, QString> &texts);

// Every test program fails the running test function when the program asks
// a question, or wants a file name or typed input, that the test did not
// queue an answer for (core::UserInteraction::setNextAnswer and the like):
// offscreen it would silently count as No or cancelled, and a test that
// forgot its answer would pass on that. This is the handler installed for
// it before the first test function runs; tests that replace it for a while
// put it back afterwards.
void failUnanswered(const QString &what);

// The user-interaction seam without any real dialog: answers come only from
// the queue, and one a test forgot fails it (the handler installed here).
class QueuedOnlyInteraction : public core::UserInteraction {
protected:
    bool canShowDialogs() const override { return false; }
    bool askUser(const QString &, const QString &, Answer) override { return false; }
    void showMessage(MessageKind, const QString &, const QString &) override { }
    QString chooseFile(FileKind, const QString &, const QString &, const QString &) override { return {}; }
    std::optional<QString> askText(const QString &, const QString &, const QString &, const QString &,
                                   const QString &) override
    {
        return std::nullopt;
    }
};

} // namespace qv::test
