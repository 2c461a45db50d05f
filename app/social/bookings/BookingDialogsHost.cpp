/*
 * Joins a chat layer to its container's dialogs on attachment and, if that happened, withdraws it
 * on destruction.
 */
#include "social/bookings/BookingDialogsHost.h"

#include "core/providers/ProviderContainer.h"

namespace orvel::social {

BookingDialogsHost::~BookingDialogsHost() {
    if (dialogs_) dialogs_->detachHost();
}

void BookingDialogsHost::attached() {
    dialogs_ = container()->read(bookingDialogsProvider);
    dialogs_->attachHost();
    emit dialogsChanged();
}

}  // namespace orvel::social
