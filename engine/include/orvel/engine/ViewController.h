#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>
#include <functional>
#include <memory>

#include "orvel/engine/Export.h"

class QQuickWindow;
class QQuickItem;

class QQmlComponent;

namespace orvel::engine {

class Engine;

// The main window's content: a Qt Quick window whose root item the application sets.
class ORVEL_ENGINE_API ViewController : public QObject {
    Q_OBJECT
public:
    ViewController(Engine* engine, QSize logicalSize, QObject* parent = nullptr);
    ~ViewController() override;

    Engine* engine() const { return engine_; }
    QQuickWindow* window() const;
    // Starts loading the root's component, with the modules it imports, on the QML loader's thread,
    // so that a later setRoot with the same URL finds them in place or nearly so.
    void prepareRoot(const QUrl& url);
    // Instantiates a QML component as the window's content (waiting for a prepared load to finish).
    bool setRoot(const QUrl& url);
    QQuickItem* rootItem() const;
    // Runs once after the next frame has been drawn.
    void onNextFrame(std::function<void()> callback);
    void forceRedraw();

signals:
    void rootChanged();

private:
    bool adopt(QObject* created);

    Engine* engine_;
    std::unique_ptr<QQuickWindow> window_;
    QPointer<QQuickItem> root_;
    std::unique_ptr<QQmlComponent> prepared_;
};

}  // namespace orvel::engine
