/*
 * Passes the splash's settings calls on to the shared settings store. Reads go straight through,
 * while the write runs as a spawned coroutine that nobody waits for.
 */
#include "shell/splash/SplashSettings.h"

#include "core/async/Spawn.h"
#include "core/settings/SettingsStore.h"
#include "shell/ShellLog.h"

namespace orvel::shell {

namespace {

// Takes the pointer by value, so the coroutine keeps the store alive even if the settings object
// goes first.
QCoro::Task<> markSeenQuietly(std::shared_ptr<SettingsStore> store) {
    try {
        co_await store->markSplashSeen();
    } catch (...) {
        // The next launch then plays the full script again.
        qCWarning(lcShell) << "splash_seen not stored:" << describeError(std::current_exception());
    }
}

}  // namespace

bool StoreSplashSettings::splashSeen() const { return store_->splashSeen(); }
bool StoreSplashSettings::splashHaptics() const { return store_->splashHaptics(); }
bool StoreSplashSettings::liveBackground() const { return store_->liveBackgroundEnabled(); }
void StoreSplashSettings::markSplashSeen() { spawn(markSeenQuietly(store_), QStringLiteral("splash")); }

}  // namespace orvel::shell
