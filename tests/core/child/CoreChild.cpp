// A child process for the core tests that must end a process abruptly.
//   core_child writes <file> <count>   awaited settings writes, one progress line per write
//   core_child terminate <file>        error hooks installed, then an exception escapes the event loop
//   core_child fatal-at-exit <file>    error hooks installed and removed (as at closing), then qFatal
#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <stdexcept>

#include "core/crash/CrashLogStore.h"
#include "core/crash/CrashReporter.h"
#include "core/crash/ErrorHooks.h"
#include "core/settings/SettingsStore.h"
#include "core/storage/PreferencesStore.h"

using namespace orvel;

namespace {

QCoro::Task<> writeMany(std::shared_ptr<AsyncPreferences> prefs, int count) {
    auto settings = co_await SettingsStore::load(prefs);
    co_await settings->saveLanguage(AppLanguage::En);
    QStringList padding;
    for (int i = 0; i < 200; ++i) padding.append(QStringLiteral("chat-%1").arg(i));
    co_await settings->savePinnedChats(padding);
    for (int i = 1; i <= count; ++i) {
        co_await settings->saveTvkSeq(QStringLiteral("u1"), i);
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    QCoreApplication::exit(0);
}

struct Escaping : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    auto prefs = std::make_shared<AsyncPreferences>(std::make_shared<PreferencesStore>(args[2]));
    if (args[1] == QLatin1String("writes")) {
        const int count = args.value(3, QStringLiteral("1000")).toInt();
        QTimer::singleShot(0, [prefs, count] { writeMany(prefs, count); });
        return app.exec();
    }
    if (args[1] == QLatin1String("terminate")) {
        auto reporter = std::make_shared<CrashReporter>(std::make_shared<CrashLogStore>(prefs),
                                                        [] { return QDateTime::currentDateTime(); });
        auto hooks = installErrorHooks(reporter);
        QTimer::singleShot(0, [] { throw Escaping("escaped from an event handler, token 1234567"); });
        return app.exec();
    }
    if (args[1] == QLatin1String("fatal-at-exit")) {
        auto reporter = std::make_shared<CrashReporter>(std::make_shared<CrashLogStore>(prefs),
                                                        [] { return QDateTime::currentDateTime(); });
        installErrorHooks(reporter).reset();
        reporter.reset();
        qFatal("fatal while closing");
    }
    return 2;
}
