#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

#include "calls/secretary/SecretaryCard.h"
#include "calls/secretary/SecretaryService.h"
#include "calls/secretary/SecretarySpeech.h"
#include "calls/secretary/SecretaryTranscript.h"

namespace orvel::calls {

// The receptionist on the caller's device: the script talks with the caller aloud where the device
// has speech synthesis and recognition, and otherwise in writing (the caller types the answers);
// every line goes to the shared transcript. The card goes to the callee when the script ends or the
// run is stopped.
class LiveSecretaryService final : public SecretaryService, public std::enable_shared_from_this<LiveSecretaryService> {
public:
    static constexpr qint64 kListenWindowMs = 8000;
    static constexpr qint64 kTypedReplyMs = 4 * kListenWindowMs;

    struct Deps {
        std::shared_ptr<SecretaryTranscript> transcript;
        QString myUserId;
        // The signed-in user's display name, empty for a nameless profile.
        std::function<QString()> myName;
        std::function<QCoro::Task<>(SecretaryCard)> sendCard;
        // The speech of one run (`buildSecretarySpeech`); without it the caller types.
        std::function<QCoro::Task<std::shared_ptr<SecretarySpeech>>()> buildSpeech;
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    static std::shared_ptr<LiveSecretaryService> create(Deps deps);

    QCoro::Task<> runReceptionist(SecretaryRequest request) override;
    void stopReceptionist() override;
    bool running() const { return current_ != nullptr; }

private:
    struct Run {
        SecretaryDialog dialog;
        std::shared_ptr<SecretarySpeech> speech;  // once built
        bool stopped = false;
    };

    explicit LiveSecretaryService(Deps deps) : deps_(std::move(deps)) {}
    QCoro::Task<> loop(std::shared_ptr<Run> run);
    static void stop(Run& run);

    Deps deps_;
    std::shared_ptr<Run> current_;
};

}  // namespace orvel::calls
