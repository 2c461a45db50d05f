#pragma once

#include <memory>

namespace orvel {

class CrashReporter;

// The source word of records made from the toolkit's own warnings and errors.
inline constexpr auto toolkitErrorSource = "qt";

// While alive, turns errors into crash records:
// - toolkit (Qt and QML) warnings, critical and fatal messages: non-fatal records with source "qt",
//   then handed on to the message handler that was installed before; our own "orvel.*" log
//   categories are not recorded;
// - failures escaping spawn(): fatal records with source "zone";
// - an exception that ends the process (std::terminate, for example one thrown out of an event
//   handler): a fatal "zone" record, stored before the process ends.
// Errors from other threads are recorded on the reporter's thread. Destroying it restores the
// previous handlers. Only one may exist at a time.
class ErrorHooks {
public:
    ~ErrorHooks();
    ErrorHooks(const ErrorHooks&) = delete;
    ErrorHooks& operator=(const ErrorHooks&) = delete;

private:
    friend std::unique_ptr<ErrorHooks> installErrorHooks(std::shared_ptr<CrashReporter> reporter);
    ErrorHooks() = default;
};

// Fails with std::logic_error when hooks are already installed.
std::unique_ptr<ErrorHooks> installErrorHooks(std::shared_ptr<CrashReporter> reporter);

}  // namespace orvel
