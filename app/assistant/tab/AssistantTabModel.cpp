/*
 * Feeds the Today screen from the clock, the profile name and the fixed texts. Attaching reads the
 * demo flag and subscribes to the profile; an update stores the name and rebuilds both lines
 * through refresh(). Retranslation and the tab's return to view use the same method, and its
 * changed() is the one signal behind all the properties.
 */
#include "assistant/tab/AssistantTabModel.h"

#include "account/session/ProfileProviders.h"
#include "assistant/tab/TodayRules.h"
#include "assistant/tab/TodayTexts.h"
#include "chats/listing/ChatOpening.h"
#include "core/navigation/RouteArgs.h"
#include "core/providers/AppProviders.h"
#include "data/net/NetProviders.h"

namespace orvel::assistant {
namespace {

const char* noteKindName(DayNote kind) {
    switch (kind) {
        case DayNote::ok:
            return "ok";
        case DayNote::action:
            return "action";
        // Breaks to the shared return, so a value outside the enum also reads as "plain".
        case DayNote::plain:
            break;
    }
    return "plain";
}

}  // namespace

void AssistantTabModel::attached() {
    ProviderContainer& c = *container();
    // Set before the subscription because the flag has no signal of its own: QML learns of it from
    // the changed() in refresh().
    demo_ = !c.read(data::serverConfigProvider).hasServer();
    subscriptions_.push_back(c.listen(
        account::selfSummaryProvider,
        [this](const std::optional<account::SelfSummary>&, const account::SelfSummary& next) {
            name_ = next.name;
            refresh();
        },
        true));
}

void AssistantTabModel::refresh() {
    // Without a container there is no clock to read, so the old lines stay and no signal goes out.
    if (!container()) return;
    const QDateTime now = container()->read(clockProvider)();
    greeting_ = greetingLine(now, name_);
    dateLine_ = todayDateLine(now);
    emit changed();
}

QVariantList AssistantTabModel::agenda() const {
    QVariantList out;
    if (!demo_) return out;
    // The position makes the key, so the three sample lines become today-0, today-1 and today-2.
    int index = 0;
    for (const AgendaLine& line : sampleAgenda())
        out.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("today-%1").arg(index++)},
                               {QStringLiteral("title"), line.title},
                               {QStringLiteral("time"), line.time},
                               {QStringLiteral("note"), line.note},
                               {QStringLiteral("kind"), QString::fromLatin1(noteKindName(line.kind))},
                               {QStringLiteral("icon"), line.icon}});
    return out;
}

QVariantMap AssistantTabModel::texts() const {
    return {{QStringLiteral("today"), uiText(texts::todayHeading)}, {QStringLiteral("ask"), uiText(texts::tellMe)}};
}

void AssistantTabModel::ask(bool wideLayout) {
    if (container()) chats::openChatById(*container(), wideLayout, QString::fromLatin1(kAssistantChatId));
}

}  // namespace orvel::assistant
