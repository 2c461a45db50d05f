#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace orvel::chats {

// The unread counter's text: the digits up to 999, else "999+".
QString unreadBadgeText(qint64 count);

// What the chat tiles and cards show besides their inputs (the singleton `ChatTiles` of Orvel.Chats).
class ChatTileQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatTiles)
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE QString unreadText(double count) const;
    Q_INVOKABLE QString pinnedLabel() const;
    Q_INVOKABLE QString menuHint() const;
    Q_INVOKABLE QString awaitingTitle() const;
    Q_INVOKABLE QString openLabel() const;
    Q_INVOKABLE QString backLabel() const;
    Q_INVOKABLE QString mutedLabel() const;
    Q_INVOKABLE QString selectChatHint() const;
    // Outside text made safe for a styled text run.
    Q_INVOKABLE QString escaped(const QString& text) const { return text.toHtmlEscaped(); }
    Q_INVOKABLE QString upper(const QString& text) const { return text.toUpper(); }
};

}  // namespace orvel::chats
