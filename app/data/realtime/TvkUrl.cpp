/*
 * Derives the realtime address from parts of the API base unless one is configured outright; the
 * ServerConfig overload only forwards its two fields.
 */
#include "data/realtime/TvkUrl.h"

#include "data/net/ServerConfig.h"

namespace orvel::data {

std::optional<QUrl> tvkUrl(const std::optional<QUrl>& realtimeUrl, const std::optional<QUrl>& apiBaseUrl) {
    if (realtimeUrl) return realtimeUrl;
    if (!apiBaseUrl) return std::nullopt;
    QUrl url;
    url.setScheme(apiBaseUrl->scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(apiBaseUrl->host());
    const int port = apiBaseUrl->port();
    if (port == 8081)
        url.setPort(8082);
    else if (port != -1)
        url.setPort(port);
    url.setPath(QStringLiteral("/tvk/v1"));
    return url;
}

std::optional<QUrl> tvkUrl(const ServerConfig& config) { return tvkUrl(config.realtimeUrl, config.apiBaseUrl); }

}  // namespace orvel::data
