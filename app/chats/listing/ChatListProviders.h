#pragma once

#include <vector>

#include "data/store/ScreenRecords.h"
#include "data/store/StreamProvider.h"

namespace orvel {

// Every chat of the current repository, newest first (what the home badge and the desktop shell count).
extern const StreamProvider<std::vector<ChatSummary>> chatListProvider;
// The chat list in display order (assistant, pinned, the rest); rebuilt when the pins change.
extern const StreamProvider<std::vector<ChatSummary>> chatListStreamProvider;

}  // namespace orvel
