#pragma once

#include <QCoroTask>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::chats {

// Why a message got no translation: on-device AI is off, no model is loaded, or the model failed.
enum class TranslationMiss { aiOff, noModel, failed };

// A translation into the application's language, or why there is none.
struct TranslationAnswer {
    std::optional<QString> text;
    TranslationMiss miss = TranslationMiss::failed;
};

// Translates a message into the application's language.
using MessageTranslator = std::function<QCoro::Task<TranslationAnswer>(QString text)>;

// The translator of the message list: the on-device model, while on-device AI is on and it is loaded.
extern const Provider<MessageTranslator> messageTranslatorProvider;

// The translate toggle under a foreign incoming message and the translation above it. The model is
// asked at most once per message text; later taps only flip what is shown.
class MessageTranslationModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString translation READ translation NOTIFY changed)
    Q_PROPERTY(bool hasTranslation READ hasTranslation NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString toggleLabel READ toggleLabel NOTIFY changed)
public:
    using ScopedViewModel::ScopedViewModel;

    QString text() const { return text_; }
    void setText(const QString& text);
    QString translation() const { return translation_.value_or(QString()); }
    bool hasTranslation() const { return translation_.has_value(); }
    bool busy() const { return busy_; }
    bool shown() const { return shown_; }
    QString toggleLabel() const;

    Q_INVOKABLE void toggle();

signals:
    void textChanged();
    void changed();
    // The snack to show near the toggle.
    void notice(const QString& text);

protected:
    void attached() override {}
    void retranslate() override { emit changed(); }

private:
    QCoro::Task<> translate(MessageTranslator translator);

    QString text_;
    std::optional<QString> translation_;
    bool busy_ = false;
    bool shown_ = false;
};

}  // namespace orvel::chats
