#pragma once

#include "core/UserInteraction.h" // TextLookup
#include "results/ReportDocument.h"

#include <QDialog>

class QLabel;
class QPrinter;
class QScrollArea;
class QSpinBox;
class QToolButton;

namespace qv::results {

// The modal preview of a laid-out report: one page at a time, zoom in, out
// and to the whole page, first/previous/next/last page, printing through the
// system's print dialog, and the exports to PDF, CSV, text and Excel. File
// names are asked through the program's UserInteraction, so tests can give
// them. The preview keeps its own copy of the report; only the page shown is
// drawn, so a report of thousands of pages opens as fast as one of one page.
// Its captions come from text, the display language's texts: it is made
// anew for every report, so it always shows the language of the moment.
class ReportPreview : public QDialog {
    Q_OBJECT
public:
    ReportPreview(
        ReportDocument report, qv::core::UserInteraction &user, qv::core::TextLookup text, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportDocument &report() const { return m_report; }
    int currentPage() const { return m_page; } // 0-based
    // 1.0 shows the page at its real size on the screen.
    double zoom() const { return m_zoom; }

    void showPage(int page);
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    // Zooms so that the whole page fits, and keeps it fitting as the window
    // is resized, until the user zooms in or out.
    void zoomToFit();

    // The print dialog, then the printout.
    void print();
    // The printout on a printer set up already (what print() does after the
    // dialog), with a progress dialog that can stop it.
    void printOn(QPrinter &printer);

    enum class ExportFormat { Pdf, Csv, Text, Excel };
    // Asks for a file name (the report's name in the last folder used as the
    // suggestion) and writes the file; a failure is shown as a warning.
    void exportReport(ExportFormat format);

protected:
    // Keeps a fitted page fitting whenever the room for it changes: the
    // window is resized, shown for the first time, or scroll bars come or go.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *addButton(const QString &name, const QString &text, const QIcon &icon, const QString &toolTip);
    void renderPage();
    void updateControls();
    double fitZoom() const;

    ReportDocument m_report;
    qv::core::UserInteraction &m_user;
    qv::core::TextLookup m_text;
    int m_page = 0;
    double m_zoom = 1.0;
    bool m_fit = true;

    QScrollArea *m_scroll = nullptr;
    QLabel *m_pageImage = nullptr;
    QSpinBox *m_pageNumber = nullptr;
    QToolButton *m_first = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_last = nullptr;
    QToolButton *m_zoomIn = nullptr;
    QToolButton *m_zoomOut = nullptr;
    QWidget *m_toolBar = nullptr;
};

} // namespace qv::results
