/*
 * Exposes the state of the invites screen to QML, with the phone text as the one writable
 * property. The getters derive their values from a few optionals: an empty summary_ means nothing
 * has loaded yet, and an empty error_ or notice_ reads as an empty string. Every property except
 * the phone text shares the stateChanged signal, so code that changes the private state has to
 * emit it afterwards.
 */
#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>

#include "account/api/AccountApi.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"

namespace orvel::account {

// The invites screen ("/invites"): invites left, sending one to a Russian number, the invites sent.
class InvitesModel : public ScopedViewModel {
    Q_OBJECT
    Q_PROPERTY(QString phoneText READ phoneText WRITE setPhoneText NOTIFY phoneTextChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ notice NOTIFY stateChanged)
    Q_PROPERTY(QString leftText READ leftText NOTIFY stateChanged)  // "…" until loaded
    Q_PROPERTY(bool canSend READ canSend NOTIFY stateChanged)       // false once 0 left is loaded
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString invitedCaption READ invitedCaption NOTIFY stateChanged)
    Q_PROPERTY(QVariantList invites READ invites NOTIFY stateChanged)  // phone, subtitle, status
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY stateChanged)
public:
    using ScopedViewModel::ScopedViewModel;

    const QString& phoneText() const { return phoneText_; }
    void setPhoneText(const QString& text);
    bool busy() const { return busy_; }
    QString error() const { return error_.value_or(QString()); }
    QString notice() const { return notice_.value_or(QString()); }
    QString leftText() const;
    // An unknown count is allowed, so the button works before the first load; after that a count
    // of 0 blocks it.
    bool canSend() const { return !summary_ || summary_->left != 0; }
    bool failed() const { return failed_; }
    QString invitedCaption() const;
    QVariantList invites() const;
    QVariantMap texts() const;

    // The button and Enter; nothing while busy or with none left.
    Q_INVOKABLE void send();

signals:
    void phoneTextChanged();
    void stateChanged();

protected:
    void attached() override;
    void retranslate() override { emit stateChanged(); }

private:
    // The sending coroutine can outlast the model, so it is a static function holding a QPointer,
    // and it needs this access to write the private state.
    friend struct InviteSend;

    QString phoneText_;
    bool busy_ = false;
    // send() resets this and notice_ before a request starts, so a request leaves at most one of
    // them set.
    std::optional<QString> error_;
    std::optional<QString> notice_;
    std::optional<InviteSummary> summary_;
    bool failed_ = false;
    ProviderSubscription subscription_;
};

}  // namespace orvel::account
