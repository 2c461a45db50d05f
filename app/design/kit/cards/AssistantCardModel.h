#pragma once

#include <QtQml/qqmlregistration.h>

#include <QDateTime>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace orvel::design {

// What AssistantCardView draws of one card map (`cardVariant`): expiry against the caller's `now`,
// the tag, the footer, tone roles and the button row. Holds no state of its own beyond its inputs.
// Tone roles: "danger", "warning", "positive" or "" for the normal text colour.
class AssistantCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap card READ card WRITE setCard NOTIFY inputsChanged)
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY inputsChanged)
    Q_PROPERTY(QString busyActionId READ busyActionId WRITE setBusyActionId NOTIFY inputsChanged)
    // Whether the caller runs links; without it the link button is disabled.
    Q_PROPERTY(bool linkEnabled READ linkEnabled WRITE setLinkEnabled NOTIFY inputsChanged)
    Q_PROPERTY(bool expired READ expired NOTIFY inputsChanged)
    Q_PROPERTY(bool summary READ summary NOTIFY inputsChanged)
    Q_PROPERTY(QString heading READ heading NOTIFY inputsChanged)
    Q_PROPERTY(QString tag READ tag NOTIFY inputsChanged)
    Q_PROPERTY(bool highlight READ highlight NOTIFY inputsChanged)
    // The line above the body; empty on a summary card, where it is the tag.
    Q_PROPERTY(QString supLine READ supLine NOTIFY inputsChanged)
    Q_PROPERTY(bool supDanger READ supDanger NOTIFY inputsChanged)
    Q_PROPERTY(QString sub READ sub NOTIFY inputsChanged)
    // [{v, l, s, tone}] with the tone as a role.
    Q_PROPERTY(QVariantList numbers READ numbers NOTIFY inputsChanged)
    Q_PROPERTY(QString body READ body NOTIFY inputsChanged)
    Q_PROPERTY(QString bodyTone READ bodyTone NOTIFY inputsChanged)
    Q_PROPERTY(QString askHeading READ askHeading NOTIFY inputsChanged)
    Q_PROPERTY(QString askText READ askText NOTIFY inputsChanged)
    // [{h, lines: [{n, q, s, tone, bullet}], total}] with "Итого …" as total and tones as roles.
    Q_PROPERTY(QVariantList sections READ sections NOTIFY inputsChanged)
    Q_PROPERTY(QString footer READ footer NOTIFY inputsChanged)
    // [{id, label, secondary, enabled, link}] in the card's order, the link last.
    Q_PROPERTY(QVariantList buttons READ buttons NOTIFY inputsChanged)
public:
    explicit AssistantCardModel(QObject* parent = nullptr);

    QVariantMap card() const { return card_; }
    void setCard(const QVariantMap& card);
    QDateTime now() const { return now_; }
    void setNow(const QDateTime& now);
    QString busyActionId() const { return busyActionId_; }
    void setBusyActionId(const QString& id);
    bool linkEnabled() const { return linkEnabled_; }
    void setLinkEnabled(bool enabled);

    bool expired() const;
    bool summary() const;
    QString heading() const { return text("title"); }
    QString tag() const;
    bool highlight() const { return text("tone") == QLatin1String("ok"); }
    QString supLine() const { return summary() ? QString() : text("sup"); }
    bool supDanger() const { return text("tone") == QLatin1String("err"); }
    QString sub() const { return text("sub"); }
    QVariantList numbers() const;
    QString body() const { return text("body"); }
    QString bodyTone() const { return cardToneRole(text("tone")); }
    QString askHeading() const;
    QString askText() const;
    QVariantList sections() const;
    QString footer() const;
    QVariantList buttons() const;

    // Tone roles: of the card's body, and of a number or a line.
    static QString cardToneRole(const QString& tone);
    static QString itemToneRole(const QString& tone);

signals:
    void inputsChanged();

private:
    QString text(const char* key) const;

    QVariantMap card_;
    QDateTime now_;
    QString busyActionId_;
    bool linkEnabled_ = true;
};

}  // namespace orvel::design
