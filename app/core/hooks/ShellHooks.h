#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "core/crash/CrashUpload.h"
#include "core/hooks/PushService.h"
#include "core/providers/Providers.h"

namespace orvel {

enum class AppVisibility { Foreground, Background };

// What later areas plug into the shell at start; an empty slot keeps the shell's own behaviour.
struct ShellHooks {
    // Account: a push registrar for the signed-in session, or null without an API client.
    PushRegistrarFactory pushRegistrar;
    // On-device model: installs a dropped ".gguf" file.
    std::function<void(const QString& path)> importModel;
    // Assistant: a press of the global hotkey (without one, the assistant's chat is pushed).
    std::function<void()> askAssistantFromHotkey;
    // Assistant: a screen's "ask the assistant" action (without one, the assistant's chat is pushed).
    std::function<void()> askAssistantFromScreen;
    // Assistant: the application went to the foreground or the background (wake-word mode).
    std::function<void(AppVisibility)> visibilityChanged;
    // Account: the crash upload's client, or null without a server.
    std::function<std::shared_ptr<CrashApiClient>()> crashApi;
    // Chats: Esc on the home clears the chat-list search first; true when there was one to clear.
    std::function<bool()> clearSearch;
};

extern const Provider<std::shared_ptr<ShellHooks>> shellHooksProvider;
extern const Provider<std::shared_ptr<PushService>> pushServiceProvider;

}  // namespace orvel
