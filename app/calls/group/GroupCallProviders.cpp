/*
 * Offers each group's call state as a stream, fed by a poller that borrows the API client of the
 * current call controller.
 */
#include "calls/group/GroupCallProviders.h"

#include "calls/controller/CallProviders.h"
#include "calls/group/GroupCallPoller.h"
#include "core/providers/AppProviders.h"

namespace orvel::calls {

const data::StreamProviderFamily<GroupCallState, QString> groupCallStateProvider(
    QStringLiteral("groupCallStateProvider"),
    [](Ref& ref, data::StreamSink<GroupCallState> sink, const QString& groupId) -> std::shared_ptr<void> {
        const std::shared_ptr<CallController> controller = ref.watch(callControllerProvider);
        if (!controller) {
            // One empty state gives watchers a value instead of leaving them waiting.
            sink.data(GroupCallState{});
            return nullptr;
        }
        // The returned pointer owns the poller, so polling lasts as long as the provider holds it.
        return GroupCallPoller::start(controller->callsApi(), groupId, ref.read(timersProvider),
                                      [sink](const GroupCallState& state) { sink.data(state); });
    },
    true);

}  // namespace orvel::calls
