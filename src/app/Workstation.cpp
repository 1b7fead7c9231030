#include "app/Workstation.h"

#include "core/Clock.h"
#include "core/ErrorLog.h"
#include "core/HandlerErrors.h"
#include "device/DeviceLink.h"
#include "maintenance/UpdateCheck.h"

#include <QDebug>

namespace qv::app {

Workstation::Workstation(const QString &programFile, double linkTimeScale, QObject *parent)
    : QObject(parent),
      m_dirs(qv::core::Directories::resolve(programFile)),
      m_options(m_db, m_username, settingsIniFile()),
      m_dispensings(m_db.connection()),
      m_languages(m_db.connection()),
      m_texts(m_db.connection(), m_username),
      m_tanks(m_db),
      m_masterData(m_db),
      m_printingSchedule(m_db, m_username.Printing),
      m_adminPasswords(m_db, m_username)
{
    m_username.Backup.BackupDirectory = m_dirs.BackupDirectory;
    m_updateCheck = std::make_unique<qv::maintenance::UpdateCheck>(
        settingsIniFile(), [this] { return m_username.LastUpdateCheck; },
        [this](const QDateTime &when) {
            try {
                m_options.storeLastUpdateCheck(when);
            } catch (const std::exception &e) {
                // Not stored: this run does not ask again before the interval.
                m_username.LastUpdateCheck = when;
                WriteErrorLog(QStringLiteral("Update check: ") + QString::fromUtf8(e.what()));
            }
        });
    // Only a daily backup that succeeded counts as the day's.
    m_backups.setStoreLastBackup([this](const QDateTime &when) { m_options.storeLastBackup(when); });
    m_link = std::make_unique<qv::device::DeviceLink>(m_dirs.UserDataDirectory, linkTimeScale);
    connectLink();

    // The link decides and shows with a copy of the options and the texts.
    connect(&m_options, &qv::db::WorkstationOptions::changed, this, [this](qv::db::WorkstationOptions::Option option) {
        // The display language chosen: its texts are read once, here.
        if (option == qv::db::WorkstationOptions::Option::Speech)
            m_texts.reload();
        handOptionsToLink();
    });
    connect(&m_texts, &qv::language::DisplayTexts::changed, this, &Workstation::handOptionsToLink);
    connect(&m_languages, &qv::language::SpeechLanguages::textsImported, this, [this](const QString &code) {
        if (code == m_username.Speech)
            m_texts.reload();
    });

    // Errors that escape a handler go to error.dat; the program goes on.
    qv::core::HandlerErrors::setSink([this](QObject *sender, const std::exception *error, const char *kind) {
        HandleException(sender, error, kind);
    });
}

Workstation::~Workstation()
{
    m_link.reset();
    qv::core::HandlerErrors::setSink({});
}

QString Workstation::settingsIniFile() const
{
    return m_dirs.UserDataDirectory + QStringLiteral("settings.ini");
}

// What the link tells the orders table and the error log arrives here on
// this thread, queued; what it tells the window, the window hears itself.
void Workstation::connectLink()
{
    using qv::device::DeviceLink;
    // A text file's import keeps the line quiet while the texts change.
    m_languages.setLinkPause([link = m_link.get()] {
        const qv::device::TFormConnection::Pause pause = link->pausePolling();
        return std::function<void()>([link, pause] { link->resumePolling(pause); });
    });
    // What the link wrote reaches the pages as the orders table's signals.
    connect(m_link.get(), &DeviceLink::tableDataChanged, &m_dispensings, &qv::db::DispensingTable::announceLinkChange);
    connect(m_link.get(), &DeviceLink::openOrdersChanged, &m_dispensings, &qv::db::DispensingTable::ordersChanged);
    connect(m_link.get(), &DeviceLink::errorOccurred, this, [this](const QString &line) {
        qWarning().noquote() << line;
        WriteErrorLog(line);
    });
    // New and deleted orders reach every online controller.
    connect(&m_dispensings, &qv::db::DispensingTable::orderTextAnnounced, m_link.get(), &DeviceLink::NewOrderData);
}

void Workstation::handOptionsToLink()
{
    const qv::core::TextCatalogue &texts = m_texts.catalogue();
    qv::device::OrderStatusTexts orderTexts;
    qv::core::PortTexts portTexts;
    // Before the first texts are read (no database yet) the link keeps its English ones.
    if (!texts.isEmpty()) {
        orderTexts = {texts.TEXT_LINK_CHECK, texts.TEXT_LINK_ENABLE, texts.TEXT_LINK_REFUSE, texts.TEXT_LINK_ACTIVE,
            texts.TEXT_LINK_DISPENSE, texts.TEXT_LINK_FINISHED};
        portTexts = qv::core::PortTexts::from(texts);
    }
    m_link->setOptions({m_username, texts.TEXT_STATUS_CONNECT, texts.TEXT_STATUS_NOT_CONNECT, orderTexts, portTexts});
}

void Workstation::WriteErrorLog(const QString &line)
{
    try {
        qv::core::WriteErrorLog(m_dirs.UserDataDirectory + QStringLiteral("error.dat"), line, qv::core::Clock::now());
    } catch (const std::exception &e) {
        // Nowhere left to record it but the console.
        qCritical().noquote() << line << "(error.dat:" << e.what() << ")";
    }
}

void Workstation::HandleException(QObject *sender, const std::exception *error, const char *kind)
{
    const QString line = qv::core::ErrorLine(sender, error, kind);
    qWarning().noquote() << line;
    WriteErrorLog(line);
}

} // namespace qv::app
