#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QTemporaryDir>
#include <memory>

#include "orvel/engine/Engine.h"
#include "orvel/engine/ViewController.h"
#include "support/AnimationTime.h"
#include "support/FakeHost.h"

namespace orvel {
class ProviderContainer;
namespace shell {
class AppShell;
}
}  // namespace orvel

namespace orvel::test {

// The application module as the host starts it: an engine, its window, the composition root with every
// area over a fresh data folder, the demo twins (a build without a server) and a keyring of its own.
// The host side answers the desktop and hotkey channels as the desktop host does (its clipboard holds
// a picture); Qt Quick's
// animations and the kit's frame tickers move on `frames`.
class RunningProgram {
public:
    explicit RunningProgram(QSize size);
    ~RunningProgram();

    // Empty once the root is shown; otherwise what went wrong.
    const QString& problem() const { return problem_; }

    QQuickWindow* window() const { return view_->window(); }
    QQuickItem* root() const { return view_->rootItem(); }
    shell::AppShell* shell() const;
    ProviderContainer& container() const;
    void resize(QSize size);

    // Lets `ms` of animation time pass, with the event loop running between frames (and a quarter of
    // that on the wall clock), then runs what is posted.
    void run(int ms);
    // Runs, animation time and the event loop, until `done`; false when it is not within `wallMs`.
    bool runUntil(const std::function<bool()>& done, int wallMs = 30'000);

    // The first visible item of that name in the window.
    QQuickItem* visible(const char* name) const;
    // Taps the item of that name once it is shown; false when it never is.
    bool tap(const char* name);
    // Types into the form field of that name (its input, or the field itself).
    bool type(const char* name, const QString& text);
    // From the first start to the chats: the onboarding skipped, a new demo account named "Anya".
    // Empty when it got there, else where it stopped.
    QString signUpInDemo();

    AnimationTime frames;

private:
    QTemporaryDir data_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<engine::ViewController> view_;
    std::unique_ptr<FakeHost> desktop_;
    std::unique_ptr<FakeHost> hotkey_;
    QString problem_;
};

}  // namespace orvel::test
