#pragma once

#include <QCoroFuture>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/crash/CrashLogStore.h"
#include "core/crash/CrashReporter.h"
#include "core/storage/PreferencesStore.h"
#include "support/AwaitTask.h"
#include "support/QtPrinters.h"

namespace orvel::test {

// A crash reporter over a real preferences file in a fresh folder, with a fixed clock.
class CrashFixture : public ::testing::Test {
protected:
    CrashFixture() { reopen(dir_.filePath(QStringLiteral("preferences.json"))); }

    void reopen(const QString& path) {
        reporter_.reset();
        prefs_ = std::make_shared<PreferencesStore>(path);
        async_ = std::make_shared<AsyncPreferences>(prefs_);
        log_ = std::make_shared<CrashLogStore>(async_);
        reporter_ = std::make_shared<CrashReporter>(log_, [this] { return now_; });
    }

    // A path whose folder is a plain file, so every write fails.
    QString unwritablePath() {
        QFile blocker(dir_.filePath(QStringLiteral("blocker")));
        blocker.open(QIODevice::WriteOnly);
        return dir_.filePath(QStringLiteral("blocker/preferences.json"));
    }

    QFuture<void> recordMessage(const QString& message, bool fatal = false) {
        return reporter_->record(CrashError{QStringLiteral("StateError"), message}, std::nullopt,
                                 QStringLiteral("zone"), fatal);
    }

    // Waits for a completion of the write chain; rethrows its failure.
    static void wait(const QFuture<void>& done) { orvel::test::waitFor(done); }
    void settle() { wait(reporter_->writeChain()); }

    QStringList storedLog() const { return log_->readNow(); }

    static nlohmann::ordered_json parse(const QString& entry) {
        return nlohmann::ordered_json::parse(entry.toStdString());
    }

    QTemporaryDir dir_;
    QDateTime now_{QDate(2024, 3, 5), QTime(15, 7, 9, 123)};
    std::shared_ptr<PreferencesStore> prefs_;
    std::shared_ptr<AsyncPreferences> async_;
    std::shared_ptr<CrashLogStore> log_;
    std::shared_ptr<CrashReporter> reporter_;
};

}  // namespace orvel::test
