#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::data {
class TvkClient;
}

namespace orvel::chats {

// Whether the offline bar shows and its text: the device reports no connection of any kind, or the
// signed-in user's realtime connection keeps failing (the server cannot be reached, or its
// certificate is refused, which the text names).
class OfflineBannerModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(QString text READ text NOTIFY offlineChanged)
public:
    explicit OfflineBannerModel(QObject* parent = nullptr);
    ~OfflineBannerModel() override;

    bool offline() const { return offline_; }
    QString text() const;

signals:
    void offlineChanged();

protected:
    void attached() override;
    void retranslate() override { emit offlineChanged(); }

private:
    void update();
    void follow(const std::shared_ptr<data::TvkClient>& client);

    std::optional<ProviderSubscription> subscription_;
    std::optional<ProviderSubscription> clientSubscription_;
    QMetaObject::Connection clientSignal_;
    QMetaObject::Connection certificateSignal_;
    std::weak_ptr<data::TvkClient> client_;
    bool offline_ = false;
    bool serverUnreachable_ = false;
    bool certificateRefused_ = false;
};

}  // namespace orvel::chats
