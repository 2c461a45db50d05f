#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

#include "calls/secretary/SecretaryCard.h"
#include "calls/secretary/SecretaryService.h"
#include "calls/secretary/SecretaryTranscript.h"
#include "calls/secretary/SecretaryTts.h"

namespace orvel::calls {

// The receptionist on the caller's device: the script speaks through the shared transcript and,
// with no speech recognition on this device, the caller types the answers. The card goes to the
// callee when the script ends or the run is stopped.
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
        std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    };

    static std::shared_ptr<LiveSecretaryService> create(Deps deps);

    QCoro::Task<> runReceptionist(SecretaryRequest request) override;
    void stopReceptionist() override;
    bool running() const { return current_ != nullptr; }

private:
    struct Run {
        SecretaryDialog dialog;
        bool stopped = false;
    };

    explicit LiveSecretaryService(Deps deps) : deps_(std::move(deps)) {}
    QCoro::Task<> loop(std::shared_ptr<Run> run);
    QCoro::Task<QString> listenForReply();

    Deps deps_;
    std::shared_ptr<Run> current_;
};

}  // namespace orvel::calls
