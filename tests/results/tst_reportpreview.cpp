// The report preview, offscreen, driven through its controls by object name:
// its captions in the display language, paging and zoom, the four exports
// with their file names queued through the program's UserInteraction, a
// failed export, and a printout with a page range on a printer that writes a
// PDF.

#include "ReportFixture.h"

#include "core/UserInteraction.h"
#include "results/ReportPreview.h"

#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using namespace qv::results;
using namespace qv::test;

namespace {


// Looks the button up by object name and stops the whole test run with qFatal if it is missing,
// instead of failing one check, so a renamed button halts every test that follows.
QToolButton *button(QWidget &preview, const char *name)
{
    auto *b = preview.findChild<QToolButton *>(QString::fromLatin1(name));
    if (!b)
        qFatal("no button %s", name);
    return b;
}

// Returns the size of the preview label's pixmap in device-independent pixels, or QSize() when the
// label or its pixmap is missing; QSize() is -1x-1, which pageFitsTheRoom then reports as a fault.
QSize shownPageSize(QWidget &preview)
{
    const QLabel *page = preview.findChild<QLabel *>(QStringLiteral("LabelPreviewPage"));
    return page && !page->pixmap().isNull() ? page->pixmap().deviceIndependentSize().toSize() : QSize();
}

// Empty when the page shown fits the room the preview has for it and fills
// it in one direction; else what is wrong.
QString pageFitsTheRoom(QWidget &preview)
{
    // For example, in an 800x600 viewport, a page of 780x551 fits and 780 > 720 fills the width,
    // so the result is empty; a page of 700x500 fits but fills neither 720 nor 540, so the message
    // is returned.
    const QSize page = shownPageSize(preview);
    const QSize room = preview.findChild<QScrollArea *>(QStringLiteral("ScrollAreaPreview"))->viewport()->size();
    if (page.width() <= room.width() && page.height() <= room.height()
        && (page.width() > room.width() * 0.9 || page.height() > room.height() * 0.9))
        return {};
    return QStringLiteral("page %1x%2 in %3x%4")
        .arg(page.width())
        .arg(page.height())
        .arg(room.width())
        .arg(room.height());
}

// Answers every file dialog with "cancelled" and keeps its title.
class FileDialogTitles : public QueuedOnlyInteraction {
public:
    // Every caption passed to chooseFile, in the order the dialogs were asked for.
    QStringList titles;

protected:
    bool canShowDialogs() const override { return true; }
    QString chooseFile(FileKind, const QString &caption, const QString &, const QString &) override
    {
        titles << caption;
        return {};
    }
};

} // namespace

class TestReportPreview : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void captionsInTheDisplayLanguage_data();
    void captionsInTheDisplayLanguage();
    void pagingAndZoom();
    void exportsThroughTheButtons_data();
    void exportsThroughTheButtons();
    void failedExportIsShownAsWarning();
    void printsThePageRangeGiven();

private:
    // Passed to every preview; the file names and shown messages go through the static queue of
    // qv::core::UserInteraction, which init and cleanup empty.
    qv::test::QueuedOnlyInteraction m_user;
    ReportDocument m_report;
};

void TestReportPreview::init()
{
    // Clearing the queue and draining the shown messages keeps a leftover from an earlier test out
    // of this test's checks.
    qv::core::UserInteraction::clearQueued();
    qv::core::UserInteraction::takeShownMessages();
    m_report = resultReport("DE", QLocale(QLocale::German, QLocale::Germany), 3, 3, 100);
    // The paging and printing tests count on exactly three pages.
    QCOMPARE(m_report.pageCount(), 3);
}

void TestReportPreview::cleanup()
{
    // A file name that was queued but never taken would otherwise reach the next test.
    qv::core::UserInteraction::clearQueued();
}

void TestReportPreview::captionsInTheDisplayLanguage_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("German") << "DE";
    QTest::newRow("English") << "EN";
}

void TestReportPreview::captionsInTheDisplayLanguage()
{
    QFETCH(QString, language);
    const QHash<int, QString> texts = deliveredTexts(language);
    // Each row builds the preview with the texts of its language, so the same numbers are checked
    // against German and English captions.
    ReportPreview preview(m_report, m_user, lookup(texts));
    preview.show();

    // Caption and, for the paging buttons, the tool-tip of each button.
    const struct {
        const char *button;
        int caption;
        int toolTip;
    } buttons[] = {
        {"ButtonPrint", 10600, 0},
        {"ButtonZoomFit", 10610, 0},
        {"ButtonFirstPage", 10620, 10620},
        {"ButtonPreviousPage", 10630, 10630},
        {"ButtonNextPage", 10640, 10640},
        {"ButtonLastPage", 10650, 10650},
        {"ButtonClose", 5530, 0},
    };
    for (const auto &b : buttons) {
        QToolButton *shown = button(preview, b.button);
        // Without this, a text missing from the language and a button with no caption would
        // compare equal and pass.
        QVERIFY2(!texts.value(b.caption).isEmpty(), b.button);
        QCOMPARE(shown->text(), texts.value(b.caption));
        if (b.toolTip)
            QCOMPARE(shown->toolTip(), texts.value(b.toolTip));
    }

    // The file dialog of an export is titled in the language too.
    FileDialogTitles dialogs;
    // A second preview that is never shown, so that the dialog titles go to FileDialogTitles
    // rather than to m_user.
    ReportPreview exporting(m_report, dialogs, lookup(texts));
    QTest::mouseClick(button(exporting, "ButtonExportCsv"), Qt::LeftButton);
    // Exactly one dialog is expected for one click.
    QCOMPARE(dialogs.titles, QStringList{texts.value(2560)});
}

void TestReportPreview::pagingAndZoom()
{
    ReportPreview preview(m_report, m_user, lookup(deliveredTexts("DE")));
    preview.show();
    // Waiting for exposure gives the viewport its real size before the fit is checked.
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QCOMPARE(preview.windowTitle(), deliveredTexts("DE")[3040]);
    // currentPage counts from 0, while the spin box below counts from 1.
    QCOMPARE(preview.currentPage(), 0);
    QVERIFY(!button(preview, "ButtonPreviousPage")->isEnabled());

    QTest::mouseClick(button(preview, "ButtonNextPage"), Qt::LeftButton);
    QCOMPARE(preview.currentPage(), 1);
    QTest::mouseClick(button(preview, "ButtonLastPage"), Qt::LeftButton);
    QCOMPARE(preview.currentPage(), 2);
    QVERIFY(!button(preview, "ButtonNextPage")->isEnabled());
    QVERIFY(!button(preview, "ButtonLastPage")->isEnabled());
    QTest::mouseClick(button(preview, "ButtonFirstPage"), Qt::LeftButton);
    QCOMPARE(preview.currentPage(), 0);
    auto *number = preview.findChild<QSpinBox *>(QStringLiteral("SpinBoxPage"));
    QVERIFY(number);
    // The spin box maximum of 3 is the page count, because it counts from 1; setValue(2) therefore
    // shows page index 1.
    QCOMPARE(number->maximum(), 3);
    number->setValue(2);
    QCOMPARE(preview.currentPage(), 1);
    QTest::mouseClick(button(preview, "ButtonPreviousPage"), Qt::LeftButton);
    QCOMPARE(preview.currentPage(), 0);
    QCOMPARE(number->value(), 1);

    // The whole page fits the window from the start until the user zooms;
    // then it grows and shrinks by steps, and "whole page" fits it again.
    QCOMPARE(pageFitsTheRoom(preview), QString());
    const QSize fitted = shownPageSize(preview);
    const double fit = preview.zoom();
    preview.resize(preview.size() + QSize(200, 200));
    // QTRY_VERIFY keeps processing events until the zoom follows the larger window, because the
    // resize reaches the preview through the event loop.
    QTRY_VERIFY(preview.zoom() > fit);
    QCOMPARE(pageFitsTheRoom(preview), QString());
    const double largerFit = preview.zoom();

    QTest::mouseClick(button(preview, "ButtonZoomIn"), Qt::LeftButton);
    const double zoomed = preview.zoom();
    QVERIFY(zoomed > largerFit);
    // The width is compared with the page fitted in the smaller window, so one zoom step must go
    // beyond the first fit.
    QVERIFY(shownPageSize(preview).width() > fitted.width());
    preview.resize(preview.size() - QSize(300, 300));
    // The wait lets the shrinking resize be processed before the zoom is read, so an unchanged
    // zoom shows that the resize was ignored.
    QTest::qWait(50);
    QCOMPARE(preview.zoom(), zoomed); // zoomed by hand: resizing keeps it
    QTest::mouseClick(button(preview, "ButtonZoomOut"), Qt::LeftButton);
    QTest::mouseClick(button(preview, "ButtonZoomOut"), Qt::LeftButton);
    // One step in and two steps out must end below the fit of the larger window.
    QVERIFY(preview.zoom() < largerFit);
    QTest::mouseClick(button(preview, "ButtonZoomFit"), Qt::LeftButton);
    QCOMPARE(pageFitsTheRoom(preview), QString());
}

void TestReportPreview::exportsThroughTheButtons_data()
{
    QTest::addColumn<QString>("buttonName");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("PDF") << "ButtonExportPdf"
                         << "pdf";
    QTest::newRow("CSV") << "ButtonExportCsv"
                         << "csv";
    QTest::newRow("text") << "ButtonExportText"
                          << "txt";
    QTest::newRow("Excel") << "ButtonExportExcel"
                           << "xlsx";
}

void TestReportPreview::exportsThroughTheButtons()
{
    QFETCH(QString, buttonName);
    QFETCH(QString, suffix);
    ReportPreview preview(m_report, m_user, lookup(deliveredTexts("DE")));
    preview.show();
    // The directory and everything written into it are removed when the test ends.
    QTemporaryDir dir;

    // Cancelled: nothing is written.
    qv::core::UserInteraction::setNextFileName(QString());
    QTest::mouseClick(button(preview, qPrintable(buttonName)), Qt::LeftButton);
    QVERIFY(QDir(dir.path()).isEmpty());

    // A name without suffix gets the format's.
    qv::core::UserInteraction::setNextFileName(dir.filePath("bericht"));
    QTest::mouseClick(button(preview, qPrintable(buttonName)), Qt::LeftButton);
    // In the CSV row, for example, the name "bericht" is expected on disk as "bericht.csv".
    const QString path = dir.filePath("bericht." + suffix);
    // On failure, the message lists what was actually written into the directory.
    QVERIFY2(QFile::exists(path), qPrintable(QDir(dir.path()).entryList().join(", ")));
    // An empty list shows that the export raised no warning.
    QCOMPARE(qv::core::UserInteraction::takeShownMessages(), QStringList());

    QString content;
    // The text is read in the way each format stores it: the last of the three PDF pages, the
    // shared strings inside the xlsx zip, or the raw UTF-8 file for CSV and text.
    if (suffix == "pdf") {
        const QStringList pages = pdfPages(path);
        QCOMPARE(pages.size(), 3);
        content = pages.last();
    } else if (suffix == "xlsx") {
        content = QString::fromUtf8(unzip(path, "xl/sharedStrings.xml"));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        content = QString::fromUtf8(f.readAll());
    }
    // The non-ASCII "ö" also checks that each format keeps the report's characters.
    QVERIFY2(content.contains("Motoröl 5W-30"), qPrintable(content.left(2000)));
}

void TestReportPreview::failedExportIsShownAsWarning()
{
    ReportPreview preview(m_report, m_user, lookup(deliveredTexts("DE")));
    QTemporaryDir dir;
    // The folders do not exist, so the export cannot create the file.
    const QString path = dir.filePath("missing/folder/bericht.csv");
    qv::core::UserInteraction::setNextFileName(path);
    QTest::mouseClick(button(preview, "ButtonExportCsv"), Qt::LeftButton);
    const QStringList shown = qv::core::UserInteraction::takeShownMessages();
    QCOMPARE(shown.size(), 1);
    // The warning must name the path with the platform's native separators.
    QVERIFY2(shown[0].contains(QDir::toNativeSeparators(path)), qPrintable(shown[0]));
    QVERIFY(!QFile::exists(path));
}

void TestReportPreview::printsThePageRangeGiven()
{
    // The preview is never shown, because printing goes straight to printOn without a dialog.
    ReportPreview preview(m_report, m_user, lookup(deliveredTexts("DE")));
    QTemporaryDir dir;
    const QString path = dir.filePath("printed.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setPrintRange(QPrinter::PageRange);
    // The page range counts from 1, so it asks for the second and third of the three pages.
    printer.setFromTo(2, 3);
    preview.printOn(printer);
    QCOMPARE(qv::core::UserInteraction::takeShownMessages(), QStringList());

    const QStringList pages = pdfPages(path);
    QCOMPARE(pages.size(), 2);
    // The footers keep their numbers within the whole report, so the first printed page reads 2 /
    // 3.
    QVERIFY2(pages[0].contains("Seite: 2 / 3"), qPrintable(pages[0]));
    QVERIFY(pages[1].contains("Seite: 3 / 3"));
    // The printer got the report's paper: A4 landscape.
    const QString info = QString::fromUtf8(run("pdfinfo", {path}));
    QVERIFY2(info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595(\\.\\d+)? pts \\(A4\\)")),
        qPrintable(info));
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
