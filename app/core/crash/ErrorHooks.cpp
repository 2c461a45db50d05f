/*
 * Routes Qt messages, failures escaping spawned tasks and std::terminate into a CrashReporter.
 * Ordinary errors go through recordOnHome, which brings them to the reporter's thread and queues
 * them; a fatal message or a terminate is written on the spot with recordNow, as the process is
 * about to end. The handlers find their reporter through a shared HookState fetched under a lock.
 * When the ErrorHooks object is destroyed, late handlers take over that record fatal endings only.
 */
#include "core/crash/ErrorHooks.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "core/async/Spawn.h"
#include "core/crash/CrashReporter.h"

namespace orvel {
namespace {

struct HookState {
    std::shared_ptr<CrashReporter> reporter;
    QtMessageHandler previousMessages = nullptr;
    std::terminate_handler previousTerminate = nullptr;
    std::unique_ptr<QObject> home;  // lives on the reporter's thread; records are made there
};

std::mutex stateMutex;
std::shared_ptr<HookState> installed;

// Hands out a shared copy, so a handler still running while the hooks are being destroyed keeps
// its state alive.
std::shared_ptr<HookState> currentState() {
    std::lock_guard lock(stateMutex);
    return installed;
}

// Set while this thread is making a record, so a message raised on the way is not recorded again.
thread_local bool recording = false;

// Scopes must not nest on a thread: the inner one would clear the flag for the rest of the outer
// one.
class RecordingScope {
public:
    RecordingScope() { recording = true; }
    ~RecordingScope() { recording = false; }
};

const char* messageTypeName(QtMsgType type) {
    switch (type) {
        case QtWarningMsg:
            return "QtWarningMsg";
        case QtCriticalMsg:
            return "QtCriticalMsg";
        case QtFatalMsg:
            return "QtFatalMsg";
        case QtDebugMsg:
        case QtInfoMsg:
            break;
    }
    return "QtMsg";
}

// The dot is part of the match: "orvel.core" is our own, "orvelx" is not. A null category counts
// as foreign.
bool isOwnCategory(const char* category) { return category && std::strncmp(category, "orvel.", 6) == 0; }

// A warning is an error of the program only when the script engine reports an exception that a
// binding or handler raised; the toolkit's other warnings (binding loops, layout notes) are logged,
// not recorded.
bool isScriptError(const QString& message) {
    // The name must start a word and be followed by a colon: "TypeError: x" matches, "MyError: x"
    // does not.
    static const QRegularExpression error(
        QStringLiteral("\\b(ReferenceError|TypeError|RangeError|SyntaxError|URIError|EvalError|Error):"));
    return error.match(message).hasMatch();
}

bool isRecorded(QtMsgType type, const QString& message) {
    switch (type) {
        case QtCriticalMsg:
        case QtFatalMsg:
            return true;
        case QtWarningMsg:
            return isScriptError(message);
        case QtDebugMsg:
        case QtInfoMsg:
            break;
    }
    return false;
}

// Gives "main.cpp:12 (name)", or nothing when Qt supplies no file, as in builds without message
// context.
std::optional<QString> contextStack(const QMessageLogContext& context) {
    if (!context.file) return std::nullopt;
    QString line = QString::fromUtf8(context.file) + QLatin1Char(':') + QString::number(context.line);
    if (context.function) line += QStringLiteral(" (") + QString::fromUtf8(context.function) + QLatin1Char(')');
    return line;
}

// Records on the reporter's thread: at once when already there, else queued to it.
void recordOnHome(const std::shared_ptr<HookState>& state, CrashError error, std::optional<QString> stack,
                  QString source, bool fatal) {
    QObject* home = state->home.get();
    // A queued job does not keep the reporter alive; if it is gone by then, the error is dropped.
    std::weak_ptr<CrashReporter> weak = state->reporter;
    auto job = [weak, error = std::move(error), stack = std::move(stack), source = std::move(source), fatal]() {
        if (auto reporter = weak.lock()) {
            RecordingScope scope;
            reporter->record(error, stack, source, fatal);
        }
    };
    if (home->thread() == QThread::currentThread())
        job();
    else
        QMetaObject::invokeMethod(home, std::move(job), Qt::QueuedConnection);
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    const auto state = currentState();
    // The recording flag is per thread, so a message from another thread is still recorded in the
    // meantime.
    const bool record = state && !recording && !isOwnCategory(context.category) && isRecorded(type, message);
    if (record) {
        try {
            CrashError error{QString::fromLatin1(messageTypeName(type)), message};
            const QString source = QString::fromLatin1(toolkitErrorSource);
            if (type == QtFatalMsg) {
                // The process ends right after this handler: store now.
                RecordingScope scope;
                state->reporter->recordNow(error, contextStack(context), source, false);
            } else {
                recordOnHome(state, std::move(error), contextStack(context), source, false);
            }
        } catch (...) {}
    }
    // Passed on whether recorded or not, and after recording, because the earlier handler may not
    // return from a fatal message.
    if (state && state->previousMessages) state->previousMessages(type, context, message);
}

[[noreturn]] void onTerminate() {
    static std::atomic<bool> once{false};
    const auto state = currentState();
    // Recording can itself end in terminate, as recordNow is noexcept. The second entry finds the
    // flag set and goes straight on to the previous handler.
    if (state && !once.exchange(true)) {
        RecordingScope scope;
        const std::exception_ptr error = std::current_exception();
        // There is no current exception when, for example, a joinable std::thread is destroyed.
        const CrashError described = error ? CrashError::of(error)
                                           : CrashError{QStringLiteral("terminate"),
                                                        QStringLiteral("terminate called without an active exception")};
        state->reporter->recordNow(described, std::nullopt, QStringLiteral("zone"), true);
    }
    // A terminate handler must not return, so abort follows in case the previous one does.
    if (state && state->previousTerminate) state->previousTerminate();
    std::abort();
}

// After the hooks go (the program is closing) a fatal message or a terminate still ends the process:
// both are recorded through the last reporter, kept to the end of the process for this alone.
struct LateHooks {
    std::shared_ptr<CrashReporter> reporter;
    QtMessageHandler previousMessages = nullptr;
    std::terminate_handler previousTerminate = nullptr;
};
LateHooks& lateHooks() {
    static auto* hooks = new LateHooks;  // never destroyed: the last messages come after static destruction begins
    return *hooks;
}

void onLateMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LateHooks& late = lateHooks();
    // Other messages are only forwarded at this stage.
    if (type == QtFatalMsg && late.reporter && !recording && !isOwnCategory(context.category)) {
        try {
            RecordingScope scope;
            late.reporter->recordNow(CrashError{QString::fromLatin1(messageTypeName(type)), message},
                                     contextStack(context), QString::fromLatin1(toolkitErrorSource), false);
        } catch (...) {}
    }
    if (late.previousMessages) late.previousMessages(type, context, message);
}

[[noreturn]] void onLateTerminate() {
    static std::atomic<bool> once{false};
    LateHooks& late = lateHooks();
    if (late.reporter && !once.exchange(true)) {
        try {
            RecordingScope scope;
            const std::exception_ptr error = std::current_exception();
            late.reporter->recordNow(error ? CrashError::of(error)
                                           : CrashError{QStringLiteral("terminate"),
                                                        QStringLiteral("terminate called without an active exception")},
                                     std::nullopt, QStringLiteral("zone"), true);
        } catch (...) {}
    }
    if (late.previousTerminate) late.previousTerminate();
    std::abort();
}

}  // namespace

std::unique_ptr<ErrorHooks> installErrorHooks(std::shared_ptr<CrashReporter> reporter) {
    auto state = std::make_shared<HookState>();
    state->reporter = std::move(reporter);
    // Installed again: the handlers of the earlier installation's close step aside.
    LateHooks& late = lateHooks();
    // The late handlers must go first. Otherwise they would be saved as the previous ones, and
    // after the next close onLateMessage would forward to itself.
    if (late.reporter) {
        late.reporter.reset();
        std::set_terminate(late.previousTerminate);
        qInstallMessageHandler(late.previousMessages);
    }
    // Belongs to the calling thread, so this function has to be called on the reporter's thread.
    state->home = std::make_unique<QObject>();
    {
        std::lock_guard lock(stateMutex);
        // Thrown before any handler is replaced, so the existing installation keeps working.
        if (installed) throw std::logic_error("error hooks are already installed");
        installed = state;
    }
    state->previousMessages = qInstallMessageHandler(onMessage);
    state->previousTerminate = std::set_terminate(onTerminate);
    std::weak_ptr<HookState> weak = state;
    // The reported source is ignored: these records are all fatal and marked "zone". The weak
    // reference keeps this global handler from prolonging the state's life.
    setUncaughtErrorHandler([weak](std::exception_ptr error, const QString&) {
        if (auto s = weak.lock()) recordOnHome(s, CrashError::of(error), std::nullopt, QStringLiteral("zone"), true);
    });
    return std::unique_ptr<ErrorHooks>(new ErrorHooks());
}

ErrorHooks::~ErrorHooks() {
    std::shared_ptr<HookState> state;
    {
        std::lock_guard lock(stateMutex);
        // Leaves installed empty: onMessage and onTerminate find no state from here on, and new
        // hooks may be installed.
        state = std::move(installed);
    }
    if (!state) return;
    setUncaughtErrorHandler({});
    LateHooks& late = lateHooks();
    // Filled in before the late handlers are set, as they read it as soon as they are called. This
    // reference also keeps the reporter alive after the state is gone.
    late.reporter = state->reporter;
    late.previousMessages = state->previousMessages;
    late.previousTerminate = state->previousTerminate;
    std::set_terminate(onLateTerminate);
    qInstallMessageHandler(onLateMessage);
}

}  // namespace orvel
