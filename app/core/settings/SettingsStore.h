#pragma once

#include <QCoroTask>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/settings/SettingsTypes.h"

namespace orvel {

class AsyncPreferences;

// A write that did not reach the preferences file (the memory copy holds the new value anyway).
class SettingsWriteError : public std::runtime_error {
public:
    explicit SettingsWriteError(const QString& key);
};

// The application settings: every stored key is cached at start, reads are lookups in memory,
// a write changes the memory copy at once and finishes when the file has it.
class SettingsStore {
public:
    SettingsStore(std::shared_ptr<AsyncPreferences> preferences, QHash<QString, QJsonValue> cache);

    // Loads every key the preferences store holds.
    static QCoro::Task<std::shared_ptr<SettingsStore>> load(std::shared_ptr<AsyncPreferences> preferences);

    // Raw typed reads: none when the key is absent or holds another type.
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    bool containsKey(const QString& key) const { return cache_.contains(key); }
    // The stored keys that begin with `prefix`, in no particular order.
    QStringList keysWithPrefix(const QString& prefix) const;

    // Writes fail with SettingsWriteError when the file write fails.
    // `listener` hears of a failed write once, and again only after a later write has succeeded, so
    // a folder that cannot be written is reported once and not on every change.
    void setWriteFailureListener(std::function<void()> listener) { reports_->listener = std::move(listener); }
    QCoro::Task<> setBool(QString key, bool value);
    QCoro::Task<> setInt(QString key, qint64 value);
    QCoro::Task<> setString(QString key, QString value);
    QCoro::Task<> setStringList(QString key, QStringList value);
    QCoro::Task<> remove(QString key);

    // Typed reads of the fixed keys, each with its default.
    bool onboarded() const;
    bool splashSeen() const;
    bool splashHaptics() const;
    bool crashReportsEnabled() const;
    bool onDeviceAiEnabled() const;
    bool cloudFallbackEnabled() const;
    bool liveBackgroundEnabled() const;
    bool wakeWordEnabled() const;
    bool wakeWordInBackground() const;
    ThemeMode themeMode() const;
    OrvelThemeKind lightPalette() const;
    AppLanguage language() const;
    AssistantVoice assistantVoice() const;
    QStringList pinnedChats() const;
    QStringList archivedChats() const;
    QStringList deletedChats() const;
    std::optional<Identity> readIdentity() const;
    qint64 tvkSeq(const QString& userId) const;

    QCoro::Task<> markOnboarded();
    QCoro::Task<> markSplashSeen();
    QCoro::Task<> saveSplashHaptics(bool on);
    QCoro::Task<> setCrashReports(bool on);
    QCoro::Task<> saveOnDeviceAi(bool on);
    QCoro::Task<> saveCloudFallback(bool on);
    QCoro::Task<> saveLiveBackground(bool on);
    QCoro::Task<> saveWakeWord(bool on);
    QCoro::Task<> saveWakeWordInBackground(bool on);
    QCoro::Task<> saveThemeMode(ThemeMode mode);
    QCoro::Task<> saveLightPalette(OrvelThemeKind kind);
    QCoro::Task<> saveLanguage(AppLanguage language);
    QCoro::Task<> saveAssistantVoice(AssistantVoice voice);
    QCoro::Task<> savePinnedChats(QStringList ids);
    QCoro::Task<> saveArchivedChats(QStringList ids);
    QCoro::Task<> saveDeletedChats(QStringList entries);
    // None removes the key; an id that is empty or holds "|" fails with std::invalid_argument.
    QCoro::Task<> saveIdentity(std::optional<Identity> identity);
    QCoro::Task<> saveTvkSeq(QString userId, qint64 seq);

    // One `deleted_chats` entry: the chat id, "|", the deletion time in ms since the epoch.
    static QString deletedChatEntry(const QString& chatId, qint64 deletedAtMs);
    static QString tvkSeqKey(const QString& userId);

private:
    QCoro::Task<> write(QString key, QJsonValue value);
    QCoro::Task<> writeOrRemove(QString key, std::optional<QString> value);
    QStringList listOrEmpty(const char* key) const;

    std::shared_ptr<AsyncPreferences> preferences_;
    QHash<QString, QJsonValue> cache_;
    // Shared with the writes in flight: a write may finish after the store is gone.
    struct WriteReports {
        std::function<void()> listener;
        bool reported = false;
        void note(bool ok);
    };
    std::shared_ptr<WriteReports> reports_ = std::make_shared<WriteReports>();
};

}  // namespace orvel
