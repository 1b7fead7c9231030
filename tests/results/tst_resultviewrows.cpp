// The export and the report read the rows of the shown view again, on a
// statement and an attachment of their own (as the Data tab's worker does):
// for every mode, filter, sort, unit and locale of the result grid, the
// export writes what the grid shows, row for row, and the report gets the
// grid's rows with the grid's values.

#include "DbTest.h"

#include "db/GridModel.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "language/SpeechTable.h"
#include "results/ReportDataSet.h"
#include "results/ResultDataQuery.h"
#include "results/ResultExport.h"
#include "results/ResultGrid.h"

#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::results;

namespace {

// One row of DISPENSINGDATA; "NULL" stands as it is, everything else is a
// literal already.
QString row(const char *number, const char *quality, const char *qualityName, const char *vrk, int point,
    const char *userNumber, const char *userName, double soll, double ist, int status, const char *moment)
{
    return QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, "
                          "USERNUMBER, USERNAME, SOLL, IST, STATUS, DISPENSINGDATETIME) VALUES ('%1', '0001', '%2', "
                          "%3, %4, %5, %6, %7, %8, %9, %10, '%11')")
        .arg(QLatin1String(number), QLatin1String(quality), QString::fromUtf8(qualityName), QLatin1String(vrk))
        .arg(point)
        .arg(QLatin1String(userNumber), QString::fromUtf8(userName))
        .arg(soll, 0, 'f', 3)
        .arg(ist, 0, 'f', 3)
        .arg(status)
        .arg(QLatin1String(moment));
}

// Results over two months at every kind of time of day (midnight, noon,
// before and after), quantities that round half-way, NULL operators and
// controllers, controllers beyond the address letters, texts Windows-1252
// has and has not; and open orders, which no view shows.
QStringList rows()
{
    return {
        row("12", "011", "'Öl €'", "0", 1, "7", "'Jürgen Ł'", 1.125, 1.125, 6, "2026-03-01 00:00:00"),
        row("312", "012", "'Fett'", "10", 2, "NULL", "NULL", 2.5, 2.495, 3, "2026-03-01 00:30:05"),
        row("1203", "011", "'Motoröl'", "35", 3, "25", "'Meier'", 0.005, 0.015, 4, "2026-03-02 11:59:59"),
        row("45", "013", "NULL", "36", 4, "1", "'A'", 1234.5, 1234.25, 5, "2026-03-02 12:00:00"),
        row("4500", "011", "'Öl'", "NULL", 1, "2", "'Zoë'", 10, 9.999, 6, "2026-03-02 12:30:30.500"),
        row("99", "012", "'Fett'", "3", 2, "3", "'B'", 0.25, 0.75, 6, "2026-03-15 23:59:59.999"),
        row("7", "011", "'Öl'", "1", 1, "4", "'C'", 7.5, 7.5, 3, "2026-02-28 13:07:08"),
        row("120", "013", "'Öl'", "2", 3, "5", "'D'", 3.375, 3.125, 6, "2026-02-10 09:05:00"),
        row("5512", "011", "'Öl'", "4", 4, "6", "'E'", 100, 99.5, 6, "2026-03-20 22:10:01"),
        row("12", "012", "'Fett'", "5", 1, "7", "'Jürgen Ł'", 1, 0.5, 6, "2026-03-01 00:00:01"),
        row("O1", "011", "'Öl'", "NULL", 1, "NULL", "NULL", 5, 0, 0, "2026-03-01 10:00:00"),
        row("O2", "011", "'Öl'", "1", 2, "NULL", "NULL", 5, 1.25, 2, "2026-03-02 10:00:00"),
    };
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QDateTime at(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs);
}

} // namespace

class TestResultViewRows : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void sameRowsAsTheGrid_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("upTo");
        QTest::addColumn<QString>("sortedBy");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("rowsShown");

        const QDateTime none;
        const QDateTime march = at("2026-03-01T00:00:00");
        const QDateTime endOfMarch = at("2026-03-31T23:59:59.999");
        QTest::newRow("automatic") << true << "" << none << none << "" << false << "ltr" << 2 << "de_DE" << 10;
        QTest::newRow("automatic, by order number")
            << true << "" << none << none << "ORDERNUMBER" << false << "ltr" << 0 << "en_US" << 10;
        QTest::newRow("automatic, by preset descending, gallons")
            << true << "" << none << none << "SOLL" << true << "gal" << 3 << "en_US" << 10;
        QTest::newRow("automatic, by status text")
            << true << "" << none << none << "LABEL" << false << "ltr" << 1 << "fr_FR" << 10;
        // Korean times begin with a morning/afternoon word Windows-1252 has
        // no letters for.
        QTest::newRow("automatic, by controller descending")
            << true << "" << none << none << "VRK" << true << "ltr" << 2 << "ko_KR" << 10;
        QTest::newRow("filtered: March") << false << "" << march << endOfMarch << "" << false << "ltr" << 2 << "de_DE"
                                         << 8;
        QTest::newRow("filtered: \"12\" in March, by moment")
            << false << "12" << march << endOfMarch << "DISPENSINGDATETIME" << false << "ltr" << 2 << "en_US" << 5;
        // Digits of their own: the locale writes every number and time.
        QTest::newRow("filtered: one day, by operator descending")
            << false << "" << at("2026-03-02T00:00:00") << at("2026-03-02T23:59:59.999") << "USERNAME" << true << "gal"
            << 1 << "ar_EG" << 3;
        QTest::newRow("filtered: nothing in the period")
            << false << "" << at("1990-01-01T00:00:00") << at("1990-12-31T23:59:59.999") << "" << false << "ltr" << 2
            << "de_DE" << 0;
    }
    void sameRowsAsTheGrid()
    {
        QFETCH(bool, automatic);
        QFETCH(QString, number);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, upTo);
        QFETCH(QString, sortedBy);
        QFETCH(bool, descending);
        QFETCH(QString, unit);
        QFETCH(int, decimals);
        QFETCH(QString, locale);
        QFETCH(int, rowsShown);

        QLocale::setDefault(QLocale(locale));
        test::ProgramDataDir dir;
        // The worker's attachment: the rows go in through it, and it reads
        // them again.
        db::FbConnection own;
        test::attachFile(own, dir.databaseFile());
        for (const QString &sql : rows())
            test::run(own, sql);

        db::TDatenmodul datenmodul;
        db::FbConnectionParams params;
        params.database = dir.databaseFile();
        QVERIFY2(datenmodul.ConnectToDatabase(params), qPrintable(datenmodul.lastConnectError()));
        db::TUmrechnungsEinheit einheit;
        einheit.setUnit(unit);
        einheit.setDecimals(decimals);
        QTableView table;
        const core::SpeechTexts texts; // none: the status as the table holds it
        ResultGrid grid(&table, datenmodul, einheit, texts, QString());
        const ResultStatement statement
            = ResultViewStatement({automatic, {number, from, upTo}, {sortedBy, descending}}, einheit);
        grid.open(statement.sql, statement.parameters);
        db::GridModel &model = grid.model();
        while (model.canFetchMore())
            model.fetchMore();
        QCOMPARE(model.rowCount(), rowsShown);

        // What the grid shows, as the export writes it: the titles, then
        // each shown text but the controller's letter, which leaves as its
        // stored index.
        ExportOptions options;
        options.displayFormat = einheit.Ausgabeformat;
        QStringList expected;
        QString line;
        for (int c = 0; c < 13; ++c) {
            options.titles << model.headerData(c, Qt::Horizontal).toString();
            line += options.titles.last() + QLatin1Char('\t');
        }
        expected << line << QString();
        for (int r = 0; r < model.rowCount(); ++r) {
            line.clear();
            for (int c = 0; c < 13; ++c) {
                const QString field = model.columnField(c);
                const QVariant stored = model.rawValue(r, field);
                if (!stored.isNull())
                    line += field == QLatin1String("VRK") ? stored.toString() : model.displayText(r, c);
                line += QLatin1Char('\t');
            }
            expected << line;
        }
        QList<QByteArray> expectedLines;
        for (const QString &l : std::as_const(expected))
            expectedLines << EncodeWindows1252(l);

        QTemporaryDir out;
        const QString file = out.filePath(QStringLiteral("export.txt"));
        QCOMPARE(ExportResultRows(own, statement, file, options), qsizetype(rowsShown));
        if (rowsShown == 0) {
            QVERIFY(!QFile::exists(file));
        } else {
            QList<QByteArray> written = readAll(file).split('\n');
            QCOMPARE(written.takeLast(), QByteArray()); // after the last line's end
            for (QByteArray &l : written) {
                QVERIFY2(l.endsWith('\r'), l.constData());
                l.chop(1);
            }
            QCOMPARE(written, expectedLines);
        }

        const ReportDataSet data = ReportDataSet::fromStatement(QStringLiteral("frxDBDatasetData"), own, statement.sql,
            statement.parameters, {{QStringLiteral("VRK"), &ControllerAddressText}});
        QCOMPARE(data.fields(), model.fieldNames());
        QCOMPARE(data.rowCount(), rowsShown);
        for (int r = 0; r < data.rowCount(); ++r) {
            for (int f = 0; f < data.fields().size(); ++f) {
                const QVariant read = data.value(r, f);
                const QVariant shown = model.reportValue(r, f);
                const QByteArray where = QStringLiteral("row %1, %2: %3 / %4")
                                             .arg(r)
                                             .arg(data.fields()[f], read.toString(), shown.toString())
                                             .toUtf8();
                QVERIFY2(read.isNull() == shown.isNull(), where.constData());
                // Every number a double, whatever the grid holds it as.
                if (read.typeId() == QMetaType::Double)
                    QVERIFY2(read.toDouble() == shown.toDouble(), where.constData());
                else
                    QVERIFY2(read == shown, where.constData());
            }
        }
    }
};

QTEST_MAIN(TestResultViewRows)
#include "tst_resultviewrows.moc"
