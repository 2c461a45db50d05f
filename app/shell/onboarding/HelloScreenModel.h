#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "core/providers/ScopedViewModel.h"
#include "design/motion/AnimationController.h"
#include "shell/onboarding/HelloSteps.h"
#include "shell/onboarding/OnboardingSettings.h"
#include "shell/onboarding/PushPermissionAccess.h"

namespace orvel::shell {

// State of the onboarding screen: three steps, the notification permission as the push service
// answered it, and the crash-report consent, kept in memory until the user finishes.
class HelloScreenModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int step READ step NOTIFY stepChanged)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(bool showsBack READ showsBack NOTIFY stepChanged)
    Q_PROPERTY(bool showsSkip READ showsSkip NOTIFY stepChanged)
    Q_PROPERTY(bool isLast READ isLast NOTIFY stepChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY stepChanged)
    Q_PROPERTY(QString counterLabel READ counterLabel NOTIFY stepChanged)
    Q_PROPERTY(bool crashReports READ crashReports NOTIFY crashReportsChanged)
    Q_PROPERTY(int pushRow READ pushRow NOTIFY pushRowChanged)
    // The notifications row's status text; empty while it offers the "Разрешить" button.
    Q_PROPERTY(QString pushStatusText READ pushStatusText NOTIFY pushRowChanged)
    Q_PROPERTY(bool pushGranted READ pushGranted NOTIFY pushRowChanged)
    // "Выключить" while the consent is on, "Включить" while it is off.
    Q_PROPERTY(QString crashToggleText READ crashToggleText NOTIFY crashReportsChanged)
    Q_PROPERTY(bool finishing READ finishing NOTIFY finishingChanged)
    // The 220 ms cross-fade of a step change: the step faded out and the progress (0..1).
    Q_PROPERTY(int fadingStep READ fadingStep NOTIFY fadeChanged)
    Q_PROPERTY(double fadeProgress READ fadeProgress NOTIFY fadeChanged)

public:
    struct Services {
        std::shared_ptr<OnboardingSettings> settings;
        std::shared_ptr<PushPermissionAccess> push;  // none: the row offers "Разрешить"
        std::function<void(const QString&)> go;      // navigation to a location
    };

    // From QML: the services come from the provider scope when the component is complete (none
    // without one).
    explicit HelloScreenModel(QObject* parent = nullptr);
    HelloScreenModel(Services services, QObject* parent = nullptr);
    ~HelloScreenModel() override;

    int step() const { return steps_.step(); }
    int stepCount() const { return HelloSteps::kCount; }
    bool showsBack() const { return steps_.showsBack(); }
    bool showsSkip() const { return steps_.showsSkip(); }
    bool isLast() const { return steps_.isLast(); }
    QString counterText() const { return steps_.counterText(); }
    QString counterLabel() const { return steps_.counterLabel(); }
    bool crashReports() const { return crashReports_; }
    int pushRow() const { return pushRow_; }
    QString pushStatusText() const;
    bool pushGranted() const { return pushRow_ == PushRowState::On; }
    QString crashToggleText() const;
    bool finishing() const { return finishing_; }
    int fadingStep() const { return fadingStep_; }
    double fadeProgress() const { return fade_.value(); }
    // Opacity of a step's content during and after the cross-fade.
    Q_INVOKABLE double stepOpacity(int step) const;

    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void skip();
    Q_INVOKABLE void toggleCrashReports();
    Q_INVOKABLE void requestPushPermission();
    // Stores crash_reports, then onboarded, awaiting each; then goes to /login if still shown.
    Q_INVOKABLE void finishHello();
    QCoro::Task<> finish();
    // A text of the welcome and onboarding screens in the current language.
    Q_INVOKABLE QString text(const QString& key) const;

    void componentComplete() override;

signals:
    void stepChanged();
    void crashReportsChanged();
    void pushRowChanged();
    void finishingChanged();
    void fadeChanged();

protected:
    void attached() override;

private:
    void start(Services services);
    void setPushRow(PushRowState::Value state);
    void setFinishing(bool on);
    void stepMoved(int from);
    static QCoro::Task<> askPermission(QPointer<HelloScreenModel> self, std::shared_ptr<PushPermissionAccess> push,
                                       bool request);

    Services services_;
    HelloSteps steps_;
    bool crashReports_ = false;
    int pushRow_ = PushRowState::Allow;
    bool finishing_ = false;
    bool started_ = false;
    int fadingStep_ = -1;
    design::AnimationController fade_{0.0, 1.0, 1.0};
};

}  // namespace orvel::shell
