#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "foundation/providers/Providers.h"

namespace orvel {

class TvkClient;

// Whether the offline bar shows and its text: the device reports no connection of any kind, or the
// signed-in user's realtime connection keeps failing (the server cannot be reached). Finds the
// provider container through the QML context.
class OfflineBannerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool offline READ offline NOTIFY offlineChanged)
    Q_PROPERTY(QString text READ text NOTIFY offlineChanged)
public:
    explicit OfflineBannerModel(QObject* parent = nullptr);
    ~OfflineBannerModel() override;

    bool offline() const { return offline_; }
    QString text() const;

    void classBegin() override {}
    void componentComplete() override;
    void attach(ProviderContainer& container);

signals:
    void offlineChanged();

private:
    void update();
    void follow(const std::shared_ptr<TvkClient>& client);

    ProviderContainer* container_ = nullptr;
    std::optional<ProviderSubscription> subscription_;
    std::optional<ProviderSubscription> clientSubscription_;
    QMetaObject::Connection clientSignal_;
    std::weak_ptr<TvkClient> client_;
    bool offline_ = false;
    bool serverUnreachable_ = false;
};

}  // namespace orvel
