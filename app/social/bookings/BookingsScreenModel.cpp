/*
 * Fetches active bookings from the server, or fills in fixed samples when no server is configured,
 * and turns them into variant maps for QML. attached() picks the mode once and stores it in demo_,
 * which cancel() consults later. Server work runs in the BookingsLoad coroutines, which hold the
 * screen through a QPointer, write rows_ and cancellable_, and emit changed(). A successful
 * cancellation does not edit the list locally but starts load() again, so the server's reply
 * decides what is shown. Failed cancellations reach the user through notice().
 */
#include "social/bookings/BookingsScreenModel.h"

#include <QPointer>

#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderContainer.h"
#include "core/text/AppStrings.h"
#include "core/text/ComingSoon.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiException.h"
#include "data/net/NetProviders.h"
#include "social/SocialLog.h"
#include "social/bookings/BookingTexts.h"

namespace orvel::social {

using data::ApiClient;
using data::apiErrorText;
using data::ApiException;
using data::ApiQuery;
using data::badResponseException;
using data::bookingsApiClientProvider;
using data::HttpHeaders;
using data::Json;
using data::serverConfigProvider;

namespace {

// The two sample bookings of a build without a server; their texts are Russian in both languages.
std::vector<BookingRow> sampleRows() {
    // The rows are initialised by position, so the values must keep the field order of BookingRow.
    return {
        {QStringLiteral("19:30"), true, QStringLiteral("4 гостя · стол у окна"), QStringLiteral("b1"),
         QStringLiteral("«Ракушка», Садовая 18"), QStringLiteral("Бронь подтверждена"), QStringLiteral("Сегодня")},
        {QStringLiteral("14:00"), true, QStringLiteral("Маникюр с покрытием · 1,5 часа"), QStringLiteral("b2"),
         QStringLiteral("Алина, маникюр"), QStringLiteral("Запись"), QStringLiteral("Суббота, 14 ноября")},
    };
}

}  // namespace

// The coroutines are static and receive the screen as a QPointer because the screen can be
// destroyed while a request is suspended. The pointer then reads as null, so it is tested after
// each co_await before any member is touched.
struct BookingsLoad {
    static QCoro::Task<> load(QPointer<BookingsScreenModel> screen, ProviderContainer* container) {
        std::shared_ptr<ApiClient> client = container->read(bookingsApiClientProvider);
        if (!client) co_return;
        const QDateTime now = container->read(clockProvider)();
        try {
            const ApiQuery query{{QStringLiteral("status"), QStringLiteral("active")}};
            const QString path = QStringLiteral("/bookings/v1/bookings");
            QCoro::Task<Json> request = client->apiGet(path, HttpHeaders(), query);
            const Json body = co_await std::move(request);
            // Parsing finishes before either member is assigned. A BookingFormatError therefore
            // leaves the previous rows and cancellable ids together as they were, with no
            // half-updated mix.
            ActiveBookings active = activeBookingsFromJson(body, now);
            if (!screen) co_return;
            screen->cancellable_ = std::move(active.cancellable);
            screen->rows_ = std::move(active.rows);
            emit screen->changed();
        } catch (const ApiException&) {
            if (!screen) co_return;
            // An empty vector is not the same as an unset optional: assigning it makes loading()
            // false, so a failed request ends as an empty list and not as a wait. Ids left in
            // cancellable_ have no effect, because rows() looks them up only for existing rows.
            screen->rows_ = std::vector<BookingRow>();
            emit screen->changed();
        } catch (const BookingFormatError&) {
            qCWarning(lcSocial) << "bookings list reply unreadable";
        }
    }

    // The id is taken by value so that it lives in the coroutine frame; a reference to the
    // caller's string could dangle once cancel() on the model has returned.
    static QCoro::Task<> cancel(QPointer<BookingsScreenModel> screen, ProviderContainer* container, QString id) {
        std::shared_ptr<ApiClient> client = container->read(bookingsApiClientProvider);
        if (!client) {
            if (screen) emit screen->notice(comingSoonText(uiText(booking_texts::cancellation)));
            co_return;
        }
        try {
            // The path is built inside the try, so an std::invalid_argument raised while building
            // it reaches the handler below and is shown as a bad-response text.
            const QString path = bookingCancelPath(id);
            QCoro::Task<Json> request = client->apiPost(path, Json::object());
            co_await std::move(request);
        } catch (const ApiException& e) {
            if (screen) emit screen->notice(apiErrorText(e, currentLocaleName()));
            co_return;
        } catch (const std::invalid_argument&) {
            if (screen)
                emit screen->notice(apiErrorText(badResponseException(currentLocaleName()), currentLocaleName()));
            co_return;
        }
        // Reached only after the POST succeeded, since both handlers return early. The reload is
        // spawned as its own coroutine and is not awaited here.
        if (screen) screen->load();
    }
};

void BookingsScreenModel::attached() {
    demo_ = !container()->read(serverConfigProvider).hasServer();
    if (demo_) {
        rows_ = sampleRows();
        // These ids must match those in sampleRows(), because rows() derives the cancellable flag
        // by looking up each row's id here.
        cancellable_ = QStringList{QStringLiteral("b1"), QStringLiteral("b2")};
        emit changed();
        return;
    }
    load();
}

void BookingsScreenModel::load() {
    if (!container()) return;
    spawn(BookingsLoad::load(QPointer<BookingsScreenModel>(this), container()), QStringLiteral("social.bookings"));
}

void BookingsScreenModel::cancel(const QString& id) {
    if (!container()) return;
    // Sample bookings do not exist on a server, so the demo answers with a notice and leaves the
    // rows unchanged.
    if (demo_) {
        emit notice(comingSoonText(uiText(booking_texts::cancellation)));
        return;
    }
    spawn(BookingsLoad::cancel(QPointer<BookingsScreenModel>(this), container(), id),
          QStringLiteral("social.bookings"));
}

QString BookingsScreenModel::comingSoon(int which) const {
    // Zero selects directions and any other value selects rescheduling; the header's two callers
    // pass 0 and 1.
    return comingSoonText(uiText(which == 0 ? booking_texts::directions : booking_texts::rescheduling));
}

QVariantList BookingsScreenModel::rows() const {
    QVariantList out;
    // Unset rows and a loaded empty list both come out as an empty list here; QML tells them apart
    // through loading.
    if (!rows_) return out;
    // The place joins day and venue, so the first sample reads "Сегодня · «Ракушка», Садовая 18".
    for (const BookingRow& r : *rows_)
        out.append(QVariantMap{{QStringLiteral("id"), r.id},
                               {QStringLiteral("title"), r.statusTitle},
                               {QStringLiteral("time"), r.timeText},
                               {QStringLiteral("place"), r.dayText + QStringLiteral(" · ") + r.venueText},
                               {QStringLiteral("guests"), r.guestsText},
                               {QStringLiteral("confirmed"), r.confirmed},
                               {QStringLiteral("cancellable"), cancellable_.contains(r.id)}});
    return out;
}

QVariantMap BookingsScreenModel::texts() const {
    return {{QStringLiteral("title"), uiText(booking_texts::title)},
            {QStringLiteral("back"), uiText(booking_texts::profile)},
            {QStringLiteral("intro"), uiText(booking_texts::intro)},
            {QStringLiteral("empty"), uiText(booking_texts::empty)},
            {QStringLiteral("calendar"), uiText(booking_texts::calendar)},
            {QStringLiteral("directions"), uiText(booking_texts::directions)},
            {QStringLiteral("reschedule"), uiText(booking_texts::reschedule)},
            {QStringLiteral("cancel"), uiText(booking_texts::cancel)}};
}

}  // namespace orvel::social
