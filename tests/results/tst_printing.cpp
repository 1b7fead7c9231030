// Printouts of the dispensings on a real CUPS queue (cups-pdf): the rows not
// printed yet with two copies, the result view's period, a printer that is
// gone or refuses the job, and a printout with nothing in it. The text is
// read back with pdftotext from the job's document as the scheduler holds
// it, the PDF the queue wrote shows that (and how many copies) came out;
// PRINTED is read from the real database afterwards.

#include "CupsQueue.h"
#include "DbTest.h"
#include "ReportFixture.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/UserInteraction.h"
#include "db/DispensingTable.h"
#include "db/TDatenmodul.h"
#include "db/TUsername.h"
#include "db/WorkstationOptions.h"
#include "language/SpeechTable.h"
#include "pages/PageContext.h"
#include "results/DispensingPrinter.h"

#include <QFile>
#include <QPrinterInfo>
#include <QtTest>

#include <functional>
#include <optional>
#include <utility>

using namespace qv;
using namespace qv::results;

namespace {

// The window's part in a printout: texts, status bar, error.dat. The
// status bar and error.dat are kept where the test can read them.
class TestShell : public pages::ProgramShell {
public:
    explicit TestShell(const QString &errorDat) : m_errorDat(errorDat) { }

    QString SettingsIniFile() const override { return {}; }
    void StatusAnzeige(int position, const QString &value) override { status[position] = value; }
    void WriteErrorLog(const QString &line) override { core::WriteErrorLog(m_errorDat, line, core::Clock::now()); }
    bool DebugMonitorActive() const override { return false; }
    void DebugAnzeigeLog(const QString &, bool) override { }
    void StatusMonitorLine(const QString &) override { }

    QMap<int, QString> status;

private:
    QString m_errorDat;
};

core::TextCatalogue englishTexts()
{
    QMap<int, QString> texts;
    const QHash<int, QString> delivered = test::deliveredTexts("EN");
    for (auto it = delivered.cbegin(); it != delivered.cend(); ++it)
        texts.insert(it.key(), it.value());
    core::TextCatalogue catalogue(QStringLiteral("EN"), texts);
    // The shared texts stay empty, as before the first language is shown:
    // the printouts show the status as stored.
    static_cast<core::SpeechTexts &>(catalogue) = core::SpeechTexts();
    return catalogue;
}

struct Row {
    const char *number;
    int status;
    const char *moment;
    double ist;
    int printed;
};

// A program's data module on a copy of the delivered database, with the
// page context a printout is made with.
struct Fixture {
    test::ProgramDataDir dir;
    db::TDatenmodul datenmodul;
    db::DispensingTable dispensings{datenmodul.connection()};
    db::TUsername username;
    core::TextCatalogue texts = englishTexts();
    test::QueuedOnlyInteraction user;
    TestShell shell{dir.errorDat()};
    db::WorkstationOptions options{datenmodul, username, dir.settingsIni()};
    pages::PageContext context{datenmodul, dispensings, username, options, texts, user, shell};

    explicit Fixture(const QString &printer = QString(), int copies = 1)
    {
        db::FbConnectionParams p;
        p.database = dir.databaseFile();
        if (!datenmodul.ConnectToDatabase(p))
            qFatal("no database: %s", qPrintable(datenmodul.lastConnectError()));
        username.Printing.DefaultPrinter = printer.isEmpty();
        username.Printing.Printer = printer;
        username.Printing.Number = copies;
    }

    db::FbConnection &db() { return datenmodul.connection(); }

    qint64 insert(const Row &r)
    {
        db::SqlQuery q(db(),
            QStringLiteral("INSERT INTO DISPENSINGDATA (ORDERNUMBER, ORDERPOSITION, QUALITY, QUALITYNAME, VRK, POINT, "
                           "USERNUMBER, USERNAME, STATUS, SOLL, IST, ACTUAL, DISPENSINGDATETIME, PRINTED) VALUES (:N, "
                           "'0000', '011', 'Engine oil', 0, 1, 17, 'Miller', :S, 5, :I, 0, :T, :P) "
                           "RETURNING DISPENSING"));
        q.bind(QStringLiteral("N"), QString::fromLatin1(r.number));
        q.bind(QStringLiteral("S"), r.status);
        q.bind(QStringLiteral("I"), r.ist);
        q.bind(QStringLiteral("T"), QDateTime::fromString(QString::fromLatin1(r.moment), Qt::ISODateWithMs));
        q.bind(QStringLiteral("P"), r.printed);
        q.exec();
        q.next();
        return q.value(0).toLongLong();
    }

    // "number=PRINTED" of every row, by order number.
    QStringList printed()
    {
        db::SqlQuery q(db(), QStringLiteral("SELECT ORDERNUMBER, PRINTED FROM DISPENSINGDATA ORDER BY ORDERNUMBER"));
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
        return out;
    }

    QString errorLog() const
    {
        QFile f(dir.errorDat());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
};

// The PDF's text in one line, blanks collapsed.
QString pdfText(const QString &pdf)
{
    return test::pdfPages(pdf).join(QLatin1Char(' ')).simplified();
}

} // namespace

class TestPrinting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        m_queue.emplace();
    }
    void cleanupTestCase() { m_queue.reset(); }
    void init() { core::UserInteraction::clearQueued(); }

    // Qt lists a queue added after the program started.
    void aQueueAddedLaterIsListed()
    {
        QV_REQUIRE_CUPS(*m_queue);
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains(m_queue->name()),
            qPrintable(QPrinterInfo::availablePrinterNames().join(", ")));
        QVERIFY(!QPrinterInfo::printerInfo(m_queue->name()).isNull());
        test::CupsQueue later;
        QV_REQUIRE_CUPS(later);
        QVERIFY2(QPrinterInfo::availablePrinterNames().contains(later.name()),
            qPrintable(QPrinterInfo::availablePrinterNames().join(", ")));
    }

    // Every ended dispensing not printed yet, on the named queue with two
    // copies; afterwards exactly those rows count as printed (by their keys:
    // a row recorded after the rows were read is left for the next printout,
    // see markExactlyTheGivenKeys). A released order waits for its end.
    void theUnprintedRowsWithTwoCopies()
    {
        QV_REQUIRE_CUPS(*m_queue);
        Fixture f(m_queue->name(), 2);
        f.insert({"P-1001", 6, "2026-03-02T08:00:00", 1.25, 0});
        f.insert({"P-1002", 3, "2026-03-02T09:00:00", 2.5, 0});
        f.insert({"P-1003", 1, "2026-03-02T10:00:00", 0.0, 0}); // released, not yet dispensed
        f.insert({"P-1999", 6, "2026-03-01T08:00:00", 9.0, 1}); // printed before
        const QList<int> before = m_queue->jobs();

        QCOMPARE(DispensingPrinter(f.context).PrintDispensings(PrintSelection::Unprinted), 2);

        const QList<int> jobs = m_queue->jobs();
        QCOMPARE(jobs.size(), before.size() + 1);
        const int job = jobs.last();
        const QString pdf = m_queue->waitForPdf(job);
        QVERIFY2(!pdf.isEmpty(), qPrintable(QStringLiteral("no PDF for job %1").arg(job)));
        const QString document = m_queue->jobDocument(job);
        QVERIFY2(!document.isEmpty(), "the scheduler kept no document of the job");
        const QString text = pdfText(document);
        for (const char *number : {"P-1001", "P-1002"})
            QVERIFY2(text.contains(QLatin1String(number)), qPrintable(text));
        for (const char *number : {"P-1999", "P-1003"})
            QVERIFY2(!text.contains(QLatin1String(number)), qPrintable(text));
        QVERIFY2(text.contains(test::Sum + QStringLiteral(" 3.75 ltr")), qPrintable(text));
        // Two copies: the job asks CUPS for them (a real printer makes them;
        // the PDF queue writes the document once per job). The document is
        // the report once.
        const int copies = m_queue->copies(job);
        QVERIFY2(copies >= 0, "the job's copies could not be read (ipptool from cups-ipp-utils is missing)");
        QCOMPARE(copies, 2);
        QCOMPARE(test::CupsQueue::pdfPageCount(document), 1);
        QCOMPARE(test::CupsQueue::pdfPageCount(pdf), 1);

        QCOMPARE(f.printed(), (QStringList{"P-1001=1", "P-1002=1", "P-1003=0", "P-1999=1"}));
        QVERIFY(f.shell.status.value(3).isEmpty());
        QVERIFY(f.errorLog().isEmpty());
    }

    // The manual printout takes the rows of the period, printed or not and
    // whatever their status, and marks exactly them: an unprinted row of
    // another period stays for the next printout, also where its key is
    // smaller than the printed ones.
    void thePeriodOnly()
    {
        QV_REQUIRE_CUPS(*m_queue);
        Fixture f(m_queue->name(), 1);
        f.insert({"F-0220", 6, "2026-02-20T10:00:00", 1.0, 0});
        f.insert({"M-0301", 6, "2026-03-01T00:00:00", 1.5, 0});
        f.insert({"M-0302", 0, "2026-03-02T09:00:00", 0.0, 0}); // an open order
        f.insert({"M-0304", 6, "2026-03-04T10:00:00", 2.0, 1}); // printed before: printed again
        f.insert({"M-0305", 4, "2026-03-05T23:59:59.999", 0.25, 0});
        f.insert({"M-0306", 6, "2026-03-06T00:00:00", 3.0, 0});
        const QList<int> before = m_queue->jobs();

        QCOMPARE(DispensingPrinter(f.context).PrintDispensings(PrintSelection::Period,
                     QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59, 999))),
            4);

        const QList<int> jobs = m_queue->jobs();
        QCOMPARE(jobs.size(), before.size() + 1);
        QVERIFY(!m_queue->waitForPdf(jobs.last()).isEmpty());
        const QString text = pdfText(m_queue->jobDocument(jobs.last()));
        for (const char *number : {"M-0301", "M-0302", "M-0304", "M-0305"})
            QVERIFY2(text.contains(QLatin1String(number)), qPrintable(text));
        for (const char *number : {"F-0220", "M-0306"})
            QVERIFY2(!text.contains(QLatin1String(number)), qPrintable(text));
        QVERIFY2(text.contains(test::Sum + QStringLiteral(" 3.75 ltr")), qPrintable(text));
        const int copies = m_queue->copies(jobs.last());
        if (copies >= 0)
            QCOMPARE(copies, 1);

        QCOMPARE(f.printed(), (QStringList{"F-0220=0", "M-0301=1", "M-0302=1", "M-0304=1", "M-0305=1", "M-0306=0"}));
    }

    // A printout that does not reach the printer marks nothing: the rows
    // come again with the next one. The status bar and error.dat say why.
    void aPrinterThatTakesNoJobMarksNothing_data()
    {
        QTest::addColumn<bool>("removed"); // else: still there, refusing jobs
        QTest::newRow("queue removed before the printout") << true;
        QTest::newRow("queue refuses jobs") << false;
    }
    void aPrinterThatTakesNoJobMarksNothing()
    {
        QFETCH(bool, removed);
        test::CupsQueue queue;
        QV_REQUIRE_CUPS(queue);
        Fixture f(queue.name(), 1);
        f.insert({"G-1", 6, "2026-03-02T08:00:00", 1.0, 0});
        f.insert({"G-2", 3, "2026-03-02T09:00:00", 2.0, 0});
        QVERIFY(removed ? queue.remove() : queue.refuseJobs());

        const int count = DispensingPrinter(f.context).PrintDispensings(PrintSelection::Unprinted);

        QCOMPARE(f.printed(), (QStringList{"G-1=0", "G-2=0"}));
        QCOMPARE(count, 0);
        QVERIFY(queue.jobs().isEmpty());
        QVERIFY2(!f.shell.status.value(3).isEmpty(), "nothing on the status bar");
        QVERIFY2(f.errorLog().contains(QStringLiteral("# Printing: ")), qPrintable(f.errorLog()));
        if (removed)
            QVERIFY2(f.shell.status.value(3).contains(queue.name()), qPrintable(f.shell.status.value(3)));
    }

    // With no row to print nothing goes to the printer and nothing changes.
    void nothingToPrint_data()
    {
        QTest::addColumn<int>("selection");
        QTest::newRow("every row printed already") << int(PrintSelection::Unprinted);
        QTest::newRow("a period without rows") << int(PrintSelection::Period);
    }
    void nothingToPrint()
    {
        QFETCH(int, selection);
        QV_REQUIRE_CUPS(*m_queue);
        Fixture f(m_queue->name(), 1);
        f.insert({"N-1", 6, "2026-03-02T08:00:00", 1.0, 1});
        f.insert({"N-2", 0, "2026-02-02T08:00:00", 0.0, 0}); // outside the period
        const QList<int> before = m_queue->jobs();
        if (selection == int(PrintSelection::Unprinted))
            f.db().executeImmediate(QStringLiteral("UPDATE DISPENSINGDATA SET PRINTED = 1"));

        QCOMPARE(DispensingPrinter(f.context).PrintDispensings(PrintSelection(selection),
                     QDateTime(QDate(2026, 3, 3), QTime(0, 0)), QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59, 999))),
            0);

        QCOMPARE(m_queue->jobs(), before);
        QCOMPARE(f.printed(), (QStringList{"N-1=1", selection == int(PrintSelection::Unprinted) ? "N-2=1" : "N-2=0"}));
        QVERIFY(f.shell.status.isEmpty());
        QVERIFY(f.errorLog().isEmpty());
    }

private:
    std::optional<test::CupsQueue> m_queue;
};

QTEST_MAIN(TestPrinting)
#include "tst_printing.moc"
