/*
 * Reads and writes the crash log as one JSON array of strings in the preferences, either through
 * coroutines or directly for a process about to end. Both ways of reading pass through entriesOf,
 * which shortens oversized records with bounded. The number of records is not limited here;
 * callers trim the list before writing it.
 */
#include "core/crash/CrashLogStore.h"

#include <QJsonArray>
#include <nlohmann/json.hpp>

#include "core/crash/Redaction.h"
#include "core/storage/PreferencesStore.h"

namespace orvel {
namespace {

int fieldLimit(const std::string& key) {
    if (key == "message") return 300;
    if (key == "stack") return 2000;
    return 200;
}

// An absent key or a value that is not an array reads as an empty log; items that are not strings
// are skipped.
QStringList entriesOf(const std::optional<QJsonValue>& value) {
    QStringList out;
    if (!value || !value->isArray()) return out;
    for (const QJsonValue& item : value->toArray())
        if (item.isString()) out.append(CrashLogStore::bounded(item.toString()));
    return out;
}

}  // namespace

QString CrashLogStore::bounded(const QString& record) {
    if (record.size() <= maxRecordChars) return record;
    // Records of earlier versions: each text field cut to its limit, the rest kept.
    auto json = nlohmann::ordered_json::parse(record.toStdString(), nullptr, false);
    // Parsing runs with exceptions off: malformed text gives a discarded value, which is no object
    // and falls to the plain cut below.
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            if (!it.value().is_string()) {
                // The key stays with a null value; numbers and booleans pass unchanged.
                if (it.value().is_object() || it.value().is_array()) it.value() = nullptr;
                continue;
            }
            const QString text = QString::fromStdString(it.value().get<std::string>());
            it.value() = cutText(text, fieldLimit(it.key())).toStdString();
        }
        const QString rebuilt =
            QString::fromStdString(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        // Cut fields can still add up to too much: a hundred of 200 units make 20000. The plain
        // cut then leaves 16383 units plus the ellipsis of cutText, 16384 in all.
        if (rebuilt.size() <= maxRecordChars) return rebuilt;
    }
    // Not a record that can be shortened field by field: kept only as a cut text (it is never sent).
    return cutText(record, maxRecordChars - 1);
}

CrashLogStore::CrashLogStore(std::shared_ptr<AsyncPreferences> preferences) : preferences_(std::move(preferences)) {}

// Arguments are built before each co_await (GCC 12: core/async/Spawn.cpp).
QCoro::Task<QStringList> CrashLogStore::read() const {
    const QString name = QLatin1String(key);
    const std::optional<QJsonValue> value = co_await preferences_->get(name);
    co_return entriesOf(value);
}

QCoro::Task<> CrashLogStore::write(QStringList entries) {
    const QString name = QLatin1String(key);
    bool ok = false;
    if (entries.isEmpty()) {
        ok = co_await preferences_->remove(name);
    } else {
        const QJsonValue list = QJsonArray::fromStringList(entries);
        ok = co_await preferences_->set(name, list);
    }
    if (!ok) throw CrashLogWriteError();
}

QStringList CrashLogStore::readNow() const { return entriesOf(preferences_->store()->get(QLatin1String(key))); }

bool CrashLogStore::writeNow(const QStringList& entries) {
    auto& store = *preferences_->store();
    return entries.isEmpty() ? store.remove(QLatin1String(key))
                             : store.set(QLatin1String(key), QJsonArray::fromStringList(entries));
}

}  // namespace orvel
