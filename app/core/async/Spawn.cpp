#include "core/async/Spawn.h"

#include "core/CoreLog.h"

#include <QLoggingCategory>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

#include "core/async/Clock.h"

// GCC 12, the compiler of this build, mis-compiles some coroutine code; every coroutine here keeps
// to these rules, and the places that lean on one say so in a line that points here:
// - never co_await a braced temporary (an awaiter, a task made from braced arguments, a lambda or
//   other function object built in the expression): it may be destroyed twice; name it first, in a
//   statement of its own, then await the name;
// - never co_await inside "&&", "||" or "?:": await in a statement of its own;
// - never pass a braced temporary by value to a coroutine: build the argument first.

namespace orvel {
namespace {

UncaughtErrorHandler& handlerSlot() {
    static UncaughtErrorHandler handler;
    return handler;
}

QString demangle(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> out(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    QString full = QString::fromLatin1(status == 0 && out ? out.get() : name);
    const int cut = full.lastIndexOf(QStringLiteral("::"));
    return cut >= 0 ? full.mid(cut + 2) : full;
}

QCoro::Task<> guarded(QCoro::Task<> task, QString source) {
    try {
        co_await std::move(task);
    } catch (...) {
        reportUncaughtError(std::current_exception(), source);
    }
}

}  // namespace

void setUncaughtErrorHandler(UncaughtErrorHandler handler) { handlerSlot() = std::move(handler); }

void reportUncaughtError(std::exception_ptr error, const QString& source) {
    if (auto& handler = handlerSlot()) {
        try {
            handler(error, source);
        } catch (...) {
            qCWarning(lcCore) << "uncaught-error handler failed";
        }
        return;
    }
    QString type;
    describeError(error, &type);
    qCWarning(lcCore).noquote() << "uncaught error from" << source << "of type" << type;
}

QString describeError(std::exception_ptr error, QString* typeName) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        if (typeName) *typeName = demangle(typeid(e).name());
        return QString::fromUtf8(e.what());
    } catch (...) {
        if (typeName) {
            const std::type_info* info = abi::__cxa_current_exception_type();
            *typeName = info ? demangle(info->name()) : QStringLiteral("unknown");
        }
        return QStringLiteral("unknown error");
    }
}

void spawn(QCoro::Task<> task, const QString& source) {
    // The guarded coroutine starts at once; dropping its task leaves it running until it finishes.
    guarded(std::move(task), source);
}

QCoro::Task<> sleepFor(TimerFactory& timers, qint64 delayMs) {
    struct Awaiter {
        TimerFactory& timers;
        qint64 delay;
        std::unique_ptr<TimerHandle>& handle;  // kept in the frame: QCoro copies the awaiter
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            handle = timers.singleShot(delay, [h]() { h.resume(); });
        }
        void await_resume() noexcept {}
    };
    std::unique_ptr<TimerHandle> handle;
    Awaiter awaiter{timers, delayMs, handle};  // named (see above)
    co_await awaiter;
}

}  // namespace orvel
