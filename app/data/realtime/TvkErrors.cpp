/*
 * Builds the what() text of both error types at construction and keeps the code or reason beside
 * it for handlers.
 */
#include "data/realtime/TvkErrors.h"

namespace orvel::data {

TvkError::TvkError(int code, std::optional<qint64> retryMs)
    : std::runtime_error("TvkError(" + std::to_string(code) + ")"), code_(code), retryMs_(retryMs) {}

TransportUnavailable::TransportUnavailable(const QString& reason)
    : std::runtime_error(("TransportUnavailable(" + reason + ")").toStdString()), reason_(reason) {}

}  // namespace orvel::data
