/*
 * Picks the HTTP proxy for a URL from environment variables. proxyForUrl first sends hosts of this
 * machine and hosts exempted by no_proxy/NO_PROXY (bypassesProxy) direct, then takes the first
 * non-empty proxy variable for the URL's scheme, reduces it to "server:port" (proxyListOfVariable)
 * and splits that with GetInternetProxy. The one-argument overload reads the process environment;
 * the other takes any lookup function.
 */
#include "maintenance/InternetProxy.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QUrl>

namespace qv::maintenance {

ProxyChoice GetInternetProxy(const QString &proxyList, int protocolIndex)
{
    static const char *const protocols[] = {"http", "https", "ftp", "gopher", "socks"};
    ProxyChoice result;
    if (proxyList.isEmpty())
        return result;
    QString list = proxyList.toLower();
    const QString key = (protocolIndex >= 0 && protocolIndex < int(std::size(protocols))
                                ? QString::fromLatin1(protocols[protocolIndex])
                                : QString())
        + QLatin1Char('=');
    const qsizetype at = list.indexOf(key);
    if (at >= 0) {
        // The protocol's own entry: up to the next entry.
        list = list.mid(at + key.size());
        const qsizetype semicolon = list.indexOf(QLatin1Char(';'));
        // A semicolon ends the entry before a blank does: "http=a:80 https=b:81" asked for http
        // becomes "a:80".
        const qsizetype blank = list.indexOf(QLatin1Char(' '));
        if (semicolon >= 0)
            list.truncate(semicolon);
        else if (blank >= 0)
            list.truncate(blank);
        // Success even without a colon; the server then stays empty, and proxyForUrl treats that
        // as no proxy.
        result.ok = true;
    }
    const qsizetype colon = list.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool number = false;
        const int port = list.mid(colon + 1).toInt(&number);
        // "proxy:abc" gives server "proxy" with port 0.
        result.port = number && port >= 0 && port <= 65535 ? port : 0;
        result.server = list.left(colon);
        result.ok = true;
    }
    return result;
}

QString proxyListOfVariable(const QString &value)
{
    QString list = value.trimmed();
    const qsizetype scheme = list.indexOf(QLatin1String("://"));
    if (scheme >= 0)
        list = list.mid(scheme + 3);
    // The last '@' is used, so "user:p@ss@host:3128" still leaves "host:3128".
    const qsizetype credentials = list.lastIndexOf(QLatin1Char('@'));
    if (credentials >= 0)
        list = list.mid(credentials + 1);
    while (list.endsWith(QLatin1Char('/')))
        list.chop(1);
    return list;
}

bool bypassesProxy(const QString &host, const QString &noProxy)
{
    const QString name = host.toLower();
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    for (QString entry : noProxy.toLower().split(separators, Qt::SkipEmptyParts)) {
        if (entry == QLatin1String("*"))
            return true;
        // A leading dot is dropped, so ".example.com" and "example.com" match alike.
        if (entry.startsWith(QLatin1Char('.')))
            entry.remove(0, 1);
        // The dot before entry keeps "badexample.com" from matching "example.com".
        if (name == entry || name.endsWith(QLatin1Char('.') + entry))
            return true;
    }
    return false;
}

QNetworkProxy proxyForUrl(const QUrl &url, const std::function<QString(const char *)> &variable)
{
    const QString host = url.host();
    const QHostAddress address(host);
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || address.isLoopback())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    // Both spellings are joined, so an exemption in either counts; an empty one only adds a part
    // that split skips.
    const QString noProxy = variable("no_proxy") + QLatin1Char(',') + variable("NO_PROXY");
    if (bypassesProxy(host, noProxy))
        return QNetworkProxy(QNetworkProxy::NoProxy);

    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // An https URL falls back to the http variables; lower case is tried before upper case.
    static const char *const secureNames[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"};
    static const char *const plainNames[] = {"http_proxy", "HTTP_PROXY"};
    const auto names = https ? QList<const char *>(std::begin(secureNames), std::end(secureNames))
                             : QList<const char *>(std::begin(plainNames), std::end(plainNames));
    QString value;
    for (const char *name : names) {
        value = variable(name);
        if (!value.isEmpty())
            break;
    }
    const ProxyChoice choice = GetInternetProxy(proxyListOfVariable(value), https ? 1 : 0);
    if (!choice.ok || choice.server.isEmpty())
        return QNetworkProxy(QNetworkProxy::NoProxy);
    return QNetworkProxy(QNetworkProxy::HttpProxy, choice.server, quint16(choice.port));
}

QNetworkProxy proxyForUrl(const QUrl &url)
{
    return proxyForUrl(url, [](const char *name) { return qEnvironmentVariable(name); });
}

} // namespace qv::maintenance
