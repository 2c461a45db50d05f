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
    // Instantiates a QML component (by URL or module type) as the window's content.
    bool setRoot(const QUrl& url);
    bool setRootFromModule(const QString& uri, const QString& typeName);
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
};

}  // namespace orvel::engine
