#pragma once

#include <QPointer>
#include <QWindow>
#include <memory>

#include "orvel/engine/MethodChannel.h"
#include "platform/DesktopPlatform.h"

namespace orvel::host {

// The host's side of the channel "orvel/desktop": clipboard files and pictures, opening and
// revealing files and links, and bringing the main window to the front. Every call is answered
// once; methods this host does not serve answer not implemented.
class DesktopIntegration {
public:
    static constexpr const char* kChannel = "orvel/desktop";

    DesktopIntegration(QWindow* window, engine::BinaryMessenger* messenger, DesktopPlatform platform);
    ~DesktopIntegration();
    DesktopIntegration(const DesktopIntegration&) = delete;
    DesktopIntegration& operator=(const DesktopIntegration&) = delete;

    // Restores the window when minimized, shows it and brings it to the front.
    void ShowAndFocusWindow();

private:
    using Answer = std::shared_ptr<engine::MethodResult>;

    void HandleDesktopCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
    engine::EncodableValue clipboardFiles();
    engine::EncodableValue clipboardImage();
    bool open(const QString& target);
    void openWith(const QString& path, const Answer& answer);
    void reveal(const QString& path, const Answer& answer);

    QPointer<QWindow> window_;
    DesktopPlatform platform_;
    // Declared last so its handler goes before the services it calls.
    std::unique_ptr<engine::MethodChannel> channel_;
};

}  // namespace orvel::host
