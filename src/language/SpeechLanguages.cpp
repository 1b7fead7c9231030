/*
 * Carries out the language operations on the text table SPEECH and builds the speech tab's
 * notices. Every statement that names a language column builds the name as code plus "_" and
 * passes it through QuoteIdentifier, because a column cannot be a parameter; addedLanguageColumn
 * refuses bad codes before adding, deleting or saving. m_columns mirrors the table: addColumn and
 * deleteLanguage update it only after their statements succeed, while hasColumn asks the table
 * itself. importFile wraps importTexts in the link pause, and importTexts reports through the
 * TextFileImport it fills.
 */
#include "language/SpeechLanguages.h"

#include "db/SqlQuery.h"
#include "language/LanguageCode.h"
#include "language/SpeechTable.h"
#include "language/TranslationFile.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QScopeGuard>

namespace qv::language {

// The message names the refused code as it was given.
RefusedLanguageCode::RefusedLanguageCode(const QString &code)
    : std::invalid_argument(
        QStringLiteral("language code \"%1\" refused: two letters A to Z, not EN or DE").arg(code).toStdString())
{ }

QString importNotice(const TextFileImport &import, const QString &path, const qv::core::TextLookup &text)
{
    // The path is shown with the platform's separators.
    const QString file = QDir::toNativeSeparators(path);
    switch (import.outcome) {
    case TextFileImport::Outcome::Unreadable:
        return text(10810).arg(file);
    case TextFileImport::Outcome::NoLanguage:
        return text(10820).arg(file);
    case TextFileImport::Outcome::BaseLanguage:
        return text(10830);
    case TextFileImport::Outcome::Failed:
        return text(10840).arg(import.code, import.reason);
    case TextFileImport::Outcome::Imported:
        break;
    }
    // After an import that ran, the stored count fills the lowest place marker and the code fills
    // the next one; the per-text failures are not part of the notice.
    return text(10850).arg(import.stored).arg(import.code);
}

QString refusedCodeNotice(const qv::core::TextLookup &text)
{
    return text(10800);
}

QString exportFailedNotice(const QString &path, const QString &reason, const qv::core::TextLookup &text)
{
    // The file fills %1 and the reason fills %2.
    return text(10860).arg(QDir::toNativeSeparators(path), reason);
}

SpeechLanguages::SpeechLanguages(qv::db::FbConnection &connection, QObject *parent)
    : QObject(parent), m_connection(connection)
{ }

void SpeechLanguages::load()
{
    // An unreadable table gives an empty list, and the signal still goes out with it.
    m_columns = SpeechTable(m_connection).languageColumns();
    emit languagesChanged(m_columns);
}

bool SpeechLanguages::contains(const QString &code) const
{
    // Looked up in the kept list, not in the table: "FR" is found as "FR_".
    return m_columns.contains(code + QLatin1Char('_'));
}

QString SpeechLanguages::addedLanguageColumn(const QString &code)
{
    // The column name goes into the statement's text (a column cannot be a
    // parameter): only two capital letters come this far, and quoted.
    if (!isLanguageCode(code) || isBaseLanguage(code))
        throw RefusedLanguageCode(code);
    // For example, "FR" gives "FR_", while "fr", "EN" and "F" throw.
    return code + QLatin1Char('_');
}

bool SpeechLanguages::hasColumn(const QString &column)
{
    // Asks the table itself, so a column added or dropped since the list was read is seen.
    return SpeechTable(m_connection).languageColumns().contains(column);
}

void SpeechLanguages::addColumn(const QString &column)
{
    const QString quoted = qv::db::QuoteIdentifier(column);
    qv::db::SqlQuery(m_connection,
        QStringLiteral("ALTER TABLE SPEECH ADD ") + quoted
            + QStringLiteral(" VARCHAR(255) CHARACTER SET UTF8 COLLATE UNICODE"))
        .exec();
    // A new language starts with the English texts.
    qv::db::SqlQuery(m_connection, QStringLiteral("UPDATE SPEECH SET ") + quoted + QStringLiteral(" = EN_")).exec();
    // The list changes only after both statements went through, so an exception leaves it as it
    // was. No signal goes out here; the callers send it.
    m_columns.append(column);
    m_columns.sort();
}

bool SpeechLanguages::addLanguage(const QString &code)
{
    const QString column = addedLanguageColumn(code);
    // An existing column is left untouched and no signal goes out.
    if (hasColumn(column))
        return false;
    addColumn(column);
    emit languagesChanged(m_columns);
    return true;
}

bool SpeechLanguages::deleteLanguage(const QString &code)
{
    const QString column = addedLanguageColumn(code);
    if (!hasColumn(column))
        return false;
    qv::db::SqlQuery(m_connection, QStringLiteral("ALTER TABLE SPEECH DROP ") + qv::db::QuoteIdentifier(column)).exec();
    // The kept list loses the column only after the drop succeeded.
    m_columns.removeAll(column);
    emit languagesChanged(m_columns);
    return true;
}

void SpeechLanguages::saveTranslation(const QString &code, int tag, const QString &text)
{
    // Base languages are refused, so English and German texts cannot be changed here.
    const QString column = addedLanguageColumn(code);
    qv::db::SqlQuery q(m_connection,
        QStringList{QStringLiteral("UPDATE SPEECH"),
            QStringLiteral("SET ") + qv::db::QuoteIdentifier(column) + QStringLiteral(" = :PARAM"),
            QStringLiteral("WHERE TAG = :TAG")});
    // The text and the tag are bound values; only the column name is part of the statement's text.
    q.bind(QStringLiteral("PARAM"), text).bind(QStringLiteral("TAG"), tag);
    q.exec();
}

QString SpeechLanguages::gridStatement(const QString &displayCode)
{
    // Never throws: an invalid or base code gives the three-column statement.
    const bool own = isLanguageCode(displayCode) && !isBaseLanguage(displayCode);
    return own ? QStringLiteral("SELECT TAG, DE_, EN_, ") + qv::db::QuoteIdentifier(displayCode + QLatin1Char('_'))
            + QStringLiteral(" FROM SPEECH ORDER BY TAG")
               : QStringLiteral("SELECT TAG, DE_, EN_ FROM SPEECH ORDER BY TAG");
}

void SpeechLanguages::exportFile(const QString &code, const QString &path)
{
    // Only the form of the code is checked, so English and German may be written out.
    if (!isLanguageCode(code))
        throw RefusedLanguageCode(code);
    QList<QPair<int, QString>> rows;
    qv::db::SqlQuery q(m_connection,
        QStringLiteral("SELECT TAG, ") + qv::db::QuoteIdentifier(code + QLatin1Char('_'))
            + QStringLiteral(" FROM SPEECH ORDER BY TAG"));
    q.exec();
    // All rows are read before the file is opened, so a failing query leaves any existing file
    // untouched.
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    // Written whole or not at all: a file that cannot be finished leaves
    // the one there before.
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit; when any step
    // fails, the file's error text is thrown.
    if (!file.open(QIODevice::WriteOnly) || file.write(TranslationFile::write(code, rows)) < 0 || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

TextFileImport SpeechLanguages::importFile(const QString &path)
{
    // No telegram is handled while the texts change; the link polls again
    // as it did before, whatever happens here.
    std::function<void()> resume;
    // Without a pause set, the link is left as it is.
    if (m_linkPause)
        resume = m_linkPause();
    // The guard resumes the link on every way out, exceptions included.
    const auto resumeLink = qScopeGuard([&resume] {
        if (resume)
            resume();
    });
    TextFileImport result;
    importTexts(path, result);
    // textsImported goes out only when at least one text was stored.
    if (result.stored > 0)
        emit textsImported(result.code);
    return result;
}

// Stops at the first refusal and records its outcome: an unreadable file, no language named, a
// base language, or a column that could not be added. Only after these checks does the outcome
// become Imported, and then each text is stored on its own.
void SpeechLanguages::importTexts(const QString &path, TextFileImport &result)
{
    TranslationFile file;
    try {
        file = TranslationFile::read(path);
    } catch (const std::exception &e) {
        result.outcome = TextFileImport::Outcome::Unreadable;
        result.reason = QString::fromUtf8(e.what());
        return;
    }
    // The code is kept even when it is refused, so the notice can name it.
    const QString code = file.firstLine.trimmed();
    result.code = code;
    if (!file.namesLanguage()) {
        result.outcome = TextFileImport::Outcome::NoLanguage;
        return;
    }
    if (isBaseLanguage(code)) {
        result.outcome = TextFileImport::Outcome::BaseLanguage;
        return;
    }
    const QString column = code + QLatin1Char('_');
    try {
        if (!hasColumn(column)) {
            addColumn(column);
            result.added = true;
        }
    } catch (const std::exception &e) {
        result.outcome = TextFileImport::Outcome::Failed;
        result.reason = QString::fromUtf8(e.what());
        return;
    }
    result.outcome = TextFileImport::Outcome::Imported;
    // languagesChanged for an added column goes out when this function ends, after the texts are
    // stored.
    const auto announce = qScopeGuard([this, &result] {
        if (result.added)
            emit languagesChanged(m_columns);
    });
    const QStringList statement{QStringLiteral("UPDATE SPEECH"),
        QStringLiteral("SET ") + qv::db::QuoteIdentifier(column) + QStringLiteral(" = :VALUE"),
        QStringLiteral("WHERE TAG = :TAG"), QStringLiteral("RETURNING TAG")};
    // Each text is a statement of its own; one that fails is listed with its tag, and the loop
    // goes on. For example, with tags 10 (empty), 20 and 30, and no row for 30, stored ends at 1
    // and nothing is listed.
    for (auto it = file.texts.cbegin(); it != file.texts.cend(); ++it) {
        // An empty text in the file never clears a translation.
        if (it.value().isEmpty())
            continue;
        try {
            qv::db::SqlQuery q(m_connection, statement);
            q.bind(QStringLiteral("VALUE"), it.value()).bind(QStringLiteral("TAG"), it.key());
            q.exec();
            // A tag the table has no row for stores nothing (the returned
            // tag is null) and is not counted.
            if (!q.value(0).isNull())
                ++result.stored;
        } catch (const std::exception &e) {
            result.failures << QStringLiteral("%1: %2").arg(it.key()).arg(QString::fromUtf8(e.what()));
        }
    }
}

} // namespace qv::language
