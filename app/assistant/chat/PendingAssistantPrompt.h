#pragma once

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <utility>

#include "core/providers/Providers.h"

namespace orvel::assistant {

// A request waiting for the assistant screen to send it. Each push gets the next sequence number, so
// the same text pushed twice is published twice.
class PendingAssistantPrompt : public QObject {
    Q_OBJECT
public:
    using Value = std::optional<std::pair<quint64, QString>>;
    using QObject::QObject;

    const Value& value() const { return value_; }
    Value push(const QString& text);
    // The pending text, leaving none.
    std::optional<QString> take();

signals:
    void changed();

private:
    Value value_;
    quint64 pushes_ = 0;
};

extern const Provider<std::shared_ptr<PendingAssistantPrompt>> pendingPromptProvider;

// Hands `text` to the assistant chat and shows it: pushes the prompt, then pushes the assistant chat's
// route unless it is the current location already (so repeated calls never stack pages). An empty
// text only shows the chat.
void openAssistantTab(ProviderContainer& container, const QString& text = {});

// The hotkey's and the chats' way to ask the assistant: openAssistantTab with no text.
void plugAssistantHooks(ProviderContainer& container);

}  // namespace orvel::assistant
