#pragma once

#include <QObject>
#include <QQmlParserStatus>

namespace orvel {
class ProviderContainer;
}

namespace orvel::account {

// A screen model that finds its provider container when QML completes it (the ProviderScope above
// the QML tree), or is given one directly. `attached` runs once, with the container; `retranslate`
// after each change of the app language (when the shell runs).
class ScopedModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    using QObject::QObject;

    void attach(ProviderContainer& container);
    ProviderContainer* container() const { return container_; }

    void classBegin() override {}
    void componentComplete() override;

    // The router's moves, for the screen's links: push over the current page, go (replace the stack).
    Q_INVOKABLE void pushRoute(const QString& location) const;
    Q_INVOKABLE void goRoute(const QString& location) const;
    // Pushes `location` when a screen shows it; otherwise answers the notice that `feature` is not
    // in this edition yet (empty once pushed).
    Q_INVOKABLE QString pushFeature(const QString& location, const QString& feature) const;

protected:
    virtual void attached() = 0;
    virtual void retranslate() {}

private:
    ProviderContainer* container_ = nullptr;
};

}  // namespace orvel::account
