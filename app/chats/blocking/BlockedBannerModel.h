#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "foundation/providers/Providers.h"

namespace orvel {

// What the blocked bar and the block entry of a personal chat need: whether the peer is blocked (it
// follows BlockedUsers), the bar's texts, and the two actions. Finds the provider container through
// the QML context.
class BlockedBannerModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString peerId READ peerId WRITE setPeerId NOTIFY peerIdChanged)
    Q_PROPERTY(bool blocked READ blocked NOTIFY blockedChanged)
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(QString unblockLabel READ unblockLabel CONSTANT)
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

    void classBegin() override {}
    void componentComplete() override;

    // For hosts without a QML scope (tests).
    void attach(ProviderContainer& container);

signals:
    void peerIdChanged();
    void blockedChanged();

private:
    void refresh();

    ProviderContainer* container_ = nullptr;
    std::optional<ProviderSubscription> subscription_;
    QString peerId_;
    bool blocked_ = false;
};

}  // namespace orvel
