/*
 * Keeps two plain-text logs, the debug log and the status log, each capped at MonitorLines blocks.
 * Outside callers fill them through appendDebugLine and appendStatusLine, and the page's buttons
 * copy or clear them. The stop and close buttons only emit signals for the window to act on. The
 * save-log box is wired twice: every toggle reaches the link's SetWriteLog, while only a user
 * click stores the choice in the workstation options. setCommunicationLog sets the box with its
 * signals blocked and tells the link itself, so loading the stored value never writes it back.
 */
#include "app/PageLog.h"

#include "ui_PageLog.h"

#include "core/HandlerErrors.h"
#include "db/WorkstationOptions.h"
#include "device/DeviceLink.h"
#include "language/SpeechTable.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextDocument>

namespace qv::app {

PageLog::PageLog(const qv::pages::PageContext &context, qv::device::DeviceLink &link, QWidget *parent)
    : Page(context, parent), ui(std::make_unique<Ui::PageLog>()), m_link(link)
{
    ui->setupUi(this);
    // Once a log holds 5000 blocks, each appended line removes the first one; appendDebugLine
    // relies on this to keep its scroll position.
    ui->MemoDEBUG->setMaximumBlockCount(MonitorLines);
    ui->MemoStatus->setMaximumBlockCount(MonitorLines);
    connect(ui->ButtonDebugCopy, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDebugCopy, this, &PageLog::ButtonDebugCopyClick));
    connect(ui->ButtonDebugClear, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDebugClear, this, &PageLog::ButtonDebugClearClick));
    connect(ui->ButtonDebugStop, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonDebugStop, this, &PageLog::monitorStopToggled));
    connect(ui->ButtonCloseDebugWindows, &QPushButton::clicked, this,
        qv::core::guarded(ui->ButtonCloseDebugWindows, this, &PageLog::closeRequested));
    // Any change of the box, by a click or by code, switches the link's log writing.
    connect(ui->CheckBoxSaveLOG, &QCheckBox::toggled, this,
        qv::core::guarded(ui->CheckBoxSaveLOG, &link, &qv::device::DeviceLink::SetWriteLog));
    // The box shows what is stored; only the user's click stores.
    connect(ui->CheckBoxSaveLOG, &QCheckBox::clicked, this, qv::core::guarded(ui->CheckBoxSaveLOG, [this] {
        this->context().options.storeCommunicationLog(ui->CheckBoxSaveLOG->isChecked());
    }));
}

PageLog::~PageLog() = default;

void PageLog::appendDebugLine(const QString &line)
{
    // Without auto scrolling the view stays on the lines the user left it
    // on; once the log is full, each new line drops the oldest one, and the
    // position (counted in lines) moves up with it.
    QScrollBar *bar = ui->MemoDEBUG->verticalScrollBar();
    const QTextDocument *log = ui->MemoDEBUG->document();
    const bool follow = ui->CheckBoxScolling->isChecked();
    const int position = bar->value();
    // An empty document still reports one block. It is counted as zero lines so that the first
    // append does not look like a dropped line.
    const int lines = log->isEmpty() ? 0 : log->blockCount();
    ui->MemoDEBUG->appendPlainText(line);
    // For example, a full log of 5000 lines with the view at 1200: the append makes 5001, the cap
    // trims it to 5000, dropped = 5000 + 1 - 5000 = 1, and the view moves to 1199 so the same
    // lines stay in sight.
    const int dropped = lines + 1 - log->blockCount();
    if (follow)
        bar->setValue(bar->maximum());
    else
        bar->setValue(qMax(0, position - dropped));
}

void PageLog::appendStatusLine(const QString &line)
{
    ui->MemoStatus->appendPlainText(line);
}

void PageLog::ButtonDebugCopyClick()
{
    // The debug text comes first, then the status text, each followed by a newline only when it is
    // not empty; with both logs empty the clipboard gets an empty string.
    QString text = ui->MemoDEBUG->toPlainText();
    if (!text.isEmpty())
        text += QLatin1Char('\n');
    text += ui->MemoStatus->toPlainText();
    if (!ui->MemoStatus->toPlainText().isEmpty())
        text += QLatin1Char('\n');
    QGuiApplication::clipboard()->setText(text);
}

void PageLog::ButtonDebugClearClick()
{
    ui->MemoDEBUG->clear();
    ui->MemoStatus->clear();
}

void PageLog::setMonitorRunning(bool running)
{
    ui->ButtonDebugStop->setText(running ? context().texts.TEXT_STOP : context().texts.TEXT_START);
}

void PageLog::setCommunicationLog(bool on)
{
    {
        // The blocker keeps toggled from reaching the link here, so the link is told exactly once,
        // below. setChecked never emits clicked, so nothing is stored either.
        const QSignalBlocker blocker(ui->CheckBoxSaveLOG);
        ui->CheckBoxSaveLOG->setChecked(on);
    }
    // The link takes the switch whether or not the box changed.
    m_link.SetWriteLog(on);
}

} // namespace qv::app
