/*
 * Runs the two dialogs that name a person to write to. FindByPhoneModel::submit normalizes the
 * number, marks the dialog busy and starts LookupStep::run, which clears the mark and either fills
 * the error or emits found. MessageByIdModel::submit sends no request: it checks the id's form and
 * emits done at once. Neither stores a contact; the signal carries a map with the keys that
 * ContactsModel::addFound and addById read.
 */
#include "account/contacts/ContactDialogs.h"

#include <QPointer>

#include "account/AccountText.h"
#include "account/contacts/ContactBook.h"
#include "account/contacts/ContactsTexts.h"
#include "account/contacts/PhoneLookup.h"
#include "core/async/Spawn.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiException.h"
#include "data/net/NetProviders.h"

namespace orvel::account {

// Holds the client by shared_ptr for the whole request, as lookupContactByPhone takes it by
// reference. The dialog is a QPointer, tested again after the await.
struct LookupStep {
    static QCoro::Task<> run(QPointer<FindByPhoneModel> dialog, std::shared_ptr<data::ApiClient> client,
                             QString phone) {
        QString failure;
        std::optional<PhoneLookupResult> result;
        const QString language = accountLanguage();
        try {
            result = co_await lookupContactByPhone(*client, phone, language);
            if (!result) failure = uiText(contacts_text::notOnOrvel);
        } catch (const data::ApiException& e) {
            // Status 429 gets its own text; other API errors are worded by apiErrorText.
            failure =
                e.status() == 429 ? uiText(contacts_text::tooManySearches) : data::apiErrorText(e, accountLanguage());
        } catch (...) {
            // Anything but an ApiException still ends the busy state, or submit would refuse every
            // later try; the error then goes on to the caller.
            if (dialog) {
                dialog->busy_ = false;
                emit dialog->stateChanged();
            }
            throw;
        }
        if (!dialog) co_return;  // the dialog was closed meanwhile
        dialog->busy_ = false;
        // An empty failure means success, so this also clears an older message.
        dialog->error_ = failure;
        emit dialog->stateChanged();
        if (result)
            emit dialog->found({{QStringLiteral("name"), result->name},
                                {QStringLiteral("userId"), result->userId},
                                {QStringLiteral("username"), result->username}});
    }
};

void FindByPhoneModel::setPhoneText(const QString& text) {
    if (text == phoneText_) return;
    phoneText_ = text;
    emit phoneTextChanged();
}

void FindByPhoneModel::submit() {
    if (busy_ || !container()) return;
    const std::optional<QString> phone = normalizeLookupPhone(phoneText_);
    if (!phone) {
        error_ = uiText(contacts_text::badPhone);
        emit stateChanged();
        return;
    }
    std::shared_ptr<data::ApiClient> client = container()->read(data::apiClientProvider);
    if (!client) return;
    // Set before the task is created: a QCoro task runs at once up to its first suspension, and
    // its end must find the flag already set.
    busy_ = true;
    error_.clear();
    emit stateChanged();
    spawn(LookupStep::run(QPointer<FindByPhoneModel>(this), std::move(client), *phone),
          QStringLiteral("account.contacts"));
}

QVariantMap FindByPhoneModel::texts() const {
    namespace t = contacts_text;
    return {{QStringLiteral("title"), uiText(t::findByPhone)},
            {QStringLiteral("phoneLabel"), uiText(t::phoneLabel)},
            {QStringLiteral("cancel"), uiText(t::cancel)},
            {QStringLiteral("find"), uiText(t::find)}};
}

void MessageByIdModel::setIdText(const QString& text) {
    if (text == idText_) return;
    idText_ = text;
    emit fieldsChanged();
}

void MessageByIdModel::setNameText(const QString& text) {
    if (text == nameText_) return;
    nameText_ = text;
    emit fieldsChanged();
}

// With the minimum of 3 characters, " ab " is trimmed to "ab" and refused, while " abc " goes out
// as "abc".
void MessageByIdModel::submit() {
    const QString id = idText_.trimmed();
    if (!isAcceptableUserId(id)) {
        error_ = uiText(contacts_text::badId);
        emit stateChanged();
        return;
    }
    const QString name = nameText_.trimmed();
    error_.clear();
    emit stateChanged();
    emit done({{QStringLiteral("id"), id},
               {QStringLiteral("name"), name.isEmpty() ? uiText(contacts_text::newContact) : name}});
}

QVariantMap MessageByIdModel::texts() const {
    namespace t = contacts_text;
    return {{QStringLiteral("title"), uiText(t::byIdTitle)},
            {QStringLiteral("idLabel"), uiText(t::idLabel)},
            {QStringLiteral("saveAs"), uiText(t::saveAs)},
            {QStringLiteral("cancel"), uiText(t::cancel)},
            {QStringLiteral("message"), uiText(t::message)}};
}

}  // namespace orvel::account
