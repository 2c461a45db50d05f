#pragma once

#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"
#include "design/kit/forms/RefreshModel.h"

namespace orvel::social {

// The feed tab: whether it shows the signed-in feed (a feed client exists) or the sample face, and
// the sample face's segment, stories and liked sample posts.
class FeedTabModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool live READ live NOTIFY liveChanged)
    Q_PROPERTY(int segment READ segment NOTIFY changed)
    Q_PROPERTY(QVariantList segments READ segments NOTIFY changed)
    Q_PROPERTY(QVariantList samplePosts READ samplePosts NOTIFY changed)
    Q_PROPERTY(QVariantList stories READ stories NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    // How long the sample face's pull spins.
    static constexpr qint64 kSampleRefreshMs = 700;

    using ScopedViewModel::ScopedViewModel;

    bool live() const { return live_; }
    int segment() const { return segment_; }
    QVariantList segments() const;
    QVariantList samplePosts() const;
    QVariantList stories() const;
    QVariantMap texts() const;

    Q_INVOKABLE void selectSegment(int index);
    Q_INVOKABLE void toggleSampleLike(int index);
    Q_INVOKABLE void bindSampleRefresh(orvel::design::RefreshModel* refresh);

signals:
    void liveChanged();
    void changed();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    bool live_ = false;
    int segment_ = 0;
    QSet<int> likedSamples_;
    std::optional<ProviderSubscription> apiWatch_;
};

}  // namespace orvel::social
