#pragma once

#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>

#include "data/keys/ConfirmKey.h"
#include "data/net/Language.h"

namespace orvel::data {

// The platform's biometric or device-credential prompt (reason text → approved); none in this edition.
using DeviceAuthenticator = std::function<QCoro::Task<bool>(QString reason)>;
// Signs a confirm id for an action that needs strong authentication, or answers none.
using StrongAuthSigner = std::function<QCoro::Task<std::optional<QString>>(QString confirmId)>;
// The registered confirm key, or none.
using ConfirmKeySource = std::function<QCoro::Task<std::optional<ConfirmKey>>()>;

// The signer, or an empty function when there is no authenticator (always so on the desktop).
StrongAuthSigner strongAuthSigner(DeviceAuthenticator authenticator, ConfirmKeySource confirmKey,
                                  LanguageSource language = russianLanguage());

}  // namespace orvel::data
