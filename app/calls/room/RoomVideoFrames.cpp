/*
 * Keeps the newest image per camera and signals each change, with a separate list for arrival
 * order because the hash has none.
 */
#include "calls/room/RoomVideoFrames.h"

namespace orvel::calls {

void RoomVideoFrames::setLocal(QImage frame) {
    local_ = std::move(frame);
    emit changed();
}

void RoomVideoFrames::setRemote(const QString& identity, QImage frame) {
    // Later frames keep the participant's place; one removed and seen again goes to the end.
    if (!remote_.contains(identity)) order_.append(identity);
    remote_.insert(identity, std::move(frame));
    emit changed();
}

void RoomVideoFrames::removeRemote(const QString& identity) {
    if (!remote_.remove(identity)) return;
    order_.removeOne(identity);
    emit changed();
}

void RoomVideoFrames::clear() {
    if (local_.isNull() && remote_.isEmpty()) return;
    local_ = {};
    remote_.clear();
    order_.clear();
    emit changed();
}

}  // namespace orvel::calls
