/*
 * Shows a yes-or-no dialog built from inline QML and turns its route's result into an optional
 * bool. The question's texts and keys are handed over as initial properties, then the coroutine
 * sleeps until the route finishes. A context without a QML engine gives none straight away.
 */
#include "design/kit/sheets/QuestionDialog.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include "design/kit/Kit.h"
#include "design/kit/sheets/SheetRoutes.h"

namespace orvel::design {

QCoro::Task<std::optional<bool>> askQuestion(QQuickItem* context, Question question) {
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    if (!engine) co_return std::nullopt;
    // The context owns the component and may be destroyed during the wait, taking the component
    // with it; the guarded pointer keeps the later deleteLater from touching freed memory.
    QPointer<QQmlComponent> component = new QQmlComponent(engine, context);
    component->setData("import Orvel.Design\nQuestionDialog {}",
                       QUrl(QStringLiteral("qrc:/orvel/design/Question.qml")));
    const QVariantMap properties{{QStringLiteral("objectName"), question.key},
                                 {QStringLiteral("title"), question.title},
                                 {QStringLiteral("text"), question.text},
                                 {QStringLiteral("cancelLabel"), question.cancelLabel},
                                 {QStringLiteral("confirmLabel"), question.confirmLabel},
                                 {QStringLiteral("titleKey"), question.titleKey},
                                 {QStringLiteral("cancelKey"), question.cancelKey},
                                 {QStringLiteral("confirmKey"), question.confirmKey}};
    QPointer<PageRoute> route = Kit().showDialog(context, component, properties);
    const QVariant result = co_await routeResult(route);
    if (component) component->deleteLater();
    // A result that is not a bool, such as the empty one routeResult gives for a null route, must
    // not be read as false, which means cancel.
    if (result.typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return result.toBool();
}

}  // namespace orvel::design
