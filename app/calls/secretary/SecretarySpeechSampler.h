#pragma once

#include <QCoroTask>
#include <QString>

#include "account/settings/SettingsServices.h"

namespace orvel::engine {
class BinaryMessenger;
}

namespace orvel::calls {

// The voice sample of the settings spoken through the receptionist's speech synthesis. A host
// without it answers that no speech is available, so the tile says so.
class SecretarySpeechSampler final : public account::SpeechSampler {
public:
    explicit SecretarySpeechSampler(engine::BinaryMessenger* messenger) : messenger_(messenger) {}

    QCoro::Task<bool> isAvailable(QString voice) override;
    QCoro::Task<> stop() override;
    QCoro::Task<> speak(QString voice, QString text) override;

private:
    engine::BinaryMessenger* messenger_;
};

}  // namespace orvel::calls
