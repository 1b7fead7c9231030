// The online update check: its schedule and due rule, the request a real
// HTTP server on this machine sees and what each answer does to the status
// bar, the stored date, the timer and error.dat; the proxy the environment
// names; and the links of the title and administration pages, opened through
// the desktop's handlers.

#include "DbTest.h"
#include "ProgramFixture.h"

#include "app/MainStatusBar.h"
#include "app/QuorvaneApplication.h"
#include "app/TFormMain.h"
#include "core/Clock.h"
#include "core/UserInteraction.h"
#include "db/TUsername.h"
#include "maintenance/InternetProxy.h"
#include "maintenance/UpdateCheck.h"
#include "pages/LinkLabel.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

using namespace qv;
using maintenance::ProxyChoice;
using maintenance::UpdateCheck;
using test::Program;

namespace {

// An HTTP server on the loopback address that records each request's head
// and answers with a fixed status and body, or never answers.
class UpdateServer : public QObject {
public:
    UpdateServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    buffer->append(socket->readAll());
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    requests << QString::fromLatin1(buffer->left(end));
                    buffer->clear();
                    if (silent)
                        return; // keeps the connection open, answering nothing
                    socket->write("HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Failed")
                        + "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size())
                        + "\r\nConnection: close\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()); }
    // The request line of each request.
    QStringList requestLines() const
    {
        QStringList lines;
        for (const QString &r : requests)
            lines << r.section(QStringLiteral("\r\n"), 0, 0);
        return lines;
    }

    QStringList requests;
    int status = 200;
    QByteArray body = "0";
    bool silent = false;

private:
    QTcpServer m_server;
};

// Records what the program hands the desktop to open.
class OpenedUrls : public QObject {
    Q_OBJECT
public:
    OpenedUrls()
    {
        for (const char *scheme : Schemes)
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~OpenedUrls() override
    {
        for (const char *scheme : Schemes)
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> urls;

public slots:
    void open(const QUrl &url) { urls << url; }

private:
    static constexpr const char *Schemes[] = {"http", "https", "mailto", "file"};
};

const QDateTime Now(QDate(2026, 12, 11), QTime(9, 30, 0));

void writeSettingsIni(const Program &p, const QString &text)
{
    QFile f(p.dir.settingsIni());
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

// The workstation's row as stored before the start: the check switched on
// or off, its interval, and the last check.
void storeUpdateSettings(const Program &p, int check, int interval, const QDateTime &last)
{
    test::prepare(p,
        {QStringLiteral("INSERT INTO SETTINGS (IDENTIFICATIONNUMBER, SPEECH, UPDATECHECK, UPDATEINTERVALL, "
                        "UPDATEDATE) VALUES ('%1', 'EN', %2, %3, '%4')")
                .arg(p.key())
                .arg(check)
                .arg(interval)
                .arg(last.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")))});
}

QDateTime storedCheckDate(Program &p)
{
    return p.scalar(QStringLiteral("SELECT UPDATEDATE FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%1'").arg(p.key()))
        .toDateTime();
}

int storedColumn(Program &p, const char *column)
{
    return p
        .scalar(QStringLiteral("SELECT %1 FROM SETTINGS WHERE IDENTIFICATIONNUMBER = '%2'")
                    .arg(QLatin1String(column), p.key()))
        .toInt();
}

void showTab(Program &p, const char *tab)
{
    p.tabs()->setCurrentWidget(p.find<QWidget>(tab));
}

} // namespace

class TestUpdateCheck : public QObject {
    Q_OBJECT
private slots:
    void init() { test::resetWindowTest(); }

    // --- The rules without a window

    void proxyList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("protocol");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("server");
        QTest::addColumn<int>("port");
        const QString perProtocol = QStringLiteral("http=proxy1:8080;https=proxy2:8443");
        QTest::newRow("http entry") << perProtocol << 0 << true << "proxy1" << 8080;
        QTest::newRow("https entry") << perProtocol << 1 << true << "proxy2" << 8443;
        QTest::newRow("no ftp entry: the first colon") << perProtocol << 2 << true << "http=proxy1" << 0;
        QTest::newRow("one proxy for http") << "proxy:3128" << 0 << true << "proxy" << 3128;
        QTest::newRow("one proxy for socks") << "proxy:3128" << 4 << true << "proxy" << 3128;
        QTest::newRow("one proxy, index unknown") << "proxy:3128" << 9 << true << "proxy" << 3128;
        QTest::newRow("capitals, blank separated") << "HTTP=Proxy:80 ftp=f:21" << 0 << true << "proxy" << 80;
        QTest::newRow("blank separated, second entry") << "HTTP=Proxy:80 ftp=f:21" << 2 << true << "f" << 21;
        QTest::newRow("entry without port") << "http=p" << 0 << true << "" << 0;
        QTest::newRow("no entry, no colon") << "proxy" << 0 << false << "" << 0;
        QTest::newRow("empty") << "" << 0 << false << "" << 0;
        QTest::newRow("port not a number") << "proxy:abc" << 0 << true << "proxy" << 0;
        QTest::newRow("port too large") << "proxy:70000" << 0 << true << "proxy" << 0;
        QTest::newRow("largest port") << "proxy:65535" << 0 << true << "proxy" << 65535;
    }
    void proxyList()
    {
        QFETCH(QString, list);
        QFETCH(int, protocol);
        QFETCH(bool, ok);
        QFETCH(QString, server);
        QFETCH(int, port);
        const ProxyChoice choice = maintenance::GetInternetProxy(list, protocol);
        QCOMPARE(choice.ok, ok);
        QCOMPARE(choice.server, server);
        QCOMPARE(choice.port, port);
    }

    // The environment's variables as the desktop sets them.
    void proxyOfTheEnvironment_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QStringList>("variables"); // name=value ...
        QTest::addColumn<QString>("proxy"); // host:port, empty for none
        const QString update = QStringLiteral("http://update.quorvane.example/quorvane-6/index.php");
        const QString secure = QStringLiteral("https://update.quorvane.example/quorvane-6/index.php");
        QTest::newRow("none set") << update << QStringList{} << "";
        QTest::newRow("scheme and slash taken off")
            << update << QStringList{"http_proxy=http://proxy.local:3128/"} << "proxy.local:3128";
        QTest::newRow("user and password taken off")
            << update << QStringList{"http_proxy=http://user:secret@proxy.local:8080"} << "proxy.local:8080";
        QTest::newRow("capital name") << update << QStringList{"HTTP_PROXY=proxy.local:81"} << "proxy.local:81";
        QTest::newRow("https has its own")
            << secure << QStringList{"http_proxy=http://plain:1/", "https_proxy=http://secure:2/"} << "secure:2";
        QTest::newRow("https falls back to http") << secure << QStringList{"http_proxy=http://plain:1/"} << "plain:1";
        QTest::newRow("without a port: none") << update << QStringList{"http_proxy=http://proxy.local/"} << "";
        QTest::newRow("no_proxy names the host")
            << update << QStringList{"http_proxy=proxy:1", "no_proxy=localhost,update.quorvane.example"} << "";
        QTest::newRow("no_proxy names the domain")
            << update << QStringList{"http_proxy=proxy:1", "no_proxy=.quorvane.example"} << "";
        QTest::newRow("no_proxy names another domain")
            << update << QStringList{"http_proxy=proxy:1", "NO_PROXY=example.org,vane.example"} << "proxy:1";
        QTest::newRow("no_proxy everything") << update << QStringList{"http_proxy=proxy:1", "no_proxy=*"} << "";
        QTest::newRow("this machine never")
            << QStringLiteral("http://127.0.0.1:8080/") << QStringList{"http_proxy=proxy:1"} << "";
    }
    void proxyOfTheEnvironment()
    {
        QFETCH(QString, url);
        QFETCH(QStringList, variables);
        QFETCH(QString, proxy);
        QMap<QString, QString> environment;
        for (const QString &v : variables)
            environment.insert(v.section(QLatin1Char('='), 0, 0), v.section(QLatin1Char('='), 1));
        const QNetworkProxy chosen = maintenance::proxyForUrl(
            QUrl(url), [&](const char *name) { return environment.value(QString::fromLatin1(name)); });
        if (proxy.isEmpty()) {
            QCOMPARE(chosen.type(), QNetworkProxy::NoProxy);
        } else {
            QCOMPARE(chosen.type(), QNetworkProxy::HttpProxy);
            QCOMPARE(QStringLiteral("%1:%2").arg(chosen.hostName()).arg(chosen.port()), proxy);
        }
    }

    void dueAfterTheInterval_data()
    {
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDateTime>("last");
        QTest::addColumn<bool>("due");
        for (int interval : {7, 31}) {
            const QByteArray tag = QByteArray::number(interval) + " days: ";
            QTest::newRow(tag + "checked just now") << interval << Now << false;
            QTest::newRow(tag + "6 days 23 hours") << interval << Now.addDays(-7).addSecs(3600) << false;
            QTest::newRow(tag + "7 days") << interval << Now.addDays(-7) << (interval == 7);
            QTest::newRow(tag + "29 days") << interval << Now.addDays(-29) << (interval == 7);
            QTest::newRow(tag + "29 days 23 hours") << interval << Now.addDays(-30).addSecs(3600) << (interval == 7);
            QTest::newRow(tag + "30 days") << interval << Now.addDays(-30) << true;
            QTest::newRow(tag + "31 days") << interval << Now.addDays(-31) << true;
            QTest::newRow(tag + "never checked") << interval << QDateTime() << true;
        }
        // A stored interval other than 31 is the 7 days.
        QTest::newRow("12 days counts as 7") << 12 << Now.addDays(-7) << true;
    }
    void dueAfterTheInterval()
    {
        QFETCH(int, interval);
        QFETCH(QDateTime, last);
        QFETCH(bool, due);
        UpdateCheck check(
            QString(), [&] { return last; }, [](const QDateTime &) {});
        check.setIntervalDays(interval);
        QCOMPARE(UpdateCheck::isDue(Now, last, check.intervalDays()), due);
    }

    void addressesAndTheirDefaults()
    {
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("settings.ini"));
        auto a = maintenance::UpdateAddresses::read(ini);
        QCOMPARE(a.url, QStringLiteral("https://update.quorvane.example/"));
        QCOMPARE(a.web, QStringLiteral("https://www.quorvane.example/"));
        QCOMPARE(a.support, QStringLiteral("https://www.quorvane.example/support/"));
        QCOMPARE(a.mail, QStringLiteral("service@quorvane.example"));
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[update]\nurl=http://mirror.example/updates\n[CONTACT]\nWeb=http://w.example/\nMail=m@w.example\n");
        f.close();
        a = maintenance::UpdateAddresses::read(ini);
        // The base address gets its slash; what the file does not name keeps ours.
        QCOMPARE(a.url, QStringLiteral("http://mirror.example/updates/"));
        QCOMPARE(a.web, QStringLiteral("http://w.example/"));
        QCOMPARE(a.support, QStringLiteral("https://www.quorvane.example/support/"));
        QCOMPARE(a.mail, QStringLiteral("m@w.example"));
        UpdateCheck check(
            ini, [] { return QDateTime(); }, [](const QDateTime &) {});
        QCOMPARE(check.requestUrl().toString(),
            QStringLiteral("http://mirror.example/updates/quorvane-6/index.php?version=603"));
    }

    void mailLinkIsEncoded_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QByteArray>("encoded");
        QTest::newRow("caption") << "Quorvane 6.0.3"
                                 << QByteArray("mailto:service@quorvane.example?Subject=Quorvane%206.0.3&Body=");
        QTest::newRow("delimiters and umlauts")
            << "Öl & Co?=#" << QByteArray("mailto:service@quorvane.example?Subject=%C3%96l%20%26%20Co%3F%3D%23&Body=");
    }
    void mailLinkIsEncoded()
    {
        QFETCH(QString, subject);
        QFETCH(QByteArray, encoded);
        QCOMPARE(pages::LinkLabel::mailUrl(QStringLiteral("service@quorvane.example"), subject).toEncoded(), encoded);
    }

    // --- Through the window, with a server on this machine

    // Switched on: the first look 10 seconds after the start, then every 5
    // minutes; the answer "0" records the check, and the next look finds
    // nothing due.
    void noNewerVersionRecordsTheCheck()
    {
        UpdateServer server;
        Program p;
        writeSettingsIni(p, QStringLiteral("[UPDATE]\nUrl=%1\n").arg(server.url()));
        storeUpdateSettings(p, 1, 7, Now.addDays(-8));
        const core::FixedClock clock(Now);
        p.start();
        UpdateCheck &check = p.ws->updateCheck();
        QVERIFY(check.timer().isActive());
        QCOMPARE(check.timer().interval(), UpdateCheck::FirstCheckMs);
        QVERIFY(p.find<QCheckBox>("CheckBoxCheckForUpdate")->isChecked());
        QVERIFY(p.find<QRadioButton>("RadioButtonUpdateCheck7days")->isChecked());

        check.TimerUpdateCheckTimer();
        QCOMPARE(check.timer().interval(), UpdateCheck::RepeatMs);
        QVERIFY(check.timer().isActive());
        QVERIFY(check.requestRunning());
        // The window goes on while the request is on its way.
        QVERIFY(p.window->isVisible());
        QTRY_VERIFY(!check.requestRunning());

        QCOMPARE(server.requestLines(), QStringList{"GET /quorvane-6/index.php?version=603 HTTP/1.1"});
        QVERIFY2(server.requests.first().contains(QStringLiteral("\r\nAccept: text/html, */*"), Qt::CaseInsensitive),
            qPrintable(server.requests.first()));
        QCOMPARE(p.ws->username().LastUpdateCheck, Now);
        QCOMPARE(storedCheckDate(p), Now);
        QVERIFY(!p.find<app::MainStatusBar>("StatusBarMain")->isBlinking());

        check.TimerUpdateCheckTimer();
        QVERIFY(!check.requestRunning());
        QVERIFY(check.timer().isActive());
        QCOMPARE(server.requests.size(), 1);
        QVERIFY2(p.errorLog().isEmpty(), qPrintable(p.errorLog()));
    }

    // Another answer is a newer version: the status bar tells it and blinks,
    // nothing is recorded, so the next look asks again, until the user
    // clicks the bar, which opens the update page and records the check.
    void newerVersionBlinksUntilClicked_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("text without colon") << QString();
        QTest::newRow("text with its colon") << QStringLiteral("Newer version:");
    }
    void newerVersionBlinksUntilClicked()
    {
        QFETCH(QString, text);
        UpdateServer server;
        server.body = "6.0.4\r\n";
        Program p;
        writeSettingsIni(p,
            QStringLiteral("[UPDATE]\nUrl=%1\n[CONTACT]\nSupport=https://support.example/quorvane/\n")
                .arg(server.url()));
        storeUpdateSettings(p, 1, 31, Now.addDays(-45));
        if (!text.isEmpty())
            test::prepare(p, {QStringLiteral("UPDATE SPEECH SET EN_ = '%1' WHERE TAG = 9010").arg(text)});
        const QString shown
            = (text.isEmpty() ? QStringLiteral("New version available:") : text) + QStringLiteral(" 6.0.4");
        const core::FixedClock clock(Now);
        p.start();
        OpenedUrls opened;
        UpdateCheck &check = p.ws->updateCheck();
        app::MainStatusBar *bar = p.find<app::MainStatusBar>("StatusBarMain");

        for (int look = 1; look <= 2; ++look) {
            check.TimerUpdateCheckTimer();
            QTRY_VERIFY(!check.requestRunning());
            QCOMPARE(server.requests.size(), look);
            QCOMPARE(p.statusText(0), shown);
            QCOMPARE(p.statusText(0).count(QLatin1Char(':')), 1);
            QVERIFY(bar->isBlinking());
            QCOMPARE(storedCheckDate(p), Now.addDays(-45));
            QVERIFY(check.timer().isActive());
        }
        QCOMPARE(server.requestLines().last(), QStringLiteral("GET /quorvane-6/index.php?version=603 HTTP/1.1"));
        QVERIFY(opened.urls.isEmpty());

        QTest::mouseClick(p.find<QWidget>("StatusBarMainPanel0"), Qt::LeftButton);
        QVERIFY(!bar->isBlinking());
        QCOMPARE(opened.urls, QList<QUrl>{QUrl(QStringLiteral("https://support.example/quorvane/"))});
        QCOMPARE(storedCheckDate(p), Now);
        QCOMPARE(p.ws->username().LastUpdateCheck, Now);
        // Recorded: nothing due at the next look, and another click opens nothing.
        check.TimerUpdateCheckTimer();
        QVERIFY(!check.requestRunning());
        bar->StartBlinking(QStringLiteral("something else"));
        QTest::mouseClick(p.find<QWidget>("StatusBarMainPanel0"), Qt::LeftButton);
        QCOMPARE(opened.urls.size(), 1);
    }

    // An error records the check, stops the timer for the rest of the run,
    // and is written to error.dat and the debug monitor's status memo.
    void failedCheckStopsForTheRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("HTTP 500") << "status";
        QTest::newRow("no answer within the time-out") << "silent";
        QTest::newRow("nobody listening") << "closed";
    }
    void failedCheckStopsForTheRun()
    {
        QFETCH(QString, kind);
        auto server = std::make_unique<UpdateServer>();
        server->status = 500;
        server->body = "broken";
        server->silent = kind == QLatin1String("silent");
        const QString url = server->url();
        if (kind == QLatin1String("closed"))
            server.reset();
        Program p;
        writeSettingsIni(p, QStringLiteral("[UPDATE]\nUrl=%1\n").arg(url));
        storeUpdateSettings(p, 1, 7, Now.addDays(-10));
        const core::FixedClock clock(Now);
        p.start();
        p.toggleDebugMonitor();
        UpdateCheck &check = p.ws->updateCheck();
        check.setTimeout(300);

        check.TimerUpdateCheckTimer();
        QVERIFY(check.requestRunning());
        // No second request while one is on its way.
        check.TimerUpdateCheckTimer();
        QTRY_VERIFY_WITH_TIMEOUT(!check.requestRunning(), 20000);
        if (server)
            QCOMPARE(server->requests.size(), 1);
        QVERIFY(!check.timer().isActive());
        QCOMPARE(storedCheckDate(p), Now);
        QVERIFY(!p.find<app::MainStatusBar>("StatusBarMain")->isBlinking());
        const QString log = p.errorLog();
        QVERIFY2(log.contains(QStringLiteral("Update check: ")), qPrintable(log));
        if (kind == QLatin1String("silent"))
            QVERIFY2(log.contains(QStringLiteral("no answer")), qPrintable(log));
        const QString memo = p.find<QPlainTextEdit>("MemoStatus")->toPlainText();
        QVERIFY2(memo.contains(QStringLiteral("Update check: ")), qPrintable(memo));
    }

    // The interval buttons store their days, and the next look follows them.
    void intervalButtonsApplyAtTheNextLook()
    {
        UpdateServer server;
        Program p;
        writeSettingsIni(p, QStringLiteral("[UPDATE]\nUrl=%1\n").arg(server.url()));
        // Any stored interval but 31 shows the 7 days; the start writes nothing back.
        storeUpdateSettings(p, 1, 12, Now.addDays(-10));
        const core::FixedClock clock(Now);
        p.start();
        showTab(p, "TabSheetAdministration");
        auto *days7 = p.find<QRadioButton>("RadioButtonUpdateCheck7days");
        auto *days31 = p.find<QRadioButton>("RadioButtonUpdateCheck31days");
        QVERIFY(days7->isChecked());
        QCOMPARE(storedColumn(p, "UPDATEINTERVALL"), 12);
        UpdateCheck &check = p.ws->updateCheck();

        days31->click();
        QCOMPARE(storedColumn(p, "UPDATEINTERVALL"), 31);
        check.TimerUpdateCheckTimer();
        QVERIFY(!check.requestRunning()); // 10 days: not due with 31

        days7->click();
        QCOMPARE(storedColumn(p, "UPDATEINTERVALL"), 7);
        check.TimerUpdateCheckTimer();
        QVERIFY(check.requestRunning());
        QTRY_VERIFY(!check.requestRunning());
        QCOMPARE(server.requests.size(), 1);
    }

    // Unticking stops the timer at once; ticking starts it for a first look
    // 10 seconds later. Closing the window stops it.
    void checkBoxSwitchesTheTimer()
    {
        Program p;
        storeUpdateSettings(p, 0, 7, Now.addDays(-1));
        p.start();
        showTab(p, "TabSheetAdministration");
        auto *box = p.find<QCheckBox>("CheckBoxCheckForUpdate");
        UpdateCheck &check = p.ws->updateCheck();
        QVERIFY(!box->isChecked());
        QVERIFY(!check.timer().isActive());

        box->click();
        QCOMPARE(storedColumn(p, "UPDATECHECK"), 1);
        QVERIFY(check.timer().isActive());
        QCOMPARE(check.timer().interval(), UpdateCheck::FirstCheckMs);
        check.TimerUpdateCheckTimer();
        QCOMPARE(check.timer().interval(), UpdateCheck::RepeatMs);

        box->click();
        QCOMPARE(storedColumn(p, "UPDATECHECK"), 0);
        QVERIFY(!check.timer().isActive());

        box->click();
        QVERIFY(check.timer().isActive());
        QCOMPARE(check.timer().interval(), UpdateCheck::FirstCheckMs);

        core::UserInteraction::setNextAnswer(true);
        QVERIFY(p.window->close());
        QVERIFY(!check.timer().isActive());
    }

    // The folders open in the file manager, the web pages in the browser and
    // the mail address in the mail program; the pointer and the caption show
    // that they are links.
    void linksOpenWithTheDesktop_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("web");
        QTest::newRow("program folder") << "TabSheetAdministration"
                                        << "LabelProgrammverzeichnis" << false;
        QTest::newRow("data folder") << "TabSheetAdministration"
                                     << "LabelUserDir" << false;
        QTest::newRow("support page") << "TabSheetAdministration"
                                      << "LabelOnlineUpdate" << true;
        QTest::newRow("home page") << "TabSheetQuorvane"
                                   << "LabelUrl" << true;
        QTest::newRow("mail") << "TabSheetQuorvane"
                              << "LabelMailto" << true;
    }
    void linksOpenWithTheDesktop()
    {
        QFETCH(QString, tab);
        QFETCH(QString, label);
        QFETCH(bool, web);
        Program p;
        writeSettingsIni(p,
            QStringLiteral("[CONTACT]\nWeb=https://web.example/\nSupport=https://web.example/help/\n"
                           "Mail=help@web.example\n"));
        p.start();
        const QMap<QString, QUrl> expected{
            {QStringLiteral("LabelProgrammverzeichnis"), QUrl::fromLocalFile(p.ws->directories().ExeProgramDirectory)},
            {QStringLiteral("LabelUserDir"), QUrl::fromLocalFile(p.dir.path())},
            {QStringLiteral("LabelOnlineUpdate"), QUrl(QStringLiteral("https://web.example/help/"))},
            {QStringLiteral("LabelUrl"), QUrl(QStringLiteral("https://web.example/"))},
            {QStringLiteral("LabelMailto"),
                QUrl::fromEncoded("mailto:help@web.example?Subject=Quorvane%206.0.3&Body=")},
        };
        showTab(p, qPrintable(tab));
        auto *link = p.find<QLabel>(qPrintable(label));
        QVERIFY(link->isVisible());
        QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(link->font().underline(), web);
        QVERIFY(!link->font().bold());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(link, &enter);
        QVERIFY(link->font().bold());
        QCOMPARE(link->font().underline(), web);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(link, &leave);
        QVERIFY(!link->font().bold());

        OpenedUrls opened;
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(opened.urls.size(), 1);
        QCOMPARE(opened.urls.first().toEncoded(), expected.value(label).toEncoded());
        // The folder and web labels show what they open.
        if (label != QLatin1String("LabelMailto"))
            QCOMPARE(link->text(),
                expected.value(label).isLocalFile() ? expected.value(label).toLocalFile()
                                                    : expected.value(label).toString());
    }
};

int main(int argc, char **argv)
{
    app::QuorvaneApplication application(argc, argv);
    application.setAttribute(Qt::AA_Use96Dpi, true);
    TestUpdateCheck test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_updatecheck.moc"
