/*
 * Runs the periodic online update check. A QTimer tick uses isDue to decide whether a check is
 * due. startRequest then sends one GET through the owned network manager and starts a single-shot
 * time-out timer. replyFinished turns the reply into upToDate, newerVersion or checkFailed.
 * m_reply marks a request as on its way: ticks skip while it is set, and replyFinished, the
 * time-out lambda and the destructor each check it first. A finished check is stored through the
 * storeCheckDate callback, except a newer version, which is stored only when newerVersionSeen is
 * called.
 */
#include "maintenance/UpdateCheck.h"

#include "core/Clock.h"
#include "core/IniFile.h"
#include "maintenance/InternetProxy.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <cstdlib>

namespace qv::maintenance {

namespace {

// An entry that is missing or holds only blanks yields def; otherwise the trimmed value is used.
QString readAddress(const QString &file, const char *section, const char *key, const QString &def)
{
    const QString value
        = qv::core::IniReadString(file, QString::fromLatin1(section), QString::fromLatin1(key), QString()).trimmed();
    return value.isEmpty() ? def : value;
}

// This program's version without its points: "603" for 6.0.3.
QString versionNumber()
{
    return QStringLiteral(QV_VERSION).remove(QLatin1Char('.'));
}

} // namespace

UpdateAddresses UpdateAddresses::read(const QString &settingsIniFile)
{
    UpdateAddresses a;
    a.url = readAddress(settingsIniFile, "UPDATE", "Url", DefaultUrl);
    // requestUrl appends its path directly, so a Url written without a trailing slash gets one
    // here.
    if (!a.url.endsWith(QLatin1Char('/')))
        a.url += QLatin1Char('/');
    a.web = readAddress(settingsIniFile, "CONTACT", "Web", DefaultWeb);
    a.support = readAddress(settingsIniFile, "CONTACT", "Support", DefaultSupport);
    a.mail = readAddress(settingsIniFile, "CONTACT", "Mail", DefaultMail);
    return a;
}

UpdateCheck::UpdateCheck(const QString &settingsIniFile, std::function<QDateTime()> lastCheck,
    std::function<void(const QDateTime &)> storeCheckDate, QObject *parent)
    : QObject(parent),
      m_settingsIniFile(settingsIniFile),
      m_lastCheck(std::move(lastCheck)),
      m_storeCheckDate(std::move(storeCheckDate)),
      m_network(new QNetworkAccessManager(this))
{
    TimerUpdateCheck.setObjectName(QStringLiteral("TimerUpdateCheck"));
    TimerUpdateCheck.setInterval(FirstCheckMs);
    connect(&TimerUpdateCheck, &QTimer::timeout, this, &UpdateCheck::TimerUpdateCheckTimer);
    m_timeout.setSingleShot(true);
    // The time-out only flags the reply and aborts it; the abort makes the reply emit finished,
    // and replyFinished reports the failure through m_timedOut.
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        // The reply may have finished and been cleared already, or deleted, which also nulls the
        // QPointer.
        if (!m_reply)
            return;
        m_timedOut = true;
        m_reply->abort();
    });
}

UpdateCheck::~UpdateCheck()
{
    // A request still on its way ends unheard.
    if (m_reply) {
        // Disconnecting first keeps the finished signal that abort emits from reaching
        // replyFinished while this object is being destroyed.
        disconnect(m_reply, nullptr, this, nullptr);
        m_reply->abort();
    }
}

void UpdateCheck::schedule(bool on)
{
    TimerUpdateCheck.stop();
    if (on)
        TimerUpdateCheck.start(FirstCheckMs);
}

void UpdateCheck::stop()
{
    TimerUpdateCheck.stop();
}

void UpdateCheck::setIntervalDays(int days)
{
    // Only 31 is kept as it is; 30, 0 or -1 all become 7.
    m_intervalDays = days == 31 ? 31 : 7;
}

bool UpdateCheck::isDue(const QDateTime &now, const QDateTime &lastCheck, int intervalDays)
{
    if (!lastCheck.isValid())
        return true;
    // The absolute difference also counts a last check dated after now. Integer division gives
    // whole days: 6 days 23 hours is 6, so not due at 7; 30 days is due with the 31-day interval.
    const qint64 days = std::llabs(lastCheck.msecsTo(now)) / (24LL * 3600 * 1000);
    return intervalDays == 31 ? days >= 30 : days >= 7;
}

QUrl UpdateCheck::requestUrl() const
{
    // settings.ini is read again at every call, so an edited Url applies to the next request.
    return QUrl(UpdateAddresses::read(m_settingsIniFile).url + QStringLiteral("quorvane-6/index.php?version=")
        + versionNumber());
}

QString UpdateCheck::supportAddress() const
{
    return UpdateAddresses::read(m_settingsIniFile).support;
}

void UpdateCheck::TimerUpdateCheckTimer()
{
    // After the first look, every 5 minutes.
    TimerUpdateCheck.setInterval(RepeatMs);
    // A tick that finds a request running does nothing, so only one request is ever on its way.
    if (m_reply)
        return;
    if (!isDue(qv::core::Clock::now(), m_lastCheck(), m_intervalDays))
        return;
    startRequest();
}

void UpdateCheck::startRequest()
{
    const QUrl url = requestUrl();
    m_network->setProxy(proxyForUrl(url));
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    // Reset before sending, so an earlier time-out cannot mark this reply as failed.
    m_timedOut = false;
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::replyFinished);
    // The current m_timeoutMs is used; a later setTimeout affects only the next request.
    m_timeout.start(m_timeoutMs);
}

void UpdateCheck::replyFinished()
{
    m_timeout.stop();
    QNetworkReply *reply = m_reply;
    // Cleared before any signal is emitted, so requestRunning is false in the receiving slots and
    // a later tick may start a new request.
    m_reply.clear();
    if (!reply)
        return;
    // deleteLater, not delete: this runs inside the reply's own finished signal.
    reply->deleteLater();
    // m_timedOut is tested first because an aborted reply also carries an error; with 15000 ms the
    // message says "within 15 s".
    if (m_timedOut || reply->error() != QNetworkReply::NoError) {
        const QString error = m_timedOut ? QStringLiteral("Update check: no answer from %1 within %2 s")
                                               .arg(reply->url().toString())
                                               .arg(m_timeoutMs / 1000.0)
                                         : QStringLiteral("Update check: ") + reply->errorString();
        // No second try in this run; the next one is due after the interval.
        TimerUpdateCheck.stop();
        recordCheck();
        emit checkFailed(error);
        return;
    }
    const QString answer = QString::fromUtf8(reply->readAll()).trimmed();
    // Only exactly "0" after trimming means up to date; anything else, an empty body included, is
    // passed on as the newer version.
    if (answer == QLatin1String("0")) {
        m_newerVersionPending = false;
        recordCheck();
        emit upToDate();
        return;
    }
    // Not recorded, so the check stays due and every tick asks again until newerVersionSeen
    // records it.
    m_newerVersionPending = true;
    emit newerVersion(answer);
}

bool UpdateCheck::newerVersionSeen()
{
    // A second call, or a call with no pending version, records nothing.
    if (!m_newerVersionPending)
        return false;
    m_newerVersionPending = false;
    recordCheck();
    return true;
}

void UpdateCheck::recordCheck()
{
    m_storeCheckDate(qv::core::Clock::now());
}

} // namespace qv::maintenance
