/*
 * Builds the consent question for a private photo and sends the report to the moderators'
 * endpoint. With a photo there are two steps: a copy of its bytes is uploaded through the media
 * API, then the id that comes back goes into the JSON body posted by the messages client. The copy
 * is given up before that post. An ApiException from either step becomes the text to show, while
 * other exceptions reach the caller.
 */
#include "media/private/PhotoReport.h"

#include <cstring>

#include "core/providers/ProviderContainer.h"
#include "data/net/ApiBody.h"
#include "data/net/ApiClient.h"
#include "data/net/ApiException.h"
#include "data/net/NetProviders.h"
#include "media/MediaLog.h"
#include "media/MediaTexts.h"
#include "media/api/MediaApi.h"
#include "media/api/MediaProviders.h"
#include "media/private/WipeableBytes.h"

namespace orvel::media {

using data::ApiClient;
using data::ApiException;
using data::Attachment;
using data::Json;
using data::messagesApiClientProvider;

PhotoReportDialog photoReportDialog() {
    return {ruEn("Пожаловаться", "Report"),
            ruEn("Приложить это фото к жалобе? Его увидят только модераторы Orvel, по процедуре с журналом. Без "
                 "вашего согласия фото не отправляется.",
                 "Attach this photo to the report? Only Orvel moderators will see it, under a logged procedure. The "
                 "photo isn't sent without your consent."),
            ruEn("Без фото", "Without photo"), ruEn("Приложить", "Attach")};
}

namespace {

// Zeroes the evidence copy once it is no longer shared with anything.
void wipeCopy(QByteArray& bytes) {
    // Only a sole owner is zeroed: data() on a shared QByteArray detaches first, so the memset
    // would clear a fresh copy and leave the old bytes as they were. A shared array just loses
    // this reference.
    if (!bytes.isEmpty() && bytes.isDetached()) std::memset(bytes.data(), 0, static_cast<size_t>(bytes.size()));
    bytes.clear();
}

}  // namespace

QCoro::Task<QString> reportMessage(ProviderContainer& container, QString conversationId,
                                   std::shared_ptr<WipeableBytes> photo, Attachment attachment, QString clientMessageId,
                                   QString targetUserId) {
    const std::shared_ptr<ApiClient> client = container.read(messagesApiClientProvider);
    const std::shared_ptr<MediaApi> media = container.read(mediaApiProvider);
    if (!client)
        co_return ruEn("Жалоба не отправлена: нет связи с сервером.", "Report not sent: no connection to the server.");
    // The screen hands over a photo only when the user chose to attach it, so its presence stands
    // for the consent.
    const bool consent = photo != nullptr;
    // The photo's own buffer stays unshared: the upload gets a copy of its own.
    QByteArray evidence;
    // Without a media API, or with a holder that has no bytes, `evidence` stays empty and the
    // report goes out without it.
    if (photo && media && photo->hasBytes()) {
        const QByteArray& held = photo->readWipeableBytes();
        // The pointer-and-size constructor copies the bytes; assigning `held` would merely add a
        // reference to the same buffer.
        evidence = QByteArray(held.constData(), held.size());
    }
    const QString language = englishTexts() ? QStringLiteral("en") : QStringLiteral("ru");
    try {
        std::optional<QString> evidenceId;
        if (!evidence.isEmpty()) {
            // The exception is parked here so that the upload's frame is destroyed and the copy
            // wiped before it travels on to the outer handler.
            std::exception_ptr failed;
            {
                // The upload's frame goes first, so that the copy is ours alone when it is zeroed.
                QCoro::Task<Attachment> upload =
                    media->uploadFile(evidence, QStringLiteral("evidence.jpg"), std::nullopt, attachment.kind);
                try {
                    evidenceId = (co_await std::move(upload)).id;
                } catch (...) {
                    failed = std::current_exception();
                }
            }
            wipeCopy(evidence);
            if (failed) std::rethrow_exception(failed);
        }
        Json body = Json::object();
        body["target_user_id"] = targetUserId.toStdString();
        body["conversation_id"] = conversationId.toStdString();
        body["reason"] = "sexual";
        Json message = Json::object();
        message["from_device"] = "peer";
        message["client_msg_id"] = clientMessageId.toStdString();
        // Json::array makes a one-element list for certain; a bare {message} may, depending on the
        // compiler, become a copy of the object instead.
        body["messages"] = Json::array({message});
        body["consent"] = consent;
        // Without an uploaded photo the key is left out rather than sent as null or an empty list.
        if (evidenceId) body["evidence"] = Json::array({evidenceId->toStdString()});
        co_await client->apiPost(QStringLiteral("/msg/v1/reports"), std::move(body));
        qCInfo(lcMedia) << "photo report sent" << (evidenceId ? "with evidence" : "without evidence");
        co_return ruEn("Жалоба отправлена модераторам", "Report sent to moderators");
    } catch (const ApiException& e) {
        // Does nothing once the wipe above has run; it matters when the uploadFile call itself
        // throws before it returns a task.
        wipeCopy(evidence);
        qCInfo(lcMedia) << "photo report failed:" << e.status() << e.code();
        co_return apiErrorText(e, language);
    }
}

}  // namespace orvel::media
