#pragma once

#include <QNetworkProxy>
#include <QString>

#include <functional>

class QUrl;

namespace qv::maintenance {

// The proxy taken from a proxy list: a list of "protocol=server:port"
// entries (separated by ";" or a blank), or one "server:port" for every
// protocol.
struct ProxyChoice {
    bool ok = false;
    QString server;
    int port = 0;
};

// The proxy for one protocol, by its index: 0 http, 1 https, 2 ftp,
// 3 gopher, 4 socks. The list is read in small letters. An entry of the
// protocol is used when there is one (success even when it names no port);
// otherwise the list's "server:port", if it has one. The port is 0 when it
// is not a number from 0 to 65535.
ProxyChoice GetInternetProxy(const QString &proxyList, int protocolIndex);

// A proxy variable's value as the list above: the scheme ("http://"), the
// user and password ("user:secret@") and a trailing "/" taken off.
QString proxyListOfVariable(const QString &value);

// Whether host is exempt from the proxy by a no_proxy value: a comma (or
// blank) separated list of host names, each matching the host itself or
// any host ending with it ("example.com" and ".example.com" both cover
// "update.example.com"); "*" exempts every host.
bool bypassesProxy(const QString &host, const QString &noProxy);

// The proxy the desktop's environment names for url (http_proxy,
// HTTP_PROXY, https_proxy, HTTPS_PROXY, no_proxy, NO_PROXY), read through
// variable; NoProxy where none applies. Hosts of this machine never go
// through a proxy.
QNetworkProxy proxyForUrl(const QUrl &url, const std::function<QString(const char *)> &variable);
QNetworkProxy proxyForUrl(const QUrl &url);

} // namespace qv::maintenance
