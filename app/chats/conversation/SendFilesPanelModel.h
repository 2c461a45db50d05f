#pragma once

#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::chats {

// The panel of pending files above the composer: their names and count, sending them to this chat,
// and the note of what could not be sent.
class SendFilesPanelModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString chatId READ chatId WRITE setChatId NOTIFY chatIdChanged)
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
    Q_PROPERTY(bool hasFiles READ hasFiles NOTIFY changed)
    Q_PROPERTY(QString names READ names NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
public:
    using ScopedViewModel::ScopedViewModel;
    ~SendFilesPanelModel() override;

    QString chatId() const { return chatId_; }
    void setChatId(const QString& id);
    bool visible() const { return hasFiles() || note_.has_value(); }
    bool hasFiles() const { return !pending_.isEmpty(); }
    QString names() const;
    QString countText() const;
    bool sending() const { return sending_; }
    QString note() const { return note_.value_or(QString()); }
    QVariantMap texts() const;
    const QStringList& pending() const { return pending_; }

    // "Отправить": the pending paths as they stand now.
    Q_INVOKABLE void send();
    // "Убрать".
    Q_INVOKABLE void remove();
    // "Понятно".
    Q_INVOKABLE void dismissNote();

signals:
    void chatIdChanged();
    void changed();

protected:
    void attached() override;

private:
    QCoro::Task<> runSendFilesSheet(QStringList paths);

    QString chatId_;
    QStringList pending_;
    bool sending_ = false;
    std::optional<QString> note_;
    std::optional<ProviderSubscription> subscription_;
};

}  // namespace orvel::chats
