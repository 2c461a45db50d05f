#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "foundation/providers/Providers.h"

namespace orvel {

// Whether the offline bar shows (the device reports no connection of any kind) and its text.
// Finds the provider container through the QML context.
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
    void set(bool online);

    std::optional<ProviderSubscription> subscription_;
    bool offline_ = false;
};

}  // namespace orvel
