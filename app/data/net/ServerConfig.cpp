/*
 * Turns one origin text into base URLs and derives service URLs from them; a malformed origin
 * throws instead of falling back to the demo configuration.
 */
#include "data/net/ServerConfig.h"

#include <stdexcept>

namespace orvel::data {

ServerConfig ServerConfig::fromOrigin(const QString& origin) {
    ServerConfig config;
    const QString text = origin.trimmed();
    if (text.isEmpty()) return config;
    // The slash goes on before parsing so that a prefix survives resolution: "x" against /v1 gives
    // /x, against /v1/ it gives /v1/x.
    QUrl url(text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/'), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        throw std::invalid_argument("server origin is not an absolute http(s) URL with a host");
    config.apiBaseUrl = url;
    config.assistantBaseUrl = url;
    return config;
}

ServerConfig ServerConfig::fromBuild() {
    static const ServerConfig config = fromOrigin(buildServerOrigin());
    return config;
}

std::optional<QUrl> serviceBaseUrl(const ServerConfig& config, int developmentPort) {
    if (!config.apiBaseUrl) return std::nullopt;
    QUrl url = *config.apiBaseUrl;
    // port() is -1 when the URL names no port, so such an origin passes through unchanged.
    if (url.port() == 8081) url.setPort(developmentPort);
    return url;
}

}  // namespace orvel::data
