/*
 * Opens links, offers a file to a program of the user's choice and shows a file in its folder, by
 * D-Bus calls with the injected opener as the way out. openWith and reveal each build a message
 * and a fallback and pass both to callOrFallBack. With no bus connection `done` runs before the
 * method returns; otherwise it runs later from the event loop, so callers must cope with both. The
 * bus connection is shared by the calls through bus_.
 */
#include "platform/linux/LinuxShell.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <fcntl.h>
#include <unistd.h>

#include "HostLog.h"

namespace orvel::host {

namespace {

QUrl fileUrl(const QString& path) { return QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()); }

}  // namespace

LinuxShell::LinuxShell(QWindow* window, BusConnector bus, UrlOpener opener, QObject* parent)
    : QObject(parent), window_(window), connectBus_(std::move(bus)), opener_(std::move(opener)) {}

QDBusConnection& LinuxShell::bus() {
    // The result is kept even when connecting failed: later calls then find it not connected and
    // fall back instead of trying again.
    if (!bus_) bus_ = connectBus_();
    return *bus_;
}

bool LinuxShell::openUrl(const QUrl& url) { return opener_(url); }

void LinuxShell::openWith(const QString& path, Done done) {
    auto fallback = [this, path]() { return opener_(fileUrl(path)); };
    // The portal takes the file itself: a descriptor that only names it, so opening has no effect.
    const int fd = ::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC);
    // The descriptor is tested first, so a path that cannot be opened goes to the fallback without
    // connecting the bus.
    if (fd < 0 || !(bus().connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        if (fd >= 0) ::close(fd);
        done(fallback());
        return;
    }
    const QDBusUnixFileDescriptor descriptor(fd);  // keeps its own copy
    ::close(fd);
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.OpenURI"), QStringLiteral("OpenFile"));
    // The order is that of OpenFile's signature: parent window, descriptor, options. `ask`
    // requests the chooser even where a default program is set.
    message << parentWindowId() << QVariant::fromValue(descriptor) << QVariantMap{{QStringLiteral("ask"), true}};
    callOrFallBack(message, std::move(done), std::move(fallback));
}

void LinuxShell::reveal(const QString& path, Done done) {
    QDBusMessage message = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    message << QStringList{fileUrl(path).toString(QUrl::FullyEncoded)} << QString();
    // The fallback opens the containing folder and not the file: for "/tmp/a.txt" that is "/tmp".
    callOrFallBack(message, std::move(done),
                   [this, path]() { return opener_(QUrl::fromLocalFile(QFileInfo(path).absolutePath())); });
}

void LinuxShell::callOrFallBack(const QDBusMessage& message, Done done, std::function<bool()> fallback) {
    if (!bus().isConnected()) {
        done(fallback());
        return;
    }
    // The watcher belongs to the shell: a shell destroyed first drops the pending answer with it.
    auto* watcher = new QDBusPendingCallWatcher(bus().asyncCall(message, kCallTimeoutMs), this);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [done = std::move(done), fallback = std::move(fallback),
                      member = message.member()](QDBusPendingCallWatcher* finished) {
                         // The watcher is still emitting its signal here, so it may only be
                         // deleted once control is back in the event loop.
                         finished->deleteLater();
                         if (!finished->isError()) {
                             done(true);
                             return;
                         }
                         qCInfo(lcHost).noquote() << member << "unavailable:" << finished->error().name();
                         done(fallback());
                     });
}

QString LinuxShell::parentWindowId() const {
    // The portal's window identifiers: only X11 windows can be named without an exported handle.
    if (!window_ || QGuiApplication::platformName() != QLatin1String("xcb")) return {};
    // The portal expects the X11 id in hexadecimal: window 255 becomes "x11:ff".
    return QStringLiteral("x11:") + QString::number(window_->winId(), 16);
}

}  // namespace orvel::host
