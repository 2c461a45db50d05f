/*
 * Turns message text into escaped rich text with numbered links and keeps the state a bubble shows
 * it from. Changes to the text, the window or link use run detect() and then rebuild(), because
 * the links carry indexes into entities_; changes of look need rebuild() alone. Activated links
 * return through activate(), which either extends the window or resolves an index. Entity offsets
 * count from the start of the shown window, not of the whole text.
 */
#include "chats/conversation/LinkifiedText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

#include "core/text/AppStrings.h"

namespace orvel::chats {

namespace {

// Escaping comes first, otherwise the inserted break tags would be escaped too. CR LF is folded
// before that step so it gives one break: "a<b\r\nc" becomes "a&lt;b<br/>c".
QString escapedRun(QStringView run) {
    QString out = run.toString().toHtmlEscaped();
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return out;
}

constexpr TextPair kShowMore{u"Показать ещё", u"Show more"};

// A link's text with each direction control shown as its code ("<U+202E>"), so it reorders nothing.
QString visibleLinkText(QStringView run) {
    QString out;
    for (const QChar ch : run) {
        const char16_t c = ch.unicode();
        const bool control =
            c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
        // arg() writes lower-case hex, so the finished piece is upper-cased; 0x061c is padded to
        // four digits and shown as U+061C.
        if (control)
            out += QStringLiteral("\u27e8U+%1\u27e9").arg(int(c), 4, 16, QChar(u'0')).toUpper();
        else
            out += ch;
    }
    return out;
}

// A cut at or before `at` that does not split a surrogate pair.
qsizetype safeCut(const QString& text, qsizetype at) {
    at = std::clamp<qsizetype>(at, 0, text.size());
    // When a pair occupies units 4095 and 4096, a cut at 4096 would fall inside it; the cut moves
    // to 4095 and the whole pair goes to the next page.
    if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate()) --at;
    return at;
}

}  // namespace

QString linkifiedHtml(const QString& text, const std::vector<MessageEntity>& entities, const QColor& accent,
                      const QString& trailing) {
    const int length = int(text.size());
    const QString linkStyle = QStringLiteral("color:%1;text-decoration:underline").arg(accent.name());
    QString out = QStringLiteral("<span style=\"white-space:pre-wrap\">");
    int cursor = 0;
    for (size_t i = 0; i < entities.size(); ++i) {
        // Spans are clamped to the text: with length 10, a span 8 to 15 becomes 8 to 10, and 12 to
        // 15 becomes empty and is skipped. Entities are expected in order of their start, since
        // one starting before the cursor gets no link.
        const int start = std::clamp(entities[i].start, 0, length);
        const int end = std::clamp(entities[i].end, start, length);
        if (start < cursor || end == start) continue;  // overlapping or empty spans are shown as text
        if (cursor < start) out += escapedRun(QStringView(text).mid(cursor, start - cursor));
        // The number is the position in `entities`, skipped spans included, so activate() can use
        // it as an index directly.
        out += QStringLiteral("<a href=\"entity:%1\" style=\"%2\">").arg(i).arg(linkStyle);
        out += escapedRun(visibleLinkText(QStringView(text).mid(start, end - start)));
        out += QLatin1String("</a>");
        cursor = end;
    }
    if (cursor < length) out += escapedRun(QStringView(text).mid(cursor));
    out += trailing;
    out += QLatin1String("</span>");
    return out;
}

QString cleanCopiedText(const QString& selected) {
    QString out = selected;
    out.remove(QChar(0xFFFC));
    out.replace(QChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
    out.replace(QChar(QChar::LineSeparator), QLatin1Char('\n'));
    return out.trimmed();
}

void LinkifiedTextModel::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // The window returns to the first page, as positions in the former text mean nothing in the
    // new one.
    shownStart_ = 0;
    shownEnd_ = safeCut(text_, kBubblePageLength);
    detect();
    rebuild();
    emit textChanged();
}

void LinkifiedTextModel::setLinksEnabled(bool enabled) {
    if (enabled == linksEnabled_) return;
    linksEnabled_ = enabled;
    detect();
    rebuild();
    emit linksEnabledChanged();
}

void LinkifiedTextModel::setAccent(const QColor& accent) {
    if (accent == accent_) return;
    accent_ = accent;
    rebuild();
}

void LinkifiedTextModel::setTrailingRoom(int characters) {
    // Clamping before the comparison makes a negative value equal to 0, so it causes no needless
    // rebuild.
    characters = std::max(0, characters);
    if (characters == trailingRoom_) return;
    trailingRoom_ = characters;
    rebuild();
}

void LinkifiedTextModel::setLineHeight(double pixels) {
    pixels = std::max(0.0, pixels);
    if (pixels == lineHeight_) return;
    lineHeight_ = pixels;
    rebuild();
}

void LinkifiedTextModel::setSelectedText(const QString& text) {
    if (text == selectedText_) return;
    selectedText_ = text;
    emit selectedTextChanged();
}

void LinkifiedTextModel::showMore() {
    if (!hasMore()) return;
    const qsizetype end = safeCut(text_, shownEnd_ + kBubblePageLength);
    // For a text of 20000 plain characters the end moves through 4096, 8192, 12288 and 16384 to
    // 20000. The last step exceeds the window of 16384, so the start moves to 3616.
    if (end - shownStart_ > kBubbleWindowLength) shownStart_ = safeCut(text_, end - kBubbleWindowLength);
    shownEnd_ = end;
    detect();
    rebuild();
}

bool LinkifiedTextModel::needsRichText() const {
    if (!entities_.empty() || hasMore() || shownStart_ > 0 || trailingRoom_ > 0) return true;
    const QString shown = shownText();
    if (shown.endsWith(QLatin1Char('\n'))) return true;
    return std::any_of(shown.cbegin(), shown.cend(), [](QChar ch) {
        const char16_t c = ch.unicode();
        return (c < 0x20 && c != u'\n' && c != u'\t') || c == 0x2028 || c == 0x2029 || c == 0xfdd0 || c == 0xfdd1 ||
               c == 0xfffc;
    });
}

void LinkifiedTextModel::detect() {
    // Clearing first leaves no stale entities when links are off, the window is empty or no
    // detector is set.
    entities_.clear();
    if (linksEnabled_ && shownEnd_ > shownStart_)
        if (const MessageEntityDetector& detector = messageEntityDetector()) entities_ = detector(shownText());
}

void LinkifiedTextModel::rebuild() {
    QString trailing;
    if (hasMore())
        trailing = QStringLiteral("\u2026 <a href=\"more:\" style=\"color:%1\">%2</a>")
                       .arg(accent_.name(), uiText(kShowMore).toHtmlEscaped());
    // `trailing` goes into the html unescaped, which is why the label above is escaped here. The
    // no-break spaces come last, after any "Show more" link.
    trailing += QString(trailingRoom_, QChar(0x00A0));
    html_ = (shownStart_ > 0 ? QStringLiteral("\u2026") : QString()) +
            linkifiedHtml(shownText(), entities_, accent_, trailing);
    // The line height as part of the text, so the text is laid out once with it.
    if (lineHeight_ > 0)
        html_ = QStringLiteral("<p style=\"margin:0;line-height:%1px;-qt-line-height-type:fixed\">%2</p>")
                    .arg(QString::number(lineHeight_), html_);
    emit htmlChanged();
}

void LinkifiedTextModel::activate(const QString& link) {
    if (link == QLatin1String("more:")) {
        showMore();
        return;
    }
    if (!link.startsWith(QLatin1String("entity:"))) return;
    bool ok = false;
    const int index = link.mid(7).toInt(&ok);
    // entities_ is replaced on each detection, so an index from a link is checked against the
    // present list before use.
    if (!ok || index < 0 || size_t(index) >= entities_.size()) return;
    emit entityTapped(messageEntityToVariant(entities_[size_t(index)]));
}

void LinkifiedTextModel::copySelection() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(cleanCopiedText(selectedText_));
    setSelectedText(QString());
}

}  // namespace orvel::chats
