/*
 * Plays the account service from lists held in memory, with no requests. Changes made by one
 * method show in the next answer of another: a new name appears in me, and a sent invite lowers
 * the number left. Sample device names are stored in Russian and translated only when the list is
 * read.
 */
#include "account/api/DemoAccountApi.h"

#include "account/AccountText.h"
#include "data/net/ApiException.h"

namespace orvel::account {
namespace {
constexpr TextPair noInvitesLeft{u"Приглашения закончились.", u"No invites left."};
// The sample devices' names, shown in the current language.
constexpr TextPair thisComputer{u"Этот компьютер", u"This computer"};
constexpr TextPair webBrowser{u"Веб, Chrome", u"Web, Chrome"};
// A sample device is recognised by its Russian text, so a name used in seedDemoAccount must also
// be listed here to be translated.
constexpr const TextPair* kSampleNames[] = {&thisComputer, &webBrowser};
}  // namespace

DemoAccountApi::DemoAccountApi(std::function<QDateTime()> now, data::LanguageSource language)
    : displayName(QString::fromUtf16(sampleName)), now_(std::move(now)), language_(std::move(language)) {}

QCoro::Task<AccountProfile> DemoAccountApi::me() {
    co_return AccountProfile{displayName, QLatin1String(samplePhone), QStringLiteral("me"),
                             QString::fromLatin1(sampleUsername)};
}

QCoro::Task<> DemoAccountApi::updateName(QString name) {
    displayName = std::move(name);
    co_return;
}

QCoro::Task<QList<LinkedDevice>> DemoAccountApi::listDevices() {
    // Translation works on a copy. Translating the stored list would replace the Russian text that
    // later calls look for, and the names would stop following the language.
    QList<LinkedDevice> shown = devices;
    for (LinkedDevice& d : shown)
        for (const TextPair* name : kSampleNames)
            if (d.name == QString::fromUtf16(name->ru)) d.name = pickText(*name, language_());
    co_return shown;
}

QCoro::Task<> DemoAccountApi::revokeDevice(QString deviceId) {
    // An unknown id removes nothing and still succeeds.
    devices.removeIf([&](const LinkedDevice& d) { return d.deviceId == deviceId; });
    co_return;
}

QCoro::Task<InviteSummary> DemoAccountApi::listInvites() {
    // Used and unused invites both count against the limit: with the one seeded invite, 5 - 1 = 4
    // are left.
    co_return InviteSummary{invites, int(kInviteLimit - invites.size()), kInviteLimit};
}

QCoro::Task<int> DemoAccountApi::sendInvite(QString phone) {
    // The check comes before the insertion, so the list stays at five and a refused invite leaves
    // no trace.
    if (invites.size() >= kInviteLimit)
        throw data::ApiException(409, QStringLiteral("no_invites_left"), pickText(noInvitesLeft, language_()));
    // Newest first. After the seeded invite, the first one sent makes two and answers 3.
    invites.prepend(SentInvite{now_(), maskInvitePhone(phone), false});
    co_return int(kInviteLimit - invites.size());
}

void seedDemoAccount(DemoAccountApi& api, const QDateTime& now) {
    // Both lists are replaced, not extended, so seeding again drops earlier changes to them; the
    // display name stays.
    api.devices = {
        LinkedDevice{QStringLiteral("this"), QStringLiteral("linux"), QString::fromUtf16(thisComputer.ru), true, now},
        LinkedDevice{QStringLiteral("web"), QStringLiteral("web"), QString::fromUtf16(webBrowser.ru), false,
                     now.addDays(-3)},
    };
    api.invites = {SentInvite{now.addDays(-6), QStringLiteral("+7 916 ***-**-21"), true}};
}

QString maskInvitePhone(const QString& phone) {
    // Cuts by position, so it needs the phone without spaces: "+7", then ten digits.
    return phone.left(2) + QLatin1Char(' ') + phone.mid(2, 3) + QStringLiteral(" ***-**-") + phone.right(2);
}

}  // namespace orvel::account
