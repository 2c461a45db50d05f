#include "orvel/engine/ViewController.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include "orvel/engine/Engine.h"

Q_DECLARE_LOGGING_CATEGORY(lcEngine)

namespace orvel::engine {

ViewController::ViewController(Engine* engine, QSize logicalSize, QObject* parent)
    : QObject(parent), engine_(engine), window_(std::make_unique<QQuickWindow>()) {
    window_->resize(logicalSize);
    // Delegates that views build ahead of the visible ones (a list's cache buffer) are made between
    // frames in slices, not all at once inside the frame that scrolls them into view.
    if (QQmlEngine* qml = engine_->qmlEngine(); qml && !qml->incubationController())
        qml->setIncubationController(window_->incubationController());
    engine_->setView(this);
}

ViewController::~ViewController() {
    if (root_) delete root_.data();
    // Views inside the root release their delegates with deferred deletes; they go now, while the
    // services the view owns (its children) are still there for their bindings.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (engine_ && engine_->view() == this) engine_->setView(nullptr);
}

QQuickWindow* ViewController::window() const { return window_.get(); }
QQuickItem* ViewController::rootItem() const { return root_.data(); }

bool ViewController::adopt(QObject* created) {
    auto* item = qobject_cast<QQuickItem*>(created);
    if (!item) {
        delete created;
        qCWarning(lcEngine) << "root component is not an item";
        return false;
    }
    if (root_) root_->deleteLater();
    root_ = item;
    item->setParentItem(window_->contentItem());
    // The window's size, not its content item's: the latter stays empty until the first resize event.
    auto fit = [this]() {
        if (!root_) return;
        root_->setSize(QSizeF(window_->width(), window_->height()));
    };
    fit();
    connect(window_.get(), &QWindow::widthChanged, item, fit);
    connect(window_.get(), &QWindow::heightChanged, item, fit);
    emit rootChanged();
    return true;
}

void ViewController::prepareRoot(const QUrl& url) {
    prepared_ = std::make_unique<QQmlComponent>(engine_->qmlEngine(), url, QQmlComponent::Asynchronous);
}

bool ViewController::setRoot(const QUrl& url) {
    // A load of the same URL still under way on the loader's thread is completed here, not started anew.
    QQmlComponent component(engine_->qmlEngine(), url);
    prepared_.reset();
    QObject* created = component.isReady() ? component.create() : nullptr;
    if (!created) {
        qCWarning(lcEngine).noquote() << component.errorString();
        return false;
    }
    return adopt(created);
}

void ViewController::onNextFrame(std::function<void()> callback) {
    auto shared = std::make_shared<std::function<void()>>(std::move(callback));
    auto conn = std::make_shared<QMetaObject::Connection>();
    *conn = connect(window_.get(), &QQuickWindow::frameSwapped, this, [shared, conn]() {
        QObject::disconnect(*conn);
        if (*shared) (*shared)();
    });
}

void ViewController::forceRedraw() { window_->update(); }

}  // namespace orvel::engine
