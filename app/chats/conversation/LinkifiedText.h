#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <vector>

#include "chats/conversation/MessageEntity.h"

namespace orvel::chats {

// The rich text of a message: every character of the message escaped, white space kept, the entity
// spans as links "entity:<index>" in the accent colour and underlined, then `trailing` (kept as given:
// the bubble's invisible room for its time and mark). No markup of the message is ever interpreted.
QString linkifiedHtml(const QString& text, const std::vector<MessageEntity>& entities, const QColor& accent,
                      const QString& trailing = {});
// What Copy puts on the clipboard: the selection without object replacement characters, with
// paragraph and line separators as line breaks, trimmed.
QString cleanCopiedText(const QString& selected);

// How much of a long text a bubble lays out: a page at first, a page more per "Show more", and at
// most a window of four pages (further pages move the window on).
inline constexpr qsizetype kBubblePageLength = 4096;
inline constexpr qsizetype kBubbleWindowLength = 4 * kBubblePageLength;

// The message text of a bubble for QML: at most a window of a long text, with a "Show more" link
// at its end while more follows. Entities are detected once per window, and only while
// `linksEnabled` (the owner handles entity taps).
class LinkifiedTextModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(bool linksEnabled READ linksEnabled WRITE setLinksEnabled NOTIFY linksEnabledChanged)
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY htmlChanged)
    Q_PROPERTY(int trailingRoom READ trailingRoom WRITE setTrailingRoom NOTIFY htmlChanged)
    // A fixed line height in pixels the rich text carries itself (0: the font's own).
    Q_PROPERTY(double lineHeight READ lineHeight WRITE setLineHeight NOTIFY htmlChanged)
    Q_PROPERTY(QString html READ html NOTIFY htmlChanged)
    Q_PROPERTY(int entityCount READ entityCount NOTIFY htmlChanged)
    Q_PROPERTY(QString selectedText READ selectedText WRITE setSelectedText NOTIFY selectedTextChanged)
    // More of the text follows the part shown.
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY htmlChanged)
public:
    using QObject::QObject;

    QString text() const { return text_; }
    void setText(const QString& text);
    bool linksEnabled() const { return linksEnabled_; }
    void setLinksEnabled(bool enabled);
    QColor accent() const { return accent_; }
    void setAccent(const QColor& accent);
    // Characters of invisible room after the text.
    int trailingRoom() const { return trailingRoom_; }
    void setTrailingRoom(int characters);
    double lineHeight() const { return lineHeight_; }
    void setLineHeight(double pixels);
    QString html() const { return html_; }
    int entityCount() const { return int(entities_.size()); }
    const std::vector<MessageEntity>& entities() const { return entities_; }
    QString selectedText() const { return selectedText_; }
    void setSelectedText(const QString& text);
    bool hasMore() const { return shownEnd_ < text_.size(); }
    // The part of the text laid out now.
    QString shownText() const { return text_.mid(shownStart_, shownEnd_ - shownStart_); }
    // The shown text needs the rich form: links, a cut, room after it, or characters that the rich
    // form would break lines at differently. Otherwise it is laid out as plain text with the same result.
    bool needsRichText() const;
    // One page more; past the window's length the window moves on by a page.
    Q_INVOKABLE void showMore();

    // A link of the rich text was activated: emits entityTapped with that entity.
    Q_INVOKABLE void activate(const QString& link);
    // Puts the cleaned selection on the clipboard.
    Q_INVOKABLE void copySelection();

signals:
    void textChanged();
    void linksEnabledChanged();
    void htmlChanged();
    void selectedTextChanged();
    // The entity as messageEntityToVariant gives it.
    void entityTapped(const QVariantMap& entity);

private:
    void detect();
    void rebuild();

    QString text_;
    qsizetype shownStart_ = 0;
    qsizetype shownEnd_ = 0;
    bool linksEnabled_ = false;
    QColor accent_{0x3d, 0x6b, 0xe0};
    int trailingRoom_ = 0;
    double lineHeight_ = 0;
    std::vector<MessageEntity> entities_;
    QString html_;
    QString selectedText_;
};

}  // namespace orvel::chats
