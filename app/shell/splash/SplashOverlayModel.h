#pragma once

#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "core/providers/ScopedViewModel.h"
#include "core/storage/LockAwareSecureStore.h"
#include "shell/splash/SplashAnimation.h"
#include "shell/splash/SplashDance.h"
#include "shell/splash/SplashSettings.h"

namespace orvel::shell {

// The splash host: covers its child with the animated scene until the app is ready and the
// animation has run its course, then removes the scene for good. It navigates nowhere.
class SplashOverlayModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(orvel::shell::SplashAnimation* animation READ animation NOTIFY animationChanged)
    // What the start waits on when it is the user (the password store's unlock prompt); empty otherwise.
    Q_PROPERTY(QString notice READ notice NOTIFY noticeChanged)

public:
    struct Services {
        std::shared_ptr<SplashSettings> settings;
        std::shared_ptr<SplashDance> dance;  // none: the default, which does nothing
        design::TickerFactory tickers;
        bool platformReducesMotion = false;
        // Cancels the root app's readiness timer; called when the splash finishes or goes away.
        std::function<void()> cancelReadiness;
    };

    // From QML: the services come from the provider scope when the component is complete (defaults
    // without one), and the scene starts then.
    explicit SplashOverlayModel(QObject* parent = nullptr);
    SplashOverlayModel(Services services, QObject* parent = nullptr);
    ~SplashOverlayModel() override;

    bool showing() const { return showing_; }
    bool ready() const { return ready_; }
    QString notice() const;
    // Sets `ready` once; it is never reset.
    Q_INVOKABLE void markReady();

    // Builds and starts the scene on the first call while showing (the scene's first build).
    Q_INVOKABLE void begin();
    SplashAnimation* animation() const { return animation_.get(); }
    bool splashSeenAtStart() const { return splashSeenAtStart_; }
    // The settings carried into the scene, read at each build.
    SplashSceneConfig sceneConfig() const;

    // Tears the overlay down early (the window closes while the splash shows).
    void dispose();

    void componentComplete() override;

signals:
    void showingChanged();
    void readyChanged();
    void animationChanged();
    void noticeChanged();
    // The splash has run to its end and removed itself.
    void finished();

protected:
    void attached() override;

private:
    void configure(Services services);
    void cancelReadiness();
    void finish();

    Services services_;
    bool ready_ = false;
    bool showing_ = true;
    bool splashSeenAtStart_ = false;
    bool disposed_ = false;
    bool configured_ = false;
    std::unique_ptr<SplashAnimation> animation_;
    std::shared_ptr<KeyringStatus> keyring_;
};

}  // namespace orvel::shell
