#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace orvel {

// Makes the QML component of each registered screen or slot, once per engine. QML reaches it as the
// singleton `Slots`: a lower area shows a view a higher area owns by loading `Slots.component(name)`
// when `Slots.has(name)`, and nothing otherwise.
class ScreenFactory : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Slots)
    QML_SINGLETON
public:
    // The factory of `engine`, made on first use and owned by the engine.
    static ScreenFactory* forEngine(QQmlEngine* engine);
    static ScreenFactory* create(QQmlEngine* engine, QJSEngine*);

    // The screen's component, made once per screen; the placeholder for a screen nobody registered
    // or whose type fails to load.
    Q_INVOKABLE QQmlComponent* component(const QString& screen);
    // Whether an area registered the screen or slot.
    Q_INVOKABLE bool has(const QString& screen) const;

private:
    explicit ScreenFactory(QQmlEngine* engine);
    QQmlComponent* make(const QByteArray& data, const QString& screen);

    QPointer<QQmlEngine> engine_;
    QHash<QString, QQmlComponent*> components_;
};

}  // namespace orvel
