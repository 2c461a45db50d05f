/*
 * Runs the computer's half of device linking around a generation counter. startDeviceLink() clears
 * the old state and requests a ticket; showTicket() then builds the QR text and starts a repeating
 * poll timer and a single expiry timer. Each poll leaves the link pending, hands a session to the
 * auth controller or reports a failure. Both coroutines carry the generation they were started
 * with and compare it when their network call returns, so an answer for a replaced link changes
 * nothing.
 */
#include "account/link/ComputerLinkModel.h"

#include <QPointer>

#include "account/AccountLog.h"
#include "account/AccountText.h"
#include "account/link/DeviceLinkProviders.h"
#include "account/link/LinkTexts.h"
#include "account/qr/QrCode.h"
#include "account/session/AuthController.h"
#include "account/signin/AuthApiProvider.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "data/net/ApiException.h"

namespace orvel::account {
namespace {

const QString kComputerLinkSource = QStringLiteral("account.link");

// The URL the QR code shows, or empty when the phone could not open it or it does not fit a symbol.
QString qrTextFor(const LinkTicket& ticket) {
    const std::optional<QString> url = encodableLinkUrl(ticket);
    if (!url) {
        qCWarning(lcAccount) << "link token unfit for a deep link; showing the code alone";
        return QString();
    }
    try {
        // Encoded just to learn whether the URL fits; the result is discarded. If it does not fit,
        // the typed code remains as the way to link.
        encodeQr(*url);
    } catch (const QrTooLong&) {
        return QString();
    }
    return *url;
}

}  // namespace

struct ComputerLinkSteps {
    static QCoro::Task<> start(QPointer<ComputerLinkModel> screen, quint64 generation,
                               std::shared_ptr<DeviceLinkApi> api) {
        try {
            LinkTicket ticket = co_await api->startLink();
            // If a new code is requested while the first request is in flight, generation_ goes
            // from 1 to 2 and the answer carrying 1 stops here.
            if (!screen || screen->generation_ != generation) co_return;
            screen->showTicket(std::move(ticket));
        } catch (const data::ApiException& e) {
            if (!screen || screen->generation_ != generation) co_return;
            screen->error_ = data::apiErrorText(e, accountLanguage());
            emit screen->stateChanged();
        }
    }

    static QCoro::Task<> poll(QPointer<ComputerLinkModel> screen, quint64 generation,
                              std::shared_ptr<DeviceLinkApi> api, LinkTicket ticket) {
        auto current = [&] { return screen && screen->generation_ == generation; };
        // After a restart polling_ belongs to the newer link, so an outdated poll must not clear
        // it; that would let two polls of the new ticket run at once.
        auto clearFlag = [&] {
            if (!current()) return;
            screen->polling_ = false;
            emit screen->stateChanged();
        };
        LinkPollResult result;
        try {
            result = co_await api->pollLink(std::move(ticket));
        } catch (const data::ApiException&) {
            clearFlag();  // the next tick polls again
            co_return;
        } catch (...) {
            // Without this, an unexpected exception would leave the flag up and every later tick
            // would return at the polling_ check.
            clearFlag();
            throw;
        }
        clearFlag();
        // Checked again because clearFlag() emits a signal, and a slot may close the screen or ask
        // for a new link.
        if (!current()) co_return;
        // A pending result matches neither branch, and the poll timer simply goes on.
        if (auto* approved = std::get_if<LinkApproved>(&result)) {
            // Stopped before the await, so that no further poll starts and the expiry timer cannot
            // show an error while the sign-in completes.
            screen->stopTimers();
            emit screen->stateChanged();
            ProviderContainer* container = screen->container();
            // The screen may be gone when this returns, so nothing after it touches the screen.
            co_await container->notifier(authControllerProvider).completeSignIn(approved->session);
        } else if (auto* failed = std::get_if<LinkFailed>(&result)) {
            screen->failDeviceLink(failed->message);
        }
    }
};

ComputerLinkModel::ComputerLinkModel(QObject* parent) : ScopedViewModel(parent) {}

ComputerLinkModel::~ComputerLinkModel() { stopTimers(); }

// Zero and negative values become the default of 2000 ms. A new interval applies from the next
// arming; a timer already running keeps its old one.
void ComputerLinkModel::setPollIntervalMs(int ms) {
    const int next = ms > 0 ? ms : kDefaultPollIntervalMs;
    if (next == pollIntervalMs_) return;
    pollIntervalMs_ = next;
    emit pollIntervalChanged();
}

void ComputerLinkModel::attached() {
    // Must come before startDeviceLink(), since showTicket() creates its timers through timers_.
    timers_ = container()->read(timersProvider);
    startDeviceLink();
}

void ComputerLinkModel::stopTimers() {
    pollTimer_.reset();
    expiryTimer_.reset();
}

void ComputerLinkModel::startDeviceLink() {
    if (!container()) return;
    stopTimers();
    // Makes any request or poll still in flight outdated.
    ++generation_;
    ticket_.reset();
    qrText_.clear();
    error_.reset();
    // An outstanding poll is outdated by now and will not clear the flag itself; left up, it would
    // block polling of the new ticket.
    polling_ = false;
    emit stateChanged();
    spawn(ComputerLinkSteps::start(QPointer<ComputerLinkModel>(this), generation_,
                                   container()->read(deviceLinkApiProvider)),
          kComputerLinkSource);
}

void ComputerLinkModel::showTicket(LinkTicket ticket) {
    qrText_ = qrTextFor(ticket);
    // Widened before the multiplication so that a long lifetime cannot overflow int; 120 seconds
    // give 120000 ms. It is computed before the ticket is moved from.
    const qint64 expiryMs = qint64(ticket.expiresInSeconds) * 1000;
    ticket_ = std::move(ticket);
    // The first poll comes one full interval after the ticket is shown, not at once.
    armPollTimer();
    expiryTimer_ = timers_->singleShot(expiryMs, [this] {
        // Dropped first so that expiryTimerRunning() is already false when failDeviceLink() emits
        // stateChanged.
        expiryTimer_.reset();
        failDeviceLink(uiText(link_text::codeExpired));
    });
    emit stateChanged();
}

void ComputerLinkModel::armPollTimer() {
    pollTimer_ = timers_->singleShot(pollIntervalMs_, [this] {
        // Armed before polling, so the rhythm does not depend on how long a poll takes. A tick
        // that finds a poll in flight starts no other.
        armPollTimer();  // periodic
        pollDeviceLink();
    });
}

void ComputerLinkModel::pollDeviceLink() {
    if (!ticket_ || polling_ || !container()) return;
    polling_ = true;
    emit stateChanged();
    spawn(ComputerLinkSteps::poll(QPointer<ComputerLinkModel>(this), generation_,
                                  container()->read(deviceLinkApiProvider), *ticket_),
          kComputerLinkSource);
}

void ComputerLinkModel::failDeviceLink(const QString& message) {
    // The ticket stays, so the code and QR text remain readable beside the error until
    // startDeviceLink() clears them.
    pollTimer_.reset();  // the expiry timer keeps running
    error_ = message;
    emit stateChanged();
}

QVariantMap ComputerLinkModel::texts() const {
    return {
        {QStringLiteral("byNumber"), uiText(link_text::byNumber)},
        {QStringLiteral("title"), uiText(link_text::computerTitle)},
        {QStringLiteral("lead"), uiText(link_text::computerLead)},
        {QStringLiteral("orEnterCode"), uiText(link_text::orEnterCode)},
        {QStringLiteral("showNewCode"), uiText(link_text::showNewCode)},
        {QStringLiteral("footnote"), uiText(link_text::footnote)},
        {QStringLiteral("qrLabel"), uiText(link_text::qrLabel)},
    };
}

}  // namespace orvel::account
