#pragma once

#include <QString>
#include <exception>

namespace orvel::chats {

// Why the chat store of this computer did not open, as the user is told it.
enum class StoreFailure { keyring, keyringLocked, keyMissing, damaged, folder, other };

StoreFailure storeFailureOf(const std::exception_ptr& error);

// One line per cause, in the interface language; the file itself is never touched by a failed open.
QString storeFailureText(StoreFailure failure);

}  // namespace orvel::chats
