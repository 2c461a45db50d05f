/*
 * Queues yes/no questions and suspends each asker until its own question is answered, in the order
 * asked. confirmYesNo() adds at the back, while answer() settles the front.
 */
#include "assistant/requests/ConfirmDialogs.h"

namespace orvel::assistant {

ConfirmDialogs::~ConfirmDialogs() {
    // Questions still open count as "no", so their askers don't wait forever.
    for (Pending& p : pending_) p.answer.complete(false);
}

QCoro::Task<bool> ConfirmDialogs::confirmYesNo(QString question) {
    data::Completer<bool> answer;
    pending_.push_back(Pending{std::move(question), answer});
    emit changed();
    QCoro::Task<bool> waiting = answer.future();
    co_return co_await std::move(waiting);
}

void ConfirmDialogs::answer(bool yes) {
    if (pending_.empty()) return;
    data::Completer<bool> first = pending_.front().answer;
    // Removed before completing, so that code resumed by the answer already sees the next
    // question.
    pending_.pop_front();
    first.complete(yes);
    emit changed();
}

const Provider<std::shared_ptr<ConfirmDialogs>> confirmDialogsProvider(QStringLiteral("confirmDialogsProvider"),
                                                                       [](Ref&) {
                                                                           return std::make_shared<ConfirmDialogs>();
                                                                       });

}  // namespace orvel::assistant
