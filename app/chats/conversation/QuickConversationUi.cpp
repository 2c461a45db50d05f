/*
 * Connects conversation logic to the QML scene: it tells whether the view is shown or looked at,
 * passes notices to the nearest snack queue and asks for confirmation of files in a sheet.
 * Everything starts from a guarded view pointer plus the owner's alive flag, so calls arriving
 * after either is gone do nothing or return no answer. Sheet components come from a per-engine
 * cache that other chat code can use too.
 */
#include "chats/conversation/QuickConversationUi.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "chats/ChatsLog.h"
#include "chats/conversation/AttachConfirmModel.h"
#include "design/kit/sheets/SheetRoutes.h"
#include "design/kit/snacks/SnackScope.h"

namespace orvel::chats {

bool QuickConversationUi::isLookedAt() const {
    // isShown() must come first, as it guards the dereference of view_.
    if (!isShown() || !view_->isVisible()) return false;
    const QQuickWindow* window = view_->window();
    return window && window->isVisible() && window->isActive();
}

QQmlComponent* chatsComponent(QQuickItem* context, const char* type) {
    QQmlEngine* engine = context ? qmlEngine(context) : nullptr;
    if (!engine) return nullptr;
    // One component per engine and type, kept by the engine.
    const QByteArray key = QByteArrayLiteral("orvelChatsComponent_") + type;
    // The cache is a dynamic property on the engine, for example
    // "orvelChatsComponent_ChatComposerConfirmSheet", so a second request neither compiles nor
    // allocates again.
    if (auto* made = engine->property(key.constData()).value<QQmlComponent*>()) return made;
    auto* component = new QQmlComponent(engine, engine);
    component->setData(QByteArrayLiteral("import Orvel.Chats\n") + type + " {}\n",
                       QUrl(QStringLiteral("qrc:/orvel/chats/") + QString::fromLatin1(type) + ".qml"));
    if (component->isError()) qCWarning(lcChats) << "cannot load" << type << component->errorString();
    engine->setProperty(key.constData(), QVariant::fromValue(component));
    return component;
}

void QuickConversationUi::showNotice(const QString& text) {
    if (!isShown()) return;
    if (design::SnackScope* scope = design::SnackScope::nearest(view_)) scope->queue()->show(text);
}

void QuickConversationUi::hideNotice() {
    if (!isShown()) return;
    if (design::SnackScope* scope = design::SnackScope::nearest(view_)) scope->queue()->hideCurrent();
}

QCoro::Task<std::optional<ConfirmFilesAnswer>> QuickConversationUi::confirmFiles(ConfirmFilesRequest request) {
    QQmlComponent* component = chatsComponent(view_, "ChatComposerConfirmSheet");
    if (!component || !isShown()) co_return std::nullopt;
    // The sheet gets a bare pointer, so this coroutine holds the model until the sheet has closed
    // and its answer has been read.
    auto model = std::make_shared<AttachConfirmModel>(std::move(request));
    design::SheetOptions options;
    options.showHandle = true;
    options.properties.insert(QStringLiteral("model"), QVariant::fromValue(static_cast<QObject*>(model.get())));
    const QVariant answer = co_await design::showSheet(view_, component, options);
    // A dismissal without a result gives an invalid variant, which converts to false and counts as
    // a refusal.
    if (answer.toBool() != true) co_return std::nullopt;
    co_return model->answer();
}

}  // namespace orvel::chats
