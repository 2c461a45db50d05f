/*
 * Connects the assistant screen to the conversation, the answerer and the card actions reached
 * through the provider container. A request, typed or handed over as a pending prompt, goes
 * through sendAssistantRequest into askAndAppend, which writes its lines to the conversation, and
 * the conversation's signal then refreshes lines(). The shared objects are fetched in attached(),
 * so requests and actions have no effect before it. Work that outlives the screen holds the
 * conversation by shared pointer and reaches the screen only through a QPointer.
 */
#include "assistant/chat/AssistantScreenModel.h"

#include <QTimer>
#include <stdexcept>

#include "assistant/chain/AssistantBackendProvider.h"
#include "assistant/chat/AssistantConversation.h"
#include "assistant/chat/ChatTexts.h"
#include "assistant/chat/PendingAssistantPrompt.h"
#include "assistant/requests/CardActions.h"
#include "assistant/requests/ConfirmDialogs.h"
#include "chats/conversation/MessageComposerModel.h"
#include "core/async/Spawn.h"
#include "core/providers/AppProviders.h"
#include "core/text/AppStrings.h"
#include "core/text/ComingSoon.h"
#include "data/cards/CardVariant.h"

namespace orvel::assistant {
namespace {

using WallClock = std::function<QDateTime()>;

// One request: the user's line at once, then the reply or the failure notice. Everything it needs is
// taken before the first wait, so it finishes the same way when the screen is gone.
QCoro::Task<> askAndAppend(std::shared_ptr<AssistantBackend> backend,
                           std::shared_ptr<AssistantConversation> conversation, WallClock clock, QString text,
                           QPointer<AssistantScreenModel> screen, std::function<void(bool)> setThinking) {
    conversation->append({false, text, clock(), std::nullopt, true});
    if (screen) setThinking(true);
    AssistantMessage answer;
    try {
        // A null answerer throws into the same handler as a failed request, so both end in the
        // failure notice and the thinking line is switched off afterwards.
        if (!backend) throw std::runtime_error("no answerer");
        QCoro::Task<AssistantReply> asking = backend->ask(text);
        AssistantReply reply = co_await std::move(asking);
        answer = {false, reply.text, clock(), std::move(reply.card), false};
    } catch (...) {
        answer = {true, uiText(texts::replyFailed), clock(), std::nullopt, false};
    }
    conversation->append(std::move(answer));
    if (screen) setThinking(false);
}

}  // namespace

AssistantScreenModel::AssistantScreenModel(QObject* parent)
    : ScopedViewModel(parent), composer_(new chats::MessageComposerModel(this)) {
    composer_->setHint(uiText(texts::askHint));
    composer_->setHasVoice(true);  // the microphone asks by voice, or says how to type instead
    connect(composer_, &chats::MessageComposerModel::submitted, this, &AssistantScreenModel::sendAssistantRequest);
}

AssistantScreenModel::~AssistantScreenModel() = default;

void AssistantScreenModel::attached() {
    ProviderContainer& c = *container();
    conversation_ = c.read(assistantConversationProvider);
    pending_ = c.read(pendingPromptProvider);
    dialogs_ = c.read(confirmDialogsProvider);
    // The runner's callback captures this copy and not the model, so it can add notices without
    // touching the screen.
    const std::shared_ptr<AssistantConversation> conversation = conversation_;
    const WallClock clock = c.read(clockProvider);
    runner_ = new CardActionRunner(
        &c,
        [conversation, clock](const QString& text) {
            conversation->append({true, text, clock(), std::nullopt, false});
        },
        {}, this);
    connect(runner_, &CardActionRunner::busyChanged, this, &AssistantScreenModel::busyChanged);
    // confirmOpen() depends on the runner being busy as well as on the dialogs, so both signals
    // have to announce it.
    connect(runner_, &CardActionRunner::busyChanged, this, &AssistantScreenModel::confirmChanged);
    connect(dialogs_.get(), &ConfirmDialogs::changed, this, &AssistantScreenModel::confirmChanged);
    connect(conversation_.get(), &AssistantConversation::changed, this, &AssistantScreenModel::linesChanged);
    connect(pending_.get(), &PendingAssistantPrompt::changed, this, &AssistantScreenModel::takePendingPromptSoon);
    // Covers a prompt set before the connection above was made, for which no signal will come.
    takePendingPromptSoon();
    // Until now lines() was empty for want of a conversation; this makes the view read the lines
    // that already exist.
    emit linesChanged();
}

void AssistantScreenModel::setEmbedded(bool embedded) {
    if (embedded_ == embedded) return;
    embedded_ = embedded;
    composer_->setEmbedded(embedded);
    emit embeddedChanged();
}

QVariantMap AssistantScreenModel::texts() const {
    return {{QStringLiteral("title"), uiText(texts::assistantTitle)},
            {QStringLiteral("subtitle"), uiText(texts::assistantSubtitle)},
            {QStringLiteral("thinking"), uiText(texts::thinkingLine)},
            {QStringLiteral("empty"), uiText(texts::emptyConversation)},
            {QStringLiteral("no"), uiText(texts::confirmNo)},
            {QStringLiteral("yes"), uiText(texts::confirmYes)}};
}

QVariantList AssistantScreenModel::lines() const {
    QVariantList out;
    if (!conversation_) return out;
    const std::vector<AssistantMessage>& lines = conversation_->lines();
    // Walks backwards for newest first, while «line» keeps the index in the conversation: with
    // three lines the rows carry 2, 1, 0. Lines are only appended, so an index handed back to
    // runAction stays valid.
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        const AssistantMessage& line = lines[std::size_t(i)];
        const QString kind = line.isNotice   ? QStringLiteral("notice")
                             : line.fromUser ? QStringLiteral("user")
                             : line.card     ? QStringLiteral("card")
                                             : QStringLiteral("reply");
        out << QVariantMap{{QStringLiteral("kind"), kind},
                           {QStringLiteral("text"), line.text},
                           {QStringLiteral("time"), line.time.toString(u"HH:mm")},
                           {QStringLiteral("card"), line.card ? data::cardVariant(*line.card) : QVariantMap()},
                           {QStringLiteral("line"), i}};
    }
    return out;
}

QDateTime AssistantScreenModel::now() const {
    return container() ? container()->read(clockProvider)() : QDateTime::currentDateTime();
}

QString AssistantScreenModel::busyActionId() const { return runner_ ? runner_->busyActionId() : QString(); }

// The dialogs object comes from the container, so an open question counts here only while this
// screen's own runner is busy. dialogs_ needs no null check of its own, as attached() sets it
// before runner_.
bool AssistantScreenModel::confirmOpen() const { return runner_ && runner_->isBusy() && dialogs_->isOpen(); }

QString AssistantScreenModel::confirmQuestion() const { return confirmOpen() ? dialogs_->question() : QString(); }

void AssistantScreenModel::setThinking(bool thinking) {
    if (thinking_ == thinking) return;
    thinking_ = thinking;
    emit thinkingChanged();
}

// Does nothing before the model has a container. The QPointer turns null when the model is
// destroyed; setThinking is then skipped, while the reply still lands in the conversation.
void AssistantScreenModel::sendAssistantRequest(const QString& text) {
    if (!container()) return;
    ProviderContainer& c = *container();
    const QPointer<AssistantScreenModel> self(this);
    spawn(askAndAppend(c.read(assistantBackendProvider), conversation_, c.read(clockProvider), text, self,
                       [self](bool thinking) {
                           if (self) self->setThinking(thinking);
                       }),
          QStringLiteral("assistant chat"));
}

void AssistantScreenModel::takePendingPromptSoon() {
    // takeScheduled_ keeps several change signals before the timer fires down to a single take.
    if (takeScheduled_ || !pending_ || !pending_->value()) return;
    takeScheduled_ = true;
    // Right after the current work, so a prompt pushed just before the screen opens is still sent.
    QTimer::singleShot(0, this, [this] {
        // Cleared before take(), so that a change from here on can schedule the next round.
        takeScheduled_ = false;
        const std::optional<QString> text = pending_->take();
        // The prompt may have been taken elsewhere between the scheduling and now.
        if (!text) return;
        const QString trimmed = text->trimmed();
        // A prompt of spaces alone is consumed without sending anything.
        if (!trimmed.isEmpty()) sendAssistantRequest(trimmed);
        takePendingPromptSoon();
    });
}

void AssistantScreenModel::runAction(int line, const QString& actionId) {
    // The index comes from QML, so it is checked against the list first. Further down, an action
    // id the card does not have runs out of the loop with no effect.
    if (!runner_ || !conversation_ || line < 0 || line >= int(conversation_->lines().size())) return;
    const std::optional<data::AssistantCard>& card = conversation_->lines()[std::size_t(line)].card;
    if (!card) return;
    for (const data::CardAction& action : card->actions) {
        if (action.id != actionId) continue;
        if (!action.intent) {
            emit notice(comingSoonQuotedText(action.text));
            return;
        }
        spawn(runner_->runCardAction(action), QStringLiteral("assistant card action"));
        return;
    }
}

void AssistantScreenModel::openLink(const QString& text) { emit notice(comingSoonQuotedText(text)); }

void AssistantScreenModel::answerConfirm(bool yes) {
    // An answer that arrives after the question has closed, or when this screen's runner is idle,
    // is dropped.
    if (confirmOpen()) dialogs_->answer(yes);
}

}  // namespace orvel::assistant
