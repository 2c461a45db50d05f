/*
 * Decides what happens when a recognised piece of message text is tapped. A link is opened
 * directly, or after a warning sheet; other kinds look up a table row, build two actions from it
 * and run the one chosen in the sheet. Opening goes through the file service and falls back to
 * copying, or to a notice for calendar events. Screen and service are shared pointers, held by the
 * coroutines across their waits.
 */
#include "chats/entities/EntityActions.h"

#include <QClipboard>
#include <QGuiApplication>

#include "chats/conversation/AttachmentSource.h"
#include "chats/entities/EntityTexts.h"
#include "chats/entities/IcsEvent.h"
#include "chats/scam/LinkAnalysis.h"
#include "core/async/Clock.h"
#include "core/text/AppStrings.h"

namespace orvel::chats {

namespace {

// What varies between the kinds shown in a sheet: the first row's label and icon, and the noun
// used in the copy notice.
struct KindRow {
    MessageEntityKind kind;
    TextPair action;
    const char* icon;
    TextPair copyLabel;
};

// The kit has no copy glyph; "file" stands nearest.
constexpr const char* kCopyGlyph = "file";

constexpr KindRow kKindRows[] = {
    {MessageEntityKind::phone, entity_texts::call, "phone", entity_texts::numberLabel},
    {MessageEntityKind::email, entity_texts::sendEmail, "mail", entity_texts::addressLabel},
    {MessageEntityKind::address, entity_texts::openInMaps, "pin", entity_texts::addressLabel},
    {MessageEntityKind::date, entity_texts::addToCalendar, "cal", entity_texts::dateLabel},
};

// Returns null for a kind without a row, such as url, which entityActions handles before looking
// here.
const KindRow* rowOf(MessageEntityKind kind) {
    for (const KindRow& row : kKindRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

QString copiedText(const QString& label) {
    return AppStrings::current().language() == TextLanguage::Ru ? QStringLiteral("Скопировано: ") + label
                                                                : label + QStringLiteral(" copied");
}

// Parameters are taken by value because the coroutine may outlive the caller's variables while it
// waits.
QCoro::Task<> openOrCopy(std::shared_ptr<EntityActionScreen> screen, std::shared_ptr<AttachmentSource> files,
                         MessageEntity entity, QString label) {
    // Stays false when the entity has no target, when there is no service and when opening fails,
    // so all three end in a copy.
    bool opened = false;
    // Awaited in a statement of its own (GCC 12: core/async/Spawn.cpp).
    if (entity.uri && files) opened = co_await files->openEntityTarget(*entity.uri);
    if (!opened) copyEntityText(*screen, entity.text, label);
}

QCoro::Task<> addToCalendar(std::shared_ptr<EntityActionScreen> screen, std::shared_ptr<AttachmentSource> files,
                            MessageEntity entity, const Clock* clock) {
    // Without a date or a service nothing is built, and the user gets the same notice as when the
    // event file could not be opened.
    bool opened = false;
    if (entity.date && files) {
        const QByteArray bytes = buildIcsEvent(*entity.date, entity.text, clock->now()).toUtf8();
        opened = co_await files->openExternally(uiText(entity_texts::eventFileName), bytes);
    }
    if (!opened) screen->showSnack(uiText(entity_texts::noCalendarApp));
}

// The order of the result matters: index 0 is the kind's own action and index 1 is Copy, matching
// the sheet rows built from it.
std::vector<EntityAction> actionsFor(const std::shared_ptr<EntityActionScreen>& screen,
                                     const std::shared_ptr<AttachmentSource>& files, const MessageEntity& entity,
                                     const KindRow& row, const Clock& clock) {
    const QString copyLabel = uiText(row.copyLabel);
    EntityAction first{uiText(row.action), QString::fromLatin1(row.icon), {}};
    if (entity.kind == MessageEntityKind::date) {
        // A pointer is captured because [=] on the reference would copy the Clock itself. The
        // clock must therefore outlive the running action.
        const Clock* calendarClock = &clock;
        first.run = [=] { return addToCalendar(screen, files, entity, calendarClock); };
    } else {
        first.run = [=] { return openOrCopy(screen, files, entity, copyLabel); };
    }
    // This lambda is itself a coroutine, and its captures live in the closure, not in the
    // coroutine frame. The EntityAction must stay alive until the task has finished.
    EntityAction copy{uiText(entity_texts::copy), QString::fromLatin1(kCopyGlyph), [=]() -> QCoro::Task<> {
                          copyEntityText(*screen, entity.text, copyLabel);
                          co_return;
                      }};
    return {std::move(first), std::move(copy)};
}

}  // namespace

void copyEntityText(EntityActionScreen& screen, const QString& text, const QString& label) {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
    screen.showSnack(copiedText(label));
}

QCoro::Task<> entityActions(std::shared_ptr<EntityActionScreen> screen, std::shared_ptr<AttachmentSource> files,
                            MessageEntity entity, const Clock& clock, bool underFraudWarning) {
    if (!screen) co_return;
    if (entity.kind == MessageEntityKind::url) {
        const QString label = uiText(entity_texts::linkLabel);
        // Both conditions are needed: a red link outside a fraud warning opens without a question,
        // and so does a link under a warning that is not rated red.
        if (underFraudWarning && chats::analyzeLink(entity.text).level == chats::LinkLevel::red) {
            const QVariantList rows{QVariantMap{{QStringLiteral("label"), uiText(entity_texts::openAnyway)},
                                                {QStringLiteral("icon"), QString()}},
                                    QVariantMap{{QStringLiteral("label"), uiText(entity_texts::copy)},
                                                {QStringLiteral("icon"), QString::fromLatin1(kCopyGlyph)}}};
            QString title = uiText(entity_texts::riskyLinkTitle) + entity.text;
            const std::optional<int> chosen = co_await screen->chooseAction(std::move(title), rows);
            if (chosen == 1) copyEntityText(*screen, entity.text, label);
            // Only row 0, "open anyway", goes on to the opening below. Copy has done its work by
            // now, and a dismissal holds no value, which also differs from 0.
            if (chosen != 0) co_return;
        }
        co_await openOrCopy(screen, files, entity, label);
        co_return;
    }
    const KindRow* row = rowOf(entity.kind);
    if (!row) co_return;
    // Kept in this coroutine's frame so that the closures survive the wait for the sheet and the
    // run of the chosen one.
    const std::vector<EntityAction> actions = actionsFor(screen, files, entity, *row, clock);
    QVariantList rows;
    for (const EntityAction& action : actions)
        rows << QVariantMap{{QStringLiteral("label"), action.label}, {QStringLiteral("icon"), action.icon}};
    const std::optional<int> chosen = co_await screen->chooseAction(entity.text, rows);
    // The index comes from the screen implementation, so it is checked before use; with two
    // actions only 0 and 1 pass.
    if (!chosen || *chosen < 0 || size_t(*chosen) >= actions.size()) co_return;
    co_await actions[size_t(*chosen)].run();
}

}  // namespace orvel::chats
