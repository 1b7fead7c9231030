// The main window's shell services: the status bar, the debug monitor, the
// error log and the display language.

#include "app/TFormMain.h"

#include "app/MainStatusBar.h"
#include "app/PageLog.h"
#include "app/PageQuorvane.h"
#include "app/QuorvaneApplication.h"
#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/HelpDocument.h"
#include "db/TDatenmodul.h"
#include "device/DeviceLink.h"
#include "language/TaggedTexts.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

#include <memory>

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

QString TFormMain::StatusText(int position) const
{
    return StatusBarMain->text(position);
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
    m_link->setDebugMonitorActive(m_debugMonitorActive);
    setPageVisible(TabSheetLog, m_debugMonitorActive);
    TabSheetQuorvane->setDebugMonitorShown(m_debugMonitorActive);
    AdjustTabWidth();
}

void TFormMain::toggleDebugMonitorRunning()
{
    m_debugMonitorActive = !m_debugMonitorActive;
    m_link->setDebugMonitorActive(m_debugMonitorActive);
    TabSheetLog->setMonitorRunning(m_debugMonitorActive);
    TabSheetQuorvane->setDebugMonitorShown(m_debugMonitorActive);
}

void TFormMain::switchCommunicationLog(bool on)
{
    // The device link takes the switch in every case; the page stores the
    // user's choice.
    m_communicationLog = on;
    m_link->SetWriteLog(on);
}

void TFormMain::WriteErrorLog(const QString &line)
{
    try {
        qv::core::WriteErrorLog(m_dirs.UserDataDirectory + QStringLiteral("error.dat"), line, qv::core::Clock::now());
    } catch (const std::exception &e) {
        // Nowhere left to record it but the console.
        qCritical().noquote() << line << "(error.dat:" << e.what() << ")";
    }
}

void TFormMain::HandleException(QObject *sender, const std::exception *error, const char *kind)
{
    const QString line = QuorvaneApplication::errorLine(sender, error, kind);
    qWarning().noquote() << line;
    WriteErrorLog(line);
}

// --- Display language ---------------------------------------------------------------

QString TFormMain::GetSpeechText(int tag)
{
    return qv::language::SpeechTable(m_db.connection()).GetSpeechText(m_username.Speech, tag);
}

void TFormMain::SetDisplayedSpeech()
{
    // All texts of the language in one statement; the same result as one
    // lookup per tag.
    const auto texts = std::make_shared<const QMap<int, QString>>(
        qv::language::SpeechTable(m_db.connection()).allTexts(m_username.Speech));
    const auto lookup = [texts](int tag) {
        const auto it = texts->constFind(tag);
        return it == texts->constEnd() ? qv::language::SpeechTable::missingText(tag) : *it;
    };
    // The captions of every tagged control, then the shared texts, then
    // what each page places itself (captions that depend on state, colons,
    // value labels that follow their captions).
    qv::language::TaggedTexts::apply(this, lookup);
    m_texts.fill(lookup);
    if (!m_settingsFolderNotice.isEmpty() && StatusText(0) == m_settingsFolderNotice)
        placeSettingsFolderNotice(lookup(10520), lookup(10530));
    for (qv::pages::Page *page : pages())
        page->placeTexts();
    qv::pages::fitCaptionsToText(this);
    // The link's status bar texts follow the language.
    handOptionsToLink();
}

void TFormMain::OpenHelp()
{
    const QString manual = qv::core::HelpDocument(m_dirs.ExeProgramDirectory, m_username.Speech);
    if (manual.isEmpty()) {
        m_user.information(windowTitle(), GetSpeechText(NoManualTag));
        return;
    }
    // The viewer runs on its own; the window does not wait for it.
    QDesktopServices::openUrl(QUrl::fromLocalFile(manual));
}

void TFormMain::SwitchToNextLanguage()
{
    try {
        const QStringList languages = m_languages.columns();
        if (languages.isEmpty())
            return;
        const int current = languages.indexOf(m_username.Speech + QLatin1Char('_'));
        const int next = current < 0 ? 0 : (current + 1) % int(languages.size());
        m_username.Speech = qv::language::SpeechTable::codeOfColumn(languages[next]);
        SetDisplayedSpeech();
    } catch (const std::exception &) {
        // A failed switch leaves the captions as they were.
    }
}

} // namespace qv::app
