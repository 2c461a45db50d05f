#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QQmlParserStatus>
#include <memory>

#include "core/locale/LanguageChanges.h"

namespace orvel {

class ProviderContainer;

// The container of the ProviderScope above `model` in the QML tree; none (with a warning) without one.
ProviderContainer* scopeContainerOf(const QObject* model);

// A screen's view model over the Qt base `Base` (QObject, or QAbstractListModel for a model of rows)
// that finds its provider container when QML completes it (the ProviderScope above it in the QML
// tree), or is given one (tests). `attached` runs once, with the container; `retranslate` after each
// change of the app's language. `alive()` turns false when the model goes, so asynchronous results
// can check whether their screen is still shown. Use it through ScopedViewModel or ScopedListModel.
template <class Base>
class ScopedModel : public Base, public QQmlParserStatus {
public:
    explicit ScopedModel(QObject* parent = nullptr) : Base(parent) {
        QObject::connect(&LanguageChanges::instance(), &LanguageChanges::changed, this, [this] { retranslate(); });
    }
    ~ScopedModel() override { *alive_ = false; }

    void attach(ProviderContainer& container) {
        if (container_) return;
        container_ = &container;
        attached();
    }
    ProviderContainer* container() const { return container_; }
    std::shared_ptr<const bool> alive() const { return alive_; }

    void classBegin() override {}
    void componentComplete() override {
        if (container_) return;
        if (ProviderContainer* found = scopeContainerOf(this)) attach(*found);
    }

protected:
    virtual void attached() = 0;
    virtual void retranslate() {}

private:
    ProviderContainer* container_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The scoped model of one screen, with the navigator's moves for its links.
class ScopedViewModel : public ScopedModel<QObject> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ScopedViewModel(QObject* parent = nullptr) : ScopedModel(parent) {}

    // The navigator's moves, for the screen's links: push over the current page, go (replace the stack).
    Q_INVOKABLE void pushRoute(const QString& location) const;
    Q_INVOKABLE void goRoute(const QString& location) const;
    // Pushes `location` when a screen shows it; otherwise answers the notice that `feature` is not in
    // this edition yet (empty once pushed).
    Q_INVOKABLE QString pushFeature(const QString& location, const QString& feature) const;
    // Whether the navigator leads `location` to a registered screen (false without a navigator).
    bool hasScreen(const QString& location) const;
};

// The scoped model of a list's rows.
class ScopedListModel : public ScopedModel<QAbstractListModel> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ScopedListModel(QObject* parent = nullptr) : ScopedModel(parent) {}
};

}  // namespace orvel
