// The settings tab's master data on a real database: stepping through
// addresses, product and operator numbers; the products at the points; the
// product and operator names as they are stored; the operators with
// dispensings; and the seed command of the database creator run as a
// process.

#include "DbTest.h"

#include "masterdata/DisplayUnit.h"
#include "masterdata/MasterData.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

using namespace qv;
using namespace qv::masterdata;

namespace {

// Gives each test its own program data directory with its database file attached. Because db is
// declared after dir, the connection is destroyed before the directory.
struct Fixture {
    test::ProgramDataDir dir;
    db::FbConnection db;

    // Attached from the start. Tests that run the seed process must detach first and attach again
    // with test::attachFile to read the result.
    Fixture() { test::attachFile(db, dir.databaseFile()); }

    // First column of the first row, as text. Counts come back as digits, for example "0" or "1".
    QString text(const QString &sql) { return test::scalar(db, sql).toString(); }

    // Every row of a statement, one line each, columns separated by "|".
    QStringList rows(const QString &sql)
    {
        // A statement with no rows gives an empty list. NULL columns come out as empty strings
        // between the bars.
        db::SqlQuery q(db, sql);
        q.exec();
        QStringList out;
        while (q.next()) {
            QStringList columns;
            // Each value is turned into a string, so a row with VRK 11, POINT 7, QUALITY '012'
            // becomes "11|7|012". savingAPointsProductUpdatesThatRowOnly looks for exactly that
            // form.
            for (int c = 0; c < q.columnNames().size(); ++c)
                columns << q.value(c).toString();
            out << columns.join(QLatin1Char('|'));
        }
        return out;
    }
};

// exitCode stays -1, and out and err stay empty, when the process did not finish normally. No test
// expects -1, so such a run fails every check on the exit code.
struct SeedRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// The database must not be attached while it runs: the embedded engine
// keeps the file to one process.
SeedRun runSeed(const QStringList &args)
{
    QProcess p;
    // Starts the executable named by the build macro with "seed" as its first argument, followed
    // by the database file, the table in lower case and an optional "--force".
    p.start(QStringLiteral(QV_QUORVANE_DB), QStringList{QStringLiteral("seed")} + args);
    SeedRun run;
    // Waits at most 120000 ms, which is two minutes. A timeout or a crash returns the default run
    // without reading any output.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = p.exitCode();
    // Both streams are decoded with the local 8-bit codec before the tests search them for
    // messages.
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

} // namespace

// Test slots run in declaration order. Each slot that touches the database builds its own Fixture,
// so no slot sees another slot's changes.
class TestMasterData : public QObject {
    Q_OBJECT
private slots:
    // What a quantity field takes: the desktop's decimal mark and the dot,
    // in German and in English, and nothing that only looks like a number.
    void typedQuantities_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("text");
        // negative says whether a leading minus is allowed. "-30" without it is refused, and
        // "-30,25" with it gives -30.25.
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("value");
        const struct {
            const char *locale, *text;
            bool negative, ok;
            double value;
        } cases[] = {
            {"de_DE", "120,5", false, true, 120.5},
            {"de_DE", "120.5", false, true, 120.5},
            {"de_DE", " 12,5 ", false, true, 12.5},
            {"de_DE", "-30,25", true, true, -30.25},
            {"de_DE", "-30", false, false, 0},
            {"de_DE", "1.234,5", false, false, 0},
            {"de_DE", "abc", false, false, 0},
            {"de_DE", "", false, false, 0},
            {"de_DE", ",", false, false, 0},
            {"de_DE", ",5", false, true, 0.5},
            {"en_US", "120.5", false, true, 120.5},
            {"en_US", "120,5", false, false, 0},
            {"en_US", "1e3", false, false, 0},
            {"en_US", "12 5", false, false, 0},
            {"en_US", "2000", false, true, 2000},
        };
        // Row names join locale, text and " signed", for example "de_DE -30,25 signed".
        for (const auto &c : cases)
            QTest::addRow("%s %s%s", c.locale, c.text, c.negative ? " signed" : "")
                << QString::fromLatin1(c.locale) << QString::fromUtf8(c.text) << c.negative << c.ok << c.value;
    }
    void typedQuantities()
    {
        QFETCH(QString, locale);
        QFETCH(QString, text);
        QFETCH(bool, negative);
        QFETCH(bool, ok);
        QFETCH(double, value);
        // An empty optional means the text is refused. The cases show that a group separator
        // ("1.234,5"), an exponent ("1e3") and an inner blank ("12 5") are all refused.
        const auto parsed = masterdata::ParseTypedQuantity(text, QLocale(locale), negative);
        QCOMPARE(parsed.has_value(), ok);
        // A refused text has no value to compare, so only accepted ones are dereferenced.
        if (ok)
            QCOMPARE(*parsed, value);
    }

    void stepping_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<bool>("next");
        QTest::addColumn<QString>("expected");

        // Addresses run 0 to 9 and then A to Z, wrapping at both ends. A character outside that
        // alphabet, such as "a", steps forward to "0".
        QTest::newRow("address Z next wraps to 0") << "address" << "Z" << true << "0";
        QTest::newRow("address 0 previous wraps to Z") << "address" << "0" << false << "Z";
        QTest::newRow("address 9 next is A") << "address" << "9" << true << "A";
        QTest::newRow("address A previous is 9") << "address" << "A" << false << "9";
        QTest::newRow("address outside the alphabet, next") << "address" << "a" << true << "0";
        // Product numbers have three digits from 001 to 099 and skip the multiples of ten: 019
        // steps to 021, and 011 steps back to 009.
        QTest::newRow("product 019 next skips the group") << "product" << "019" << true << "021";
        QTest::newRow("product 021 previous skips the group") << "product" << "021" << false << "019";
        QTest::newRow("product 099 next wraps to 001") << "product" << "099" << true << "001";
        QTest::newRow("product 001 previous wraps to 099") << "product" << "001" << false << "099";
        QTest::newRow("product 011 previous is 009") << "product" << "011" << false << "009";
        QTest::newRow("operator 999 next wraps to 001") << "operator" << "999" << true << "001";
        QTest::newRow("operator 001 previous wraps to 999") << "operator" << "001" << false << "999";
        // Operator numbers run from 001 to 999. An unpadded "5" is accepted and the result comes
        // back padded to "006".
        QTest::newRow("operator 5 as the list shows it") << "operator" << "5" << true << "006";
        QTest::newRow("operator 100 previous") << "operator" << "100" << false << "099";
    }

    void stepping()
    {
        QFETCH(QString, kind);
        QFETCH(QString, from);
        QFETCH(bool, next);
        QFETCH(QString, expected);
        const Step step = next ? Step::Next : Step::Previous;
        // Any kind other than "address" or "product" is treated as an operator number.
        const QString got = kind == "address" ? SteppedAddress(from, step)
            : kind == "product"               ? SteppedProductNumber(from, step)
                                              : SteppedOperatorNumber(from, step);
        QCOMPARE(got, expected);
    }

    void productStepsWalkTheListsEntries()
    {
        // The arrows visit exactly what the point lists offer, in order, and
        // come back round.
        const QStringList offered = PointProductNumbers();
        // 90 fits 001 to 099 without the nine numbers 010 to 090 that the stepping rows skip.
        QCOMPARE(offered.size(), 90);
        QString n = offered.first();
        QStringList forwards{n};
        // 89 steps after the first entry give 90 numbers in all, and n ends on the last one.
        for (int i = 1; i < offered.size(); ++i)
            forwards << (n = SteppedProductNumber(n, Step::Next));
        QCOMPARE(forwards, offered);
        // One more step past the last entry must wrap round to the first.
        QCOMPARE(SteppedProductNumber(n, Step::Next), offered.first());

        // Walking back from the last entry and prepending each result rebuilds the list in the
        // offered order, but only if Previous inverts Next at every entry.
        QStringList backwards{n = offered.last()};
        for (int i = 1; i < offered.size(); ++i)
            backwards.prepend(n = SteppedProductNumber(n, Step::Previous));
        QCOMPARE(backwards, offered);
    }

    void pointProductsOfAnAddress()
    {
        Fixture f;
        // Address "B" is controller index 11; a point number outside 1..10 is
        // not a point of the tab.
        test::run(f.db, "UPDATE QUALITY SET QUALITY = '031' WHERE VRK = 11 AND POINT = 3");
        // With point 9 gone, index 8 must come back as an empty string rather than a neighbour's
        // product.
        test::run(f.db, "DELETE FROM QUALITY WHERE VRK = 11 AND POINT = 9");
        // Point 11 lies outside 1 to 10 and must not shift or overwrite any index.
        test::run(f.db, "INSERT INTO QUALITY (VRK, POINT, QUALITY) VALUES (11, 11, '099')");
        const auto b = ReadPointProducts(f.db, "B");
        QCOMPARE(b[0], QStringLiteral("011"));
        QCOMPARE(b[2], QStringLiteral("031"));
        QCOMPARE(b[5], QStringLiteral("011"));
        QCOMPARE(b[8], QString());
        QCOMPARE(b[9], QStringLiteral("015"));
        // Nothing of "B" shows at "A" (index 10).
        QCOMPARE(ReadPointProducts(f.db, "A")[2], QStringLiteral("013"));
        // An address outside the alphabet has no points.
        for (const QString &p : ReadPointProducts(f.db, "b"))
            QVERIFY(p.isEmpty());
    }

    void savingAPointsProductUpdatesThatRowOnly()
    {
        Fixture f;
        // Ordering by the generated key gives a stable row order for comparing before and after.
        const QStringList before = f.rows("SELECT VRK, POINT, QUALITY FROM QUALITY ORDER BY QUALITY_ID");
        // The point is 1-based, so 7 lands on index 6 in ReadPointProducts.
        SavePointProduct(f.db, "B", 7, "042");
        QCOMPARE(f.text("SELECT QUALITY FROM QUALITY WHERE VRK = 11 AND POINT = 7"), QStringLiteral("042"));
        QStringList after = f.rows("SELECT VRK, POINT, QUALITY FROM QUALITY ORDER BY QUALITY_ID");
        // Putting back the seeded "012" for point 7 must reproduce the snapshot exactly, so no
        // other row may have changed.
        after.replace(after.indexOf("11|7|042"), "11|7|012");
        QCOMPARE(after, before);
        QCOMPARE(ReadPointProducts(f.db, "B")[6], QStringLiteral("042"));
    }

    void storedNames_data()
    {
        QTest::addColumn<bool>("product");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("stored");

        // Product names are trimmed, cut to 12 characters, then trimmed again. "Motoroel 5W30" has
        // 13 characters and becomes "Motoroel 5W3"; "Gear oil    X" is cut to "Gear oil    " and
        // trimmed to "Gear oil".
        QTest::newRow("product, blanks around") << true << "  Motoroel 5W30 " << true << "Motoroel 5W3";
        QTest::newRow("product, 12 characters") << true << "ABCDEFGHIJKL" << true << "ABCDEFGHIJKL";
        QTest::newRow("product, 13 characters cut") << true << "ABCDEFGHIJKLM" << true << "ABCDEFGHIJKL";
        QTest::newRow("product, blank at the cut") << true << "Gear oil    X" << true << "Gear oil";
        // Blank or empty input is not saved. The seeded name, equal to the product number, stays
        // in place.
        QTest::newRow("product, only blanks") << true << "    " << false << "011";
        QTest::newRow("product, empty") << true << "" << false << "011";
        // Operator names are cut at 20 characters. Tabs count as blanks when trimming, and the
        // seeded name is the number padded to three digits.
        QTest::newRow("operator, 20 characters") << false << "Anna-Lena Schmidt-Ko" << true << "Anna-Lena Schmidt-Ko";
        QTest::newRow("operator, 25 characters cut") << false << "Anna-Lena Schmidt-Kowalsk" << true
                                                     << "Anna-Lena Schmidt-Ko";
        QTest::newRow("operator, tabs and blanks") << false << " \t Meier \t" << true << "Meier";
        QTest::newRow("operator, only blanks") << false << "   " << false << "007";
    }

    void storedNames()
    {
        QFETCH(bool, product);
        QFETCH(QString, typed);
        QFETCH(bool, saved);
        QFETCH(QString, stored);
        Fixture f;
        if (product) {
            // Each seeded name equals its number, so exactly one row differs after a save and none
            // after a refusal.
            QCOMPARE(SaveProductName(f.db, "011", typed), saved);
            QCOMPARE(f.text("SELECT QUALITYNAME FROM QUALITYNAME WHERE QUALITY = '011'"), stored);
            // No other name moved.
            QCOMPARE(f.text("SELECT COUNT(*) FROM QUALITYNAME WHERE QUALITYNAME <> QUALITY"),
                QString::number(stored == "011" ? 0 : 1));
        } else {
            QCOMPARE(SaveOperatorName(f.db, 7, typed), saved);
            QCOMPARE(f.text("SELECT USERNAME FROM USERNAME WHERE USERNUMBER = 7"), stored);
            // LPAD turns 7 into "007", matching the seeded operator name.
            QCOMPARE(f.text("SELECT COUNT(*) FROM USERNAME WHERE USERNAME <> LPAD(USERNUMBER, 3, '0')"),
                QString::number(stored == "007" ? 0 : 1));
        }
    }

    void operatorsWithDispensings()
    {
        Fixture f;
        // The fixture's database has no dispensings, so the list starts empty.
        QCOMPARE(OperatorsWithDispensings(f.db), QStringList());
        // Operators 7 and 5 are inserted twice each and once with NULL. The result must list each
        // number once, ascending, without padding and without the NULL.
        for (const char *user : {"7", "5", "7", "NULL", "5"})
            test::run(f.db, QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, STATUS, USERNUMBER) "
                                           "VALUES ('1', 6, %1)")
                                .arg(QLatin1String(user)));
        QCOMPARE(OperatorsWithDispensings(f.db), (QStringList{"5", "7"}));
    }

    void seedCommand_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("content"); // every row, without the generated key
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("edit"); // a change the seed must not undo unless forced

        // These row counts are what the database creator wrote. The seed command must write the
        // same number of rows again.
        QTest::newRow("quality") << "QUALITY" << "SELECT VRK, POINT, QUALITY FROM QUALITY ORDER BY VRK, POINT" << 410
                                 << "UPDATE QUALITY SET QUALITY = '042' WHERE VRK = 11 AND POINT = 7";
        QTest::newRow("qualityname") << "QUALITYNAME" << "SELECT * FROM QUALITYNAME ORDER BY QUALITY" << 100
                                     << "UPDATE QUALITYNAME SET QUALITYNAME = 'Motoroel' WHERE QUALITY = '011'";
        QTest::newRow("username") << "USERNAME" << "SELECT * FROM USERNAME ORDER BY USERNUMBER" << 1000
                                  << "UPDATE USERNAME SET USERNAME = 'Meier' WHERE USERNUMBER = 5";
    }

    void seedCommand()
    {
        QFETCH(QString, table);
        QFETCH(QString, content);
        QFETCH(int, rows);
        QFETCH(QString, edit);
        Fixture f;
        const QString file = f.dir.databaseFile();
        // What the database creator wrote is what the command writes.
        const QStringList delivered = f.rows(content);
        QCOMPARE(delivered.size(), rows);
        // Empties the table so that the seed, run without --force, accepts it.
        test::run(f.db, "DELETE FROM " + table);
        // Detached because the embedded engine keeps the file to one process.
        f.db.detach();

        SeedRun run = runSeed({file, table.toLower()});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        // The command's output must name the number of rows it wrote.
        QVERIFY2(run.out.contains(QString::number(rows)), qPrintable(run.out));
        test::attachFile(f.db, file);
        QCOMPARE(f.rows(content), delivered);

        // A filled table is refused and left as it is.
        test::run(f.db, edit);
        const QStringList edited = f.rows(content);
        // Guards the check below: if the edit changed nothing, a refusal and an overwrite would
        // look the same.
        QVERIFY(edited != delivered);
        f.db.detach();
        run = runSeed({file, table.toLower()});
        // Exit code 1 means refused. The message must name the table and point to the --force
        // option.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains(table) && run.err.contains("--force"), qPrintable(run.err));
        test::attachFile(f.db, file);
        QCOMPARE(f.rows(content), edited);
        f.db.detach();

        // Forced, the seeded rows replace the table's rows.
        run = runSeed({file, table.toLower(), "--force"});
        QVERIFY2(run.exitCode == 0, qPrintable(run.err));
        test::attachFile(f.db, file);
        QCOMPARE(f.rows(content), delivered);
    }

    void seedCommandWritesAllOrNothing()
    {
        // The 501st operator cannot be written: the forced seed fails and the
        // table keeps its rows, the old ones included.
        Fixture f;
        const QString file = f.dir.databaseFile();
        // This edit makes the table differ from the seeded rows, so a partial overwrite would
        // show.
        test::run(f.db, "UPDATE USERNAME SET USERNAME = 'Meier' WHERE USERNUMBER = 5");
        test::run(f.db, "CREATE EXCEPTION NO_OPERATOR 'operator refused'");
        // The trigger makes the insert of operator 500 fail, and the exception's text must reach
        // stderr.
        test::run(f.db, "CREATE TRIGGER REFUSE_500 FOR USERNAME BEFORE INSERT AS BEGIN "
                        "IF (NEW.USERNUMBER = 500) THEN EXCEPTION NO_OPERATOR; END");
        const QString content = "SELECT * FROM USERNAME ORDER BY USERNUMBER";
        const QStringList before = f.rows(content);
        f.db.detach();

        const SeedRun run = runSeed({file, "username", "--force"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.err.contains("operator refused"), qPrintable(run.err));
        test::attachFile(f.db, file);
        // The rows, Meier included, must be unchanged, so the deletion of the old rows has to be
        // undone together with the failed inserts.
        QCOMPARE(f.rows(content), before);
    }

    void seedCommandErrors_data()
    {
        QTest::addColumn<QStringList>("args"); // FILE stands for an existing database
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");

        // A missing file exits with 1 and its own message. Every usage error, including a misspelt
        // option, exits with 2 and prints "usage:".
        QTest::newRow("missing file") << QStringList{"/nonexistent/oil.fdb", "quality"} << 1 << "no such database file";
        QTest::newRow("unknown table") << QStringList{"FILE", "tank"} << 2 << "usage:";
        QTest::newRow("unknown option") << QStringList{"FILE", "quality", "--forced"} << 2 << "usage:";
        QTest::newRow("no table") << QStringList{"FILE"} << 2 << "usage:";
    }

    void seedCommandErrors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        test::ProgramDataDir dir;
        // Only an argument that is exactly "FILE" is replaced by the fresh database path, and
        // nothing is attached to it while the seed runs.
        args.replaceInStrings(QRegularExpression("^FILE$"), dir.databaseFile());
        const SeedRun run = runSeed(args);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
    }
};

// Runs without a GUI application, since no test here creates widgets.
QTEST_GUILESS_MAIN(TestMasterData)
#include "tst_masterdata.moc"
