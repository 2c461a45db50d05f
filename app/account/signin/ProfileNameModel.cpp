/*
 * Keeps the two name fields within the length limit and sends them, joined, to the account API.
 * save() checks the name, raises busy and spawns a coroutine, which either lowers busy with an
 * error text or tells the auth controller that profile setup is finished. later() tells it the
 * same without sending a name. Both do nothing while busy is set or before a container is
 * attached.
 */
#include "account/signin/ProfileNameModel.h"

#include <QPointer>

#include "account/AccountText.h"
#include "account/api/AccountProviders.h"
#include "account/session/AuthController.h"
#include "account/session/ProfileProviders.h"
#include "account/signin/SignInTexts.h"
#include "core/async/Spawn.h"
#include "data/net/ApiException.h"

namespace orvel::account {
namespace {

// With max 2, a letter, a two-unit emoji and another letter take units to 1, then 3, so the emoji
// is kept whole. A high surrogate at the very end counts as one unit, which keeps units within the
// text.
QString cutToCharacters(const QString& text, int max) {
    // Cut on a code-point boundary, never inside a surrogate pair.
    int units = 0;
    for (int points = 0; units < text.size() && points < max; ++points)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}

}  // namespace

struct ProfileNameSave {
    // The guarded pointer and the name are taken by value, because the coroutine frame needs them
    // after save() has returned.
    static QCoro::Task<> run(QPointer<ProfileNameModel> screen, ProviderContainer* container, QString name) {
        const std::shared_ptr<AccountApi> api = container->read(accountApiProvider);
        QString failure;
        try {
            co_await api->updateName(name);
        } catch (const data::ApiException& e) {
            // The field limit alone does not rule this answer out: two full fields join to 40 + 1
            // + 40 = 81 characters.
            failure = e.code() == QLatin1String("bad_name") ? uiText(signin_text::nameTooLong)
                                                            : data::apiErrorText(e, accountLanguage());
        }
        if (!screen) co_return;  // the screen went away meanwhile
        if (!failure.isEmpty()) {
            screen->setBusy(false, failure);
            co_return;
        }
        // Busy stays set: the router leaves this screen for the chats.
        container->invalidate(myProfileProvider);
        // Comes after the invalidation, so that whatever opens next does not read a profile cached
        // before the rename.
        container->notifier(authControllerProvider).finishProfileSetup();
    }
};

// The outer trim drops the blank left by an empty part: "Ann" and "" give "Ann", and two blank
// parts give the empty string that save() refuses.
QString ProfileNameModel::joinedName(const QString& first, const QString& last) {
    return (first.trimmed() + QLatin1Char(' ') + last.trimmed()).trimmed();
}

void ProfileNameModel::setFirstName(const QString& name) {
    const QString next = cutToCharacters(name, kMaxFieldLength);
    if (next == firstName_) return;
    firstName_ = next;
    emit namesChanged();
}

void ProfileNameModel::setLastName(const QString& name) {
    const QString next = cutToCharacters(name, kMaxFieldLength);
    if (next == lastName_) return;
    lastName_ = next;
    emit namesChanged();
}

QVariantMap ProfileNameModel::texts() const {
    return {
        {QStringLiteral("title"), uiText(signin_text::nameTitle)},
        {QStringLiteral("firstName"), uiText(signin_text::firstName)},
        {QStringLiteral("lastName"), uiText(signin_text::lastName)},
        {QStringLiteral("lastNameHint"), uiText(signin_text::lastNameHint)},
        {QStringLiteral("lead"), uiText(signin_text::nameLead)},
        {QStringLiteral("next"), uiText(signin_text::nextButton)},
        {QStringLiteral("later"), uiText(signin_text::laterButton)},
    };
}

void ProfileNameModel::setBusy(bool busy, QString error) {
    busy_ = busy;
    error_ = std::move(error);
    emit stateChanged();
}

void ProfileNameModel::save() {
    if (busy_ || !container()) return;
    const QString name = joinedName(firstName_, lastName_);
    if (name.isEmpty()) {
        setBusy(false, uiText(signin_text::nameMissing));
        return;
    }
    // Busy goes up before the spawn, so the coroutine's own setBusy(false, ...) can only come
    // after it.
    setBusy(true, QString());
    spawn(ProfileNameSave::run(QPointer<ProfileNameModel>(this), container(), name), QStringLiteral("account"));
}

void ProfileNameModel::later() {
    if (busy_ || !container()) return;
    container()->notifier(authControllerProvider).finishProfileSetup();
}

}  // namespace orvel::account
