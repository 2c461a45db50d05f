#pragma once

#include "core/text/TextTypes.h"

namespace orvel {

// What the user is told when the platform has no secure store to keep keys and tokens in.
inline constexpr TextPair keyringMissingText{
    u"Нет системного хранилища паролей (Secret Service). Установите и запустите связку ключей, например "
    u"GNOME Keyring или KWallet, и повторите.",
    u"No system password store (Secret Service) is running. Install and start a keyring such as GNOME Keyring "
    u"or KWallet, then try again."};

// While the password store's unlock prompt is open.
inline constexpr TextPair keyringUnlockingText{
    u"Хранилище паролей заблокировано: введите его пароль в открывшемся окне.",
    u"The password store is locked: enter its password in the window it opened."};

// After the unlock was cancelled or refused.
inline constexpr TextPair keyringLockedText{
    u"Хранилище паролей осталось заблокированным. Разблокируйте его и повторите.",
    u"The password store stayed locked. Unlock it, then try again."};

}  // namespace orvel
