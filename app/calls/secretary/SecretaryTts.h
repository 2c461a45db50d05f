#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "orvel/engine/MethodChannel.h"

namespace orvel::calls {

// The client of the host's speech synthesis on "orvel/secretary_tts". A host without it makes
// speaking and stopping do nothing and answers that no speech is available.
class SecretaryTts {
public:
    SecretaryTts(engine::BinaryMessenger* messenger, QString voice);

    const QString& voice() const { return voice_; }
    QCoro::Task<> speakText(QString text);
    QCoro::Task<> stopSpeech();
    QCoro::Task<bool> isTtsAvailable();

private:
    std::shared_ptr<engine::MethodChannel> channel_;
    QString voice_;
};

// "female" only for exactly that stored setting, otherwise "male".
QString secretaryVoiceOf(const std::optional<QString>& storedSetting);

}  // namespace orvel::calls
