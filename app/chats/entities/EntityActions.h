#pragma once

#include <QCoroTask>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "chats/conversation/MessageEntity.h"

class QQuickItem;

namespace orvel {
class Clock;
}

namespace orvel::chats {

class AttachmentSource;

// One row of an entity's sheet: its label, the kit glyph beside it and what it does.
struct EntityAction {
    QString label;
    QString icon;
    std::function<QCoro::Task<>()> run;
};

// What the entity actions need of the screen they were started from.
class EntityActionScreen {
public:
    virtual ~EntityActionScreen() = default;
    // Shows the sheet: the title, then one row per {label, icon}; the chosen row's index, none when
    // the sheet was dismissed or cannot be shown.
    virtual QCoro::Task<std::optional<int>> chooseAction(QString title, QVariantList rows) = 0;
    // A 4-second notice, shown only while the screen still has a snack host.
    virtual void showSnack(const QString& text) = 0;
};

// Puts the text on the clipboard and says so: "Скопировано: " + label / label + " copied".
void copyEntityText(EntityActionScreen& screen, const QString& text, const QString& label);

// A link opens at once (copied when it cannot be opened); every other kind shows its own action and
// Copy in a sheet, and the chosen one runs. Under a fraud warning a link that imitates an official site
// first shows a sheet with "open anyway" and Copy. Completes when the chosen action has finished.
QCoro::Task<> entityActions(std::shared_ptr<EntityActionScreen> screen, std::shared_ptr<AttachmentSource> files,
                            MessageEntity entity, const Clock& clock, bool underFraudWarning = false);
// The same from a tapped message text: the sheet and notices around `context`, the file service of
// the provider container above it.
QCoro::Task<> entityActions(QQuickItem* context, MessageEntity entity, bool underFraudWarning = false);

}  // namespace orvel::chats
