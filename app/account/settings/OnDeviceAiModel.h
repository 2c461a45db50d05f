#pragma once

#include <QVariantMap>

#include "account/settings/AssistantSwitches.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// The on-device AI screen ("/ondevice"): the model and cloud-fallback switches and the wake word.
class OnDeviceAiModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(bool onDeviceAi READ onDeviceAi WRITE setOnDeviceAi NOTIFY stateChanged)
    Q_PROPERTY(bool cloudFallback READ cloudFallback WRITE setCloudFallback NOTIFY stateChanged)
    Q_PROPERTY(bool wakeWord READ wakeWord WRITE setWakeWord NOTIFY stateChanged)
    Q_PROPERTY(bool wakeWordInBackground READ wakeWordInBackground WRITE setWakeWordInBackground NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
    // Whether anything here hears the wake word; without it both wake-word switches are disabled.
    Q_PROPERTY(bool wakeWordAvailable READ wakeWordAvailable CONSTANT)
public:
    using ScopedViewModel::ScopedViewModel;

    bool onDeviceAi() const { return state_.onDeviceAi; }
    bool cloudFallback() const { return state_.cloudFallback; }
    bool wakeWord() const { return state_.wakeWord; }
    bool wakeWordInBackground() const { return state_.wakeWordInBackground; }
    void setOnDeviceAi(bool on);
    void setCloudFallback(bool on);
    void setWakeWord(bool on);
    void setWakeWordInBackground(bool on);
    QVariantMap texts() const;
    // This desktop host has no keyword spotter: the wake channel has no native side.
    static bool wakeWordAvailable() { return false; }

signals:
    void stateChanged();

protected:
    void attached() override;
    void retranslate() override { emit stateChanged(); }

private:
    AssistantSwitchesNotifier* switches() const;

    AssistantSwitchState state_;
    ProviderSubscription subscription_;
};

}  // namespace orvel::account
