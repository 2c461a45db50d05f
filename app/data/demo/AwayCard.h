#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "data/cards/AssistantCard.h"

namespace orvel::data {

// The sample summary of what happened in the family chat while the user was away.
AssistantCard demoAwayCard(int unread, const QString& languageCode);

// Whether a chat opened with `unreadWhenOpened` unread messages shows the away card: only without a
// server, only in the chat that has a sample summary ("family"), and only from 10 unread on.
bool showsAwayCard(bool hasServer, const QString& chatId, qint64 unreadWhenOpened);

// "«<text>» — в следующей версии" / "“<text>” is coming in the next version".
QString comingSoonNotice(const QString& actionText, const QString& languageCode);

// The away card as a screen shows it: the card's content, its list key, the gap below it, and the
// coming-soon notice that every action asks for.
class AwayCard : public QObject {
    Q_OBJECT
    Q_PROPERTY(int unread READ unread WRITE setUnread NOTIFY changed)
    Q_PROPERTY(QDateTime time READ time WRITE setTime NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString tone READ tone NOTIFY changed)
    Q_PROPERTY(QString sup READ sup NOTIFY changed)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    // The whole card for AssistantCardView.
    Q_PROPERTY(QVariantMap cardData READ cardData NOTIFY changed)
    Q_PROPERTY(QString listKey READ listKey CONSTANT)
    Q_PROPERTY(int bottomGap READ bottomGap CONSTANT)
public:
    static constexpr int kNoticeMs = 4000;

    explicit AwayCard(QObject* parent = nullptr);

    int unread() const { return unread_; }
    void setUnread(int unread);
    QDateTime time() const { return time_; }
    void setTime(const QDateTime& time);
    QString language() const { return language_; }
    void setLanguage(const QString& language);

    const AssistantCard& card() const { return card_; }
    QString title() const { return card_.title; }
    QString kind() const { return card_.kind.value_or(QString()); }
    QString tone() const { return card_.tone.value_or(QString()); }
    QString sup() const { return card_.sup.value_or(QString()); }
    // [{heading, lines: [{text, tone}]}]
    QVariantList sections() const;
    // [{id, text, primary}]
    QVariantList actions() const;
    QVariantMap cardData() const;
    QString listKey() const { return QStringLiteral("away-card"); }
    int bottomGap() const { return 4; }

    // An action was tapped: asks the host for the coming-soon notice with its text.
    Q_INVOKABLE void activate(const QString& actionId);

signals:
    void changed();
    void noticeRequested(const QString& text, int durationMs);

private:
    void rebuild();

    int unread_ = 0;
    QDateTime time_;
    QString language_ = QStringLiteral("ru");
    AssistantCard card_;
};

}  // namespace orvel::data
