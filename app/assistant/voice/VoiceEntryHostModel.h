#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

#include "assistant/voice/VoiceStripContent.h"
#include "assistant/voice/WakePolicy.h"
#include "core/host/VoiceErrorTimer.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::assistant {

class VoiceController;
struct VoiceEntryRequest;

// The assistant's part of the application's voice entry host, for as long as the host is shown: the
// voice strip over the pages, built from the voice controller's state; the request sink's handler
// (open the assistant chat with the text); a voice error cleared after 3 s; the platform's launch
// requests; and the wake-word mode, kept up to date with its settings, the call and the visibility.
class VoiceEntryHostModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool stripVisible READ stripVisible NOTIFY stripChanged)
    Q_PROPERTY(bool stripError READ stripError NOTIFY stripChanged)
    Q_PROPERTY(QString stripText READ stripText NOTIFY stripChanged)
    // "cancel", "type" or empty.
    Q_PROPERTY(QString buttonKind READ buttonKind NOTIFY stripChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY stripChanged)
public:
    explicit VoiceEntryHostModel(QObject* parent = nullptr);
    ~VoiceEntryHostModel() override;

    bool stripVisible() const { return content_.visible; }
    bool stripError() const { return content_.error; }
    QString stripText() const { return content_.text; }
    QString buttonKind() const;
    QString buttonLabel() const { return voiceStripButtonLabel(content_.button); }
    const VoiceStripContent& content() const { return content_; }
    WakeMode wakeMode() const { return wakeMode_; }

    // The strip's button: cancel the request, or type instead (back to idle, then the assistant chat).
    Q_INVOKABLE void pressButton();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void typeInstead();

    // Recomputes the wake-word mode and starts or stops the spotter when it changed.
    QCoro::Task<> updateWakeWordMode();

signals:
    void stripChanged();

protected:
    void attached() override;
    void retranslate() override { refreshStrip(); }

private:
    void followController(std::shared_ptr<VoiceController> controller);
    void refreshStrip();
    void handleRequest(const VoiceEntryRequest& request);
    QCoro::Task<> readInitialLaunch();
    void scheduleWakeUpdate();

    std::shared_ptr<VoiceController> controller_;
    QMetaObject::Connection stateConnection_;
    QMetaObject::Connection requestConnection_;
    std::unique_ptr<VoiceErrorTimer> errorTimer_;
    std::vector<ProviderSubscription> subscriptions_;
    VoiceStripContent content_;
    WakeMode wakeMode_ = WakeMode::off;
};

}  // namespace orvel::assistant
