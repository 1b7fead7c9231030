/*
 * Reads the text table SPEECH: one text or all texts of a language, keyed by tag, and the names of
 * its language columns. It also turns a column name into its code and builds the status display
 * from the speech texts.
 */
#include "language/SpeechTable.h"

#include "db/GridModel.h"

#include "db/SqlQuery.h"

namespace qv::language {

QString SpeechTable::missingText(int tag)
{
    return qv::core::TextCatalogue::missingText(tag);
}

QString SpeechTable::GetSpeechText(const QString &speech, int tag)
{
    // The language code comes from the settings row: quoted, it can name a
    // column and nothing more.
    const QString column = db::QuoteIdentifier(speech + QLatin1Char('_'));
    db::SqlQuery q(m_connection, QStringList{QStringLiteral("SELECT TAG, ") + column, QStringLiteral("FROM SPEECH"),
                                             QStringLiteral("WHERE TAG = :ID")});
    q.bind(QStringLiteral("ID"), tag);
    q.exec();
    // A tag without a row gives the catalogue's missing text.
    if (!q.next())
        return missingText(tag);
    return q.value(1).toString();
}

QMap<int, QString> SpeechTable::allTexts(const QString &speech)
{
    const QString column = db::QuoteIdentifier(speech + QLatin1Char('_'));
    db::SqlQuery q(m_connection, QStringList{QStringLiteral("SELECT TAG, ") + column, QStringLiteral("FROM SPEECH")});
    q.exec();
    QMap<int, QString> texts;
    // The map orders the texts by tag; a repeated tag keeps the last text read.
    while (q.next())
        texts.insert(q.value(0).toInt(), q.value(1).toString());
    return texts;
}

QStringList SpeechTable::languageColumns()
{
    try {
        // The condition matches no row, so only the column names come back, and every column after
        // the first counts as a language. Any failure gives an empty list.
        db::SqlQuery q(m_connection, QStringLiteral("SELECT * FROM SPEECH WHERE 1 = 0;"));
        q.exec();
        QStringList names = q.columnNames();
        if (!names.isEmpty())
            names.removeFirst();
        return names;
    } catch (const std::exception &) {
        return {};
    }
}

QString SpeechTable::codeOfColumn(const QString &column)
{
    QString code = column;
    // Every underscore is removed: "FR_" becomes "FR".
    code.remove(QLatin1Char('_'));
    return code;
}

qv::db::StatusDisplay statusDisplay(const qv::core::SpeechTexts &texts)
{
    // The lambdas hold texts by reference, so texts must outlive the returned display.
    return {[&texts](int status) { return texts.statusLabel(status); },
        [&texts](int status) { return texts.statusToken(status); }};
}

} // namespace qv::language
