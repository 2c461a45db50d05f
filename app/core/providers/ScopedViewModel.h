#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <memory>

namespace orvel {

class ProviderContainer;

// A screen's view model that finds its provider container when QML completes it (the ProviderScope
// above it in the QML tree), or is given one (tests). `attached` runs once, with the container;
// `retranslate` after each change of the app's language. `alive()` turns false when the model goes,
// so asynchronous results can check whether their screen is still shown.
class ScopedViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ScopedViewModel(QObject* parent = nullptr);
    ~ScopedViewModel() override;

    void attach(ProviderContainer& container);
    ProviderContainer* container() const { return container_; }
    std::shared_ptr<const bool> alive() const { return alive_; }

    void classBegin() override {}
    void componentComplete() override;

    // The navigator's moves, for the screen's links: push over the current page, go (replace the stack).
    Q_INVOKABLE void pushRoute(const QString& location) const;
    Q_INVOKABLE void goRoute(const QString& location) const;
    // Pushes `location` when a screen shows it; otherwise answers the notice that `feature` is not in
    // this edition yet (empty once pushed).
    Q_INVOKABLE QString pushFeature(const QString& location, const QString& feature) const;
    // Whether the navigator leads `location` to a registered screen (false without a navigator).
    bool hasScreen(const QString& location) const;

protected:
    virtual void attached() = 0;
    virtual void retranslate() {}

private:
    ProviderContainer* container_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvel
