// The main window's shell services: the status bar, the debug monitor, the
// error log and the display language.

#include "app/TFormMain.h"

#include "app/MainStatusBar.h"
#include "app/MainTrayIcon.h"
#include "app/PageLog.h"
#include "app/PageQuorvane.h"
#include "app/Workstation.h"
#include "core/Clock.h"
#include "core/HelpDocument.h"
#include "device/DeviceLink.h"
#include "language/TaggedTexts.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace qv::app {

namespace {
QString timed(const QString &value)
{
    return qv::core::Clock::now().toString(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral(" # ") + value;
}
} // namespace

// --- Status bar, debug monitor, error log ---------------------------------------

void TFormMain::StatusAnzeige(int position, const QString &value)
{
    StatusBarMain->setText(position, value);
}

void TFormMain::StatusAnzeigeWithReason(int position, const QString &value, const QString &reason)
{
    StatusBarMain->setText(position, value, reason);
}

void TFormMain::DebugAnzeigeLog(const QString &value, bool clock)
{
    TabSheetLog->appendDebugLine(clock ? timed(value) : value);
}

void TFormMain::StatusDebugAnzeige(const QString &value)
{
    TabSheetLog->appendStatusLine(timed(value));
}

void TFormMain::StatusMonitorLine(const QString &line)
{
    TabSheetLog->appendStatusLine(line);
}

void TFormMain::ToggleDebugMonitor()
{
    m_debugMonitorActive = !m_debugMonitorActive;
    m_ws.link().setDebugMonitorActive(m_debugMonitorActive);
    setPageVisible(TabSheetLog, m_debugMonitorActive);
    TabSheetQuorvane->setDebugMonitorShown(m_debugMonitorActive);
    AdjustTabWidth();
}

void TFormMain::toggleDebugMonitorRunning()
{
    m_debugMonitorActive = !m_debugMonitorActive;
    m_ws.link().setDebugMonitorActive(m_debugMonitorActive);
    TabSheetLog->setMonitorRunning(m_debugMonitorActive);
    TabSheetQuorvane->setDebugMonitorShown(m_debugMonitorActive);
}

void TFormMain::noticeUnwritableSettingsFolder()
{
    // settings.ini and error.dat live in the settings folder; the program
    // does not create it, but says so where it cannot write there.
    const QString folder = m_ws.directories().UserDataDirectory;
    const QFileInfo settingsFolder(folder);
    if (!settingsFolder.isDir() || !settingsFolder.isWritable()) {
        qWarning().noquote() << QStringLiteral("Cannot write the settings folder ") + folder;
        // In English until the texts are read; showTexts places it anew.
        placeSettingsFolderNotice(
            QStringLiteral("settings folder not writable"), QStringLiteral("Cannot write the settings folder"));
    }
}

void TFormMain::placeSettingsFolderNotice(const QString &text, const QString &toolTip)
{
    m_settingsFolderNotice = text;
    StatusBarMain->setNotice(text, toolTip + QLatin1Char(' ') + m_ws.directories().UserDataDirectory);
}

void TFormMain::WriteErrorLog(const QString &line)
{
    m_ws.WriteErrorLog(line);
}

// What the link tells the window's own parts (the status bar and the debug
// monitor) arrives here on the window's thread, queued.
void TFormMain::connectLink()
{
    using qv::device::DeviceLink;
    connect(&m_ws.link(), &DeviceLink::statusText, this, &TFormMain::StatusAnzeige);
    connect(&m_ws.link(), &DeviceLink::debugLine, this, [this](const QString &line) {
        if (m_debugMonitorActive)
            DebugAnzeigeLog(line, false);
    });
    connect(&m_ws.link(), &DeviceLink::statusMonitorLine, this, [this](const QString &line) {
        if (m_debugMonitorActive)
            StatusMonitorLine(line);
    });
}

void TFormMain::showTankWarnings(const QStringList &crossed, const QStringList &low)
{
    if (!crossed.isEmpty())
        TrayIcon->showWarning(Caption, crossed.join(QLatin1Char('\n')));
    StatusBarMain->setTankWarning(
        low.isEmpty() ? QString() : (crossed.isEmpty() ? low.first() : crossed.last()), low.join(QLatin1Char('\n')));
}

// --- Display language ---------------------------------------------------------------

void TFormMain::SetDisplayedSpeech()
{
    m_ws.texts().reload();
}

void TFormMain::showTexts()
{
    const qv::core::TextCatalogue &texts = m_ws.texts().catalogue();
    // The captions of every tagged control, then what each page places
    // itself (captions that depend on state, colons, value labels that
    // follow their captions).
    qv::language::TaggedTexts::apply(this, texts);
    if (!m_settingsFolderNotice.isEmpty() && StatusBarMain->text(0) == m_settingsFolderNotice)
        placeSettingsFolderNotice(texts.text(10520), texts.text(10530));
    for (qv::pages::Page *page : pages())
        page->placeTexts();
    qv::pages::fitCaptionsToText(this);
}

void TFormMain::OpenHelp()
{
    const QString manual = qv::core::HelpDocument(m_ws.directories().ExeProgramDirectory, m_ws.username().Speech);
    if (manual.isEmpty()) {
        m_user.information(windowTitle(), m_ws.text(NoManualTag));
        return;
    }
    // Without a program for PDF files the desktop would open nothing, and
    // say nothing: the user learns where the manual lies instead.
    if (qv::core::DefaultPdfViewer().isEmpty()) {
        m_user.information(windowTitle(), m_ws.text(NoPdfViewerTag).arg(QDir::toNativeSeparators(manual)));
        return;
    }
    // The viewer runs on its own; the window does not wait for it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(manual)))
        m_user.error(QStringLiteral("Quorvane"), QStringLiteral("Unable to open PDF file !"));
}

void TFormMain::SwitchToNextLanguage()
{
    try {
        m_ws.texts().showNextLanguage(m_ws.languages().columns());
    } catch (const std::exception &) {
        // A failed switch leaves the captions as they were.
    }
}

} // namespace qv::app
