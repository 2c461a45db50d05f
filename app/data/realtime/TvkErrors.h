#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

namespace orvel::data {

// A protocol error answered by the realtime service (or close code 4003). Text form "TvkError(<code>)".
class TvkError : public std::runtime_error {
public:
    explicit TvkError(int code, std::optional<qint64> retryMs = std::nullopt);
    int code() const { return code_; }
    std::optional<qint64> retryMs() const { return retryMs_; }
    QString toString() const { return QString::fromUtf8(what()); }

private:
    int code_;
    std::optional<qint64> retryMs_;
};

// The realtime path cannot take a packet now: "offline", "closed", "timeout" or "devices".
// Text form "TransportUnavailable(<reason>)".
class TransportUnavailable : public std::runtime_error {
public:
    explicit TransportUnavailable(const QString& reason);
    const QString& reason() const { return reason_; }
    QString toString() const { return QString::fromUtf8(what()); }

private:
    QString reason_;
};

}  // namespace orvel::data
