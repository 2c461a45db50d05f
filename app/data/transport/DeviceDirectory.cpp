/*
 * Asks the API client for a user's keys and picks the device ids out of the answer. An answer of
 * another shape gives an empty or shorter list, while a missing client or an unusable user id
 * throws.
 */
#include "data/transport/DeviceDirectory.h"

#include <QUrl>

#include "data/net/ApiClient.h"

namespace orvel::data {

QCoro::Task<QStringList> DeviceDirectory::devices(QString userId) {
    if (!client_) throw std::logic_error("device lookup without an API client");
    // One path segment: an empty id or a dot segment would name another resource.
    if (userId.isEmpty() || userId == QLatin1String(".") || userId == QLatin1String(".."))
        throw std::invalid_argument("user id is not a path segment");
    // Encoding keeps the id in one segment: "a/b" becomes "a%2Fb".
    const QString path = QStringLiteral("/id/v1/keys/") + QString::fromUtf8(QUrl::toPercentEncoding(userId));
    const Json answer = co_await client_->apiGet(path);
    const Json* list = nullptr;
    // The first key present wins whatever it holds: a null "data" beside a filled "devices" gives
    // an empty result.
    for (const char* key : {"data", "devices", "items"}) {
        auto it = answer.find(key);
        if (it != answer.end()) {
            list = &*it;
            break;
        }
    }
    QStringList out;
    if (!list || !list->is_array()) co_return out;
    for (const Json& item : *list) {
        if (!item.is_object()) continue;
        auto id = item.find("device_id");
        if (id != item.end() && id->is_string()) out << QString::fromStdString(id->get<std::string>());
    }
    co_return out;
}

}  // namespace orvel::data
