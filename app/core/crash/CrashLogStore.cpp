#include "core/crash/CrashLogStore.h"

#include <QJsonArray>

#include "core/storage/PreferencesStore.h"

namespace orvel {
namespace {

QStringList entriesOf(const std::optional<QJsonValue>& value) {
    QStringList out;
    if (!value || !value->isArray()) return out;
    for (const QJsonValue& item : value->toArray())
        if (item.isString()) out.append(item.toString());
    return out;
}

}  // namespace

CrashLogStore::CrashLogStore(std::shared_ptr<AsyncPreferences> preferences) : preferences_(std::move(preferences)) {}

// Arguments are built before each co_await: GCC 12 may destroy temporaries of a co_await expression twice.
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
