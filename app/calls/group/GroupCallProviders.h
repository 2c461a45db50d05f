#pragma once

#include <QString>

#include "calls/api/GroupCallState.h"
#include "data/store/StreamProvider.h"

namespace orvel::calls {

// The state of one group's call: the empty state once without a call controller, otherwise the
// states the 10 s poll fetches. The poll stops when nothing watches the group any more.
extern const data::StreamProviderFamily<GroupCallState, QString> groupCallStateProvider;

}  // namespace orvel::calls
