/*
 * Runs the onboarding screen: steps, push permission row, crash-report consent and the final save.
 * Services arrive through a constructor, attached() or componentComplete(), and started_ lets only
 * the first of the QML paths through. Step moves go through HelloSteps and then stepMoved, which
 * starts the cross-fade. The coroutines keep a QPointer to the model and their own copies of what
 * they need, because the screen can be destroyed while they wait.
 */
#include "shell/onboarding/HelloScreenModel.h"

#include <QPointer>

#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "shell/ShellLog.h"
#include "shell/onboarding/OnboardingServices.h"
#include "shell/onboarding/OnboardingTexts.h"

namespace orvel::shell {

namespace {
constexpr qint64 kCrossFadeMs = 220;
}  // namespace

HelloScreenModel::HelloScreenModel(QObject* parent) : ScopedViewModel(parent) {
    // The texts must be registered before QML reads a property such as pushStatusText, which looks
    // them up by key.
    onboarding_texts::ensureRegistered();
    connect(&fade_, &design::AnimationController::valueChanged, this, &HelloScreenModel::fadeChanged);
}

HelloScreenModel::HelloScreenModel(Services services, QObject* parent) : HelloScreenModel(parent) {
    // start() sets started_, so a later attached() or componentComplete() does not replace the
    // services given here.
    start(std::move(services));
}

HelloScreenModel::~HelloScreenModel() = default;

void HelloScreenModel::attached() {
    if (!started_) start(onboardingServicesFor(container()));
}

void HelloScreenModel::componentComplete() {
    ScopedViewModel::componentComplete();
    // If attached() has not started the model by now, it starts with empty services: the push row
    // becomes Unavailable and finish() returns at once.
    if (!started_) start(onboardingServicesFor(nullptr));
}

void HelloScreenModel::start(Services services) {
    started_ = true;
    services_ = std::move(services);
    // A copy of the stored value, false without settings. Toggling changes only this copy until
    // finish() writes it.
    crashReports_ = services_.settings && services_.settings->crashReports();
    // On insertion the screen asks for the current permission status.
    // Without a push service (this desktop edition) the row says so instead of offering "Разрешить".
    if (services_.push)
        spawn(askPermission(QPointer(this), services_.push, false), QStringLiteral("onboarding"));
    else
        setPushRow(PushRowState::Unavailable);
}

void HelloScreenModel::next() {
    // Read before the move, because stepMoved needs the step that fades out. At the last step
    // next() answers false and no fade starts.
    const int from = steps_.step();
    if (steps_.next()) stepMoved(from);
}

void HelloScreenModel::back() {
    const int from = steps_.step();
    if (steps_.back()) stepMoved(from);
}

void HelloScreenModel::skip() {
    const int from = steps_.step();
    if (steps_.skip()) stepMoved(from);
}

void HelloScreenModel::stepMoved(int from) {
    // Old and new content cross-fade linearly.
    fadingStep_ = from;
    // Restarts from 0 even during a running fade. After two quick presses from step 0, step 1
    // fades out, step 2 fades in and step 0 drops to opacity 0 at once.
    fade_.setValue(0);
    fade_.animateTo(1, kCrossFadeMs);
    emit stepChanged();
    // fadingStep is announced by this signal too, so it is sent without waiting for the animation
    // to move.
    emit fadeChanged();
}

double HelloScreenModel::stepOpacity(int step) const {
    // With the fade at 0.25 the current step has opacity 0.25 and the one being left 0.75, so the
    // two add up to 1.
    if (step == steps_.step()) return fade_.value();
    if (step == fadingStep_) return 1 - fade_.value();
    return 0;
}

void HelloScreenModel::toggleCrashReports() {
    crashReports_ = !crashReports_;
    emit crashReportsChanged();
}

void HelloScreenModel::requestPushPermission() {
    if (services_.push) spawn(askPermission(QPointer(this), services_.push, true), QStringLiteral("onboarding"));
}

QCoro::Task<> HelloScreenModel::askPermission(QPointer<HelloScreenModel> self,
                                              std::shared_ptr<PushPermissionAccess> push, bool request) {
    // The shared pointer held by the coroutine keeps the push access alive during the wait, and
    // self turns null if the model goes first.
    const PushRowState::Value state = request ? co_await push->request() : co_await push->status();
    if (self) self->setPushRow(state);
}

void HelloScreenModel::setPushRow(PushRowState::Value state) {
    if (pushRow_ == state) return;
    pushRow_ = state;
    emit pushRowChanged();
}

void HelloScreenModel::setFinishing(bool on) {
    if (finishing_ == on) return;
    finishing_ = on;
    emit finishingChanged();
}

void HelloScreenModel::finishHello() { spawn(finish(), QStringLiteral("onboarding")); }

QCoro::Task<> HelloScreenModel::finish() {
    // finishing_ is set before the first wait, so a second press during the save returns here.
    if (finishing_ || !services_.settings) co_return;
    setFinishing(true);
    QPointer<HelloScreenModel> self(this);
    const std::shared_ptr<OnboardingSettings> settings = services_.settings;
    const auto go = services_.go;
    // Fixed at the press: a toggle made while the writes run does not change what is stored.
    const bool consent = crashReports_;
    try {
        // The consent goes first, so a failure here leaves the user not marked as onboarded.
        co_await settings->setCrashReports(consent);
        co_await settings->markOnboarded();
    } catch (...) {
        // Nothing is lost: the screen stays and "Начать" can be pressed again.
        qCWarning(lcShell) << "onboarding not stored:" << describeError(std::current_exception());
        if (self) self->setFinishing(false);
        co_return;
    }
    if (!self) co_return;
    self->setFinishing(false);
    // Must follow markOnboarded: in the PhoneStep state redirectBySession sends "/login" to
    // "/hello" while onboarded is false. The model is not used after this call.
    if (go) go(QStringLiteral("/login"));
}

QString HelloScreenModel::pushStatusText() const {
    switch (pushRow_) {
        case PushRowState::On:
            return text(QStringLiteral("hello.push.on"));
        case PushRowState::NotNeeded:
            return text(QStringLiteral("hello.push.notNeeded"));
        case PushRowState::Off:
            return text(QStringLiteral("hello.push.off"));
        case PushRowState::Unavailable:
            return text(QStringLiteral("hello.push.unavailable"));
        default:
            return QString();
    }
}

QString HelloScreenModel::crashToggleText() const {
    return text(crashReports_ ? QStringLiteral("hello.crash.turnOff") : QStringLiteral("hello.crash.turnOn"));
}

QString HelloScreenModel::text(const QString& key) const { return AppStrings::current().text(key); }

}  // namespace orvel::shell
