/*
 * A modal dialog that shows a laid-out report one page at a time, and prints or exports it.
 * RenderReportPage draws each page into an image at the current zoom, and a label inside a scroll
 * area shows it. renderPage draws, then updateControls enables the buttons and sets the page box
 * from m_page and m_zoom. Zoom is either a factor chosen with the buttons or, in fit mode,
 * recomputed on each resize of the viewport through the event filter. Printing and exports run
 * synchronously under a progress dialog or wait cursor, and a ReportError from them becomes a
 * warning to the user.
 */
#include "results/ReportPreview.h"

#include "core/UserInteraction.h"
#include "results/ReportExport.h"
#include "results/ReportPrinting.h"
#include "results/ReportRenderer.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv::results {

namespace {

// Each step multiplies or divides the zoom by 1.25, and the zoom stays between a quarter and four
// times the page's size at the screen's logical resolution.
constexpr double ZoomStep = 1.25;
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4.0;

// The folder of the last export, for the next one, as long as the program runs.
QString &lastFolder()
{
    // Starts at the user's documents folder and is set after each chosen path, even when that
    // export then fails.
    static QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder;
}

// The report's name as a file name: without the characters file systems or
// their users trip over.
QString fileNameOf(const QString &name)
{
    // Each of these characters, and each control character below 32, becomes an underscore, e.g.
    // "Results 1/2" becomes "Results 1_2". A name that is empty after trimming becomes Report.
    QString s = name.trimmed();
    static const QString unsafe = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : s)
        if (unsafe.contains(c) || c.unicode() < 32)
            c = QLatin1Char('_');
    return s.isEmpty() ? QStringLiteral("Report") : s;
}

// A progress dialog for the long jobs (PDF of hundreds of pages, printing):
// it shows only when the job takes longer than half a second, and while it
// shows, the window stays painted and the job can be stopped.
class Progress {
public:
    // A range of 0 to 0 shows a busy indicator until the first callback sets the real maximum.
    Progress(const QString &text, const QString &cancel, QWidget *parent) : m_dialog(text, cancel, 0, 0, parent)
    {
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(500);
        // Without this, the dialog would reset when done reaches total; instead it stays until the
        // Progress object is destroyed.
        m_dialog.setAutoReset(false);
        m_dialog.setObjectName(QStringLiteral("ProgressReport"));
    }
    ReportProgress callback()
    {
        // The lambda holds this, so the job must end before the Progress object goes out of scope,
        // as it does in printOn and exportReport. It returns false once the user has cancelled.
        return [this](int done, int total) {
            m_dialog.setMaximum(total);
            m_dialog.setValue(done);
            return !m_dialog.wasCanceled();
        };
    }

private:
    QProgressDialog m_dialog;
};

} // namespace

ReportPreview::ReportPreview(
    ReportDocument report, qv::core::UserInteraction &user, qv::core::TextLookup text, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_user(user), m_text(std::move(text))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(m_report.name);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setModal(true);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    auto *bar = new QHBoxLayout(m_toolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    QStyle *s = style();

    QToolButton *print = addButton(
        QStringLiteral("ButtonPrint"), m_text(10600), s->standardIcon(QStyle::SP_FileIcon), tr("Print the report"));
    print->setShortcut(QKeySequence::Print);
    connect(print, &QToolButton::clicked, this, &ReportPreview::print);
    struct Export {
        const char *name;
        QString text;
        ExportFormat format;
    };
    const Export exports[] = {
        {"ButtonExportPdf", tr("PDF"), ExportFormat::Pdf},
        {"ButtonExportCsv", tr("CSV"), ExportFormat::Csv},
        {"ButtonExportText", tr("Text"), ExportFormat::Text},
        {"ButtonExportExcel", tr("Excel"), ExportFormat::Excel},
    };
    for (const Export &e : exports) {
        QToolButton *b = addButton(QString::fromLatin1(e.name), e.text, s->standardIcon(QStyle::SP_DialogSaveButton),
            tr("Save the report as %1").arg(e.text));
        // Each button's lambda gets its own copy of the format.
        const ExportFormat format = e.format;
        connect(b, &QToolButton::clicked, this, [this, format] { exportReport(format); });
    }
    bar->addSpacing(16);

    m_zoomOut = addButton(QStringLiteral("ButtonZoomOut"), tr("Zoom out"), {}, tr("Smaller"));
    // Short signs replace the words given to addButton; the words stay in the tool tips' place as
    // accessible text.
    m_zoomOut->setText(QStringLiteral("−"));
    m_zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(m_zoomOut, &QToolButton::clicked, this, &ReportPreview::zoomOut);
    m_zoomIn = addButton(QStringLiteral("ButtonZoomIn"), tr("Zoom in"), {}, tr("Larger"));
    m_zoomIn->setText(QStringLiteral("+"));
    m_zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(m_zoomIn, &QToolButton::clicked, this, &ReportPreview::zoomIn);
    QToolButton *fit = addButton(QStringLiteral("ButtonZoomFit"), m_text(10610), {}, tr("Show the whole page"));
    connect(fit, &QToolButton::clicked, this, &ReportPreview::zoomToFit);
    bar->addSpacing(16);

    m_first = addButton(
        QStringLiteral("ButtonFirstPage"), m_text(10620), s->standardIcon(QStyle::SP_MediaSkipBackward), m_text(10620));
    connect(m_first, &QToolButton::clicked, this, [this] { showPage(0); });
    m_previous = addButton(QStringLiteral("ButtonPreviousPage"), m_text(10630),
        s->standardIcon(QStyle::SP_MediaSeekBackward), m_text(10630));
    m_previous->setShortcut(QKeySequence(Qt::Key_PageUp));
    connect(m_previous, &QToolButton::clicked, this, [this] { showPage(m_page - 1); });
    m_pageNumber = new QSpinBox(m_toolBar);
    m_pageNumber->setObjectName(QStringLiteral("SpinBoxPage"));
    // At least 1, so the range stays valid for a report with no pages.
    m_pageNumber->setRange(1, std::max(1, m_report.pageCount()));
    m_pageNumber->setSuffix(QStringLiteral(" / %1").arg(m_report.pageCount()));
    // valueChanged fires only when typing is finished or the arrows are used, so typing 12 does
    // not first show page 1.
    m_pageNumber->setKeyboardTracking(false);
    connect(m_pageNumber, &QSpinBox::valueChanged, this, [this](int value) { showPage(value - 1); });
    bar->addWidget(m_pageNumber);
    m_next = addButton(
        QStringLiteral("ButtonNextPage"), m_text(10640), s->standardIcon(QStyle::SP_MediaSeekForward), m_text(10640));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    connect(m_next, &QToolButton::clicked, this, [this] { showPage(m_page + 1); });
    m_last = addButton(
        QStringLiteral("ButtonLastPage"), m_text(10650), s->standardIcon(QStyle::SP_MediaSkipForward), m_text(10650));
    connect(m_last, &QToolButton::clicked, this, [this] { showPage(m_report.pageCount() - 1); });
    bar->addStretch();
    QToolButton *close = addButton(QStringLiteral("ButtonClose"), m_text(5530),
        s->standardIcon(QStyle::SP_DialogCloseButton), tr("Close the preview"));
    connect(close, &QToolButton::clicked, this, &QDialog::accept);

    m_pageImage = new QLabel;
    m_pageImage->setObjectName(QStringLiteral("LabelPreviewPage"));
    m_pageImage->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollAreaPreview"));
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_pageImage);
    // The filter sees the viewport's resizes, which re-render the page in fit mode.
    m_scroll->viewport()->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_scroll, 1);
    resize(1000, 760);
    // Called last, since renderPage and updateControls use every control created above.
    renderPage();
}

ReportPreview::~ReportPreview() = default;

QToolButton *ReportPreview::addButton(
    const QString &name, const QString &text, const QIcon &icon, const QString &toolTip)
{
    auto *b = new QToolButton(m_toolBar);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(toolTip);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    b->setAutoRaise(true);
    // The tool bar's layout is the QHBoxLayout made in the constructor before the first button.
    static_cast<QHBoxLayout *>(m_toolBar->layout())->addWidget(b);
    return b;
}

void ReportPreview::showPage(int page)
{
    // Out-of-range pages are clamped, so Previous on the first page gives page 0 again. For the
    // same page only the controls are refreshed, which also puts the page box back on the shown
    // page.
    page = std::clamp(page, 0, std::max(0, m_report.pageCount() - 1));
    if (page == m_page)
        return updateControls();
    m_page = page;
    renderPage();
    // A new page is shown from its top.
    m_scroll->verticalScrollBar()->setValue(0);
}

void ReportPreview::setZoom(double zoom)
{
    // Any explicit zoom leaves fit mode. Example: from 1.0, two zoomIns give 1.5625; zoomOut from
    // 0.3 gives 0.24, clamped to 0.25.
    m_fit = false;
    m_zoom = std::clamp(zoom, MinZoom, MaxZoom);
    renderPage();
}

void ReportPreview::zoomIn()
{
    setZoom(m_zoom * ZoomStep);
}

void ReportPreview::zoomOut()
{
    setZoom(m_zoom / ZoomStep);
}

void ReportPreview::zoomToFit()
{
    m_fit = true;
    renderPage();
}

double ReportPreview::fitZoom() const
{
    // The whole sheet including margins, since the rendered image shows the whole page.
    const QSizeF paper = m_report.pageLayout.fullRect(QPageLayout::Millimeter).size();
    const double screenDotsPerMm = logicalDpiX() / 25.4;
    // 8 pixels less than the viewport each way leave a border around the page.
    const QSize room = m_scroll->viewport()->size() - QSize(8, 8);
    // The smaller of the two ratios, so the whole page fits. At 96 dpi (3.78 dots per mm), A4
    // portrait in a room of 992 × 692 gives 992 / 794 ≈ 1.25 and 692 / 1123 ≈ 0.62, so 0.62 is
    // taken.
    const double zoom = std::min(
        room.width() / (paper.width() * screenDotsPerMm), room.height() / (paper.height() * screenDotsPerMm));
    return std::clamp(zoom, MinZoom, MaxZoom);
}

bool ReportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Only in fit mode; the event is passed on, not consumed.
    if (m_fit && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        renderPage();
    return QDialog::eventFilter(watched, event);
}

void ReportPreview::renderPage()
{
    if (m_fit)
        m_zoom = fitZoom();
    // With no pages nothing is drawn and the label stays empty, but the controls are still
    // updated.
    if (m_report.pageCount() > 0) {
        // Rendered in device pixels and then marked with the ratio. On a 2× screen the image has
        // twice the pixels, yet the label takes its logical size and the page stays sharp.
        const double ratio = devicePixelRatioF();
        // The scale is image pixels per millimetre: logical dots per mm × zoom × pixel ratio.
        QImage image = RenderReportPage(m_report, m_page, logicalDpiX() / 25.4 * m_zoom * ratio);
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(ratio);
        m_pageImage->setPixmap(pixmap);
        m_pageImage->resize(pixmap.deviceIndependentSize().toSize());
    }
    updateControls();
}

void ReportPreview::updateControls()
{
    const int pages = m_report.pageCount();
    m_first->setEnabled(m_page > 0);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
    m_last->setEnabled(m_page + 1 < pages);
    m_zoomIn->setEnabled(m_zoom < MaxZoom);
    m_zoomOut->setEnabled(m_zoom > MinZoom);
    // Blocked, so that setting the value does not emit valueChanged and call showPage again.
    const QSignalBlocker block(m_pageNumber);
    m_pageNumber->setValue(m_page + 1);
}

void ReportPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_report.name);
    printer.setPageLayout(m_report.pageLayout);
    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialogReport"));
    // The dialog offers a page range within the report's pages, and at least 1 to 1.
    dialog.setMinMax(1, std::max(1, m_report.pageCount()));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printOn(printer);
}

void ReportPreview::printOn(QPrinter &printer)
{
    // m_text(1150) labels the cancel button, as it does for the PDF export.
    Progress progress(tr("Printing %1 ...").arg(m_report.name), m_text(1150), this);
    try {
        PrintReport(m_report, printer, progress.callback());
    } catch (const ReportError &e) {
        m_user.warning(windowTitle(), QString::fromStdString(e.what()));
    }
}

void ReportPreview::exportReport(ExportFormat format)
{
    struct Kind {
        QString suffix;
        QString filter;
    };
    const Kind kind = format == ExportFormat::Pdf ? Kind{QStringLiteral("pdf"), tr("PDF file (*.pdf)")}
        : format == ExportFormat::Csv             ? Kind{QStringLiteral("csv"), tr("CSV file (*.csv)")}
        : format == ExportFormat::Text            ? Kind{QStringLiteral("txt"), tr("Text file (*.txt)")}
                                                  : Kind{QStringLiteral("xlsx"), tr("Excel workbook (*.xlsx)")};
    // Suggests the report's name as the file name in the last export folder, e.g. Report.pdf when
    // the name is empty.
    const QString suggestion = QDir(lastFolder()).filePath(fileNameOf(m_report.name) + "." + kind.suffix);
    QString path = m_user.saveFileName(m_text(2560), suggestion, kind.filter);
    if (path.isEmpty())
        return;
    // A name without a suffix gets the format's own; a name with any suffix keeps it.
    if (QFileInfo(path).suffix().isEmpty())
        path += "." + kind.suffix;
    lastFolder() = QFileInfo(path).absolutePath();

    try {
        if (format == ExportFormat::Pdf) {
            // Only PDF gets a progress dialog; it closes when this branch returns.
            Progress progress(tr("Writing %1 ...").arg(QFileInfo(path).fileName()), m_text(1150), this);
            ExportReportPdf(m_report, path, progress.callback());
            return;
        }
        // The other exports write thousands of lines in well under a second.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Restores the cursor on every way out, including a thrown ReportError.
        const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        if (format == ExportFormat::Csv)
            ExportReportCsv(m_report, path);
        else if (format == ExportFormat::Text)
            ExportReportText(m_report, path);
        else
            ExportReportXlsx(m_report, path);
    } catch (const ReportError &e) {
        m_user.warning(windowTitle(), QString::fromStdString(e.what()));
    }
}

} // namespace qv::results
