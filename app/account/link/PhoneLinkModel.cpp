/*
 * Drives the approving phone's screen: a token or a typed code is looked up for a preview, and the
 * preview's link id is then approved or declined. lookup and answer check the state, set busy_ and
 * spawn a coroutine from PhoneLinkSteps. That coroutine writes preview_, done_ or error_ back
 * through a QPointer, because the screen may be destroyed while the request runs. Leaving the
 * coroutine clears busy_ and announces the result.
 */
#include "account/link/PhoneLinkModel.h"

#include <QPointer>

#include "account/AccountText.h"
#include "account/link/DeviceLinkProviders.h"
#include "account/link/LinkTexts.h"
#include "core/async/Spawn.h"
#include "data/net/ApiException.h"

namespace orvel::account {
namespace {
const QString kPhoneLinkSource = QStringLiteral("account.link");
}

struct PhoneLinkSteps {
    // Clears busy when the screen is still there, also when a failure passes on.
    struct BusyGuard {
        QPointer<PhoneLinkModel> screen;
        // Runs after the body has stored its outcome, so this single stateChanged also publishes
        // the new preview, error or done text.
        ~BusyGuard() {
            if (!screen) return;
            screen->busy_ = false;
            emit screen->stateChanged();
        }
    };

    // The shared_ptr parameter keeps the API object alive until the request ends, even if the
    // screen goes first.
    static QCoro::Task<> lookup(QPointer<PhoneLinkModel> screen, std::shared_ptr<DeviceLinkApi> api,
                                std::optional<QString> code, std::optional<QString> token) {
        BusyGuard guard{screen};
        try {
            LinkPreview preview = co_await api->previewLink(code, token);
            if (screen) screen->preview_ = std::move(preview);
        } catch (const data::ApiException& e) {
            if (screen)
                screen->error_ =
                    e.status() == 404 ? uiText(link_text::codeNotFound) : data::apiErrorText(e, accountLanguage());
        }
    }

    static QCoro::Task<> answer(QPointer<PhoneLinkModel> screen, std::shared_ptr<DeviceLinkApi> api, QString linkId,
                                bool approve) {
        BusyGuard guard{screen};
        try {
            co_await api->answerLink(linkId, approve);
            if (screen) screen->done_ = uiText(approve ? link_text::connected : link_text::declined);
        } catch (const data::ApiException& e) {
            if (screen) screen->error_ = data::apiErrorText(e, accountLanguage());
        }
    }
};

// Anything but a non-empty string counts as no token. Setting an equal token again returns early
// and so does not repeat the request.
void PhoneLinkModel::setToken(const QVariant& token) {
    std::optional<QString> next;
    if (token.typeId() == QMetaType::QString && !token.toString().isEmpty()) next = token.toString();
    if (next == token_) return;
    token_ = next;
    emit tokenChanged();
    if (token_ && container()) lookup(token_);  // the route's token can arrive after the screen completed
}

void PhoneLinkModel::setCodeText(const QString& text) {
    if (text == codeText_) return;
    codeText_ = text;
    emit codeTextChanged();
}

// Covers a token set before there was a container, when setToken could not start the lookup
// itself.
void PhoneLinkModel::attached() {
    if (token_) lookup(token_);
}

QString PhoneLinkModel::previewSubtitle() const {
    if (!preview_) return QString();
    QString out = uiText(link_text::wantsSignIn);
    if (preview_->city) out += QStringLiteral(" · ") + *preview_->city;
    return out;
}

void PhoneLinkModel::findByCode() {
    // The check sits here and not in lookup, so a token arriving during a request is still looked
    // up.
    if (busy_) return;
    lookup(std::nullopt);
}

// Code and token are not sent together: the typed code is read just when there is no token. A code
// that does not normalize shows the hint and sends no request.
void PhoneLinkModel::lookup(std::optional<QString> token) {
    if (!container()) return;
    std::optional<QString> code;
    if (!token) {
        code = normalizeLinkCode(codeText_);
        if (!code) {
            error_ = uiText(link_text::codeHint);
            emit stateChanged();
            return;
        }
    }
    busy_ = true;
    error_.reset();
    emit stateChanged();
    spawn(PhoneLinkSteps::lookup(QPointer<PhoneLinkModel>(this), container()->read(deviceLinkApiProvider), code, token),
          kPhoneLinkSource);
}

void PhoneLinkModel::answer(bool approve) {
    // The link id comes from the preview, so there is nothing to answer without one. The busy
    // check stops a second tap from sending another answer.
    if (!preview_ || !container() || busy_) return;
    busy_ = true;
    emit stateChanged();
    spawn(PhoneLinkSteps::answer(QPointer<PhoneLinkModel>(this), container()->read(deviceLinkApiProvider),
                                 preview_->linkId, approve),
          kPhoneLinkSource);
}

QVariantMap PhoneLinkModel::texts() const {
    return {
        {QStringLiteral("title"), uiText(link_text::phoneTitle)},
        {QStringLiteral("back"), uiText(link_text::settingsPlace)},
        {QStringLiteral("lead"), uiText(link_text::phoneLead)},
        {QStringLiteral("codeField"), uiText(link_text::codeField)},
        {QStringLiteral("find"), uiText(link_text::find)},
        {QStringLiteral("warning"), uiText(link_text::warning)},
        {QStringLiteral("connect"), uiText(link_text::connect)},
        {QStringLiteral("notMe"), uiText(link_text::notMe)},
    };
}

}  // namespace orvel::account
