#pragma once

#include <QUrl>
#include <optional>

namespace orvel::data {

struct ServerConfig;

// The realtime endpoint: `realtimeUrl` when set; none without `apiBaseUrl`; otherwise wss (for an
// https base, ws for anything else) on the base's host, port 8082 for the development port 8081,
// the base's own port otherwise, and the path "/tvk/v1".
std::optional<QUrl> tvkUrl(const std::optional<QUrl>& realtimeUrl, const std::optional<QUrl>& apiBaseUrl);
std::optional<QUrl> tvkUrl(const ServerConfig& config);

}  // namespace orvel::data
