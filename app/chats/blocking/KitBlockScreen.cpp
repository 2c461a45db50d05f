#include "chats/blocking/KitBlockScreen.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "design/kit/Kit.h"
#include "design/kit/sheets/SheetRoutes.h"

namespace orvel {

bool KitBlockScreen::isShown() const { return context_ && context_->window() && context_->isVisible(); }

QCoro::Task<std::optional<bool>> KitBlockScreen::confirmBlock(ConfirmBlockDialog dialog) {
    QQmlEngine* engine = context_ ? qmlEngine(context_) : nullptr;
    if (!engine) co_return std::nullopt;
    auto* component = new QQmlComponent(engine, context_);
    component->setData("import Orvel.Chats\nConfirmBlockDialog {}", QUrl(QStringLiteral("qrc:/orvel/chats/ConfirmBlock.qml")));
    const QVariantMap properties{{QStringLiteral("title"), dialog.title},
                                 {QStringLiteral("text"), dialog.text},
                                 {QStringLiteral("cancelLabel"), dialog.cancelLabel},
                                 {QStringLiteral("confirmLabel"), dialog.confirmLabel},
                                 {QStringLiteral("confirmKey"), dialog.confirmKey}};
    QPointer<design::PageRoute> route = design::Kit().showDialog(context_, component, properties);
    const QVariant result = co_await design::routeResult(route);
    if (component) component->deleteLater();
    if (result.typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return result.toBool();
}

void KitBlockScreen::showSnack(const QString& text) {
    if (context_) design::Kit().showSnack(context_, text);
}

}  // namespace orvel
