#pragma once

#include <QCoroTask>
#include <functional>

namespace orvel::design {

// Replaces one text-editing action (paste) with an asynchronous handler. When the handler answers
// anything but true, the action it overrides runs instead, if it exists and is enabled at that moment.
// A failing handler counts as "not handled": the ordinary action runs and the failure is only logged,
// never reported as a crash.
class AsyncOverrideAction {
public:
    using Handler = std::function<QCoro::Task<bool>()>;
    struct Overridden {
        std::function<bool()> enabled;  // optional; absent means enabled
        std::function<void()> invoke;   // absent means there is no action to fall back to
    };

    explicit AsyncOverrideAction(Handler handler) : handler_(std::move(handler)) {}

    // Starts the handler and returns at once; `overridden` is the action current at this moment.
    void invoke(Overridden overridden) const;

private:
    Handler handler_;
};

}  // namespace orvel::design
