#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QQmlComponent>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

#include "core/providers/ScopedViewModel.h"

namespace orvel::assistant {

class SpeechEngine;

// What the chat's voice button does: a notice, or the listening sheet with its on-device-only flag.
struct VoiceInputDecision {
    std::optional<QString> notice;
    bool onDeviceOnly = true;
    friend bool operator==(const VoiceInputDecision&, const VoiceInputDecision&) = default;
};

// Decides from the microphone permission and the recognition the platform offers. A platform without
// a native side for speech counts as having no speech engine: the notice says to type.
QCoro::Task<VoiceInputDecision> decideVoiceInput(std::shared_ptr<SpeechEngine> speech, bool cloudFallback);

// The assistant chat's voice input (its composer's microphone): shows the decision's notice near the
// screen, or the listening sheet, and reports the text the sheet closes with.
class VoiceInputModel : public ScopedViewModel {
    Q_OBJECT
    QML_NAMED_ELEMENT(VoiceInput)
    // The listening sheet's content; it gets the property onDeviceOnly.
    Q_PROPERTY(QQmlComponent* sheet READ sheet WRITE setSheet NOTIFY sheetChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
public:
    explicit VoiceInputModel(QObject* parent = nullptr);

    QQmlComponent* sheet() const { return sheet_; }
    void setSheet(QQmlComponent* sheet);
    bool busy() const { return busy_; }

    // `context` is the screen's item: notices and the sheet go to the scopes around it.
    Q_INVOKABLE void ask(QQuickItem* context);

signals:
    void sheetChanged();
    void busyChanged();
    void heard(const QString& text);
    // Each notice shown, for the owner's own use.
    void noticed(const QString& text);

protected:
    void attached() override {}

private:
    QCoro::Task<> run(QPointer<QQuickItem> context);

    QPointer<QQmlComponent> sheet_;
    bool busy_ = false;
};

}  // namespace orvel::assistant
