#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace orvel::data {

// The build-time server configuration. Every field is an absolute URL or absent; without `apiBaseUrl`
// the build has no server and runs on the demo twins.
struct ServerConfig {
    std::optional<QUrl> apiBaseUrl;
    std::optional<QUrl> realtimeUrl;
    std::optional<QUrl> assistantBaseUrl;
    std::optional<QUrl> bookingsBaseUrl;
    std::optional<QUrl> catalogBaseUrl;
    std::optional<QUrl> callsBaseUrl;

    bool hasServer() const { return apiBaseUrl.has_value(); }

    // The configuration of a server origin ("https://host[:port][/prefix]"); an empty text gives the
    // demo configuration. The base URLs always end in "/". Throws std::invalid_argument for a text
    // that is not an absolute http(s) URL with a host.
    static ServerConfig fromOrigin(const QString& origin);
    // The configuration this program was built with.
    static ServerConfig fromBuild();
};

// The server origin this program was built with (empty in a build without a server).
QString buildServerOrigin();

// `apiBaseUrl` with its port replaced by `developmentPort` when it carries the explicit port 8081;
// unchanged otherwise; absent without `apiBaseUrl`.
std::optional<QUrl> serviceBaseUrl(const ServerConfig& config, int developmentPort);

}  // namespace orvel::data
