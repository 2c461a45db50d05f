#pragma once

#include <QPointer>
#include <QWindow>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "orvel/engine/MethodChannel.h"
#include "platform/DesktopPlatform.h"

namespace orvel::host {

// The host's side of the channels "orvel/desktop" and "orvel/hotkey": notifications, launch at
// startup, the file picker, drops, the clipboard, opening and revealing files and links, the tray
// icon and the global hotkey. Every call is answered once; unknown methods answer not implemented.
class DesktopIntegration {
public:
    static constexpr const char* kChannel = "orvel/desktop";
    static constexpr const char* kHotkeyChannel = "orvel/hotkey";

    // `quit` ends the program (the tray's "Выйти").
    DesktopIntegration(QWindow* window, engine::BinaryMessenger* messenger, DesktopPlatform platform,
                       std::function<void()> quit = {});
    ~DesktopIntegration();
    DesktopIntegration(const DesktopIntegration&) = delete;
    DesktopIntegration& operator=(const DesktopIntegration&) = delete;

    // Restores the window when minimized, shows it and brings it to the front.
    void ShowAndFocusWindow();
    // Whether the tray icon is on screen, so a hidden window can come back through it.
    bool trayVisible() const;
    // The tray and the hotkey of a platform that left them for later; the hotkey calls that waited for
    // them are answered now, in their order. Only the first call counts.
    void addTrayAndHotkey(std::unique_ptr<Tray> tray, std::unique_ptr<GlobalHotkey> hotkey);

private:
    using Answer = std::shared_ptr<engine::MethodResult>;

    void HandleDesktopCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
    void HandleHotkeyCall(const engine::MethodCall& call, std::unique_ptr<engine::MethodResult> result);
    void notify(const engine::EncodableValue& arguments, const Answer& answer);
    void pickFiles(const QString& kind, const Answer& answer);
    engine::EncodableValue clipboardFiles();
    engine::EncodableValue clipboardImage();
    bool open(const QString& target);
    bool isHandedOverFile(const QString& path) const;
    void openWith(const QString& path, const Answer& answer);
    void reveal(const QString& path, const Answer& answer);
    bool registerHotkey(const engine::EncodableValue& arguments);
    void filesDropped(const QList<QUrl>& urls);

    void attachTray();
    void attachHotkey();

    QPointer<QWindow> window_;
    DesktopPlatform platform_;
    // Hotkey calls that came before the hotkey did.
    std::vector<std::pair<engine::MethodCall, std::unique_ptr<engine::MethodResult>>> waitingHotkeyCalls_;
    std::function<void()> quit_;
    // Declared last so their handlers go before the services they call.
    std::unique_ptr<engine::MethodChannel> channel_;
    std::unique_ptr<engine::MethodChannel> hotkeyChannel_;
};

}  // namespace orvel::host
