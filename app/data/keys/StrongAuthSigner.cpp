#include "data/keys/StrongAuthSigner.h"

namespace orvel::data {
namespace {

// A free coroutine takes its inputs by value, so a call in flight outlives the signer it came from.
QCoro::Task<std::optional<QString>> signWithPrompt(DeviceAuthenticator authenticator, ConfirmKeySource confirmKey,
                                                   QString reason, QString confirmId) {
    if (!confirmKey) co_return std::nullopt;
    const std::optional<ConfirmKey> key = co_await confirmKey();
    if (!key) co_return std::nullopt;
    if (!co_await authenticator(reason)) co_return std::nullopt;
    co_return signConfirmation(*key, confirmId);
}

}  // namespace

StrongAuthSigner strongAuthSigner(DeviceAuthenticator authenticator, ConfirmKeySource confirmKey,
                                  LanguageSource language) {
    if (!authenticator) return {};
    return [authenticator, confirmKey, language](QString confirmId) {
        const QString reason =
            isEnglish(language()) ? QStringLiteral("Confirm payment") : QStringLiteral("Подтвердите оплату");
        return signWithPrompt(authenticator, confirmKey, reason, std::move(confirmId));
    };
}

}  // namespace orvel::data
