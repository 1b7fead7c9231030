// The languages of the text table on a real database copy: adding one with
// the English texts, deleting it, refusing codes that are no two letters A to
// Z, the text file as it is written, and the import of text files in every
// form they come in, with the link paused and resumed around it.

#include "DbTest.h"
#include "TestSupport.h"

#include "db/FbConnection.h"
#include "db/SqlQuery.h"
#include "language/SpeechLanguages.h"
#include "language/TranslationFile.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace qv;
using language::SpeechLanguages;
using language::TextFileImport;
using Outcome = language::TextFileImport::Outcome;

// Registering the enum lets QTest::addColumn<Outcome> and QFETCH carry an import outcome as a data
// column in importTable_data.
Q_DECLARE_METATYPE(Outcome)

namespace {

// One database copy with its languages, and the pauses of the link that an
// import asked for.
struct Fixture {
    // The copy is attached before SpeechLanguages is built on the connection. The pause hook
    // counts each pause and hands back the function that ends it, which counts the resume. The
    // tests compare paused and resumed to see that every pause has exactly one matching resume.
    Fixture()
    {
        test::attachFile(connection, dir.databaseFile());
        languages = std::make_unique<SpeechLanguages>(connection);
        languages->setLinkPause([this] {
            ++paused;
            return std::function<void()>([this] { ++resumed; });
        });
        languages->load();
    }

    // The code is spliced into the column name, so only codes that a test has already shown to be
    // valid are passed here. A missing tag yields "<no row>" rather than an empty string, so it
    // cannot be mistaken for a stored empty text.
    QString text(const QString &code, int tag)
    {
        db::SqlQuery q(connection, QStringLiteral("SELECT %1_ FROM SPEECH WHERE TAG = :TAG").arg(code));
        q.bind(QStringLiteral("TAG"), tag);
        q.exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<no row>");
    }
    // The tag is not checked: an UPDATE on a tag without a row changes nothing and raises no
    // error.
    void setText(const QString &code, int tag, const QString &value)
    {
        db::SqlQuery q(connection, QStringLiteral("UPDATE SPEECH SET %1_ = :V WHERE TAG = :TAG").arg(code));
        q.bind(QStringLiteral("V"), value).bind(QStringLiteral("TAG"), tag);
        q.exec();
    }
    // The columns as the table has them, not as the list says.
    QStringList tableColumns()
    {
        // The condition 1 = 0 returns no rows but still yields the column names. Dropping the
        // leading column leaves only the language columns the comparisons list, such as DE_ and
        // EN_. Sorting makes the table's own column order irrelevant.
        db::SqlQuery q(connection, QStringLiteral("SELECT * FROM SPEECH WHERE 1 = 0"));
        q.exec();
        QStringList names = q.columnNames();
        names.removeFirst();
        names.sort();
        return names;
    }
    // Failing to write aborts the whole run with qFatal, so no later comparison runs against a
    // missing or partial file. Every call with the default name overwrites the same texts.txt.
    QString writeFile(const QByteArray &content, const QString &name = QStringLiteral("texts.txt"))
    {
        const QString path = files.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Returns an empty array when the file cannot be opened, so a missing export shows up as
    // failed comparisons rather than a crash.
    QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Members are built in declaration order and destroyed in reverse. The languages object
    // therefore goes before the connection, and the connection goes before the database copy in
    // dir.
    test::ProgramDataDir dir;
    QTemporaryDir files;
    db::FbConnection connection;
    std::unique_ptr<SpeechLanguages> languages;
    // These count calls of the pause hook and of the resume function it returned. Both start at
    // zero for each Fixture, and each test builds its own.
    int paused = 0;
    int resumed = 0;
};

// FF FE is the little-endian UTF-16 byte order mark. Each QChar is a UTF-16 code unit written low
// byte first, for example 'P' (0x0050) gives 50 00 and 'ż' (U+017C) gives 7C 01. Characters
// outside the basic plane would come out as two code units.
QByteArray utf16WithMark(const QString &text)
{
    QByteArray out("\xFF\xFE");
    for (QChar c : text)
        out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return out;
}

} // namespace

// Every slot builds a fresh Fixture, so no test sees another test's languages or texts.
class TestLanguages : public QObject {
    Q_OBJECT
private slots:
    // IS DISTINCT FROM treats two NULLs as equal, so English NULLs copied into FR_ also count as
    // equal. The row count above 200 keeps the zero from passing on an empty table. The signal's
    // first argument is the column list, with underscores.
    void addingStartsWithTheEnglishTexts()
    {
        Fixture f;
        QSignalSpy changed(f.languages.get(), &SpeechLanguages::languagesChanged);
        QVERIFY(f.languages->addLanguage(QStringLiteral("FR")));
        QCOMPARE(f.tableColumns(), (QStringList{"DE_", "EN_", "FR_"}));
        QCOMPARE(
            test::scalar(f.connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH WHERE FR_ IS DISTINCT FROM EN_"))
                .toInt(),
            0);
        QVERIFY(test::scalar(f.connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH")).toInt() > 200);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().first().toStringList(), (QStringList{"DE_", "EN_", "FR_"}));

        // Once there, it is not added again; a second language keeps the
        // list sorted.
        QVERIFY(!f.languages->addLanguage(QStringLiteral("FR")));
        // CS sorts before DE, so this checks that the list is sorted and not just appended to.
        QVERIFY(f.languages->addLanguage(QStringLiteral("CS")));
        QCOMPARE(f.languages->columns(), (QStringList{"CS_", "DE_", "EN_", "FR_"}));
        QVERIFY(f.languages->contains(QStringLiteral("CS")));

        // Three signals by now: adding FR, adding CS and deleting FR. The refused add of FR
        // emitted nothing, and the second delete below must emit nothing as well.
        QVERIFY(f.languages->deleteLanguage(QStringLiteral("FR")));
        QCOMPARE(f.tableColumns(), (QStringList{"CS_", "DE_", "EN_"}));
        QCOMPARE(f.languages->columns(), (QStringList{"CS_", "DE_", "EN_"}));
        QCOMPARE(changed.size(), 3);
        QVERIFY(!f.languages->deleteLanguage(QStringLiteral("FR")));
        QCOMPARE(changed.size(), 3);
    }

    // A code goes into a statement's text as a column's name: anything but
    // two capital letters, and the two base languages, is refused before.
    void codesThatAreNoLanguageAreRefused_data()
    {
        // The rows cover quotes and a statement that would break out of a column name, wrong
        // lengths, small letters, a letter beyond ASCII, and the two base languages that may never
        // be added, deleted or edited.
        QTest::addColumn<QString>("code");
        QTest::newRow("quote") << "F'";
        QTest::newRow("double quote") << "F\"";
        QTest::newRow("digit") << "F1";
        QTest::newRow("three letters") << "FRA";
        QTest::newRow("one letter") << "F";
        QTest::newRow("small letters") << "fr";
        QTest::newRow("letter outside A to Z") << QString::fromUtf8("FÜ");
        QTest::newRow("statement") << "EN_ = NULL; --";
        QTest::newRow("English") << "EN";
        QTest::newRow("German") << "DE";
    }
    // All three calls must throw RefusedLanguageCode. The English text of 1000 is read first, so a
    // write that slipped through would show as a changed text. An import does not throw; it
    // reports the refusal in its outcome instead.
    void codesThatAreNoLanguageAreRefused()
    {
        QFETCH(QString, code);
        Fixture f;
        const QString english = f.text(QStringLiteral("EN"), 1000);
        QSignalSpy changed(f.languages.get(), &SpeechLanguages::languagesChanged);
        QVERIFY_THROWS_EXCEPTION(language::RefusedLanguageCode, f.languages->addLanguage(code));
        QVERIFY_THROWS_EXCEPTION(language::RefusedLanguageCode, f.languages->deleteLanguage(code));
        QVERIFY_THROWS_EXCEPTION(
            language::RefusedLanguageCode, f.languages->saveTranslation(code, 1000, QStringLiteral("x")));
        QCOMPARE(f.tableColumns(), (QStringList{"DE_", "EN_"}));
        QCOMPARE(f.text(QStringLiteral("EN"), 1000), english);
        QVERIFY(changed.isEmpty());

        // The same code on a text file's first line imports nothing.
        const QString path = f.writeFile(code.toUtf8() + "\r\n1000=x\r\n");
        const TextFileImport import = f.languages->importFile(path);
        // EN and DE are reported as BaseLanguage, while every other refused code is reported as
        // NoLanguage.
        QCOMPARE(import.outcome, code == "EN" || code == "DE" ? Outcome::BaseLanguage : Outcome::NoLanguage);
        QVERIFY(!import.added);
        QCOMPARE(f.tableColumns(), (QStringList{"DE_", "EN_"}));
        QCOMPARE(f.text(QStringLiteral("EN"), 1000), english);
        QVERIFY(changed.isEmpty());
    }

    // Exactly one row of FR_ differing from EN_ proves that only tag 1010 was changed, and that
    // 1000 and every other row kept the copied English text.
    void savingATranslationChangesThatTextOnly()
    {
        Fixture f;
        f.languages->addLanguage(QStringLiteral("FR"));
        f.languages->saveTranslation(QStringLiteral("FR"), 1010, QStringLiteral("Supprimer"));
        QCOMPARE(f.text(QStringLiteral("FR"), 1010), QStringLiteral("Supprimer"));
        QCOMPARE(f.text(QStringLiteral("FR"), 1000), f.text(QStringLiteral("EN"), 1000));
        QCOMPARE(
            test::scalar(f.connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH WHERE FR_ IS DISTINCT FROM EN_"))
                .toInt(),
            1);
    }

    // The expected bytes are the Windows-1252 forms: É is C9, é is E9, € is 80, and the curly
    // quotes are 93 and 94. Ω and the emoji have no place in that code page and come out as '?'.
    // Both an empty text (1020) and NULL (1030) are written as a bare "tag=".
    void exportWritesWindows1252WithCrLf()
    {
        Fixture f;
        f.languages->addLanguage(QStringLiteral("FR"));
        f.setText(QStringLiteral("FR"), 1000, QString::fromUtf8("Été € “ok”"));
        f.setText(QStringLiteral("FR"), 1010, QString::fromUtf8("Ω and 😀"));
        f.setText(QStringLiteral("FR"), 1020, QString());
        test::run(f.connection, QStringLiteral("UPDATE SPEECH SET FR_ = NULL WHERE TAG = 1030"));
        const QString path = f.files.filePath(QStringLiteral("Translate-FR.txt"));
        f.languages->exportFile(QStringLiteral("FR"), path);

        const QByteArray raw = f.readFile(path);
        // The file starts with the code line, and the first tag right after it begins with the
        // digit 1.
        QVERIFY(raw.startsWith("FR\r\n1"));
        QVERIFY(raw.endsWith("\r\n"));
        // No blank line appears anywhere, and every line feed is preceded by a carriage return.
        QVERIFY(!raw.contains("\r\n\r\n"));
        QCOMPARE(raw.count('\n'), raw.count("\r\n"));
        QVERIFY(raw.contains("\r\n1000=\xC9t\xE9 \x80 \x93ok\x94\r\n"));
        QVERIFY(raw.contains("\r\n1010=? and ?\r\n"));
        QVERIFY(raw.contains("\r\n1020=\r\n1030=\r\n"));
        // Every row, in the order of the tags.
        QList<int> tags;
        // Split at '\n', the first element is the code line and the last is empty because the file
        // ends with CR LF. The loop therefore runs from 1 to size - 2. The tag is taken up to the
        // first '='.
        const QList<QByteArray> lines = raw.split('\n');
        for (int i = 1; i < lines.size() - 1; ++i)
            tags << lines[i].left(lines[i].indexOf('=')).toInt();
        // Equal count, sorted and no adjacent duplicates together show every row exactly once in
        // tag order.
        QCOMPARE(tags.size(), test::scalar(f.connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH")).toInt());
        QVERIFY(std::is_sorted(tags.begin(), tags.end()));
        QCOMPARE(std::adjacent_find(tags.begin(), tags.end()), tags.end());

        // An export into a folder that is not there says so and writes nothing.
        const QString nowhere = f.files.filePath(QStringLiteral("gone/Translate-FR.txt"));
        // The missing folder must end in std::runtime_error and leave no file behind.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, f.languages->exportFile(QStringLiteral("FR"), nowhere));
        QVERIFY(!QFile::exists(nowhere));
    }

    // Written out, the language deleted, read back in: the same language,
    // and written out again, the same file to the byte.
    void exportAndImportRoundTrip()
    {
        // The French texts, with «, », à, €, –, ‰, Œ and ž, must survive the Windows-1252 file
        // unchanged. before lists every tag=text pair in tag order for comparison after the
        // reimport.
        Fixture f;
        f.languages->addLanguage(QStringLiteral("FR"));
        f.setText(QStringLiteral("FR"), 1000, QString::fromUtf8("Enregistrer"));
        f.setText(QStringLiteral("FR"), 1010, QString::fromUtf8("Supprimer « tout » à 5 €"));
        f.setText(QStringLiteral("FR"), 9000, QString::fromUtf8("Tapez ### et confirmez – ‰ Œ ž"));
        const QString first = f.files.filePath(QStringLiteral("first.txt"));
        f.languages->exportFile(QStringLiteral("FR"), first);
        const QString before = test::scalar(f.connection,
            QStringLiteral("SELECT LIST(TAG || '=' || FR_, '|') FROM "
                           "(SELECT TAG, FR_ FROM SPEECH ORDER BY TAG)"))
                                   .toString();

        // The spy is created after the delete, so it counts only the import's add of the column.
        f.languages->deleteLanguage(QStringLiteral("FR"));
        QSignalSpy changed(f.languages.get(), &SpeechLanguages::languagesChanged);
        const TextFileImport import = f.languages->importFile(first);
        QCOMPARE(import.outcome, Outcome::Imported);
        QVERIFY(import.added);
        QCOMPARE(import.code, QStringLiteral("FR"));
        QVERIFY(import.failures.isEmpty());
        QCOMPARE(changed.size(), 1);
        QVERIFY(f.languages->contains(QStringLiteral("FR")));
        QCOMPARE(test::scalar(f.connection,
                     QStringLiteral("SELECT LIST(TAG || '=' || FR_, '|') FROM "
                                    "(SELECT TAG, FR_ FROM SPEECH ORDER BY TAG)"))
                     .toString(),
            before);

        const QString second = f.files.filePath(QStringLiteral("second.txt"));
        f.languages->exportFile(QStringLiteral("FR"), second);
        // Exporting the reimported language must give the first file byte for byte.
        QCOMPARE(f.readFile(second), f.readFile(first));
        // Adding, exporting and deleting left the counters alone, so the one pause and resume come
        // from the import.
        QCOMPARE(f.paused, 1);
        QCOMPARE(f.resumed, 1);
    }

    // Each file against a table whose FR_ texts are the English ones but
    // for 1000 = "Enregistrer": what one text becomes, and the columns.
    void importTable_data()
    {
        // expected may be "<EN>" or "<DE>", which importTable replaces with that tag's English or
        // German text read before the import.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("expected"); // "<EN>": the English text
        QTest::addColumn<QStringList>("columns");
        // These are the columns after the Fixture, with FR added, for rows whose import adds no
        // column.
        const QStringList frOnly{"DE_", "EN_", "FR_"};

        // For a refused base language, the English or German text of 1000 must stay what it was.
        QTest::newRow("English refused") << QByteArray("EN\r\n1000=Hello\r\n") << Outcome::BaseLanguage << "EN" << 1000
                                         << "<EN>" << frOnly;
        QTest::newRow("German refused") << QByteArray("DE\r\n1000=Hallo\r\n") << Outcome::BaseLanguage << "DE" << 1000
                                        << "<DE>" << frOnly;
        // The empty text must not overwrite 1000, which keeps "Enregistrer", while 1010 is still
        // taken.
        QTest::newRow("empty text skipped") << QByteArray("FR\r\n1000=\r\n1010=Supprimer\r\n") << Outcome::Imported
                                            << "FR" << 1000 << "Enregistrer" << frOnly;
        QTest::newRow("blank text skipped")
            << QByteArray("FR\r\n1000=   \r\n") << Outcome::Imported << "FR" << 1000 << "Enregistrer" << frOnly;
        // A tag that is not a number, an empty tag, a line without '=', zero and a negative number
        // are all skipped, so 1000 keeps "Enregistrer".
        QTest::newRow("lines without a number skipped")
            << QByteArray("FR\r\nabc=Sauver\r\n=Sauver\r\nSauver\r\n0=Sauver\r\n-1000=Sauver\r\n") << Outcome::Imported
            << "FR" << 1000 << "Enregistrer" << frOnly;
        QTest::newRow("blanks trimmed") << QByteArray("FR\r\n1000=   Sauver \t \r\n") << Outcome::Imported << "FR"
                                        << 1000 << "Sauver" << frOnly;
        QTest::newRow("only the first equals sign separates")
            << QByteArray("FR\r\n1000=a=b\r\n") << Outcome::Imported << "FR" << 1000 << "a=b" << frOnly;
        // The same file appears in two rows. In the new IT column, a tag the file leaves out
        // (1010) gets the English text, and a tag it names (1000) gets the file's text.
        QTest::newRow("new column with the English texts")
            << QByteArray("IT\r\n1000=Salva\r\n") << Outcome::Imported << "IT" << 1010 << "<EN>"
            << QStringList{"DE_", "EN_", "FR_", "IT_"};
        QTest::newRow("new column with the file's texts")
            << QByteArray("IT\r\n1000=Salva\r\n") << Outcome::Imported << "IT" << 1000 << "Salva"
            << QStringList{"DE_", "EN_", "FR_", "IT_"};
        QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF"
                                                       "FR\r\n1000=\xC3\x89t\xC3\xA9 \xE2\x82\xAC\r\n")
                                         << Outcome::Imported << "FR" << 1000 << QString::fromUtf8("Été €") << frOnly;
        // PL is new, so the UTF-16 file also adds a column.
        QTest::newRow("UTF-16 with mark")
            << utf16WithMark(QString::fromUtf8("PL\r\n1000=Zapisz ż\r\n")) << Outcome::Imported << "PL" << 1000
            << QString::fromUtf8("Zapisz ż") << QStringList{"DE_", "EN_", "FR_", "PL_"};
        // Without a mark, these single bytes are read as Windows-1252, mirroring what the export
        // writes.
        QTest::newRow("Windows-1252 without mark") << QByteArray("FR\r\n1000=\xC9t\xE9 \x80\r\n") << Outcome::Imported
                                                   << "FR" << 1000 << QString::fromUtf8("Été €") << frOnly;
        // As an editor of this system saves it: no mark, UTF-8.
        QTest::newRow("UTF-8 without mark")
            << QByteArray("FR\n1000=D\xC3\xA9marrer \xE2\x82\xAC\n") << Outcome::Imported << "FR" << 1000
            << QString::fromUtf8("Démarrer €") << frOnly;
        // One byte of the code page among UTF-8: the whole file is the code page.
        QTest::newRow("UTF-8 broken by one code-page byte")
            << QByteArray("FR\r\n1000=D\xC3\xA9marrer\r\n1010=Supprim\xE9\r\n") << Outcome::Imported << "FR" << 1000
            << QString::fromUtf8("DÃ©marrer") << frOnly;
        // A last line with no line end is still read, and plain line feeds separate lines.
        QTest::newRow("line feeds only, no end at the last line")
            << QByteArray("FR\n1010=Supprimer\n1000=Sauver") << Outcome::Imported << "FR" << 1000 << "Sauver" << frOnly;
        // The code is trimmed before it is checked, so " FR " names FR.
        QTest::newRow("code with blanks around it")
            << QByteArray(" FR \r\n1000=Sauver\r\n") << Outcome::Imported << "FR" << 1000 << "Sauver" << frOnly;
        // For the refused codes, code is "FR" only so the test can check that the existing FR text
        // of 1000 is still "Enregistrer".
        QTest::newRow("code with a quote")
            << QByteArray("F'\r\n1000=Sauver\r\n") << Outcome::NoLanguage << "FR" << 1000 << "Enregistrer" << frOnly;
        QTest::newRow("code with a digit")
            << QByteArray("F1\r\n1000=Sauver\r\n") << Outcome::NoLanguage << "FR" << 1000 << "Enregistrer" << frOnly;
        QTest::newRow("code of three letters")
            << QByteArray("FRA\r\n1000=Sauver\r\n") << Outcome::NoLanguage << "FR" << 1000 << "Enregistrer" << frOnly;
        QTest::newRow("code in small letters")
            << QByteArray("fr\r\n1000=Sauver\r\n") << Outcome::NoLanguage << "FR" << 1000 << "Enregistrer" << frOnly;
        // An empty file names no language at all.
        QTest::newRow("empty file") << QByteArray() << Outcome::NoLanguage << "FR" << 1000 << "Enregistrer" << frOnly;
    }
    // rows, english and german are taken before the import, so the checks below see any change it
    // makes. The Fixture already holds three columns, so any list longer than three means the
    // import added one. The link is paused and resumed once for every outcome, refused ones
    // included.
    void importTable()
    {
        QFETCH(QByteArray, content);
        QFETCH(Outcome, outcome);
        QFETCH(QString, code);
        QFETCH(int, tag);
        QFETCH(QString, expected);
        QFETCH(QStringList, columns);
        Fixture f;
        f.languages->addLanguage(QStringLiteral("FR"));
        f.setText(QStringLiteral("FR"), 1000, QStringLiteral("Enregistrer"));
        const int rows = test::scalar(f.connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH")).toInt();
        const QString english = f.text(QStringLiteral("EN"), tag);
        const QString german = f.text(QStringLiteral("DE"), tag);
        // Each placeholder is resolved with the text of this row's own tag.
        if (expected == "<EN>")
            expected = english;
        else if (expected == "<DE>")
            expected = german;
        QSignalSpy changed(f.languages.get(), &SpeechLanguages::languagesChanged);

        const TextFileImport import = f.languages->importFile(f.writeFile(content));
        QCOMPARE(import.outcome, outcome);
        QCOMPARE(f.text(code, tag), expected);
        QCOMPARE(f.tableColumns(), columns);
        const bool added = columns.size() > 3;
        QCOMPARE(import.added, added);
        QCOMPARE(changed.size(), added ? 1 : 0);
        // The in-memory language list must agree in size with the columns the table really has.
        QCOMPARE(f.languages->columns().size(), columns.size());
        // The base languages keep their texts; no row is ever added.
        QCOMPARE(f.text(QStringLiteral("EN"), tag), english);
        QCOMPARE(f.text(QStringLiteral("DE"), tag), german);
        QCOMPARE(test::scalar(f.connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH")).toInt(), rows);
        QCOMPARE(f.paused, 1);
        QCOMPARE(f.resumed, 1);
    }

    // The notice counts the texts really stored: neither an empty text nor
    // a tag the table has no row for.
    void storedCountsOnlyTextsTaken()
    {
        // Only 1000 and 1020 count. 1010 is empty and is skipped, and 999999 has no row. A missing
        // row is no failure either. The apostrophe in D'accord is stored unchanged.
        Fixture f;
        f.languages->addLanguage(QStringLiteral("FR"));
        const TextFileImport import = f.languages->importFile(
            f.writeFile(QByteArray("FR\r\n1000=Sauver\r\n1010=\r\n999999=Rien\r\n1020=D'accord\r\n")));
        QCOMPARE(import.outcome, TextFileImport::Outcome::Imported);
        QCOMPARE(import.stored, 2);
        QVERIFY(import.failures.isEmpty());
        QCOMPARE(f.text(QStringLiteral("FR"), 1020), QStringLiteral("D'accord"));
    }

    // A tag without a row changes nothing, a text too long for the column
    // is named and the import goes on with the next line.
    void linesThatCannotBeStoredDoNotStopTheImport()
    {
        // 300 characters are more than the FR_ column takes. That line becomes one failure
        // starting with "1000: " and leaves the copied English text in place. The unknown tag
        // 99999 neither fails nor adds a row, and 1010 after it is still stored.
        Fixture f;
        f.languages->addLanguage(QStringLiteral("FR"));
        const int rows = test::scalar(f.connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH")).toInt();
        const QByteArray tooLong(300, 'x');
        const TextFileImport import
            = f.languages->importFile(f.writeFile("FR\r\n1000=" + tooLong + "\r\n99999=Nouveau\r\n1010=Supprimer\r\n"));
        QCOMPARE(import.outcome, Outcome::Imported);
        QCOMPARE(import.failures.size(), 1);
        QVERIFY2(import.failures.first().startsWith(QStringLiteral("1000: ")), qPrintable(import.failures.first()));
        QCOMPARE(f.text(QStringLiteral("FR"), 1000), f.text(QStringLiteral("EN"), 1000));
        QCOMPARE(f.text(QStringLiteral("FR"), 1010), QStringLiteral("Supprimer"));
        QCOMPARE(test::scalar(f.connection, QStringLiteral("SELECT COUNT(*) FROM SPEECH")).toInt(), rows);
    }

    // A file that cannot be read is said so, and the link polls again.
    void unreadableFile_data()
    {
        // The folder is created in every run, so "folder" names a directory while "missing.txt"
        // names nothing.
        QTest::addColumn<QString>("name");
        QTest::newRow("no such file") << "missing.txt";
        QTest::newRow("a folder") << "folder";
    }
    void unreadableFile()
    {
        QFETCH(QString, name);
        Fixture f;
        // Even an unreadable file pauses and resumes the link exactly once, and no column is
        // added.
        QVERIFY(QDir(f.files.path()).mkdir(QStringLiteral("folder")));
        const QString path = f.files.filePath(name);
        const TextFileImport import = f.languages->importFile(path);
        QCOMPARE(import.outcome, Outcome::Unreadable);
        QCOMPARE(f.paused, 1);
        QCOMPARE(f.resumed, 1);
        QCOMPARE(f.tableColumns(), (QStringList{"DE_", "EN_"}));
        // The notice is built from the delivered English texts and shows the path with native
        // separators.
        const auto english = test::lookup(test::deliveredTexts(QStringLiteral("EN")));
        QCOMPARE(language::importNotice(import, path, english),
            QStringLiteral("The text file \"%1\" cannot be read.").arg(QDir::toNativeSeparators(path)));
    }

    // The file's rules as the reader has them, without a database.
    void fileWriterAndReaderAgree()
    {
        // The rows include an empty text and a text with a line break inside. The expected bytes
        // show the break written as one blank, and ü and € as their code-page bytes FC and 80.
        const QList<QPair<int, QString>> rows{
            {1000, QString::fromUtf8("Zürich € 5")}, {1010, QString()}, {1020, QStringLiteral("two\r\nlines")}};
        const QByteArray raw = language::TranslationFile::write(QStringLiteral("FR"), rows);
        QCOMPARE(raw, QByteArray("FR\r\n1000=Z\xFCrich \x80 5\r\n1010=\r\n1020=two lines\r\n"));
        const language::TranslationFile read = language::TranslationFile::parse(raw);
        QVERIFY(read.namesLanguage());
        QCOMPARE(read.texts.value(1000), rows[0].second);
        QCOMPARE(read.texts.value(1020), QStringLiteral("two lines"));
        // Each byte of the code page comes back as it went.
        QByteArray all("XX\r\n1=");
        for (int b = 0x21; b < 0x100; ++b)
            if (b != '=')
                all.append(char(b));
        all.append("\r\n");
        const language::TranslationFile every = language::TranslationFile::parse(all);
        QCOMPARE(language::TranslationFile::write(QStringLiteral("XX"), {{1, every.texts.value(1)}}), all);
    }
};

// QTEST_GUILESS_MAIN runs the tests without a GUI application, since no widget is created here.
QTEST_GUILESS_MAIN(TestLanguages)
#include "tst_languages.moc"
