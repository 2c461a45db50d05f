/*
 * Decides which URLs may be reached and holds the roots used to reach them. In pinConfigFor the
 * origin becomes a host set and the PEM bundle a list of single certificates, and PinConfig checks
 * and parses the result. netModeFor then tests a URL against that config, a null one admitting
 * nothing. Host names are lowercased both when stored and when looked up, so case never decides a
 * match.
 */
#include "data/tls/PinConfig.h"

#include <stdexcept>

#include "data/net/ServerConfig.h"

namespace orvel::data {
namespace {

const QString kPemHeader = QStringLiteral("-----BEGIN CERTIFICATE-----");
const QString kPemFooter = QStringLiteral("-----END CERTIFICATE-----");

QString normalHost(const QString& host) { return host.toLower(); }

}  // namespace

QString toString(NetMode mode) {
    switch (mode) {
        case NetMode::pinned:
            return QStringLiteral("NetMode.pinned");
        case NetMode::browser:
            return QStringLiteral("NetMode.browser");
        case NetMode::dev:
            return QStringLiteral("NetMode.dev");
        case NetMode::refused:
            return QStringLiteral("NetMode.refused");
    }
    return {};
}

PinConfig::PinConfig(QStringList caCertificates, QSet<QString> hosts) : pems_(std::move(caCertificates)) {
    if (pems_.isEmpty()) throw std::invalid_argument("нужен хотя бы один сертификат CA");
    for (const QString& pem : pems_) {
        const auto parsed =
            pem.startsWith(kPemHeader) ? QSslCertificate::fromData(pem.toUtf8(), QSsl::Pem) : QList<QSslCertificate>{};
        // Two certificates in one text give a size of 2 and are rejected, so bundles must go
        // through splitPemCertificates first.
        if (parsed.size() != 1 || parsed.first().isNull()) throw std::invalid_argument("сертификат CA — в формате PEM");
        certificates_.append(parsed.first());
    }
    for (const QString& host : hosts) hosts_.insert(normalHost(host));
}

QSet<QString> pinnedHostsFor(const QString& origin) {
    // An origin without a scheme, such as "example.org", parses as a path and has no host, so it
    // gives an empty set.
    const QUrl url(origin.trimmed(), QUrl::StrictMode);
    const QString h = url.isValid() ? normalHost(url.host()) : QString();
    if (h.isEmpty()) return {};
    return {h, QStringLiteral("rtc.") + h, QStringLiteral("media.") + h};
}

QSet<QString> pinnedHosts() { return pinnedHostsFor(buildServerOrigin()); }

QStringList splitPemCertificates(const QString& bundle) {
    QStringList out;
    qsizetype from = 0;
    while (true) {
        const qsizetype start = bundle.indexOf(kPemHeader, from);
        if (start < 0) break;
        const qsizetype end = bundle.indexOf(kPemFooter, start);
        if (end < 0) {
            out << bundle.mid(start);  // refused by PinConfig as not PEM
            break;
        }
        // The length covers both marker lines: a block starting at 10 with its footer at 100 takes
        // 100 + 25 - 10 = 115 characters. Text between blocks is left out.
        out << bundle.mid(start, end + kPemFooter.size() - start) + QLatin1Char('\n');
        from = end + kPemFooter.size();
    }
    return out;
}

PinConfigPtr pinConfigFor(const QString& origin, const QString& rootsPem) {
    const QSet<QString> hosts = pinnedHostsFor(origin);
    // Without a host the bundle is not even split, so malformed PEM goes unreported; with a host,
    // PinConfig throws for it.
    const QStringList certificates = hosts.isEmpty() ? QStringList{} : splitPemCertificates(rootsPem);
    if (certificates.isEmpty()) return nullptr;
    return std::make_shared<const PinConfig>(certificates, hosts);
}

PinConfigPtr pinConfigFromBuild() {
    // Built on the first call and shared afterwards. If PinConfig throws, the static stays
    // uninitialised and the next call tries again.
    static const PinConfigPtr config = pinConfigFor(buildServerOrigin(), buildPinnedRootsPem());
    return config;
}

NetMode netModeFor(const QUrl& url, const PinConfig* config) {
    if (!url.isValid()) return NetMode::refused;
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("wss")) return NetMode::refused;
    // The host match below is exact: with only example.org in the set, cdn.example.org is refused.
    // The port is not looked at.
    if (!config) return NetMode::refused;
    // An empty host set admits nothing: the token must never reach a host outside the pinned set.
    return config->hosts().contains(normalHost(url.host())) ? NetMode::pinned : NetMode::refused;
}

}  // namespace orvel::data
