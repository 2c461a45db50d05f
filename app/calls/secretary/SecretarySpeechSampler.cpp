/*
 * Each operation builds a SecretaryTts of its own over the shared messenger and forwards to it, so
 * no voice is remembered between samples. The client lives in the coroutine's frame until its
 * request has finished.
 */
#include "calls/secretary/SecretarySpeechSampler.h"

#include "calls/secretary/SecretaryTts.h"

namespace orvel::calls {

QCoro::Task<bool> SecretarySpeechSampler::isAvailable(QString voice) {
    SecretaryTts tts(messenger_, voice);
    QCoro::Task<bool> ask = tts.isTtsAvailable();
    co_return co_await std::move(ask);
}

QCoro::Task<> SecretarySpeechSampler::stop() {
    SecretaryTts tts(messenger_, QString());
    QCoro::Task<> request = tts.stopSpeech();
    co_await std::move(request);
}

QCoro::Task<> SecretarySpeechSampler::speak(QString voice, QString text) {
    SecretaryTts tts(messenger_, voice);
    QCoro::Task<> request = tts.speakText(text);
    co_await std::move(request);
}

}  // namespace orvel::calls
