#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <vector>

#include "calls/controller/CallController.h"
#include "calls/screen/CallVideoTiles.h"
#include "chats/repository/Contact.h"
#include "core/providers/Providers.h"
#include "core/providers/ScopedViewModel.h"
#include "core/text/TextTypes.h"
#include "data/store/ChatEnums.h"

namespace orvel {
class TimerHandle;
class TimerFactory;
}  // namespace orvel

namespace orvel::calls {

// The call screen of one route: places the outgoing call, follows the controller's state, offers
// the answer or in-call controls and closes 1.5 s after the end. Without a controller or a
// conversation it runs the offline demonstration. It starts once it has both its container and its
// route's arguments, and acts only on its own call (the one it placed, or the incoming one it was
// opened for): leaving the screen ends that call when it still runs, never another one.
class CallScreenModel : public ScopedViewModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap arguments READ arguments WRITE setArguments NOTIFY changed)
    Q_PROPERTY(qreal windowWidth READ windowWidth WRITE setWindowWidth NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString peer READ peer NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool statusIsError READ statusIsError NOTIFY changed)
    Q_PROPERTY(QString headerLabel READ headerLabel NOTIFY changed)
    Q_PROPERTY(bool group READ group NOTIFY changed)
    Q_PROPERTY(bool answering READ answering NOTIFY changed)
    Q_PROPERTY(bool videoLayout READ videoLayout NOTIFY changed)
    Q_PROPERTY(bool videoGrid READ videoGrid NOTIFY changed)
    Q_PROPERTY(orvel::calls::CallVideoTiles* tiles READ tiles CONSTANT)
    Q_PROPERTY(bool video READ video NOTIFY changed)
    Q_PROPERTY(bool showToSecretary READ showToSecretary NOTIFY changed)
    Q_PROPERTY(bool showReplyPanel READ showReplyPanel NOTIFY changed)
    Q_PROPERTY(QStringList memberNames READ memberNames NOTIFY changed)
    Q_PROPERTY(bool showBeforeCall READ showBeforeCall NOTIFY changed)
    Q_PROPERTY(QString notice READ notice NOTIFY changed)
    Q_PROPERTY(QVariantList controls READ controls NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(bool closed READ closed NOTIFY changed)
public:
    static constexpr qint64 kCloseDelayMs = 1500;
    static constexpr qint64 kNoticeMs = 4000;
    static constexpr qreal kNarrowWidth = 420;

    explicit CallScreenModel(QObject* parent = nullptr);
    ~CallScreenModel() override;

    QVariantMap arguments() const { return arguments_; }
    void setArguments(const QVariantMap& arguments);
    qreal windowWidth() const { return windowWidth_; }
    void setWindowWidth(qreal width);

    QString title() const;
    QString peer() const { return peer_; }
    QString status() const;
    bool statusIsError() const { return errorText_.has_value(); }
    QString headerLabel() const;
    bool group() const;
    bool answering() const;
    bool videoLayout() const;
    // The video layout shows a tile per remote participant: a group call with two or more.
    bool videoGrid() const { return group() && tiles_->count() >= 2; }
    CallVideoTiles* tiles() const { return tiles_; }
    bool video() const { return video_; }
    bool showToSecretary() const { return live() && !group(); }
    bool showReplyPanel() const;
    QStringList memberNames() const;
    bool showBeforeCall() const;
    QString notice() const { return notice_; }
    QVariantList controls() const;
    QVariantMap texts() const;
    bool closed() const { return closed_; }
    bool live() const { return controller_ != nullptr; }
    // Whether the screen shows a call of its own (placed here, or the incoming one it opened for).
    bool ownsCall() const { return attempt_.has_value(); }

    Q_INVOKABLE void decline();
    Q_INVOKABLE void toSecretary();
    Q_INVOKABLE void accept();
    // One of the in-call buttons by its key: "mic", "video", "vol", "call-people", "hang-up".
    Q_INVOKABLE void press(const QString& key);
    // The participants sheet's choices, made once the sheet is closed: "mute" or "remove" for a
    // participant, ending the call for everyone, and the start policy.
    Q_INVOKABLE void moderate(const QString& choice, const QString& userId);
    Q_INVOKABLE void endForEveryone();
    Q_INVOKABLE void setOnlyAdminsStart(bool on);

signals:
    void changed();
    // The participants of the open room, fetched for the sheet (heading, rows, moderator, onlyAdmins, texts).
    void participantsReady(const QVariantMap& sheet);

protected:
    void attached() override;
    void retranslate() override;

private:
    void start();
    std::optional<CallState> state() const;
    std::optional<CallEndReason> endReason() const;
    // The controller's current call is the one this screen shows.
    bool current() const;
    bool dropIn() const;
    std::optional<chats::Contact> contactOf(const QString& id) const;
    QString participantName(const QString& id) const;
    void onState(CallState state);
    void showNotice(const QString& text);
    void tickLater();
    void close();
    QCoro::Task<> place();
    QCoro::Task<> acceptLive();
    QCoro::Task<> openParticipants();
    void runModeration(QCoro::Task<> action, const TextPair& success);
    QCoro::Task<> moderation(QCoro::Task<> action, TextPair success);
    void startQuietly(QCoro::Task<> task);

    QVariantMap arguments_;
    QString peer_;
    std::optional<QString> chat_;
    bool video_ = false;
    bool incoming_ = false;
    std::optional<QStringList> members_;
    std::optional<QString> titleArg_;
    qreal windowWidth_ = 1000;

    bool demoJoined_ = false;
    bool microphoneOn_ = true;
    bool cameraOn_ = false;
    bool speakerOn_ = false;
    std::optional<QString> errorText_;
    std::optional<QDateTime> activeSince_;
    QString notice_;
    bool closed_ = false;
    bool started_ = false;

    std::shared_ptr<CallController> controller_;
    std::optional<CallController::CallAttempt> attempt_;  // the call this screen shows
    std::optional<CallState> lastState_;                  // its state as last seen
    std::optional<CallEndReason> lastEndReason_;
    TimerFactory* timers_ = nullptr;
    std::function<QDateTime()> now_;
    std::unique_ptr<TimerHandle> tick_;
    std::unique_ptr<TimerHandle> closeTimer_;
    std::unique_ptr<TimerHandle> noticeTimer_;
    chats::EventStream<CallState>::Subscription states_;
    chats::EventStream<CallNotice>::Subscription notices_;
    chats::EventStream<std::vector<CallParticipant>>::Subscription participants_;
    CallVideoTiles* tiles_;
    std::vector<ProviderSubscription> watches_;
    std::vector<chats::Contact> contacts_;
    std::optional<data::ChatKind> chatKind_;
    QString chatTitle_;
};

}  // namespace orvel::calls
