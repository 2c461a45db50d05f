/*
 * Runs the splash from the first frame to its removal and links the animation to settings, dance
 * and readiness. Services come from the constructor, the container or a fallback, whichever is
 * first; then one animation is built and started. Its done hook leads to finish, which records the
 * splash as seen and releases the scene. Disposal may come earlier and ends everything quietly.
 */
#include "shell/splash/SplashOverlayModel.h"

#include "core/storage/KeyringText.h"
#include "core/text/AppStrings.h"
#include "shell/ShellLog.h"
#include "shell/splash/SplashServices.h"

namespace orvel::shell {

SplashOverlayModel::SplashOverlayModel(QObject* parent) : ScopedViewModel(parent) {}

SplashOverlayModel::SplashOverlayModel(Services services, QObject* parent) : ScopedViewModel(parent) {
    configure(std::move(services));
}

void SplashOverlayModel::configure(Services services) {
    configured_ = true;
    services_ = std::move(services);
    // From here on a configured model has a dance, which the hooks and finish call without
    // checking.
    if (!services_.dance) services_.dance = defaultSplashDance();
    // Read once here, because finish marks the splash as seen while this run must keep its script.
    splashSeenAtStart_ = services_.settings && services_.settings->splashSeen();
}

void SplashOverlayModel::attached() {
    if (!configured_) configure(splashServicesFor(container()));
    keyring_ = container()->read(keyringStatusProvider);
    QObject::connect(keyring_.get(), &KeyringStatus::changed, this, &SplashOverlayModel::noticeChanged);
    emit noticeChanged();
}

QString SplashOverlayModel::notice() const {
    return keyring_ && keyring_->waitingForUnlock() ? uiText(keyringUnlockingText) : QString();
}

void SplashOverlayModel::componentComplete() {
    ScopedViewModel::componentComplete();
    if (!configured_) configure(splashServicesFor(nullptr));
    begin();
}

void SplashOverlayModel::cancelReadiness() {
    if (services_.cancelReadiness) services_.cancelReadiness();
}

SplashOverlayModel::~SplashOverlayModel() { dispose(); }

void SplashOverlayModel::markReady() {
    // One-way: readiness is never withdrawn, and later calls emit nothing.
    if (ready_ || disposed_) return;
    ready_ = true;
    emit readyChanged();
}

SplashSceneConfig SplashOverlayModel::sceneConfig() const {
    SplashSceneConfig config;
    config.splashSeen = splashSeenAtStart_;
    // Without settings, haptics count as on and motion is not reduced.
    config.haptics = !services_.settings || services_.settings->splashHaptics();
    config.reduceMotion = services_.settings && !services_.settings->liveBackground();
    config.platformReducesMotion = services_.platformReducesMotion;
    return config;
}

void SplashOverlayModel::begin() {
    // Allows a single animation, and none before services are configured.
    if (!showing_ || disposed_ || animation_ || !configured_) return;
    SplashAnimation::Hooks hooks;
    hooks.ready = [this] { return ready_; };
    hooks.onDone = [this] { finish(); };
    // The hooks share ownership of the dance, so it lives as long as they do.
    std::shared_ptr<SplashDance> dance = services_.dance;
    hooks.onDance = [dance](OrvelDance d, bool seen) { dance->play(d, seen); };
    hooks.onCue = [dance](int position) { dance->cue(position); };
    animation_ = std::make_unique<SplashAnimation>(sceneConfig(), std::move(hooks), services_.tickers);
    emit animationChanged();
    qCDebug(lcShell) << "splash starts" << (splashSeenAtStart_ ? "short" : "full")
                     << (animation_->config().reduceMotion ? "reduced" : "");
    animation_->start();
}

void SplashOverlayModel::finish() {
    if (services_.settings) services_.settings->markSplashSeen();
    services_.dance->stop();
    cancelReadiness();
    // Everything above still happens after disposal; only the signals and the release are skipped.
    if (disposed_) return;
    showing_ = false;
    emit showingChanged();
    emit finished();
    // The scene goes with the next build; its state is released once the event loop returns.
    if (animation_) {
        animation_->dispose();
        // This runs inside the animation's own tick, so deleting it here would destroy an object
        // still executing.
        animation_.release()->deleteLater();
        emit animationChanged();
    }
}

void SplashOverlayModel::dispose() {
    if (disposed_) return;
    disposed_ = true;
    cancelReadiness();
    if (animation_) animation_->dispose();
    // After finish, showing is false and the dance isn't stopped twice.
    if (showing_ && services_.dance) services_.dance->stop();
}

}  // namespace orvel::shell
