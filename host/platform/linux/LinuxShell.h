#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <functional>
#include <optional>

#include "platform/Shell.h"

class QDBusMessage;

namespace orvel::host {

// The freedesktop shell: links and files go to the default program through `opener`
// (QDesktopServices in the program); the program chooser is the desktop portal's OpenFile and the
// file manager is reached through org.freedesktop.FileManager1, both on the bus that `bus` gives
// when first needed. Where either service is missing or refuses, the default program opens the
// file or its folder instead.
class LinuxShell : public QObject, public Shell {
public:
    using UrlOpener = std::function<bool(const QUrl&)>;
    using BusConnector = std::function<QDBusConnection()>;

    LinuxShell(QWindow* window, BusConnector bus, UrlOpener opener, QObject* parent = nullptr);

    bool openUrl(const QUrl& url) override;
    void openWith(const QString& path, Done done) override;
    void reveal(const QString& path, Done done) override;

private:
    static constexpr int kCallTimeoutMs = 15000;
    // Sends `message` and reports success, or what `fallback` answers when the call fails.
    void callOrFallBack(const QDBusMessage& message, Done done, std::function<bool()> fallback);
    QString parentWindowId() const;
    QDBusConnection& bus();

    QPointer<QWindow> window_;
    BusConnector connectBus_;
    std::optional<QDBusConnection> bus_;
    UrlOpener opener_;
};

}  // namespace orvel::host
