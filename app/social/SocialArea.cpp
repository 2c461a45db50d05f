/*
 * Connects the social area to the rest of the application at start-up. Screens are registered
 * under the names others ask for, each pointing to a component of the Orvel.Social module, and the
 * assistant receives a factory that builds its booking flow from the bookings API.
 */
#include "social/SocialArea.h"

#include "assistant/requests/CardActions.h"
#include "core/screens/ScreenRegistry.h"
#include "social/bookings/BookingDialogs.h"

namespace orvel::social {

void installSocialArea(AreaInstall&) {
    ScreenRegistry& screens = ScreenRegistry::instance();
    const QString module = QStringLiteral("Orvel.Social");
    screens.registerScreen(QStringLiteral("FeedTab"), {module, QStringLiteral("FeedTab")});
    screens.registerScreen(QStringLiteral("BookingsScreen"), {module, QStringLiteral("BookingsScreen")});
    screens.registerScreen(QStringLiteral("LoyaltyCardsScreen"), {module, QStringLiteral("LoyaltyCardsScreen")});
    screens.registerScreen(QStringLiteral("CatalogScreen"), {module, QStringLiteral("CatalogScreen")});
    screens.registerScreen(QStringLiteral("BusinessVerificationScreen"),
                           {module, QStringLiteral("BusinessVerificationScreen")});
    // The booking flow's dialogs, drawn by the assistant chat where it shows this slot.
    screens.registerScreen(QStringLiteral("AssistantBookingDialogs"), {module, QStringLiteral("BookingDialogsLayer")});
    // The flow is built from a Ref when asked for, not during installation, because the API comes
    // from a provider and may be null; the flow is then empty.
    assistant::installBookingFlow([](Ref& ref) -> assistant::BookingFlow {
        std::shared_ptr<BookingsApi> api = ref.watch(bookingsApiProvider);
        if (!api) return {};
        return bookingFlowFor(ref.container(), std::move(api));
    });
}

}  // namespace orvel::social
