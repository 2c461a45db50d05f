#pragma once

#include <vector>

#include "chats/repository/Contact.h"
#include "data/store/StreamProvider.h"

namespace orvel::chats {

// Every contact by name, from the current repository.
extern const data::StreamProvider<std::vector<Contact>> chatContactsProvider;

}  // namespace orvel::chats
