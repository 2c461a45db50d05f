/*
 * Declares the QML-facing state of the receptionist screen. Every property reports through the one
 * changed signal, so a single emit refreshes the whole view, derived texts and cards included. The
 * invokables either edit settings, which end in save() and put(), or act on one card by its call
 * id. The greeting is held twice, as a draft and inside the settings, and the two meet when
 * something is saved.
 */
#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

#include "calls/secretary/SecretaryCard.h"
#include "calls/secretary/SecretarySettings.h"
#include "chats/repository/Contact.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::calls {

// Forward declarations are enough here, because the members hold these classes through shared_ptr,
// which does not need the complete type.
class CallsApi;
class SecretaryInbox;

// The receptionist screen ("/secretary"): the cards it took, newest first, and the settings of when
// it answers and what it says. Without a calls client the switches still move but nothing is saved.
class SecretaryScreenModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString note READ note NOTIFY changed)
    Q_PROPERTY(bool dnd READ dnd NOTIFY changed)
    Q_PROPERTY(bool noAnswer READ noAnswer NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool transcript READ transcript NOTIFY changed)
    Q_PROPERTY(int afterSec READ afterSec NOTIFY changed)
    Q_PROPERTY(QString greetingText READ greetingText WRITE setGreetingText NOTIFY changed)
    Q_PROPERTY(QString preview READ preview NOTIFY changed)
    Q_PROPERTY(QVariantList cards READ cards NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    explicit SecretaryScreenModel(QObject* parent = nullptr);
    ~SecretaryScreenModel() override;

    bool loaded() const { return loaded_; }
    bool saving() const { return saving_; }
    QString note() const { return note_; }
    bool dnd() const { return settings_.modes.contains(SecretaryMode::dnd); }
    bool noAnswer() const { return settings_.modes.contains(SecretaryMode::noAnswer); }
    bool busy() const { return settings_.modes.contains(SecretaryMode::busy); }
    bool transcript() const { return settings_.transcript; }
    int afterSec() const { return settings_.afterSec; }
    QString greetingText() const { return greetingText_; }
    void setGreetingText(const QString& text);
    QString preview() const;
    QVariantList cards() const;
    QVariantMap texts() const;
    const SecretarySettings& settings() const { return settings_; }

    // "sec-dnd", "sec-no-answer", "sec-busy" or "sec-transcript".
    Q_INVOKABLE void setSwitch(const QString& key, bool on);
    // Dragging shows the delay; releasing saves it.
    Q_INVOKABLE void dragAfterSec(double seconds);
    Q_INVOKABLE void releaseAfterSec();
    Q_INVOKABLE void saveGreeting();
    Q_INVOKABLE void callBack(const QString& callId);
    Q_INVOKABLE void write(const QString& callId);
    Q_INVOKABLE void later(const QString& callId);
    Q_INVOKABLE void back();

signals:
    void changed();

protected:
    void attached() override;
    void retranslate() override { emit changed(); }

private:
    QString ownerName() const;
    // Shows the new settings at once and then sends them; callers check saving_ first, so two
    // requests do not overlap.
    void save(SecretarySettings next);
    QCoro::Task<> load();
    QCoro::Task<> put(SecretarySettings next);

    // Null when there is no call controller; save() then answers with the demo note.
    std::shared_ptr<CallsApi> api_;
    // Null leaves cards() empty and makes the card actions do nothing.
    std::shared_ptr<SecretaryInbox> inbox_;
    // What the screen shows, which during a save is ahead of what the server has confirmed.
    SecretarySettings settings_;
    // The field's text as typed, untrimmed; preview() reads it before it is saved.
    QString greetingText_;
    // Means that loading has ended, with or without success.
    bool loaded_ = false;
    bool saving_ = false;
    // The outcome of the last load or save; cleared when the next save begins.
    QString note_;
    std::vector<chats::Contact> contacts_;
    // Held as members so that the subscriptions last as long as the model.
    std::vector<ProviderSubscription> watches_;
};

}  // namespace orvel::calls
