#pragma once

#include <QList>
#include <QSet>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>

namespace orvel::data {

// How a URL may be reached. The policy yields only `pinned` and `refused`; `browser` and `dev` select
// the platform's ordinary client where a mode is consumed.
enum class NetMode { pinned, browser, dev, refused };
QString toString(NetMode mode);  // "NetMode.pinned", ...

// The trusted root certificates (PEM) and the hosts that may be reached. Immutable.
class PinConfig {
public:
    // Throws std::invalid_argument: "нужен хотя бы один сертификат CA" for an empty list,
    // "сертификат CA — в формате PEM" for a text that is not one PEM certificate.
    explicit PinConfig(QStringList caCertificates, QSet<QString> hosts = {});

    const QStringList& caCertificates() const { return pems_; }
    const QSet<QString>& hosts() const { return hosts_; }
    const QList<QSslCertificate>& certificates() const { return certificates_; }

private:
    QStringList pems_;
    QSet<QString> hosts_;
    QList<QSslCertificate> certificates_;
};

using PinConfigPtr = std::shared_ptr<const PinConfig>;

// The host set for an origin: h, "rtc." + h and "media." + h; empty when it has no host.
QSet<QString> pinnedHostsFor(const QString& origin);
// The host set of the build-time server origin.
QSet<QString> pinnedHosts();

// Splits a PEM bundle into one text per certificate (each ending in a line break).
QStringList splitPemCertificates(const QString& bundle);

// The PinConfig of given build values: null when the host set or the certificate list is empty.
PinConfigPtr pinConfigFor(const QString& origin, const QString& rootsPem);
// The PinConfig of this build.
PinConfigPtr pinConfigFromBuild();
// The pinned root certificates this program was built with (a PEM bundle; may be empty).
QString buildPinnedRootsPem();

// The policy of one URL: https or wss, a PinConfig, and a host in its host set give `pinned`;
// everything else (an empty host set included) gives `refused`.
NetMode netModeFor(const QUrl& url, const PinConfig* config);
inline NetMode netModeFor(const QUrl& url, const PinConfigPtr& config) { return netModeFor(url, config.get()); }

}  // namespace orvel::data
