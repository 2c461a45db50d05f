/*
 * Keeps the settings as JSON values in memory and passes each change on to the preferences.
 * Loading copies everything once; from then on the typed getters look only in the cache and treat
 * a value of the wrong type as absent, so the named reads fall back to their defaults. The saves
 * end in write or remove, which change the cache before they wait for the file. Each outcome goes
 * to a shared report object that limits how often the listener is called, and a failure is also
 * thrown to the caller.
 */
#include "core/settings/SettingsStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <limits>

#include "core/storage/PreferencesStore.h"

namespace orvel {

namespace k = settings_keys;

SettingsWriteError::SettingsWriteError(const QString& key)
    : std::runtime_error("preferences write failed for " + key.toStdString()) {}

SettingsStore::SettingsStore(std::shared_ptr<AsyncPreferences> preferences, QHash<QString, QJsonValue> cache)
    : preferences_(std::move(preferences)), cache_(std::move(cache)) {}

QCoro::Task<std::shared_ptr<SettingsStore>> SettingsStore::load(std::shared_ptr<AsyncPreferences> preferences) {
    // This is the only read of the preferences: a change made there by other means afterwards does
    // not reach the cache.
    const QJsonObject all = co_await preferences->getAll();
    QHash<QString, QJsonValue> cache;
    for (auto it = all.begin(); it != all.end(); ++it) cache.insert(it.key(), it.value());
    co_return std::make_shared<SettingsStore>(std::move(preferences), std::move(cache));
}

std::optional<bool> SettingsStore::getBool(const QString& key) const {
    const auto it = cache_.constFind(key);
    // There is no conversion between types: the text "true" reads as none here, not as true.
    if (it == cache_.constEnd() || !it->isBool()) return std::nullopt;
    return it->toBool();
}

std::optional<qint64> SettingsStore::getInt(const QString& key) const {
    const auto it = cache_.constFind(key);
    if (it == cache_.constEnd() || !it->isDouble()) return std::nullopt;
    // toInteger answers the default for fractions and out-of-range numbers; two defaults tell them apart.
    constexpr qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
    // A stored 7 gives 7 both times and is returned; 2.5 gives the lowest value and then the
    // highest, so it reads as none.
    const qint64 a = it->toInteger(lo), b = it->toInteger(hi);
    if (a != b) return std::nullopt;
    return a;
}

std::optional<QString> SettingsStore::getString(const QString& key) const {
    const auto it = cache_.constFind(key);
    if (it == cache_.constEnd() || !it->isString()) return std::nullopt;
    return it->toString();
}

std::optional<QStringList> SettingsStore::getStringList(const QString& key) const {
    const auto it = cache_.constFind(key);
    if (it == cache_.constEnd() || !it->isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& item : it->toArray()) {
        // One item of another type rejects the whole list: ["a", 1] reads as none, not as ["a"].
        if (!item.isString()) return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

QCoro::Task<> SettingsStore::write(QString key, QJsonValue value) {
    // The memory copy changes before the first suspension, so readers see it at once.
    cache_.insert(key, value);
    // Copied before the await because the store may be gone when it resumes; after that point only
    // this pointer and the coroutine's own key are used.
    const std::shared_ptr<WriteReports> reports = reports_;
    const bool ok = co_await preferences_->set(key, value);
    // Noted before the throw, so the listener hears of the failure whether or not the caller
    // handles the exception.
    reports->note(ok);
    if (!ok) throw SettingsWriteError(key);
}

QCoro::Task<> SettingsStore::setBool(QString key, bool value) { return write(std::move(key), value); }
QCoro::Task<> SettingsStore::setInt(QString key, qint64 value) { return write(std::move(key), value); }
QCoro::Task<> SettingsStore::setString(QString key, QString value) { return write(std::move(key), value); }
QCoro::Task<> SettingsStore::setStringList(QString key, QStringList value) {
    return write(std::move(key), QJsonArray::fromStringList(value));
}

// Works in the same order as write: the key leaves the cache first, so reads answer with the
// default even while the file still has the old value, and a failed removal does not bring it
// back.
QCoro::Task<> SettingsStore::remove(QString key) {
    cache_.remove(key);
    const std::shared_ptr<WriteReports> reports = reports_;
    const bool ok = co_await preferences_->remove(key);
    reports->note(ok);
    if (!ok) throw SettingsWriteError(key);
}

// For the results failed, failed, ok, failed the listener runs on the first and the last; the
// success in between arms it again.
void SettingsStore::WriteReports::note(bool ok) {
    if (ok) {
        reported = false;
        return;
    }
    if (reported) return;
    // Set before the call, so a listener that itself causes another failed write is not called
    // again from within.
    reported = true;
    if (listener) listener();
}

// None deletes the key instead of storing an empty text, so the next read finds nothing and gives
// the default.
QCoro::Task<> SettingsStore::writeOrRemove(QString key, std::optional<QString> value) {
    if (value) return setString(std::move(key), *value);
    return remove(std::move(key));
}

// An absent key, a value that is no list and a list with a non-text item all come out as an empty
// list.
QStringList SettingsStore::listOrEmpty(const char* key) const {
    return getStringList(QLatin1String(key)).value_or(QStringList{});
}

// The fallback in each of these reads also covers a stored value that is not a boolean. Changing
// one changes the behaviour for everybody who has no stored choice.
bool SettingsStore::onboarded() const { return getBool(k::onboarded).value_or(false); }
bool SettingsStore::splashSeen() const { return getBool(k::splashSeen).value_or(false); }
bool SettingsStore::splashHaptics() const { return getBool(k::splashHaptics).value_or(true); }
bool SettingsStore::crashReportsEnabled() const { return getBool(k::crashReports).value_or(false); }
bool SettingsStore::onDeviceAiEnabled() const { return getBool(k::onDeviceAi).value_or(true); }
bool SettingsStore::cloudFallbackEnabled() const { return getBool(k::cloudFallback).value_or(true); }
bool SettingsStore::liveBackgroundEnabled() const { return getBool(k::liveBackground).value_or(true); }
bool SettingsStore::wakeWordEnabled() const { return getBool(k::wakeWord).value_or(false); }
bool SettingsStore::wakeWordInBackground() const { return getBool(k::wakeWordInBackground).value_or(false); }
ThemeMode SettingsStore::themeMode() const { return themeModeFromSetting(getString(k::theme)); }
OrvelThemeKind SettingsStore::lightPalette() const { return lightPaletteFromSetting(getString(k::themeLight)); }
AppLanguage SettingsStore::language() const { return languageFromSetting(getString(k::language)); }
AssistantVoice SettingsStore::assistantVoice() const { return assistantVoiceFromSetting(getString(k::assistantVoice)); }
QStringList SettingsStore::pinnedChats() const { return listOrEmpty(k::pinnedChats); }
QStringList SettingsStore::archivedChats() const { return listOrEmpty(k::archivedChats); }
QStringList SettingsStore::deletedChats() const { return listOrEmpty(k::deletedChats); }

std::optional<Identity> SettingsStore::readIdentity() const {
    const auto stored = getString(k::identity);
    // A stored text that does not split into two ids counts as no identity, not as an error.
    return stored ? parseIdentity(*stored) : std::nullopt;
}

QStringList SettingsStore::keysWithPrefix(const QString& prefix) const {
    QStringList keys;
    // Walks the whole cache, so the cost grows with the number of stored keys and not with the
    // number of matches.
    for (auto it = cache_.constBegin(); it != cache_.constEnd(); ++it)
        if (it.key().startsWith(prefix)) keys << it.key();
    return keys;
}

// A stored 0 and a missing or unreadable number look the same to the caller.
qint64 SettingsStore::tvkSeq(const QString& userId) const { return getInt(tvkSeqKey(userId)).value_or(0); }

QCoro::Task<> SettingsStore::markOnboarded() { return setBool(k::onboarded, true); }
QCoro::Task<> SettingsStore::markSplashSeen() { return setBool(k::splashSeen, true); }
QCoro::Task<> SettingsStore::saveSplashHaptics(bool on) { return setBool(k::splashHaptics, on); }
QCoro::Task<> SettingsStore::setCrashReports(bool on) { return setBool(k::crashReports, on); }
QCoro::Task<> SettingsStore::saveOnDeviceAi(bool on) { return setBool(k::onDeviceAi, on); }
QCoro::Task<> SettingsStore::saveCloudFallback(bool on) { return setBool(k::cloudFallback, on); }
QCoro::Task<> SettingsStore::saveLiveBackground(bool on) { return setBool(k::liveBackground, on); }
QCoro::Task<> SettingsStore::saveWakeWord(bool on) { return setBool(k::wakeWord, on); }
QCoro::Task<> SettingsStore::saveWakeWordInBackground(bool on) { return setBool(k::wakeWordInBackground, on); }
// ThemeMode::System has no stored form, so choosing it removes the key.
QCoro::Task<> SettingsStore::saveThemeMode(ThemeMode mode) { return writeOrRemove(k::theme, themeModeSetting(mode)); }
// Unlike the theme mode, the palette is always written as a text, the default Day included.
QCoro::Task<> SettingsStore::saveLightPalette(OrvelThemeKind kind) {
    return setString(k::themeLight, lightPaletteSetting(kind));
}
QCoro::Task<> SettingsStore::saveLanguage(AppLanguage language) {
    return writeOrRemove(k::language, languageSetting(language));
}
QCoro::Task<> SettingsStore::saveAssistantVoice(AssistantVoice voice) {
    return setString(k::assistantVoice, assistantVoiceSetting(voice));
}
QCoro::Task<> SettingsStore::savePinnedChats(QStringList ids) { return setStringList(k::pinnedChats, std::move(ids)); }
QCoro::Task<> SettingsStore::saveArchivedChats(QStringList ids) {
    return setStringList(k::archivedChats, std::move(ids));
}
// The entries are stored as given; deletedChatEntry builds their form, and nothing here checks it.
QCoro::Task<> SettingsStore::saveDeletedChats(QStringList entries) {
    return setStringList(k::deletedChats, std::move(entries));
}

QCoro::Task<> SettingsStore::saveIdentity(std::optional<Identity> identity) {
    // Arguments are built before each co_await (GCC 12: core/async/Spawn.cpp).
    const QString key = QLatin1String(k::identity);
    if (!identity) {
        co_await remove(key);
        co_return;
    }
    // A stored identity must read back as itself.
    if (!isStorableIdentity(*identity)) throw std::invalid_argument("identity ids must be non-empty and hold no '|'");
    // User "u1" and device "d1" become "u1|d1". The check above throws before the cache or the
    // file is touched, and it keeps "|" out of both ids so that parseIdentity finds exactly two
    // parts.
    const QString stored = identity->userId + QLatin1Char('|') + identity->deviceId;
    co_await setString(key, stored);
}

QCoro::Task<> SettingsStore::saveTvkSeq(QString userId, qint64 seq) { return setInt(tvkSeqKey(userId), seq); }

// Chat "c1" deleted at 1700000000000 gives "c1|1700000000000".
QString SettingsStore::deletedChatEntry(const QString& chatId, qint64 deletedAtMs) {
    return chatId + QLatin1Char('|') + QString::number(deletedAtMs);
}

// User "u1" gives "tvk_seq.u1", so keysWithPrefix with the bare prefix finds the entries of all
// users.
QString SettingsStore::tvkSeqKey(const QString& userId) { return QLatin1String(k::tvkSeqPrefix) + userId; }

}  // namespace orvel
