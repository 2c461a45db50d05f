/*
 * Starts the application module inside the test process, with fake desktop and hotkey hosts and a
 * temporary data folder, and drives its window as a user would. The constructor stops at a failed
 * start and leaves the reason in `problem_`, so callers check that before they touch the window,
 * the shell or the container. Time moves only when asked: `run` steps the animations and the event
 * loop together, and `runUntil` repeats it until a condition holds. Taps, typing and the demo
 * sign-up are built on `runUntil`, so waiting for an item is also what lets it appear.
 */
#include "RunningProgram.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>
#include <QtQuickTest/quicktest.h>
#include <optional>

#include "core/providers/ProviderScope.h"
#include "orvel/engine/AppEntry.h"
#include "shell/routing/Router.h"
#include "shell/shell/AppShell.h"
#include "startup/AppMain.h"
#include "support/FakeTime.h"
#include "support/KeyringDaemon.h"
#include "support/QuickFinders.h"

// Qt's build generates these functions, one for each QML module, at global scope, so they are
// declared outside the namespaces below. A new module needs a declaration here and a line in
// linkEveryModule.
void qml_register_types_Orvel_Core();
void qml_register_types_Orvel_Design();
void qml_register_types_Orvel_Data();
void qml_register_types_Orvel_Ondevice();
void qml_register_types_Orvel_Chats();
void qml_register_types_Orvel_Account();
void qml_register_types_Orvel_Media();
void qml_register_types_Orvel_Assistant();
void qml_register_types_Orvel_Calls();
void qml_register_types_Orvel_Social();
void qml_register_types_Orvel_Shell();

namespace orvel::test {

namespace {

// The QML modules of every area, linked in as the application module links them.
void linkEveryModule() {
    // Nothing is called here. Taking the address makes the linker keep the module's registration
    // code, and volatile stops the compiler from dropping a variable that is not read.
    [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
    [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
    [[maybe_unused]] volatile auto data = &qml_register_types_Orvel_Data;
    [[maybe_unused]] volatile auto ondevice = &qml_register_types_Orvel_Ondevice;
    [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
    [[maybe_unused]] volatile auto account = &qml_register_types_Orvel_Account;
    [[maybe_unused]] volatile auto media = &qml_register_types_Orvel_Media;
    [[maybe_unused]] volatile auto assistant = &qml_register_types_Orvel_Assistant;
    [[maybe_unused]] volatile auto calls = &qml_register_types_Orvel_Calls;
    [[maybe_unused]] volatile auto social = &qml_register_types_Orvel_Social;
    [[maybe_unused]] volatile auto shell = &qml_register_types_Orvel_Shell;
}

}  // namespace

RunningProgram::RunningProgram(QSize size) {
    linkEveryModule();
    // The keyring lives as long as the test program: the keyring client keeps its first connection.
    static KeyringDaemon keyring;
    if (!keyring.problem().isEmpty()) {
        problem_ = keyring.problem();
        return;
    }
    // Set before the engine and the application start, so whatever reads it finds the temporary
    // folder. It is process-wide, so the destructor removes it again.
    qputenv("ORVEL_DATA_DIR", data_.path().toLocal8Bit());
    engine_ = std::make_unique<engine::Engine>(QStringList{});
    view_ = std::make_unique<engine::ViewController>(engine_.get(), size);
    engine_->setView(view_.get());
    // Both hosts have their answers before appMain runs, since the application may call these
    // channels while it starts.
    desktop_ = std::make_unique<FakeHost>(*engine_->messenger(), QStringLiteral("orvel/desktop"));
    desktop_->on(QStringLiteral("autostart"), FakeHost::Answer::of(false));
    desktop_->on(QStringLiteral("setAutostart"), FakeHost::Answer::of(true));
    desktop_->on(QStringLiteral("clipboardFiles"), FakeHost::Answer::of(engine::EncodableList{}));
    desktop_->on(QStringLiteral("clipboardImage"), FakeHost::Answer::clipboardPicture());
    hotkey_ = std::make_unique<FakeHost>(*engine_->messenger(), QStringLiteral("orvel/hotkey"));
    hotkey_->on(QStringLiteral("register"), FakeHost::Answer::of(true));
    OrvelAppContext context{engine_.get(), engine_->qmlEngine(), engine_->messenger()->appSide(), view_.get(), {}};
    if (appMain(context) != 0) {
        problem_ = QStringLiteral("the application module did not start");
        return;
    }
    // The root item may come some time after appMain returns, so the event loop is run for up to
    // 30 seconds.
    if (!spinUntil([&] { return view_->rootItem() != nullptr; }, 30'000)) {
        problem_ = QStringLiteral("no root item");
        return;
    }
    window()->show();
    if (!QTest::qWaitForWindowExposed(window())) problem_ = QStringLiteral("the window was never shown");
    run(100);
}

RunningProgram::~RunningProgram() {
    // The window and its QML go first, then the engine, as the host ends.
    view_.reset();
    // Lets what the closing view has posted run while the engine still exists.
    drainEvents();
    // The hosts were built on the engine's messenger, so they go before the engine does.
    hotkey_.reset();
    desktop_.reset();
    engine_.reset();
    drainEvents();
    qunsetenv("ORVEL_DATA_DIR");
}

shell::AppShell* RunningProgram::shell() const { return shell::AppShell::forEngine(engine_->qmlEngine()); }

// The scope is looked up from the root item, so this needs a program whose root has loaded.
ProviderContainer& RunningProgram::container() const { return ProviderScope::of(root())->container(); }

void RunningProgram::resize(QSize size) {
    window()->resize(size);
    run(100);
}

void RunningProgram::run(int ms) {
    // A quarter of the animation time passes on the wall clock too, for the workers' answers.
    for (int done = 0; done < ms; done += 64) {
        // Animation time goes in steps of at most 64 ms: run(100) makes one of 64 and one of 36,
        // with the event loop served after each.
        frames.run(std::min(64, ms - done));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 16);
    }
    drainEvents();
    // Waits for pending layout work, so that positions read after a run are current. A window that
    // is not exposed is not waited for.
    if (window()->isExposed()) QQuickTest::qWaitForPolish(window(), 2000);
}

bool RunningProgram::runUntil(const std::function<bool()>& done, int wallMs) {
    const QDeadlineTimer deadline(wallMs);
    // The condition is tested before the deadline, so one that already holds returns without
    // moving time, and one met in the last round still counts.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        run(50);
        // Answers from outside (the keyring's bus) take real time.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

QQuickItem* RunningProgram::visible(const char* name) const {
    return findVisibleItem(window()->contentItem(), QString::fromLatin1(name));
}

bool RunningProgram::tap(const char* name) {
    // Shown, inside the window and no longer moving (a sheet slides in).
    std::optional<QPointF> last;
    const bool still = runUntil([&] {
        // Looked up again in every round, because the page may have replaced the item since the
        // last one.
        QQuickItem* item = visible(name);
        if (!item) return false;
        scrollItemIntoView(item);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        // In the first round `last` is empty and equals nothing, so a tap needs the same centre in
        // two rounds, with at least 50 ms of animation between them.
        const bool settled = last == centre && window()->contentItem()->contains(centre);
        last = centre;
        return settled;
    });
    if (!still) return false;
    QTest::mouseClick(window(), Qt::LeftButton, {}, last->toPoint());
    run(100);
    return true;
}

bool RunningProgram::type(const char* name, const QString& text) {
    if (!runUntil([&] { return visible(name) != nullptr; })) return false;
    QQuickItem* field = visible(name);
    // The key presses go to the window and reach whatever has focus, so the inner input is
    // preferred when the named item only wraps one.
    QQuickItem* input = field->findChild<QQuickItem*>(QStringLiteral("fieldInput"));
    (input ? input : field)->forceActiveFocus();
    // Each character is sent as Latin-1, so the text must stay within that set. What the field
    // already holds is not cleared.
    for (QChar c : text) QTest::keyClick(window(), c.toLatin1());
    run(100);
    return true;
}

// Each step runs only if the one before it succeeded, and the first failure returns the route
// where the program stands. An empty string therefore means the chats were reached.
QString RunningProgram::signUpInDemo() {
    shell::Router& router = *shell()->router();
    const auto reaches = [&](const char* location) {
        return runUntil([&] { return router.currentLocation() == QLatin1String(location); });
    };
    // The splash covers the pages and takes their clicks until it has run.
    const std::function<bool(QQuickItem*)> splashShowing = [&](QQuickItem* under) {
        // Searches the item tree depth first. It is a std::function because a lambda held in
        // `auto` could not call itself by name here.
        for (QQuickItem* child : under->childItems()) {
            // QML adds a generated suffix to the class name, so only its beginning is compared.
            // The first overlay found decides the answer.
            if (QByteArray(child->metaObject()->className()).startsWith("SplashOverlay_QMLTYPE"))
                return child->property("showing").toBool();
            if (splashShowing(child)) return true;
        }
        return false;
    };
    if (!reaches("/hello") || !runUntil([&] { return !splashShowing(window()->contentItem()); }) || !tap("skip") ||
        !tap("onboarding-next") || !reaches("/login"))
        return router.currentLocation();
    if (!type("phone", QStringLiteral("9161234567")) || !tap("get-code") || !type("code", QStringLiteral("0927")) ||
        !reaches("/welcome"))
        return router.currentLocation();
    if (!type("first-name", QStringLiteral("Anya")) || !tap("welcome-next") || !reaches("/chats"))
        return router.currentLocation();
    return {};
}

}  // namespace orvel::test
