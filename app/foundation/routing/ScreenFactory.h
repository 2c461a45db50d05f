#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlComponent>

class QQmlEngine;

namespace orvel {

// Makes the QML component of each registered screen (the placeholder page for unregistered ones).
class ScreenFactory : public QObject {
    Q_OBJECT
public:
    explicit ScreenFactory(QQmlEngine* engine, QObject* parent = nullptr);

    // The screen's component, made once per screen; the placeholder when the screen's type fails to load.
    Q_INVOKABLE QQmlComponent* component(const QString& screen);
    // Whether an area registered the screen.
    Q_INVOKABLE bool has(const QString& screen) const;
    // The page that shows one router page (ScreenLoader with screen, screenArguments, pageArguments).
    QQmlComponent* pageComponent();

private:
    QQmlComponent* make(const QByteArray& data, const QString& screen);

    QPointer<QQmlEngine> engine_;
    QHash<QString, QQmlComponent*> components_;
    QQmlComponent* page_ = nullptr;
};

}  // namespace orvel
