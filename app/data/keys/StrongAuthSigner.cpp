#include "data/keys/StrongAuthSigner.h"

namespace orvel {

StrongAuthSigner strongAuthSigner(DeviceAuthenticator authenticator, ConfirmKeySource confirmKey,
                                  LanguageSource language) {
    if (!authenticator) return {};
    return [authenticator, confirmKey, language](QString confirmId) -> QCoro::Task<std::optional<QString>> {
        if (!confirmKey) co_return std::nullopt;
        const std::optional<ConfirmKey> key = co_await confirmKey();
        if (!key) co_return std::nullopt;
        const QString reason =
            isEnglish(language()) ? QStringLiteral("Confirm payment") : QStringLiteral("Подтвердите оплату");
        if (!co_await authenticator(reason)) co_return std::nullopt;
        co_return signConfirmation(*key, confirmId);
    };
}

}  // namespace orvel
