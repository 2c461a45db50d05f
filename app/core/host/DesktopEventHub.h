#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <memory>
#include <optional>

#include "orvel/engine/MethodChannel.h"

namespace orvel {

// The application's one client of the channel "orvel/desktop": the host's drops and notification
// clicks arrive as signals (in the order the host sent them); calls to the host are awaitable.
class DesktopEventHub : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kChannel = "orvel/desktop";

    // Without a messenger every call answers as a host without the channel would.
    explicit DesktopEventHub(engine::BinaryMessenger* messenger, QObject* parent = nullptr);
    ~DesktopEventHub() override;

    // The host's reply, or none when it has no handler or answers with a platform error.
    QCoro::Task<std::optional<engine::EncodableValue>> invokeDesktop(QString method,
                                                                     engine::EncodableValue arguments = {});

    QCoro::Task<bool> notify(QString title, QString body, QString tag);
    // The picked files (none picked: empty), or none when the host has no file picker. `kind` is
    // "file", "photo" or "model" (a model file).
    QCoro::Task<std::optional<QStringList>> pickFiles(QString kind = QStringLiteral("file"));
    QCoro::Task<bool> autostart();
    QCoro::Task<bool> setAutostart(bool enabled);

    // The non-empty texts among the first 20 items of a host list.
    static QStringList pathsFrom(const engine::EncodableValue& list);

signals:
    void filesDropped(const QStringList& paths);
    void notificationClicked(const QString& tag);

private:
    void handleHostCall(const engine::MethodCall& call);

    std::unique_ptr<engine::MethodChannel> channel_;
};

}  // namespace orvel
