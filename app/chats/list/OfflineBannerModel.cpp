/*
 * Combines the device's online status with the state of the current TvkClient into three flags
 * that drive the banner. attached() listens to both providers, follow() moves the signal
 * connections to the current client, and a change in either source ends in update(). That method
 * recomputes the flags from scratch and signals only a real change.
 */
#include "chats/list/OfflineBannerModel.h"

#include "core/text/AppStrings.h"
#include "data/net/NetProviders.h"
#include "data/realtime/RealtimeProviders.h"

namespace orvel::chats {

using data::onlineStatusProvider;
using data::TvkClient;
using data::tvkClientProvider;

OfflineBannerModel::OfflineBannerModel(QObject* parent) : ScopedViewModel(parent) {}
OfflineBannerModel::~OfflineBannerModel() {
    // Done here because the lambdas use members that are gone before ~QObject would drop the
    // connections itself.
    QObject::disconnect(clientSignal_);
    QObject::disconnect(certificateSignal_);
}

QString OfflineBannerModel::text() const {
    if (serverUnreachable_ && certificateRefused_)
        return uiText({u"Сертификат сервера не прошёл проверку: соединение небезопасно. Сообщения подождут.",
                       u"The server's certificate failed the check: the connection isn't safe. Messages will wait."});
    if (serverUnreachable_)
        return uiText({u"Нет связи с сервером. Сообщения уйдут, когда она вернётся.",
                       u"Can't reach the server. Messages will be sent once it's back."});
    return uiText({u"Нет сети. Сообщения уйдут, когда связь вернётся.",
                   u"You're offline. Messages will be sent once you're back online."});
}

void OfflineBannerModel::attached() {
    subscription_.emplace(container()->listen(onlineStatusProvider, [this](const auto&, const bool&) { update(); }));
    clientSubscription_.emplace(container()->listen(
        tvkClientProvider, [this](const auto&, const std::shared_ptr<TvkClient>& client) { follow(client); }));
    // Takes up the client that already exists; the listener above handles replacements.
    follow(container()->read(tvkClientProvider));
}

void OfflineBannerModel::follow(const std::shared_ptr<TvkClient>& client) {
    // The previous client's connections go first, or its signals would keep calling update() for a
    // client that is no longer followed.
    QObject::disconnect(clientSignal_);
    QObject::disconnect(certificateSignal_);
    client_ = client;
    if (client) {
        clientSignal_ = connect(client.get(), &TvkClient::unreachableChanged, this, [this](bool) { update(); });
        certificateSignal_ =
            connect(client.get(), &TvkClient::certificateRefusedChanged, this, [this](bool) { update(); });
    }
    update();
}

void OfflineBannerModel::update() {
    if (!container()) return;
    const bool online = container()->read(onlineStatusProvider);
    const std::shared_ptr<TvkClient> client = client_.lock();
    // Without a network the client's state is ignored: online false gives offline true and
    // unreachable false, so text() picks the no-network wording. A true value here also proves
    // client non-null for the next line.
    const bool unreachable = online && client && client->unreachable();
    const bool certificate = unreachable && client->certificateRefused();
    if (offline_ == (!online || unreachable) && serverUnreachable_ == unreachable && certificateRefused_ == certificate)
        return;
    offline_ = !online || unreachable;
    serverUnreachable_ = unreachable;
    certificateRefused_ = certificate;
    emit offlineChanged();
}

}  // namespace orvel::chats
