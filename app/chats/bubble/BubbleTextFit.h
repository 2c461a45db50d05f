#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace orvel::chats {

// Lays a message's rich text into its text edit and gives the edit the width of the text: its
// widest line, or all of `room` once a line wraps. The text is laid out at the room once and again
// at its own width only where that is narrower, where asking the edit for its implicit width would
// lay it out twice on every change. `lastLineEnd` is where the last line ends once fitted.
class BubbleTextFit : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QString html READ html WRITE setHtml NOTIFY htmlChanged)
    // The width the text may take; 0: each paragraph on one line.
    Q_PROPERTY(double room READ room WRITE setRoom NOTIFY roomChanged)
    Q_PROPERTY(double lastLineEnd READ lastLineEnd NOTIFY fitted)
public:
    using QObject::QObject;

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    QString html() const { return html_; }
    void setHtml(const QString& html);
    double room() const { return room_; }
    void setRoom(double room);
    double lastLineEnd() const { return lastLineEnd_; }

    void classBegin() override {}
    // Before the target's own: the edit takes the first text as its own and lays it out at the room
    // as it completes.
    void componentComplete() override;

signals:
    void targetChanged();
    void htmlChanged();
    void roomChanged();
    void fitted();

private slots:
    void refit();
    void firstTextLaidOut();

private:
    QTextDocument* document() const;
    void fit(bool newText);
    // The width of the text laid out at the room, and where its last line ends.
    void finish(double room);

    QPointer<QQuickItem> target_;
    QMetaObject::Connection fontWatch_;
    QMetaObject::Connection firstText_;
    QString html_;
    double room_ = 0;
    double lastLineEnd_ = 0;
    bool complete_ = false;
    bool textPending_ = true;
    bool fitting_ = false;
};

}  // namespace orvel::chats
