/*
 * Feeds the invites screen from one provider subscription and sends invites one at a time through
 * a coroutine. The subscription fills the summary, from which the count, caption and rows are
 * computed whenever they are read. send() checks the number, raises the busy flag and starts the
 * coroutine, which leaves a notice or an error and lowers the flag. After a successful send the
 * summary provider is invalidated instead of the stored summary being patched here.
 */
#include "account/invites/InvitesModel.h"

#include <QPointer>

#include "account/AccountText.h"
#include "account/api/AccountProviders.h"
#include "account/invites/InvitesTexts.h"
#include "account/session/PhoneNumber.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/text/Formatters.h"
#include "data/net/ApiException.h"

namespace orvel::account {
namespace {

// Gives this screen's own wording to the codes it knows, the two rate-limit codes sharing one
// message. Any other code falls through to the general API text in the account language.
QString inviteErrorText(const data::ApiException& e) {
    const QString& code = e.code();
    if (code == QLatin1String("no_invites_left")) return uiText(invites_text::noneLeft);
    if (code == QLatin1String("bad_phone")) return uiText(invites_text::badPhone);
    if (code == QLatin1String("rate_limited") || code == QLatin1String("too_many_requests"))
        return uiText(invites_text::tooOften);
    return data::apiErrorText(e, accountLanguage());
}

}  // namespace

struct InviteSend {
    static QCoro::Task<> run(QPointer<InvitesModel> screen, ProviderContainer* container, QString phone) {
        // Lowers the busy flag when the coroutine ends in any way, including an exception the
        // catch below does not take; otherwise send() would stay blocked. Its stateChanged also
        // publishes the notice or error set just before, which is why neither branch emits the
        // signal itself. The reference is to the coroutine's own parameter, which outlives this
        // local.
        struct BusyOff {
            QPointer<InvitesModel>& screen;
            ~BusyOff() {
                if (!screen) return;
                screen->busy_ = false;
                emit screen->stateChanged();
            }
        } busyOff{screen};
        const std::shared_ptr<AccountApi> api = container->read(accountApiProvider);
        try {
            const int left = co_await api->sendInvite(phone);
            // The screen may have been destroyed during the await; the QPointer is null then, and
            // no member may be touched.
            if (!screen) co_return;
            screen->setPhoneText(QString());
            container->invalidate(inviteSummaryProvider);
            screen->notice_ = uiText(invites_text::sentLead) + QString::number(left) + uiText(invites_text::sentTail);
        } catch (const data::ApiException& e) {
            if (screen) screen->error_ = inviteErrorText(e);
        }
    }
};

void InvitesModel::attached() {
    subscription_ = container()->listen(
        inviteSummaryProvider,
        [this](const std::optional<AsyncValue<InviteSummary>>&, const AsyncValue<InviteSummary>& next) {
            failed_ = next.hasError();
            // A result without a value leaves the previous summary in place, so a failed reload
            // sets failed_ but does not empty the list.
            if (const InviteSummary* s = next.valueOrNull()) summary_ = *s;
            emit stateChanged();
        },
        true);
}

void InvitesModel::setPhoneText(const QString& text) {
    // Writing the same text back emits nothing, which keeps a two-way binding from looping.
    if (text == phoneText_) return;
    phoneText_ = text;
    emit phoneTextChanged();
}

QString InvitesModel::leftText() const { return summary_ ? QString::number(summary_->left) : QStringLiteral("…"); }

QString InvitesModel::invitedCaption() const {
    // Counts every invite in the list, used or not: three entries give "Invited: 3".
    return summary_ ? uiText(invites_text::invited) + QString::number(summary_->invites.size()) : QString();
}

QVariantList InvitesModel::invites() const {
    QVariantList out;
    if (!summary_) return out;
    // Read once so that all rows are dated against the same moment; without a container the system
    // clock stands in.
    const QDateTime now = container() ? container()->read(clockProvider)() : QDateTime::currentDateTime();
    for (const SentInvite& invite : summary_->invites)
        out << QVariantMap{
            {QStringLiteral("phone"), invite.phoneMasked},
            {QStringLiteral("subtitle"), invite.createdAt ? formatDayHeader(*invite.createdAt, now) : QString()},
            {QStringLiteral("status"), uiText(invite.used ? invites_text::accepted : invites_text::pending)},
        };
    return out;
}

void InvitesModel::send() {
    // canSend() is also true before the summary has loaded, so a send may go out then and the
    // server decides.
    if (!container() || busy_ || !canSend()) return;
    const std::optional<QString> phone = normalizeRuPhone(phoneText_);
    if (!phone) {
        error_ = uiText(invites_text::badPhone);
        emit stateChanged();
        return;
    }
    // Raised before the coroutine starts, so a second press or Enter returns at the guard above.
    busy_ = true;
    error_.reset();
    notice_.reset();
    emit stateChanged();
    spawn(InviteSend::run(QPointer<InvitesModel>(this), container(), *phone), QStringLiteral("account.invites"));
}

QVariantMap InvitesModel::texts() const {
    namespace t = invites_text;
    return {
        {QStringLiteral("title"), uiText(t::title)},
        {QStringLiteral("back"), uiText(t::profilePlace)},
        {QStringLiteral("lead"), uiText(t::lead)},
        {QStringLiteral("left"), uiText(t::left)},
        {QStringLiteral("phoneLabel"), uiText(t::phoneLabel)},
        {QStringLiteral("invite"), uiText(t::invite)},
        {QStringLiteral("loadFailed"), uiText(t::loadFailed)},
    };
}

}  // namespace orvel::account
