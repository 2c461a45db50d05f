#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "chats/conversation/LinkifiedText.h"

class QTextDocument;

namespace orvel::chats {

// Lays a message's text into its text edit and gives the edit the width of the text: its widest
// line, or all of `room` once a line wraps. The text is laid out at the room once and again at its
// own width only where that is narrower (asking the edit for its implicit width lays it out twice on
// every change), and as plain text where it needs no rich form. `lastLineEnd` is where the last
// line ends once fitted.
class BubbleTextFit : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(orvel::chats::LinkifiedTextModel* source READ source WRITE setSource NOTIFY sourceChanged)
    // The width the text may take; 0: each paragraph on one line.
    Q_PROPERTY(double room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(double lastLineEnd READ lastLineEnd NOTIFY fitted)
public:
    using QObject::QObject;

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    LinkifiedTextModel* source() const { return source_; }
    void setSource(LinkifiedTextModel* source);
    double room() const { return room_; }
    void setRoom(double room);
    double lastLineEnd() const { return lastLineEnd_; }

    void classBegin() override {}
    // Before the target's own: the edit takes the first text as its own and lays it out at the room
    // as it completes.
    void componentComplete() override;

signals:
    void targetChanged();
    void sourceChanged();
    void roomChanged();
    void fitted();

private slots:
    void refit();
    void newText();
    void firstTextLaidOut();

private:
    QTextDocument* document() const;
    double layoutRoom() const;
    void fit(bool newText);
    void layIn(QTextDocument& doc) const;
    // The width of the text laid out at the room, and where its last line ends.
    void finish(double room);

    QPointer<QQuickItem> target_;
    QPointer<LinkifiedTextModel> source_;
    QMetaObject::Connection fontWatch_;
    QMetaObject::Connection sourceWatch_;
    QMetaObject::Connection firstText_;
    double room_ = 0;
    double lastLineEnd_ = 0;
    bool complete_ = false;
    bool textPending_ = true;
    bool fitting_ = false;
};

}  // namespace orvel::chats
