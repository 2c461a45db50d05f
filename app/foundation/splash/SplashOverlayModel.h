#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "foundation/async/Clock.h"
#include "foundation/splash/SplashAnimation.h"
#include "foundation/splash/SplashDance.h"
#include "foundation/splash/SplashSettings.h"

namespace orvel {

// The splash host: covers its child with the animated scene until the app is ready and the
// animation has run its course, then removes the scene for good. It navigates nowhere.
class SplashOverlayModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(orvel::SplashAnimation* animation READ animation NOTIFY animationChanged)

public:
    struct Services {
        std::shared_ptr<SplashSettings> settings;
        std::shared_ptr<SplashDance> dance;  // none: the default, which does nothing
        SplashTickerFactory tickers;
        bool platformReducesMotion = false;
    };

    explicit SplashOverlayModel(Services services, QObject* parent = nullptr);
    ~SplashOverlayModel() override;

    bool showing() const { return showing_; }
    bool ready() const { return ready_; }
    // Sets `ready` once; it is never reset.
    void markReady();
    // The readiness timer of the root app's gate; cancelled when the splash finishes or goes away.
    void setReadinessTimer(std::unique_ptr<TimerHandle> timer);
    bool readinessTimerActive() const { return readinessTimer_ && readinessTimer_->isActive(); }

    // Builds and starts the scene on the first call while showing (the scene's first build).
    Q_INVOKABLE void begin();
    SplashAnimation* animation() const { return animation_.get(); }
    bool splashSeenAtStart() const { return splashSeenAtStart_; }
    // The settings carried into the scene, read at each build.
    SplashSceneConfig sceneConfig() const;

    // Tears the overlay down early (the window closes while the splash shows).
    void dispose();

signals:
    void showingChanged();
    void readyChanged();
    void animationChanged();

private:
    void finish();

    Services services_;
    bool ready_ = false;
    bool showing_ = true;
    bool splashSeenAtStart_ = false;
    bool disposed_ = false;
    std::unique_ptr<TimerHandle> readinessTimer_;
    std::unique_ptr<SplashAnimation> animation_;
};

}  // namespace orvel
