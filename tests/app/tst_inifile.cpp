/*
 * Checks the INI reader and writer: section and key names match regardless of case, a missing
 * file, section or key yields the caller's default, booleans are read as integers with the default
 * as fallback, and a write changes only its own line or adds a key or section while every other
 * byte and the file's line ends stay. Each test works on settings.ini in one temporary folder,
 * removed by init() before every row; writeFile and readFile deal in raw bytes so whole contents
 * compare exactly. Failing writes must throw IniWriteError naming the file and leave the folder
 * untouched.
 */
#include "core/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qv::core;

namespace {

void writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    // A failed open is recorded as a failure but only ends this helper, not the calling test; the
    // QFile closes on return, so the bytes are on disk before the next read.
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(f.errorString()));
    f.write(content);
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing file reads as an empty array, so it compares equal to an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstIniFile : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every test function and every data row: the folder lives for the whole
        // object, so the file is removed to start each row without one.
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(QStringLiteral("settings.ini"));
        QFile::remove(m_file);
    }

    // A hand-written file spells names differently from the program; each
    // read matches anyway, and a write keeps the file's spelling.
    void namesMatchWithoutRegardToCase()
    {
        // The file spells the names "File", "log", "com" and "PORT", none as the program asks for
        // them.
        writeFile(m_file, "[File]\nlog=1\n[com]\nPORT=/dev/ttyUSB0\n");
        QCOMPARE(IniReadBool(m_file, QStringLiteral("FILE"), QStringLiteral("Log"), false), true);
        QCOMPARE(IniReadString(m_file, QStringLiteral("COM"), QStringLiteral("Port"), QString()),
                 QStringLiteral("/dev/ttyUSB0"));

        IniWriteBool(m_file, QStringLiteral("File"), QStringLiteral("Log"), false);
        IniWriteString(m_file, QStringLiteral("COM"), QStringLiteral("port"), QStringLiteral("/dev/ttyS0"));
        // Only values changed; the names kept the file's spelling, log and PORT, not the Log and
        // port passed in.
        QCOMPARE(readFile(m_file), QByteArray("[File]\nlog=0\n[com]\nPORT=/dev/ttyS0\n"));
        QCOMPARE(IniReadBool(m_file, QStringLiteral("FILE"), QStringLiteral("LOG"), true), false);
    }

    void defaults_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");

        // Log=1 stands before any section, so it belongs to no section, FILE included; [Barcode]
        // is empty, so its Connect must not come from COM.
        const QByteArray file = "Log=1\n[PROGRAM]\nOther=2\n[COM]\nConnect=1\n[Barcode]\n";
        QTest::newRow("no file") << QByteArray() << "PROGRAM"
                                 << "Visible"
                                 << "default";
        QTest::newRow("empty file") << QByteArray("") << "PROGRAM"
                                    << "Visible"
                                    << "default";
        QTest::newRow("no section") << file << "Online"
                                    << "0"
                                    << "default";
        QTest::newRow("no key") << file << "PROGRAM"
                                << "Visible"
                                << "default";
        QTest::newRow("key of another section") << file << "Barcode"
                                                << "Connect"
                                                << "default";
        QTest::newRow("key before any section") << file << "FILE"
                                                << "Log"
                                                << "default";
        QTest::newRow("present") << file << "COM"
                                 << "Connect"
                                 << "1";
        // A key present with nothing after '=' returns the empty string, not the default.
        QTest::newRow("empty value is a value") << QByteArray("[COM]\nPort=\n") << "COM"
                                                << "Port"
                                                << "";
    }

    void defaults()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        if (!content.isNull())
            writeFile(m_file, content);
        QCOMPARE(IniReadString(m_file, section, key, QStringLiteral("default")), expected);
    }

    void booleans_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("def");
        QTest::addColumn<bool>("expected");

        // The value is read as an integer: any nonzero number is true and zero, written "0" or
        // "00", is false.
        QTest::newRow("1") << QByteArray("1") << false << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("2") << QByteArray("2") << false << true;
        QTest::newRow("-1") << QByteArray("-1") << false << true;
        QTest::newRow("00") << QByteArray("00") << true << false;
        // Blanks around the number are ignored.
        QTest::newRow("blank around") << QByteArray(" 1 ") << false << true;
        // Twenty digits overflow any integer type, yet still count as a nonzero number, so true.
        QTest::newRow("too long for any int") << QByteArray("99999999999999999999") << false << true;
        // Anything that is not wholly a number, including "1x", a lone sign and the empty value,
        // gives the default.
        QTest::newRow("abc, default true") << QByteArray("abc") << true << true;
        QTest::newRow("abc, default false") << QByteArray("abc") << false << false;
        QTest::newRow("digits then text") << QByteArray("1x") << false << false;
        QTest::newRow("sign only") << QByteArray("-") << true << true;
        QTest::newRow("empty, default true") << QByteArray("") << true << true;
        QTest::newRow("empty, default false") << QByteArray("") << false << false;
    }

    void booleans()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, def);
        QFETCH(bool, expected);
        writeFile(m_file, "[PROGRAM]\nVisible=" + stored + "\n");
        QCOMPARE(IniReadBool(m_file, QStringLiteral("PROGRAM"), QStringLiteral("Visible"), def), expected);
    }

    void booleansAreWrittenAsDigits()
    {
        IniWriteBool(m_file, QStringLiteral("COM"), QStringLiteral("Connect"), true);
        IniWriteBool(m_file, QStringLiteral("Barcode"), QStringLiteral("Connect"), false);
        // Booleans are stored as 1 and 0; the same key in two sections stays separate, and new
        // sections are appended in the order written.
        QCOMPARE(readFile(m_file), QByteArray("[COM]\nConnect=1\n[Barcode]\nConnect=0\n"));
    }

    // What the program writes reads back unchanged, however unusual.
    void valuesReadBackUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("blanks around") << QStringLiteral("  padded value  ");
        QTest::newRow("equals signs") << QStringLiteral("a=b=c");
        QTest::newRow("looks like a comment") << QStringLiteral("; not a comment");
        QTest::newRow("looks like a section") << QStringLiteral("[not a section]");
        QTest::newRow("quotes") << QStringLiteral("\"quoted\" and 'single'");
        QTest::newRow("non-ASCII") << QStringLiteral("Grüße ´Öl´ Ω 油");
        QTest::newRow("tab") << QStringLiteral("a\tb");
        // A zero-width no-break space in front is the byte-order mark's
        // character: it belongs to the value, not to the file's encoding.
        QTest::newRow("starts with U+FEFF") << (QChar(0xFEFF) + QStringLiteral("x"));
    }

    void valuesReadBackUnchanged()
    {
        QFETCH(QString, value);
        // The first write creates file, section and key from nothing.
        IniWriteString(m_file, QStringLiteral("COM"), QStringLiteral("Port"), value);
        QCOMPARE(IniReadString(m_file, QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("x")), value);
        // And again over an existing key, which takes the replacing path.
        IniWriteString(m_file, QStringLiteral("COM"), QStringLiteral("Port"), value + value);
        QCOMPARE(IniReadString(m_file, QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("x")),
                 value + value);
    }

    // Error messages often span several lines; written as a value they must
    // not turn into further keys or sections of the file.
    void lineBreaksInAValueCannotAddKeys()
    {
        IniWriteString(m_file, QStringLiteral("Exception"), QStringLiteral("k"),
                       QStringLiteral("first\nsecond\r\n[Online]\r\n0=On"));
        QCOMPARE(IniReadString(m_file, QStringLiteral("Online"), QStringLiteral("0"), QString()), QString());
        // Each line break, whether LF or CRLF, becomes one space, so the value stays on one line
        // and [Online] never opens a section.
        QCOMPARE(IniReadString(m_file, QStringLiteral("Exception"), QStringLiteral("k"), QString()),
                 QStringLiteral("first second [Online] 0=On"));
    }

    // Comments, blank lines, unknown keys and other sections stay byte for
    // byte; a new key joins its section, a new section goes to the end; new
    // lines follow the file's line ends.
    void writeKeepsEverythingElse_data()
    {
        QTest::addColumn<QByteArray>("eol");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CRLF") << QByteArray("\r\n");
    }

    void writeKeepsEverythingElse()
    {
        QFETCH(QByteArray, eol);
        const QList<QByteArray> before = {"; settings of workstation 3",
                                          "",
                                          "[PROGRAM]",
                                          "Visible=1",
                                          "Unknown Key = some value ",
                                          "",
                                          "[file]",
                                          "LOG = 1",
                                          "# a comment",
                                          "[Online]",
                                          "0=On"};
        // "LOG = 1" keeps its name and the '=' but gets "0" directly after it; NewKey goes after
        // the last key of PROGRAM, ahead of the blank line; [COM] is new and goes at the end; the
        // trailing blank of Unknown Key survives.
        const QList<QByteArray> after = {"; settings of workstation 3",
                                         "",
                                         "[PROGRAM]",
                                         "Visible=1",
                                         "Unknown Key = some value ",
                                         "NewKey=x",
                                         "",
                                         "[file]",
                                         "LOG =0",
                                         "# a comment",
                                         "[Online]",
                                         "0=On",
                                         "[COM]",
                                         "Port=/dev/ttyS0"};
        // Each line ends with eol, the last line included, so the lines the writer adds must use
        // the same ending.
        writeFile(m_file, before.join(eol) + eol);

        IniWriteBool(m_file, QStringLiteral("FILE"), QStringLiteral("Log"), false);
        IniWriteString(m_file, QStringLiteral("PROGRAM"), QStringLiteral("NewKey"), QStringLiteral("x"));
        IniWriteString(m_file, QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("/dev/ttyS0"));
        QCOMPARE(readFile(m_file), after.join(eol) + eol);
    }

    void writeToAFileWithoutFinalLineEnd()
    {
        writeFile(m_file, "[PROGRAM]\nVisible=1");
        IniWriteString(m_file, QStringLiteral("FILE"), QStringLiteral("Log"), QStringLiteral("1"));
        // The last line had no line end; the write adds "\n" after it before the new section, and
        // the new lines end in LF.
        QCOMPARE(readFile(m_file), QByteArray("[PROGRAM]\nVisible=1\n[FILE]\nLog=1\n"));
    }

    void eraseSection()
    {
        const QByteArray other = "; top\n[PROGRAM]\nVisible=0\n\n";
        const QByteArray tail = "[COM]\nPort=/dev/ttyS0 \n";
        // Two sections match "online" regardless of case, [Online] and [ONLINE]; both go, with
        // everything up to the next section header, the "; note" comment included; the blank line
        // closing PROGRAM and the trailing blank after the port stay.
        writeFile(m_file, other + "[Online]\n0=On\n; note\n5=On\n" + tail + "[ONLINE]\n7=On\n");
        IniEraseSection(m_file, QStringLiteral("online"));
        QCOMPARE(readFile(m_file), other + tail);
        QCOMPARE(IniReadString(m_file, QStringLiteral("Online"), QStringLiteral("0"), QString()), QString());

        // Erasing what is not there changes nothing and creates nothing.
        IniEraseSection(m_file, QStringLiteral("Barcode"));
        QCOMPARE(readFile(m_file), other + tail);
        const QString absent = m_dir.filePath(QStringLiteral("absent.ini"));
        IniEraseSection(absent, QStringLiteral("Online"));
        QVERIFY(!QFile::exists(absent));

        // Written again after the erase, the section starts afresh.
        IniWriteString(m_file, QStringLiteral("Online"), QStringLiteral("5"), QStringLiteral("On"));
        // The new [Online] is appended at the end, not put back where the erased one stood.
        QCOMPARE(readFile(m_file), other + tail + "[Online]\n5=On\n");
    }

    void writeFailures_data()
    {
        QTest::addColumn<QString>("where"); // relative to the test folder
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("named"); // what the message must name

        // Two rows fail at the file system: the folder does not exist, or the path names a folder.
        QTest::newRow("missing directory") << "missing/settings.ini"
                                           << "FILE"
                                           << "Log"
                                           << "missing/settings.ini";
        QTest::newRow("path is a directory") << "adir"
                                             << "FILE"
                                             << "Log"
                                             << "adir";
        // Names that could not be written back as one key or section line must be refused: a key
        // holding '=', a section holding ']', a key holding a line break, and a key of blanks
        // only.
        QTest::newRow("key with =") << "settings.ini"
                                    << "COM"
                                    << "a=b"
                                    << "settings.ini";
        QTest::newRow("section with ]") << "settings.ini"
                                        << "a]b"
                                        << "Port"
                                        << "settings.ini";
        QTest::newRow("key with line break") << "settings.ini"
                                             << "COM"
                                             << "a\n[x]"
                                             << "settings.ini";
        QTest::newRow("empty key") << "settings.ini"
                                   << "COM"
                                   << " "
                                   << "settings.ini";
    }

    void writeFailures()
    {
        QFETCH(QString, where);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, named);
        // adir is made for every row so the "path is a directory" row has a folder to hit; being a
        // folder, it never shows in the file listing below.
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("adir")));
        const QString file = m_dir.filePath(where);
        // The bytes before the write, empty when the file does not exist, to prove afterwards that
        // nothing changed.
        const QByteArray existing = readFile(file);
        try {
            IniWriteBool(file, section, key, true);
            // Reached only if IniWriteBool returned normally.
            QFAIL("the write did not fail");
        } catch (const IniWriteError &e) {
            // The message must name the file, given here by its path relative to the folder.
            QVERIFY2(QString::fromUtf8(e.what()).contains(named), e.what());
        }
        QVERIFY(!QDir(m_dir.path()).exists(QStringLiteral("missing")));
        QCOMPARE(readFile(file), existing);
        // Nothing was created, not even a left-over temporary file.
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // Damage must not crash: the unreadable lines are kept, but mean nothing.
    void damagedFile()
    {
        // The explicit length keeps the leading zero byte, which would otherwise end the data.
        // "[COM" lacks its closing bracket, so the Port line after it lies in no COM section; the
        // line without '=' and the one with nothing before it are kept but mean nothing.
        const QByteArray junk = QByteArray("\x00\xff\xfe\x01 junk\n", 11) + "[COM\nPort=/dev/ttyS1\n"
            + "no equals sign here\n=value without key\n[FILE]\nLog=1\n\xc3\x28 bad UTF-8\n";
        writeFile(m_file, junk);
        QCOMPARE(IniReadBool(m_file, QStringLiteral("FILE"), QStringLiteral("Log"), false), true);
        QCOMPARE(IniReadString(m_file, QStringLiteral("COM"), QStringLiteral("Port"), QStringLiteral("none")),
                 QStringLiteral("none"));
        // An empty key name gives the default.
        QCOMPARE(IniReadString(m_file, QStringLiteral("FILE"), QString(), QStringLiteral("none")),
                 QStringLiteral("none"));

        // Only Log=1 changes to Log=0; the junk, the bad bytes and the broken header stay byte for
        // byte.
        IniWriteBool(m_file, QStringLiteral("FILE"), QStringLiteral("Log"), false);
        QByteArray expected = junk;
        expected.replace("Log=1", "Log=0");
        QCOMPARE(readFile(m_file), expected);

        // Pure binary content, line breaks included.
        QByteArray binary;
        // A fixed seed and a fixed multiply-and-add make the same 8192 bytes on every run; the top
        // eight bits of x give each byte, line-break bytes included.
        quint32 x = 12345;
        for (int i = 0; i < 8192; ++i) {
            x = x * 1103515245u + 12345u;
            binary.append(char(x >> 24));
        }
        writeFile(m_file, binary);
        // Nothing in the random bytes reads as PROGRAM's Visible, so the default comes back.
        QCOMPARE(IniReadBool(m_file, QStringLiteral("PROGRAM"), QStringLiteral("Visible"), true), true);
        IniWriteBool(m_file, QStringLiteral("PROGRAM"), QStringLiteral("Visible"), false);
        // The write leaves the binary as a prefix and adds its key after it, where the next read
        // finds it.
        QVERIFY(readFile(m_file).startsWith(binary));
        QCOMPARE(IniReadBool(m_file, QStringLiteral("PROGRAM"), QStringLiteral("Visible"), true), false);
    }

private:
    // One folder for the whole object; init() points m_file at settings.ini inside it.
    QTemporaryDir m_dir;
    QString m_file;
};

QTEST_GUILESS_MAIN(TstIniFile)
#include "tst_inifile.moc"
