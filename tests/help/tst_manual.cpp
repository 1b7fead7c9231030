// The user manuals as the build leaves them beside the program: read back
// with poppler's tools, as a reader's viewer shows them.

#include "TestSupport.h"

#include "core/HelpDocument.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

using qv::test::deliveredTexts;

QString manualPath(const QString &language)
{
    return QStringLiteral(QV_MANUAL_DIR) + QStringLiteral("Quorvane 6 ") + language + QStringLiteral(".pdf");
}

QString sourcePath(const QString &language)
{
    return QStringLiteral(QV_SOURCE_DIR "/data/help/manual-") + language + QStringLiteral(".md");
}

QString run(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of pages first..last (1-based), laid out as on the page, its
// ligatures ("fi" set as one glyph) as letters.
QString pageText(const QString &pdf, int first, int last)
{
    return run(QStringLiteral("pdftotext"),
        {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"),
            QString::number(last), pdf, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_KC);
}

int pageCount(const QString &pdf)
{
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    return pages.match(run(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QString oneLine(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.replace(blanks, QStringLiteral(" "));
}

QStringList trimmedLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        lines << line.trimmed();
    return lines;
}

struct Source {
    QHash<QString, QString> head;
    QList<QPair<int, QString>> headings; // level 1 and 2, in order
    QStringList pictures; // every picture the text shows
};

Source readSource(const QString &language)
{
    QFile f(sourcePath(language));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    Source s;
    bool inHead = true;
    bool inCode = false;
    static const QRegularExpression keyValue(QStringLiteral("^([a-z]+):\\s*(.*)$"));
    static const QRegularExpression heading(QStringLiteral("^(#{1,2}) (.+)$"));
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\]]*\\]\\(([^)]+)\\)"));
    for (const QString &line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        if (inHead) {
            const auto m = keyValue.match(line.trimmed());
            if (m.hasMatch()) {
                s.head.insert(m.captured(1), m.captured(2));
                continue;
            }
            inHead = false;
        }
        if (line.startsWith(QLatin1String("```")))
            inCode = !inCode;
        if (inCode)
            continue;
        const auto h = heading.match(line);
        if (h.hasMatch())
            s.headings.append({int(h.captured(1).size()), h.captured(2).trimmed()});
        for (auto it = picture.globalMatch(line); it.hasNext();)
            s.pictures << it.next().captured(1);
    }
    return s;
}

} // namespace

class TestManual : public QObject {
    Q_OBJECT
private slots:
    void languages_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("German") << QStringLiteral("DE");
        QTest::newRow("English") << QStringLiteral("EN");
    }

    // Built where the program looks for it: the help key opens this file.
    void builtBesideTheProgram_data() { languages_data(); }
    void builtBesideTheProgram()
    {
        QFETCH(QString, language);
        QCOMPARE(qv::core::HelpDocument(QStringLiteral(QV_MANUAL_DIR), language), manualPath(language));
        QVERIFY(pageCount(manualPath(language)) >= 15);
    }

    // Every tab and sub-page is described under the caption the window shows
    // in that language.
    void namesEveryTabAsTheWindowDoes_data() { languages_data(); }
    void namesEveryTabAsTheWindowDoes()
    {
        QFETCH(QString, language);
        const QString text = oneLine(pageText(manualPath(language), 1, pageCount(manualPath(language))));
        const QHash<int, QString> texts = deliveredTexts(language);
        // Main tabs, then the sub-pages of the orders and the data tab.
        for (int tag : {2200, 3040, 2450, 2460, 2470, 2480, 2490, 2500, 2220, 2300, 2410, 2540, 1010, 10070}) {
            QVERIFY2(texts.contains(tag), qPrintable(QString::number(tag)));
            QVERIFY2(text.contains(texts.value(tag)), qPrintable(texts.value(tag)));
        }
    }

    // The table of contents names each chapter and section with the page it
    // starts on; a chapter begins its page.
    void contentsPointToTheRightPages_data() { languages_data(); }
    void contentsPointToTheRightPages()
    {
        QFETCH(QString, language);
        const QString pdf = manualPath(language);
        const Source source = readSource(language);
        QVERIFY(source.headings.size() > 20);
        const int pages = pageCount(pdf);
        const QString contents = pageText(pdf, 2, 4);
        QVERIFY(contents.contains(source.head.value(QStringLiteral("contents"))));
        qsizetype from = 0;
        int previous = 0;
        for (const auto &[level, heading] : source.headings) {
            const QRegularExpression entry(
                QStringLiteral("^\\s*") + QRegularExpression::escape(heading) + QStringLiteral("\\s+(\\d+)\\s*$"),
                QRegularExpression::MultilineOption);
            const QRegularExpressionMatch m = entry.match(contents, from);
            QVERIFY2(m.hasMatch(), qPrintable(heading));
            from = m.capturedEnd();
            const int page = m.captured(1).toInt();
            QVERIFY2(page >= previous && page > 2 && page <= pages, qPrintable(heading));
            previous = page;
            const QStringList lines = trimmedLines(pageText(pdf, page, page));
            if (level == 1) {
                // The first line of its page.
                const auto first
                    = std::find_if(lines.begin(), lines.end(), [](const QString &l) { return !l.isEmpty(); });
                QVERIFY2(first != lines.end() && *first == heading, qPrintable(heading));
            } else {
                QVERIFY2(lines.contains(heading), qPrintable(heading + QStringLiteral(" on ") + QString::number(page)));
            }
        }
    }

    // Each page carries its number in the footer.
    void everyPageNumbered_data() { languages_data(); }
    void everyPageNumbered()
    {
        QFETCH(QString, language);
        const QString pdf = manualPath(language);
        const QString word = readSource(language).head.value(QStringLiteral("page"));
        QVERIFY(!word.isEmpty());
        for (int page = 1; page <= pageCount(pdf); ++page) {
            const QStringList lines = trimmedLines(pageText(pdf, page, page));
            const QString number = word + QLatin1Char(' ') + QString::number(page);
            QVERIFY2(std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(number); }),
                qPrintable(number));
        }
    }

    // The pictures of the window are in the file, one for each the text
    // shows and the title page's, at the window's design size.
    void picturesOfTheWindowEmbedded_data() { languages_data(); }
    void picturesOfTheWindowEmbedded()
    {
        QFETCH(QString, language);
        const Source source = readSource(language);
        QVERIFY(source.pictures.size() >= 9);
        const QStringList rows = run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), manualPath(language)})
                                     .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                     .mid(2);
        QCOMPARE(rows.size(), source.pictures.size() + 1);
        for (const QString &row : rows) {
            const QStringList columns = row.simplified().split(QLatin1Char(' '));
            QVERIFY2(columns.size() > 4, qPrintable(row));
            QCOMPARE(columns.at(2), QStringLiteral("image"));
            QCOMPARE(columns.at(3).toInt(), 910);
            QCOMPARE(columns.at(4).toInt(), 610);
        }
        // Each picture the text names is a tab of its own.
        QCOMPARE(QSet<QString>(source.pictures.begin(), source.pictures.end()).size(), source.pictures.size());
    }
};

QTEST_GUILESS_MAIN(TestManual)
#include "tst_manual.moc"
