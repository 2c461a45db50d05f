#include "chats/list/OfflineBannerModel.h"

#include "data/net/NetProviders.h"
#include "core/text/AppStrings.h"

namespace orvel {

OfflineBannerModel::OfflineBannerModel(QObject* parent) : ScopedViewModel(parent) {}
OfflineBannerModel::~OfflineBannerModel() = default;

QString OfflineBannerModel::text() const {
    return uiText({u"Нет сети. Сообщения уйдут, когда связь вернётся.",
                   u"You're offline. Messages will be sent once you're back online."});
}

void OfflineBannerModel::attached() {
    subscription_.emplace(container()->listen(onlineStatusProvider, [this](const auto&, const bool& online) { set(online); }));
    set(container()->read(onlineStatusProvider));
}

void OfflineBannerModel::set(bool online) {
    if (offline_ == !online) return;
    offline_ = !online;
    emit offlineChanged();
}

}  // namespace orvel
