#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <optional>

#include "data/store/ScreenRecords.h"

namespace orvel {
class ProviderContainer;
}

namespace orvel::chats {

// Shows the forward sheet near `context` over the chat list as it stands; the chosen chat, or none
// when the sheet was dismissed.
QCoro::Task<std::optional<data::ChatSummary>> showForwardSheet(QQuickItem* context, ProviderContainer& container,
                                                               QString currentChatId);

// What the sheet's rows call.
class ForwardSheet : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Closes the sheet around `context` with the chat id.
    Q_INVOKABLE bool choose(QQuickItem* context, const QString& chatId) const;
};

}  // namespace orvel::chats
