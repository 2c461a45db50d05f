#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel {

// Whether the offline bar shows (the device reports no connection of any kind) and its text.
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
    void set(bool online);

    std::optional<ProviderSubscription> subscription_;
    bool offline_ = false;
};

}  // namespace orvel
