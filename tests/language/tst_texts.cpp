// The delivered texts and the text file format: every tag the program shows
// has a German and an English text, and the file reader honours the formats
// text files come in.

#include "DbTest.h"
#include "TestSupport.h"

#include "app/TFormMain.h"
#include "app/Workstation.h"
#include "db/FbError.h"
#include "db/SchemaUpgrade.h"
#include "db/TDatenmodul.h"
#include "language/SpeechTable.h"
#include "language/TaggedTexts.h"
#include "language/TranslationFile.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace qv;
using language::TranslationFile;

namespace {

// An unreadable file yields an empty array, so the checks on it fail instead of the test stopping.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Tags the source code asks for by number: GetSpeechText(1234), text(1234)
// in lookups, and the tags of the shared text fields.
QSet<int> tagsFetchedByCode()
{
    // \b keeps names such as "mytext(" out. Only a literal of four or five digits is captured, so
    // "text(1234)" gives 1234, while "text(tag)" and "text(12)" are not matched. All .cpp and .h
    // files under src are searched, subfolders included, and read as UTF-8.
    QSet<int> tags;
    static const QRegularExpression call(QStringLiteral("\\b(?:GetSpeechText|text|speech)\\((\\d{4,5})\\)"));
    QDirIterator it(test::sourcePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = QString::fromUtf8(readAll(it.next()));
        auto matches = call.globalMatch(source);
        while (matches.hasNext())
            tags.insert(matches.next().captured(1).toInt());
    }
    // fill asks the callback for each tag its fields need. Returning empty strings is enough here,
    // because only the asked-for tags are collected.
    core::SpeechTexts fields;
    fields.fill([&tags](int tag) {
        tags.insert(tag);
        return QString();
    });
    return tags;
}

} // namespace

class TestTexts : public QObject {
    Q_OBJECT
private slots:
    void readsEveryEncoding_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text1000");

        QTest::newRow("utf-8 with mark, CR LF") << QByteArray("\xEF\xBB\xBF" "FR\r\n1000=Enregistrer é\r\n") << "FR"
                                                << QString::fromUtf8("Enregistrer é");
        // FF FE is the little-endian mark, and each code unit is written low byte first.
        QByteArray utf16("\xFF\xFE");
        for (QChar c : QStringLiteral("PL\r\n1000=Zapisz ż\r\n"))
            utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        QTest::newRow("utf-16 with mark") << utf16 << "PL" << QString::fromUtf8("Zapisz ż");
        QTest::newRow("8-bit code page") << QByteArray("DE\r\n1000=K\xE4se \x80\r\n") << "DE"
                                         << QString::fromUtf8("Käse €");
        // Blanks around the text are trimmed, and plain LF works as a line end.
        QTest::newRow("plain line feeds, blanks around the text") << QByteArray("IT\n1000=  Salva  \n") << "IT"
                                                                   << "Salva";
    }
    void readsEveryEncoding()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, code);
        QFETCH(QString, text1000);
        const TranslationFile file = TranslationFile::parse(content);
        QCOMPARE(file.languageCode, code);
        QCOMPARE(file.texts.value(1000), text1000);
    }

    void skipsLinesWithoutATag()
    {
        // The final empty line, like every line without a positive numeric tag, adds no text.
        const TranslationFile file = TranslationFile::parse(
            "EN\r\nno equals sign\r\nabc=not a number\r\n0=zero tag\r\n=no tag\r\n1010=a=b\r\n\r\n");
        QCOMPARE(file.texts.keys(), QList<int>{1010});
        QCOMPARE(file.texts.value(1010), QStringLiteral("a=b")); // only the first "=" separates
        // Parsing empty input gives no texts and does not fail.
        QVERIFY(TranslationFile::parse(QByteArray()).texts.isEmpty());
    }

    void deliveredFilesAreComplete()
    {
        const QString dir = test::sourcePath(QStringLiteral("data/texts/"));
        for (const char *name : {"DE.txt", "EN.txt"}) {
            const QByteArray raw = readAll(dir + QString::fromLatin1(name));
            // The delivered files start with the UTF-8 mark EF BB BF and end with CR LF.
            QVERIFY2(raw.startsWith("\xEF\xBB\xBF"), name);
            QVERIFY2(raw.endsWith("\r\n"), name);
            // mid(3) skips the mark. Once every CR LF is removed, any '\n' left would be a line
            // ending in a bare LF.
            QVERIFY2(!raw.mid(3).replace("\r\n", "").contains('\n'), "every line ends with CR LF");
        }
        const TranslationFile de = TranslationFile::read(dir + QStringLiteral("DE.txt"));
        const TranslationFile en = TranslationFile::read(dir + QStringLiteral("EN.txt"));
        QCOMPARE(de.languageCode, QStringLiteral("DE"));
        QCOMPARE(en.languageCode, QStringLiteral("EN"));
        // Both files must name the same tags, and neither may leave a text empty.
        QCOMPARE(de.texts.keys(), en.texts.keys());
        for (auto it = de.texts.cbegin(); it != de.texts.cend(); ++it) {
            QVERIFY2(!it.value().isEmpty(), qPrintable(QStringLiteral("DE %1 is empty").arg(it.key())));
            QVERIFY2(!en.texts.value(it.key()).isEmpty(), qPrintable(QStringLiteral("EN %1 is empty").arg(it.key())));
        }
        // The upgrade of older databases adds the printing and later texts with the
        // same wording a new database has.
        for (const auto &t : db::SchemaUpgrade::printingTexts() + db::SchemaUpgrade::addedTexts()) {
            // The upgrade's texts must match the delivered files word for word in both languages.
            QCOMPARE(de.texts.value(t.tag), t.german);
            QCOMPARE(en.texts.value(t.tag), t.english);
        }
        // The confirmation prompt carries the place of the confirmation word.
        QVERIFY(de.texts.value(9000).contains(QStringLiteral("###")));
        QVERIFY(en.texts.value(9000).contains(QStringLiteral("###")));
    }

    void languageCodeNamesOnlyAColumn()
    {
        // The language code comes from the settings row. Quoted into the
        // statement, a code names a column or fails; it never reads more.
        test::ProgramDataDir dir;
        db::FbConnection connection;
        test::attachFile(connection, dir.databaseFile());
        // The settings row gets a known password, so the two crafted codes below have a value they
        // would try to reach. Both must end in FbError instead.
        test::run(connection, QStringLiteral("UPDATE SETTINGS SET USERPASSWORD = 'secret'"));
        language::SpeechTable table(connection);
        const QString english = table.GetSpeechText(QStringLiteral("EN"), 1040);
        QVERIFY(!english.isEmpty());
        // A code in small letters reads the same column as its capital form, in both GetSpeechText
        // and allTexts.
        QCOMPARE(table.GetSpeechText(QStringLiteral("en"), 1040), english);
        QCOMPARE(table.allTexts(QStringLiteral("en")).value(1040), english);
        for (const QString &code : {QStringLiteral("EN_, (SELECT FIRST 1 USERPASSWORD FROM SETTINGS) AS X, DE"),
                 QStringLiteral("EN\" FROM SPEECH --")}) {
            QVERIFY_THROWS_EXCEPTION(db::FbError, table.GetSpeechText(code, 1040));
            QVERIFY_THROWS_EXCEPTION(db::FbError, table.allTexts(code));
        }
    }

    void everyTagTheProgramUsesHasBothTexts()
    {
        // The environment variable points the program data at the fresh folder. It is set before
        // the Workstation is built, which creates the window's widgets without a database.
        test::ProgramDataDir dir(test::ProgramDataDir::Database::None);
        qputenv("QUORVANE_PROGRAMDATA", dir.path().toUtf8());
        app::Workstation workstation(QCoreApplication::applicationFilePath());
        app::TFormMain window(workstation);

        QMap<int, QString> users; // tag -> who uses it
        QList<QWidget *> widgets = window.findChildren<QWidget *>();
        for (QWidget *w : widgets) {
            const int tag = language::TaggedTexts::tagOf(w);
            // Tags of 0 are skipped as well, since only tags above 1 are collected.
            if (tag > 1) // 1 only marks the two data grids
                users.insert(tag, w->objectName());
        }
        // These three tags must be present, so an empty map cannot let the check pass without
        // testing anything.
        QVERIFY2(users.contains(2000) && users.contains(2200) && users.contains(5540), "the controls carry their tags");
        for (const auto *columns : {&language::TaggedTexts::openOrdersColumns(),
                                    &language::TaggedTexts::resultDataColumns()})
            for (const auto &[field, tag] : *columns)
                users.insert(tag, QStringLiteral("grid column ") + field);
        // QMap::insert replaces the earlier entry for a tag, so the name reported for a missing
        // tag is the last one inserted.
        for (int tag : tagsFetchedByCode())
            users.insert(tag, QStringLiteral("program code"));

        const QString texts = test::sourcePath(QStringLiteral("data/texts/"));
        const TranslationFile de = TranslationFile::read(texts + QStringLiteral("DE.txt"));
        const TranslationFile en = TranslationFile::read(texts + QStringLiteral("EN.txt"));
        QStringList missing;
        for (auto it = users.cbegin(); it != users.cend(); ++it) {
            // A tag counts as missing when either file has no text for it or an empty one.
            if (de.texts.value(it.key()).isEmpty() || en.texts.value(it.key()).isEmpty())
                missing << QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value());
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    }
};

// QTEST_MAIN provides the QApplication that TFormMain's widgets need.
QTEST_MAIN(TestTexts)
#include "tst_texts.moc"
