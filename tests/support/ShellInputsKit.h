/*
 * Lets a test play the parts of the app that feed the shell. Each input is a notifier provider
 * holding a settable value, and addTo makes overrides in which the real provider watches it, so a
 * new value reaches whatever depends on the real one.
 */
#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/hooks/ShellInputs.h"
#include "core/providers/Providers.h"

namespace orvel::test {

// A value that a test sets, watched by the provider it stands in for.
template <class T>
class TestValue : public Notifier<T> {
public:
    explicit TestValue(T initial) : initial_(std::move(initial)) {}
    // Each build starts from the initial value again, whatever was set before.
    T build(Ref&) override { return initial_; }
    void set(T value) { this->setState(std::move(value)); }

private:
    T initial_;
};

template <class T>
NotifierProvider<TestValue<T>> testValue(const char* name, T initial) {
    // The initial value is captured by copy, so each notifier made from this provider begins with
    // the same one.
    return NotifierProvider<TestValue<T>>(QString::fromLatin1(name),
                                          [initial] { return std::make_shared<TestValue<T>>(initial); });
}

// The shell's inputs from later areas, set by the test.
struct ShellTestInputs {
    NotifierProvider<TestValue<AuthState>> session = testValue("testSession", AuthState::starting());
    NotifierProvider<TestValue<std::optional<std::vector<ChatUnread>>>> chats =
        testValue("testChats", std::optional<std::vector<ChatUnread>>());
    NotifierProvider<TestValue<LocalStoreState>> store = testValue("testStore", LocalStoreState::Loading);

    void addTo(std::vector<ProviderOverride>& overrides) const {
        // The lambda keeps its own copy of the provider handle and does not refer back to this
        // struct.
        overrides.push_back(sessionStateProvider.overrideWith([p = session](Ref& ref) { return ref.watch(p); }));
        overrides.push_back(chatUnreadProvider.overrideWith([p = chats](Ref& ref) { return ref.watch(p); }));
        overrides.push_back(localStoreStateProvider.overrideWith([p = store](Ref& ref) { return ref.watch(p); }));
    }
};

}  // namespace orvel::test
