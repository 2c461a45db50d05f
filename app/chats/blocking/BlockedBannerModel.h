#pragma once

#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::chats {

// What the blocked bar and the block entry of a personal chat need: whether the peer is blocked (it
// follows BlockedUsers), the bar's texts, and the two actions.
class BlockedBannerModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString peerId READ peerId WRITE setPeerId NOTIFY peerIdChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    Q_PROPERTY(QString text READ text NOTIFY textsChanged)
    Q_PROPERTY(QString unblockLabel READ unblockLabel NOTIFY textsChanged)
public:
    explicit BlockedBannerModel(QObject* parent = nullptr);
    ~BlockedBannerModel() override;

    QString peerId() const { return peerId_; }
    void setPeerId(const QString& id);
    bool blocked() const { return blocked_; }
    QString text() const;
    QString unblockLabel() const;

    // Unblocks without confirmation; a failure shows its notice near `context`.
    Q_INVOKABLE void unblock(QQuickItem* context);
    // Asks for confirmation near `context`, then blocks.
    Q_INVOKABLE void block(QQuickItem* context, const QString& peerName);

signals:
    void peerIdChanged();
    void blockedChanged();
    void textsChanged();

protected:
    void attached() override;
    void retranslate() override { emit textsChanged(); }

private:
    void refresh();

    std::optional<ProviderSubscription> subscription_;
    QString peerId_;
    bool blocked_ = false;
};

}  // namespace orvel::chats
