#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace orvel::chats {

// Gives every paragraph of a rich text edit a fixed line height in pixels (a TextEdit has no line
// height of its own), again after each change of its document.
class TextLineHeight : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight NOTIFY lineHeightChanged)
public:
    using QObject::QObject;

    QQuickItem* target() const { return target_; }
    void setTarget(QQuickItem* target);
    double lineHeight() const { return lineHeight_; }
    void setLineHeight(double pixels);

signals:
    void targetChanged();
    void lineHeightChanged();

private:
    void apply();

    QPointer<QQuickItem> target_;
    QPointer<QTextDocument> document_;
    QMetaObject::Connection watch_;
    double lineHeight_ = 0;
    bool applying_ = false;
};

}  // namespace orvel::chats
