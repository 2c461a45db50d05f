#pragma once

#include <QColor>
#include <QObject>
#include <QQmlComponent>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "design/motion/PageRoute.h"
#include "design/motion/PageStack.h"

namespace orvel::design {

// The kit's helpers for screens: layout questions, notices, sheets, dialogs and avatar values.
// Helpers that need a place in the tree take the calling item. Texts follow the app's current table.
class Kit : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Kit)
    QML_SINGLETON
    // The kit components' own texts by key, taken again when the app's language changes.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit Kit(QObject* parent = nullptr);

    QVariantMap texts() const;

    Q_INVOKABLE bool isWideLayout(QQuickItem* context) const;
    Q_INVOKABLE double bottomContentInset(QQuickItem* context) const;
    // What covers the bottom of a tab: the narrow layout's tab bar, or `bottomContentInset` inside
    // the wide layout's list column.
    Q_INVOKABLE double tabBottomInset(QQuickItem* context) const;
    // The narrow layout's tab bar: its fade, its items and the gap under them.
    Q_PROPERTY(double narrowTabBarHeight READ narrowTabBarHeight CONSTANT)
    static constexpr double kNarrowTabBarHeight = 30 + 64 + 12;
    double narrowTabBarHeight() const { return kNarrowTabBarHeight; }

    Q_INVOKABLE int showSnack(QQuickItem* context, const QString& text) const;
    Q_INVOKABLE int showComingSoon(QQuickItem* context, const QString& feature) const;
    Q_INVOKABLE int showComingSoonQuoted(QQuickItem* context, const QString& label) const;

    Q_INVOKABLE orvel::design::PageStack* navigatorOf(QQuickItem* context) const;
    Q_INVOKABLE bool maybePop(QQuickItem* context) const;
    Q_INVOKABLE bool popTrue(QQuickItem* context) const;
    Q_INVOKABLE bool popFalse(QQuickItem* context) const;
    // Options: useRootNavigator, fullHeight, backgroundColor (a colour or a theme colour's name, which
    // follows the theme), showHandle, properties.
    Q_INVOKABLE orvel::design::PageRoute* showSheet(QQuickItem* context, QQmlComponent* content,
                                                    const QVariantMap& options = {}) const;
    Q_INVOKABLE orvel::design::PageRoute* showDialog(QQuickItem* context, QQmlComponent* content,
                                                     const QVariantMap& properties = {}) const;

    Q_INVOKABLE QString initials(const QString& name) const;
    Q_INVOKABLE QVariantList avatarGradient(const QString& id) const;
    Q_INVOKABLE int avatarFontSize(double size) const;
    Q_INVOKABLE double avatarRadius(double size, bool square) const;
    Q_INVOKABLE bool avatarShowsSwan(const QString& name, const QString& id, bool hasGradient) const;

    Q_INVOKABLE int inputHints(const QString& keyboardType) const;
    Q_INVOKABLE QString prefixText(const QString& prefix) const;
    Q_INVOKABLE void clearTextField(QObject* field) const;
    Q_INVOKABLE QString backLinkLabel(const QString& place) const;
    Q_INVOKABLE QString selectedTickLabel() const;
    Q_INVOKABLE QString verifiedBadgeLabel(bool business) const;
    Q_INVOKABLE QString upper(const QString& text) const { return text.toUpper(); }
    // A link button's colour: the explicit colour, else secondary or accent.
    Q_INVOKABLE QColor linkColor(const QVariant& color, bool secondary, const QColor& accent,
                                 const QColor& textSecondary) const;

signals:
    void textsChanged();
};

}  // namespace orvel::design
