// The export of the result view into a file, read on its own statement from
// a real database: the bytes written for every separator and both decimal
// marks, the headline, rows beyond one written block, what a view without
// rows and an unwritable folder do, and that a failed or stopped export
// leaves no half file.

#include "DbTest.h"

#include "core/Clock.h"
#include "db/DisplayFormats.h"
#include "results/ResultDataQuery.h"
#include "results/ResultExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::results;

namespace {

const QStringList kTitles{
    "Auftragsnummer",
    "Position",
    "Produkt",
    "Produktname",
    "VRK",
    "Zapfstelle",
    "Nr",
    "Bedienername",
    "Soll",
    "Ist",
    "Kennung",
    "Status",
    "Datum/Uhrzeit",
};

struct Fixture {
    // Declared before db, so members are destroyed in reverse order: the connection is closed
    // before this directory and its database file go.
    test::ProgramDataDir dir;
    db::FbConnection db;
    ResultStatement statement;
    // Folder for the written files; several tests list its entries to prove that no second or
    // temporary file is left beside the target.
    QTemporaryDir out;

    // Every Fixture attaches db to the database file of its own dir.
    Fixture() { test::attachFile(db, dir.databaseFile()); }

    // Two results and an open order; the names hold characters Windows-1252
    // has (Ö, ü, €) and one it has not (Ł).
    void insertSample()
    {
        // The older of the two results, with status 3; SOLL 1234.5 checks that no digit grouping
        // is written, and the NULL operator columns must come out as empty fields.
        test::run(db,
            QString::fromUtf8(
                "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, "
                "USERNUMBER, USERNAME, SOLL, IST, STATUS, DISPENSINGDATETIME) VALUES ('312', '0002', '012', "
                "'Fett', 3, 4, NULL, NULL, 1234.5, 9.75, 3, '2026-02-28 17:45:00')"));
        // Newer than the row above, so the view lists it first.
        test::run(db,
            QString::fromUtf8(
                "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, "
                "USERNUMBER, USERNAME, SOLL, IST, STATUS, DISPENSINGDATETIME) VALUES ('12', '0001', '011', "
                "'Öl €', 1, 2, 7, 'Jürgen Ł', 1.5, 2.6, 4, '2026-03-01 08:05:09')"));
        // An open order with no position, quantities or controller; it is not among the exported
        // rows, so the sample always exports 2.
        test::run(db,
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, QUALITY, STATUS, DISPENSINGDATETIME) "
                           "VALUES ('99', '011', 0, '2026-03-01 09:00:00')"));
    }

    // n results in one go, step seconds apart.
    void insertMany(int n, int step = 1)
    {
        db.executeImmediate(
            QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                           "INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, "
                           "VRK, POINT, USERNUMBER, USERNAME, SOLL, IST, STATUS, DISPENSINGDATETIME) VALUES "
                           "(:I, '0001', '011', 'Motoroel', 1, 1, 1, 'Meier', 1.5, 1.25, 6, "
                           "DATEADD(:I * %2 SECOND TO TIMESTAMP '2026-01-01 00:00:00')); I = I + 1; END END")
                .arg(n)
                .arg(step));
    }

    // The automatic view, as the grid shows it.
    void open(int decimals = 2)
    {
        // Only the decimals are set on the unit; the empty view passed below is the automatic view
        // the comment above names.
        db::TUmrechnungsEinheit unit;
        unit.setDecimals(decimals);
        statement = ResultViewStatement({}, unit);
    }

    qsizetype exportTo(const QString &file, ExportOptions options, const ExportStop &stop = {})
    {
        // This overwrites any titles the caller set, which is why headline() calls
        // ExportResultRows itself.
        options.titles = kTitles;
        return ExportResultRows(db, statement, file, options, stop);
    }

    // Relative names such as "missing/export.csv" may point into folders that do not exist.
    QString path(const QString &name = QStringLiteral("export.csv")) const { return out.filePath(name); }
};

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An empty array when the file cannot be opened, so a missing file reads like an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // On failure QVERIFY returns from this helper only, not from the calling test.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every value followed by the separator, the line ended by CR LF.
QByteArray line(const QList<QByteArray> &values, char separator)
{
    // The last value also gets its separator: {"a", "b"} with ';' gives "a;b;\r\n".
    QByteArray out;
    for (const QByteArray &v : values)
        out += v + separator;
    return out + "\r\n";
}

} // namespace

class TestResultExport : public QObject {
    Q_OBJECT
private slots:
    // fileBytes and rowsBeyondOneBlock set the default locale; resetting it to C after every test
    // function keeps them from changing the tests that follow.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // ".csv" for every separator but the tab (".txt") when the name has no
    // extension; one the user typed stays.
    void exportFileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("separatorIndex");
        QTest::addColumn<QString>("file");
        QTest::newRow("semicolon") << "/tmp/a/results" << 0 << "/tmp/a/results.csv";
        QTest::newRow("space") << "/tmp/a/results" << 4 << "/tmp/a/results.csv";
        QTest::newRow("tab") << "/tmp/a/results" << 3 << "/tmp/a/results.txt";
        // An extension the user typed stays even when it does not match the separator, here .csv
        // with tabs.
        QTest::newRow("typed .csv with tabs") << "/tmp/a/results.csv" << 3 << "/tmp/a/results.csv";
        QTest::newRow("another extension") << "/tmp/a/results.dat" << 0 << "/tmp/a/results.dat";
        // Only the last path part decides whether there is an extension, so a dot in the folder
        // still leaves the name without one.
        QTest::newRow("a dot in the folder") << "/tmp/a.b/results" << 1 << "/tmp/a.b/results.csv";
    }
    void exportFileName()
    {
        QFETCH(QString, chosen);
        QFETCH(int, separatorIndex);
        QFETCH(QString, file);
        QCOMPARE(ExportFileName(chosen, separatorIndex), file);
    }

    // The folder last exported to while it exists, else the documents.
    void exportFolder()
    {
        QTemporaryDir dir;
        // The ini file does not exist yet, so the first call falls back to the documents folder,
        // which must be an existing directory.
        const QString ini = dir.filePath(QStringLiteral("settings.ini"));
        const QString documents = ExportFolder(ini);
        QVERIFY(QFileInfo(documents).isDir());
        QDir(dir.path()).mkdir(QStringLiteral("exports"));
        // A file path is remembered; ExportFolder then returns that file's directory.
        RememberExportFolder(ini, dir.filePath(QStringLiteral("exports/results.csv")));
        QCOMPARE(ExportFolder(ini), dir.filePath(QStringLiteral("exports")));
        // Once the remembered folder is gone, the first result comes back.
        QDir(dir.filePath(QStringLiteral("exports"))).removeRecursively();
        QCOMPARE(ExportFolder(ini), documents);
    }

    void fileBytes_data()
    {
        QTest::addColumn<int>("separatorIndex");
        QTest::addColumn<QByteArray>("separator");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("decimals");

        // names[i] and separators[i] belong to separator index i: 0 ';', 1 ',', 2 '|', 3 tab, 4
        // space.
        const char *names[] = {";", ",", "|", "TAB", "Space"};
        const char separators[] = {';', ',', '|', '\t', ' '};
        for (int i = 0; i < 5; ++i) {
            // German rows use two decimals and English rows one, so each locale also checks a
            // different display format.
            QTest::addRow("%s, decimal comma", names[i]) << i << QByteArray(1, separators[i]) << "de_DE" << 2;
            QTest::addRow("%s, decimal point", names[i]) << i << QByteArray(1, separators[i]) << "en_US" << 1;
        }
        // Indices outside 0 to 4, below or above, fall back to ';'.
        QTest::newRow("no selection counts as ;") << -1 << QByteArray(";") << "de_DE" << 2;
        QTest::newRow("an unknown index counts as ;") << 5 << QByteArray(";") << "en_US" << 1;
    }
    void fileBytes()
    {
        QFETCH(int, separatorIndex);
        QFETCH(QByteArray, separator);
        QFETCH(QString, locale);
        QFETCH(int, decimals);

        QLocale::setDefault(QLocale(locale));
        Fixture f;
        f.insertSample();
        f.open(decimals);

        ExportOptions options;
        options.headline = true;
        options.separatorIndex = separatorIndex;
        options.displayFormat = decimals == 2 ? QStringLiteral("0.00") : QStringLiteral("0.0");
        // Two rows, because the open order of insertSample is not exported.
        QCOMPARE(f.exportTo(f.path(), options), qsizetype(2));

        const char s = separator.at(0);
        const bool german = locale == QLatin1String("de_DE");
        QByteArray expected = line({"Auftragsnummer", "Position", "Produkt", "Produktname", "VRK", "Zapfstelle", "Nr",
                                       "Bedienername", "Soll", "Ist", "Kennung", "Status", "Datum/Uhrzeit"},
            s);
        // The headline is followed by one empty line before the first row.
        expected += "\r\n";
        // Newest first; no grouping in 1234.5; NULLs are empty; Ł has no byte.
        expected += line(
            {"12", "0001", "011", "\xD6l \x80", "1", "2", "7", "J\xFCrgen ?", german ? "1,50" : "1.5",
                german ? "2,60" : "2.6", "E", "under 0.5 litres", german ? "01.03.2026 08:05:09" : "3/1/2026 8:05:09 AM"},
            s);
        // With one decimal in English, 9.75 rounds to "9.8" while 1234.5 stays "1234.5"; German
        // with two decimals writes "9,75" and "1234,50".
        expected += line(
            {"312", "0002", "012", "Fett", "3", "4", "", "", german ? "1234,50" : "1234.5", german ? "9,75" : "9.8",
                "I", "interrupted", german ? "28.02.2026 17:45:00" : "2/28/2026 5:45:00 PM"},
            s);
        const QByteArray written = readAll(f.path());
        QCOMPARE(written, expected);
        QVERIFY2(!written.startsWith("\xEF\xBB\xBF"), "no byte-order mark");
        // The moment as the grid shows it.
        QCOMPARE(QString::fromLatin1(german ? "01.03.2026 08:05:09" : "3/1/2026 8:05:09 AM"),
            db::dateTimeText(QLocale(), QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9))));
    }

    void headline_data()
    {
        QTest::addColumn<QString>("firstTitle");
        QTest::addColumn<bool>("headline");
        QTest::addColumn<QByteArray>("begin");

        // A file that begins with "ID" is taken for another format by spreadsheets.
        QTest::newRow("ID: a blank in front") << "ID-Nr." << true << QByteArray(" ID-Nr.;Position;");
        // Only the exact capitals "ID" at the start get a blank in front; "Id" passes unchanged.
        QTest::newRow("ID alone") << "ID" << true << QByteArray(" ID;Position;");
        QTest::newRow("Id is no ID") << "Id" << true << QByteArray("Id;Position;");
        QTest::newRow("other titles as they are") << "Auftragsnummer" << true << QByteArray("Auftragsnummer;");
        // Without a headline the title is never written, so the file starts with the first row
        // whatever the title is.
        QTest::newRow("no headline: the rows at once") << "ID" << false << QByteArray("12;0001;011;");
    }
    void headline()
    {
        QFETCH(QString, firstTitle);
        QFETCH(bool, headline);
        QFETCH(QByteArray, begin);

        Fixture f;
        f.insertSample();
        f.open();
        ExportOptions options;
        options.headline = headline;
        options.separatorIndex = 0;
        // Set here and not through exportTo, which would replace the changed first title.
        options.titles = kTitles;
        options.titles[0] = firstTitle;
        QCOMPARE(ExportResultRows(f.db, f.statement, f.path(), options), qsizetype(2));
        const QByteArray written = readAll(f.path());
        QVERIFY2(written.startsWith(begin), written.left(40).constData());
        // With a headline: title line, empty line and two rows give 4 CR LF; without it, the two
        // rows give 2.
        QCOMPARE(written.count("\r\n"), headline ? 4 : 2);
        // Every LF belongs to a CR LF; no bare line feed is written.
        QCOMPARE(written.count('\n'), written.count("\r\n"));
    }

    // More rows than one block of the file holds: every row once, in the
    // view's order, the times of day as the locale writes them, morning,
    // noon and night alike.
    void rowsBeyondOneBlock()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Fixture f;
        // 20000 rows 7 s apart span 19999 * 7 = 139993 s, about 39 hours, so the times pass
        // through morning, noon and night.
        const int n = 20000;
        f.insertMany(n, 7);
        f.open();
        ExportOptions options;
        // Default ExportOptions, which the expected text below shows writing tabs.
        options.headline = false;
        QCOMPARE(f.exportTo(f.path(), options), qsizetype(n));

        const QByteArray written = readAll(f.path());
        // 1 << 20 is 1048576 bytes.
        QVERIFY2(written.size() > (1 << 20), "more than one block");
        QByteArray expected;
        const QDateTime first(QDate(2026, 1, 1), QTime(0, 0));
        // Counting down, because the view lists the newest first and insertMany gives the newest
        // row the highest I.
        for (int i = n - 1; i >= 0; --i) {
            const QDateTime at = first.addSecs(7 * i);
            // Each row ends with a tab before CR LF; status 6 is written as "F" and "finished",
            // and 1.5 as "1.50" at two decimals.
            expected += QByteArray::number(i) + "\t0001\t011\tMotoroel\t1\t1\t1\tMeier\t1.50\t1.25\tF\tfinished\t"
                + QLocale().toString(at.date(), QStringLiteral("M/d/yyyy")).toLatin1() + ' '
                + QLocale().toString(at.time(), QStringLiteral("h:mm:ss AP")).toLatin1() + "\t\r\n";
        }
        // Comparing sizes first reports a length difference before the long byte comparison.
        QCOMPARE(written.size(), expected.size());
        QCOMPARE(written, expected);
    }

    void nothingToExport_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("upTo");
        QTest::newRow("a period without results") << "1990-01-01T00:00:00"
                                                  << "1990-12-31T23:59:59";
        // A period of a single moment that holds only insertSample's open order.
        QTest::newRow("only an open order in the period") << "2026-03-01T09:00:00"
                                                          << "2026-03-01T09:00:00";
    }
    void nothingToExport()
    {
        QFETCH(QString, from);
        QFETCH(QString, upTo);
        Fixture f;
        f.insertSample();
        ResultView view;
        view.automatic = false;
        view.filter.start = QDateTime::fromString(from, Qt::ISODate);
        view.filter.end = QDateTime::fromString(upTo, Qt::ISODate);
        // A manual view; only the period's start and end are set.
        f.statement = ResultViewStatement(view, db::TUmrechnungsEinheit());
        // The old content must survive an export that finds no rows.
        writeFile(f.path(), "old");
        // Zero rows: nothing is written, so the old bytes stay.
        QCOMPARE(f.exportTo(f.path(), ExportOptions()), qsizetype(0));
        QCOMPARE(readAll(f.path()), QByteArray("old"));
        // Only the old file is there; no temporary file is left beside it.
        QCOMPARE(QDir(f.out.path()).entryList(QDir::Files), QStringList{"export.csv"});
    }

    void unwritableFolderThrowsAndLeavesNoFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("language"); // of the message; none: the options' own
        QTest::newRow("a folder that does not exist") << "missing/export.csv" << QString();
        // plain.txt is written as a file below, so a path inside it cannot be created.
        QTest::newRow("a folder that is a file") << "plain.txt/export.csv" << QString();
        QTest::newRow("told in German") << "missing/export.csv"
                                        << "DE";
    }
    void unwritableFolderThrowsAndLeavesNoFile()
    {
        QFETCH(QString, relative);
        QFETCH(QString, language);
        Fixture f;
        f.insertSample();
        f.open();
        writeFile(f.path(QStringLiteral("plain.txt")), "x");
        // Listed after plain.txt exists, so the last comparison only catches entries the export
        // added.
        const QStringList before = QDir(f.out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        ExportOptions options;
        // Without a language, cannotWrite keeps the default of ExportOptions, and the checks below
        // run on that default.
        if (!language.isEmpty())
            options.cannotWrite = test::deliveredTexts(language).value(10690);
        const QString target = f.path(relative);
        try {
            f.exportTo(target, options);
            QFAIL("no error");
        } catch (const ExportError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(target), e.what());
            // The message's words up to the reason, with the file in them.
            const QString named = options.cannotWrite.section(QStringLiteral("%2"), 0, 0).arg(target);
            // named must exceed the target by more than five characters, so the template adds
            // words of its own, and the message must begin with it.
            QVERIFY2(named.size() > target.size() + 5 && e.message().startsWith(named), qPrintable(e.message()));
            QVERIFY2(e.message().size() > named.size() + 5, "the reason follows the name");
        }
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(QDir(f.out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    }

    void aStoppedExportLeavesTheOldFile()
    {
        // The program ends while an export runs: it gives up, and nothing
        // half is written.
        Fixture f;
        // Enough rows that the stop callback is asked at least twice.
        f.insertMany(3000);
        f.open();
        writeFile(f.path(), "old");
        int asked = 0;
        try {
            // The callback says stop on its second call.
            f.exportTo(f.path(), ExportOptions(), [&] { return ++asked == 2; });
            QFAIL("no error");
        } catch (const ExportError &e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(f.path()), e.what());
        }
        // Exactly two calls: after being told to stop, the export asks no more.
        QCOMPARE(asked, 2);
        QCOMPARE(readAll(f.path()), QByteArray("old"));
        QCOMPARE(QDir(f.out.path()).entryList(QDir::Files), QStringList{"export.csv"});
    }

    void proposedFileName()
    {
        // The fixed clock sets the moment the proposed name carries, as -yyyyMMdd-HHmmss after the
        // given base.
        const core::FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9)));
        QCOMPARE(ProposedExportFileName(QStringLiteral("Abgabedaten")), QStringLiteral("Abgabedaten-20260301-080509"));
    }

    void windows1252_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        // ASCII, including tab, CR and LF, passes unchanged.
        QTest::newRow("ASCII and control characters") << "a;\t1\r\n" << QByteArray("a;\t1\r\n");
        QTest::newRow("Latin-1 letters") << QString::fromUtf8("äöüßÄÖÜé ÿ")
                                         << QByteArray("\xE4\xF6\xFC\xDF\xC4\xD6\xDC\xE9\x20\xFF");
        QTest::newRow("what 0x80 to 0x9F hold")
            << QString::fromUtf8("€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ")
            << QByteArray("\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"
                          "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F");
        QTest::newRow("C1 controls are no characters there") << QString(QChar(0x81)) + QChar(0x9D) << QByteArray("??");
        QTest::newRow("letters it cannot hold") << QString::fromUtf8("Łódź Ω")
                                                << QByteArray("?\xF3"
                                                              "d? ?");
        // Each character beyond the basic plane takes two UTF-16 units but becomes a single '?'.
        QTest::newRow("beyond the basic plane: one ? each") << QString::fromUtf8("a😀b😀") << QByteArray("a?b?");
        // A surrogate without its partner also becomes one '?', and the next character is still
        // encoded.
        QTest::newRow("a lone surrogate") << QString(QChar(0xD800)) + QLatin1Char('x') << QByteArray("?x");
    }
    void windows1252()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(EncodeWindows1252(text), bytes);
    }
};

QTEST_GUILESS_MAIN(TestResultExport)
#include "tst_resultexport.moc"
