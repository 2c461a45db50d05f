#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "chats/entities/EntityActions.h"

namespace orvel::chats {

// The entity sheet and notices in the QML tree around `context`: the sheet on its nearest navigator,
// snacks of its nearest snack host, both only while the item exists.
class QuickEntityScreen : public EntityActionScreen {
public:
    explicit QuickEntityScreen(QQuickItem* context) : context_(context) {}

    QCoro::Task<std::optional<int>> chooseAction(QString title, QVariantList rows) override;
    void showSnack(const QString& text) override;

private:
    QPointer<QQuickItem> context_;
};

// What QML calls: a tapped entity of a message text, and a tapped row of the entity sheet.
class EntityActionsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EntityActions)
    QML_SINGLETON
public:
    using QObject::QObject;
    // Runs the entity actions for an entity as the message text hands it over.
    Q_INVOKABLE void run(QQuickItem* context, const QVariantMap& entity, bool underFraudWarning = false) const;
    // Closes the sheet around `sheet` with the row's index.
    Q_INVOKABLE bool choose(QQuickItem* sheet, int index) const;
};

}  // namespace orvel::chats
