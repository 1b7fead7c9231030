#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

namespace qv::maintenance {

// The web addresses of settings.ini, with ours where it names none:
// [UPDATE] Url (the update server, ending with "/"), [CONTACT] Web (our
// home page), Support (the support and download page), Mail (the service's
// mail address).
struct UpdateAddresses {
    static inline const QString DefaultUrl = QStringLiteral("https://update.quorvane.example/");
    static inline const QString DefaultWeb = QStringLiteral("https://www.quorvane.example/");
    static inline const QString DefaultSupport = QStringLiteral("https://www.quorvane.example/support/");
    static inline const QString DefaultMail = QStringLiteral("service@quorvane.example");

    QString url = DefaultUrl;
    QString web = DefaultWeb;
    QString support = DefaultSupport;
    QString mail = DefaultMail;

    static UpdateAddresses read(const QString &settingsIniFile);
};

// The workstation's online update check. While it is switched on, a timer
// looks 10 seconds after the start and then every 5 minutes whether a check
// is due (7 or 31 days after the last completed one; the longer interval
// counts from 30 days) and then asks the update server, without waiting,
// whether there is a newer version than this one:
// - the answer "0": none; the check is recorded (storeCheckDate);
// - another answer: the newer version, told by newerVersion(); the check is
//   not recorded, so it asks again at every tick until the user has seen it
//   (newerVersionSeen());
// - an error (no connection, an HTTP error, no answer within the time-out):
//   told by checkFailed(); the check is recorded and the timer stops for the
//   rest of the run.
class UpdateCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int FirstCheckMs = 10'000;
    static constexpr int RepeatMs = 300'000;
    static constexpr int TimeoutMs = 15'000;

    // lastCheck: when the last check was completed; storeCheckDate records a
    // completed check (and makes lastCheck return it).
    UpdateCheck(const QString &settingsIniFile, std::function<QDateTime()> lastCheck,
        std::function<void(const QDateTime &)> storeCheckDate, QObject *parent = nullptr);
    ~UpdateCheck() override;

    // Stops the timer, and starts it for a first look 10 seconds later when on.
    void schedule(bool on);
    void stop();
    // 7 or 31; anything else counts as 7. Applies from the next tick on.
    void setIntervalDays(int days);
    int intervalDays() const { return m_intervalDays; }
    // The time an answer may take before the check counts as failed.
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // The timer's tick: asks the server when a check is due and no request
    // is on its way.
    void TimerUpdateCheckTimer();
    // Whether a check is due: whole days since the last check at least 7,
    // or at least 30 with the 31-day interval. A check never made is due.
    static bool isDue(const QDateTime &now, const QDateTime &lastCheck, int intervalDays);

    // The user has seen the newer version: the check is recorded. Returns
    // whether a newer version was being shown.
    bool newerVersionSeen();
    bool newerVersionPending() const { return m_newerVersionPending; }

    // The address asked: <Url>quorvane-6/index.php?version=603 for 6.0.3.
    QUrl requestUrl() const;
    bool requestRunning() const { return !m_reply.isNull(); }
    const QTimer &timer() const { return TimerUpdateCheck; }
    QString supportAddress() const;

signals:
    void newerVersion(const QString &answer);
    void upToDate();
    void checkFailed(const QString &error);

private:
    void startRequest();
    void replyFinished();
    void recordCheck();

    QString m_settingsIniFile;
    std::function<QDateTime()> m_lastCheck;
    std::function<void(const QDateTime &)> m_storeCheckDate;
    QTimer TimerUpdateCheck;
    QTimer m_timeout;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    int m_intervalDays = 7;
    int m_timeoutMs = TimeoutMs;
    bool m_timedOut = false;
    bool m_newerVersionPending = false;
};

} // namespace qv::maintenance
