/*
 * Answers sign-in, profile, invite and device-link calls with canned values and a little state
 * kept in the service objects, so screens can be walked through without a server. Counters and
 * lists shape the later answers: repeated waitlist and link polls move from waiting to admitted,
 * and invites use up a fixed allowance. That state lasts as long as its object, so a new object
 * starts the sequence again.
 */
#include "data/demo/DemoAccountTwins.h"

#include <QRegularExpression>

#include "data/net/ApiException.h"

namespace orvel {
namespace {

// The language is asked for at each call, and an empty source gives Russian.
QString worded(const LanguageSource& language, const char* russian, const char* english) {
    return QString::fromUtf8(language && isEnglish(language()) ? english : russian);
}

}  // namespace

Session demoSession(bool isNew) {
    return Session{QStringLiteral("vexa"), QStringLiteral("mock-rotator"), std::nullopt, std::nullopt, isNew};
}

QCoro::Task<PhoneChallenge> DemoAuthApi::startPhone(QString, bool sms) {
    ++starts_;
    co_return PhoneChallenge{sms ? QStringLiteral("sms") : QStringLiteral("call"),
                             QStringLiteral("demo-challenge-%1").arg(starts_), 4};
}

// The challenge id is ignored, so a code works without startPhone having run. The format test
// comes first, so the special codes are compared only with well-formed input.
QCoro::Task<SignInOutcome> DemoAuthApi::verifyPhone(QString, QString code) {
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    if (!fourDigits.match(code).hasMatch())
        throw ApiException(400, QStringLiteral("bad_code"), worded(language_, "Код — 4 цифры.", "The code is 4 digits."));
    if (code == QLatin1String("0582"))
        co_return SignInOutcome(WaitlistTicket{QString::fromLatin1(kWaitlistToken), 128, 20, false});
    co_return SignInOutcome(demoSession(code == QLatin1String("0927")));
}

// The count belongs to the object, not to the token: the first call answers 96 and later ones 0
// with the flag set, even for a token not asked about before.
QCoro::Task<WaitlistTicket> DemoAuthApi::waitlistStatus(QString waitlistToken) {
    ++statusCalls_;
    if (statusCalls_ == 1) co_return WaitlistTicket{waitlistToken, 96, 15, false};
    co_return WaitlistTicket{waitlistToken, 0, 0, true};
}

QCoro::Task<Session> DemoAuthApi::claimWaitlist(QString) { co_return demoSession(true); }

QCoro::Task<Session> DemoAuthApi::refresh(QString) { co_return demoSession(false); }

DemoAccountApi::DemoAccountApi(Clock& clock, LanguageSource language)
    : clock_(clock), language_(std::move(language)), name_(QStringLiteral("Анна Смирнова")) {
    const QDateTime now = clock_.now();
    devices_ = {
        {QStringLiteral("this"), QStringLiteral("ios"), QStringLiteral("iPhone 13 Pro Max"), true, now},
        {QStringLiteral("web"), QStringLiteral("web"), QStringLiteral("Веб, Chrome"), false, now.addDays(-3)},
    };
    // Counts against the total, so a fresh object has 5 - 1 = 4 invites left.
    invites_ = {{QDateTime(QDate(2026, 11, 10), QTime(0, 0)), QStringLiteral("+7 916 ***-**-21"), true}};
}

QCoro::Task<AccountProfile> DemoAccountApi::me() {
    co_return AccountProfile{name_, QStringLiteral("+79123456789"), QStringLiteral("me"), QStringLiteral("anna.smirnova")};
}

QCoro::Task<> DemoAccountApi::updateName(QString name) {
    name_ = std::move(name);
    co_return;
}

QCoro::Task<std::vector<LinkedDevice>> DemoAccountApi::listDevices() {
    std::vector<LinkedDevice> copy = devices_;
    co_return copy;
}

QCoro::Task<> DemoAccountApi::revokeDevice(QString deviceId) {
    std::erase_if(devices_, [&](const LinkedDevice& d) { return d.deviceId == deviceId; });
    co_return;
}

QCoro::Task<InviteSummary> DemoAccountApi::listInvites() {
    co_return InviteSummary{invites_, kInvitesTotal - int(invites_.size()), kInvitesTotal};
}

// The limit is tested before the insert, so the number left can't go below zero: starting from the
// one sample invite, four calls return 3, 2, 1 and 0, and the fifth throws. New invites go to the
// front, and a repeated phone uses up another one.
QCoro::Task<int> DemoAccountApi::sendInvite(QString phone) {
    if (int(invites_.size()) >= kInvitesTotal)
        throw ApiException(409, QStringLiteral("no_invites_left"),
                           worded(language_, "Приглашения закончились.", "No invites left."));
    invites_.insert(invites_.begin(), SentInvite{clock_.now(), maskInvitePhone(phone), false});
    co_return kInvitesTotal - int(invites_.size());
}

QString maskInvitePhone(const QString& phone) {
    return phone.left(2) + QLatin1Char(' ') + phone.mid(2, 3) + QStringLiteral(" ***-**-") + phone.right(2);
}

LinkTicket DemoDeviceLinkApi::demoTicket() {
    return LinkTicket{QStringLiteral("demo-link"), QStringLiteral("trialPairKey__9f3c1e7a5b2d8046"),
                      QStringLiteral("48150923"), QStringLiteral("s"), 120000};
}

QCoro::Task<LinkTicket> DemoDeviceLinkApi::startLink() { co_return demoTicket(); }

// polls_ isn't tied to a ticket or reset, so once the third call has approved, a newly started
// link is approved on its first poll.
QCoro::Task<LinkPollResult> DemoDeviceLinkApi::pollLink(LinkTicket) {
    ++polls_;
    if (polls_ < 3) co_return LinkPollResult(LinkPending{});
    co_return LinkPollResult(LinkApproved{demoSession(false)});
}

QCoro::Task<LinkPreview> DemoDeviceLinkApi::previewLink(std::optional<QString>, std::optional<QString>) {
    co_return LinkPreview{QStringLiteral("demo-link"), QStringLiteral("Orvel windows"), QStringLiteral("Казань")};
}

QCoro::Task<> DemoDeviceLinkApi::answerLink(QString, bool) { co_return; }

}  // namespace orvel
