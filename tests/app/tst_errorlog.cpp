/*
 * Checks how error entries land in error.dat: the key built from a date and time, one entry per
 * second with a later write in that second replacing the earlier one, a multi-line message kept as
 * one entry, and a write to an unreachable path that warns instead of throwing. The helper
 * entries() keeps only the lines shaped like a key and '=', in file order, so tests compare whole
 * entries; IniReadString reads an entry back from the EXCEPTION section.
 */
#include "core/ErrorLog.h"
#include "core/IniFile.h"

#include "../common/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace qv::core;

namespace {

// The entries of error.dat as "key=value" lines, in file order.
QStringList entries(const QString &file)
{
    QFile f(file);
    // A missing or unreadable file gives an empty list, the same as a log with no entries.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // Anchored at line start, so "29.02.24 - 23:59:59=text" counts while a section header or a
    // continuation line does not.
    const QRegularExpression entry(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d - \\d\\d:\\d\\d:\\d\\d="));
    QStringList found;
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
        if (entry.match(line).hasMatch())
            found.append(line);
    return found;
}

} // namespace

class TstErrorLog : public QObject {
    Q_OBJECT

private slots:
    void keys_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("key");
        QTest::newRow("single digits") << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)) << "05.03.24 - 07:08:09";
        // Milliseconds are dropped, not rounded: 23:59:59.999 stays in second 59 rather than
        // moving to the next day.
        QTest::newRow("afternoon, 24 hours")
            << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59, 999)) << "31.12.09 - 23:59:59";
        // Only the last two year digits are kept, so 2100 shows as 00.
        QTest::newRow("two-digit year") << QDateTime(QDate(2100, 1, 1), QTime(0, 0)) << "01.01.00 - 00:00:00";
    }

    void keys()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, key);
        QCOMPARE(ErrorLogKey(time), key);
    }

    void oneEntryPerSecond()
    {
        qv::test::ProgramDataDir data(qv::test::ProgramDataDir::Database::None);
        QVERIFY(data.isValid());
        const QString file = data.errorDat();
        // Plus 400 ms gives 23:59:59.500, the same key, so the second write replaces the first;
        // plus one second crosses into 1 March, as 2024 is a leap year.
        const QDateTime t(QDate(2024, 2, 29), QTime(23, 59, 59, 100));

        WriteErrorLog(file, QStringLiteral("# Sender: A - Typ: E - Error: first"), t);
        WriteErrorLog(file, QStringLiteral("# Sender: B - Typ: E - Error: second"), t.addMSecs(400));
        QCOMPARE(entries(file),
                 QStringList {QStringLiteral("29.02.24 - 23:59:59=# Sender: B - Typ: E - Error: second")});

        WriteErrorLog(file, QStringLiteral("ALTER # third"), t.addSecs(1));
        QCOMPARE(entries(file),
                 (QStringList {QStringLiteral("29.02.24 - 23:59:59=# Sender: B - Typ: E - Error: second"),
                               QStringLiteral("01.03.24 - 00:00:00=ALTER # third")}));
        QCOMPARE(IniReadString(file, QStringLiteral("EXCEPTION"), QStringLiteral("01.03.24 - 00:00:00"), QString()),
                 QStringLiteral("ALTER # third"));
    }

    // A database error text spans lines; it stays one entry.
    void multiLineErrorIsOneEntry()
    {
        qv::test::ProgramDataDir data(qv::test::ProgramDataDir::Database::None);
        const QString file = data.errorDat();
        const QDateTime t(QDate(2024, 6, 1), QTime(12, 0, 0));
        WriteErrorLog(file,
                      QStringLiteral("UPDATE # unsuccessful metadata update\n-ALTER TABLE failed\n[Online]\n0=On"), t);
        QCOMPARE(entries(file).size(), 1);
        // Had the line breaks survived, "[Online]" would open a section holding key 0.
        QCOMPARE(IniReadString(file, QStringLiteral("Online"), QStringLiteral("0"), QString()), QString());
    }

    // The error handler is the last resort: failing to record must not throw.
    void unwritableLogDoesNotThrow()
    {
        qv::test::ProgramDataDir data(qv::test::ProgramDataDir::Database::None);
        const QString file = data.path() + QStringLiteral("no such folder/error.dat");
        // Qt Test fails the test unless a warning matching this pattern appears, so the lost text
        // must be reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("error log.*lost error")));
        WriteErrorLog(file, QStringLiteral("lost error"), QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0)));
        QVERIFY(!QFile::exists(file));
    }
};

QTEST_GUILESS_MAIN(TstErrorLog)
#include "tst_errorlog.moc"
