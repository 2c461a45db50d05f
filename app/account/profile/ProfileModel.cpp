/*
 * Feeds the profile screen from providers and carries out its two actions. attached subscribes to
 * the self summary and the identity; their callbacks copy the new value into a member and emit
 * stateChanged, so the getters just read members.
 */
#include "account/profile/ProfileModel.h"

#include <QClipboard>
#include <QGuiApplication>

#include "account/profile/ProfileTexts.h"
#include "account/session/AuthController.h"
#include "core/async/Spawn.h"
#include "core/text/AppStrings.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"

namespace orvel::account {

// Needs a container, which is dereferenced unchecked. The callbacks capture this and so must not
// outlive the model; their subscriptions are kept as members.
void ProfileModel::attached() {
    ProviderContainer& c = *container();
    // Read once, so later changes are not followed. It steers the count getters, which return
    // fixed numbers without a server and empty strings with one.
    hasServer_ = c.read(data::serverConfigProvider).hasServer();
    summarySubscription_ = c.listen(
        selfSummaryProvider,
        [this](const std::optional<SelfSummary>&, const SelfSummary& next) {
            summary_ = next;
            emit stateChanged();
        },
        true);
    identitySubscription_ = c.listen(
        data::identityProvider,
        [this](const std::optional<std::optional<Identity>>&, const std::optional<Identity>& identity) {
            // Losing the identity clears the id, which turns hasIdentity false and makes copyOwnId
            // do nothing.
            userId_ = identity ? std::optional<QString>(identity->userId) : std::nullopt;
            emit stateChanged();
        },
        true);
}

// Empty parts are left out before joining, so a lone handle gets no separator.
QString ProfileModel::personLine() const {
    QStringList parts;
    if (!summary_.phone.isEmpty()) parts << summary_.phone;
    if (!summary_.handle.isEmpty()) parts << summary_.handle;
    return parts.join(QStringLiteral(" · "));
}

void ProfileModel::copyOwnId() {
    if (!userId_) return;
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(*userId_);
    emit notice(uiText(profile_text::idCopied));
}

void ProfileModel::signOut() {
    if (!container()) return;
    spawn(container()->notifier(authControllerProvider).signOut(), QStringLiteral("account.profile"));
}

// Built anew on each read, so the stateChanged from retranslate makes readers fetch freshly
// resolved texts.
QVariantMap ProfileModel::texts() const {
    namespace t = profile_text;
    QVariantMap out;
    // The pairs hold references, valid because the constants in profile_text have static storage.
    const std::pair<const char*, const TextPair&> all[] = {
        {"title", t::title},
        {"edit", t::edit},
        {"editing", t::editing},
        {"personal", t::personal},
        {"work", t::work},
        {"business", t::business},
        {"myId", t::myId},
        {"copy", t::copy},
        {"bookings", t::bookings},
        {"myDay", t::myDay},
        {"myDayHint", t::myDayHint},
        {"cards", t::cards},
        {"documents", t::documents},
        {"documentsHint", t::documentsHint},
        {"contacts", t::contacts},
        {"invite", t::invite},
        {"inviteHint", t::inviteHint},
        {"aiSpending", t::aiSpending},
        {"settings", t::settings},
        {"signOut", t::signOut},
        {"version", t::version},
        {"back", t::back},
        {"businessAccount", t::businessAccount},
        {"findPro", t::findPro},
    };
    for (const auto& [key, text] : all) out.insert(QLatin1String(key), uiText(text));
    return out;
}

}  // namespace orvel::account
