#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <memory>

namespace orvel {

class ProviderContainer;

// A conversation view model that finds its provider container when QML completes it, or is given
// one (tests). `attached` runs once with the container. `alive()` turns false when the model goes,
// so asynchronous results can check whether their screen is still shown.
class ScopedConversationModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ScopedConversationModel(QObject* parent = nullptr);
    ~ScopedConversationModel() override;

    void attach(ProviderContainer& container);
    ProviderContainer* container() const { return container_; }
    std::shared_ptr<const bool> alive() const { return alive_; }

    void classBegin() override {}
    void componentComplete() override;

protected:
    virtual void attached() = 0;

private:
    ProviderContainer* container_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvel
