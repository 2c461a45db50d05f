#pragma once

#include <QStringList>

#include "core/providers/Providers.h"

namespace orvel::chats {

// The pinned chat ids in pin order, never "orvel". Loaded from `pinned_chats` (a longer list than
// five is used unchanged) and reloaded whenever the settings provider changes.
class PinnedChats : public Notifier<QStringList> {
public:
    QStringList build(Ref& ref) override;
};

extern const NotifierProvider<PinnedChats> pinnedChatsProvider;

}  // namespace orvel::chats
