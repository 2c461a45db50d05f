/*
 * Answers calls from QML by forwarding them to the kit's free functions and scope objects, holding
 * no state of its own. Notices go to the queue of the nearest SnackScope, while maybePop and
 * showDialog go through navigatorOf to the nearest NavigatorScope's stack. When no such scope is
 * found the answer is a neutral value (-1, false or null), so a caller must be ready for it.
 * Sheets take a separate route through pushSheet, and avatar, form and label helpers need no item
 * at all.
 */
#include "design/kit/Kit.h"

#include "core/locale/LanguageChanges.h"
#include "core/text/ComingSoon.h"

#include <QQuickWindow>

#include "design/DesignLog.h"
#include "design/kit/KitTexts.h"
#include "design/kit/avatar/AvatarStyle.h"
#include "design/kit/forms/ContentInsetScope.h"
#include "design/kit/forms/FormLayout.h"
#include "design/kit/sheets/SheetRoutes.h"
#include "design/kit/snacks/SnackScope.h"
#include "design/motion/NavigatorScope.h"

namespace orvel::design {

Kit::Kit(QObject* parent) : QObject(parent) {
    // A signal is connected to a signal here, so a language change makes QML bindings read texts
    // again; nothing is cached in between.
    connect(&LanguageChanges::instance(), &LanguageChanges::changed, this, &Kit::textsChanged);
}

QVariantMap Kit::texts() const { return kittext::all(); }

bool Kit::isWideLayout(QQuickItem* context) const {
    if (!context) return false;
    // The window's width decides even when the item is narrower, so a list column 360 wide in a
    // window of 1200 is judged by 1200. The item's own width serves only while it is in no window.
    const double width = context->window() ? context->window()->width() : context->width();
    return orvel::design::isWideLayout(width);
}

double Kit::bottomContentInset(QQuickItem* context) const {
    // The desktop window has no safe-area inset.
    return orvel::design::bottomContentInset(ContentInsetScope::encloses(context), 0.0);
}

double Kit::tabBottomInset(QQuickItem* context) const {
    // Outside a ContentInsetScope the tab bar is assumed to cover 30 + 64 + 12 = 106 units.
    return ContentInsetScope::encloses(context) ? bottomContentInset(context) : kNarrowTabBarHeight;
}

int Kit::showSnack(QQuickItem* context, const QString& text) const {
    SnackScope* scope = SnackScope::nearest(context);
    if (!scope) {
        qCWarning(lcDesign) << "no snack scope around the caller";
        // -1 stands for a notice that was never queued; both coming-soon helpers pass it on
        // unchanged.
        return -1;
    }
    return scope->queue()->show(text);
}

int Kit::showComingSoon(QQuickItem* context, const QString& feature) const {
    return showSnack(context, comingSoonText(feature));
}

int Kit::showComingSoonQuoted(QQuickItem* context, const QString& label) const {
    return showSnack(context, comingSoonQuotedText(label));
}

PageStack* Kit::navigatorOf(QQuickItem* context) const {
    NavigatorScope* nav = NavigatorScope::nearest(context);
    return nav ? nav->stack() : nullptr;
}

bool Kit::maybePop(QQuickItem* context) const {
    PageStack* stack = navigatorOf(context);
    // Without a stack this is false, the same answer as when the stack itself declines to pop.
    return stack && stack->maybePop();
}

bool Kit::popTrue(QQuickItem* context) const { return popWithResult(context, true); }
bool Kit::popFalse(QQuickItem* context) const { return popWithResult(context, false); }

PageRoute* Kit::showSheet(QQuickItem* context, QQmlComponent* content, const QVariantMap& options) const {
    SheetOptions o;
    // A missing key yields an invalid QVariant, which toBool turns into false and toMap into an
    // empty map, so each option may be left out.
    o.useRootNavigator = options.value(QStringLiteral("useRootNavigator")).toBool();
    o.fullHeight = options.value(QStringLiteral("fullHeight")).toBool();
    o.showHandle = options.value(QStringLiteral("showHandle")).toBool();
    o.backgroundColor = options.value(QStringLiteral("backgroundColor"));
    o.properties = options.value(QStringLiteral("properties")).toMap();
    return pushSheet(context, content, o);
}

PageRoute* Kit::showDialog(QQuickItem* context, QQmlComponent* content, const QVariantMap& properties) const {
    PageStack* stack = navigatorOf(context);
    return stack ? stack->pushDialog(content, properties) : nullptr;
}

QString Kit::initials(const QString& name) const { return avatarInitials(name); }

QVariantList Kit::avatarGradient(const QString& id) const {
    const AvatarGradient g = avatarGradientFor(id);
    // QML has no view of AvatarGradient, so the pair travels as a two-element list: index 0 is the
    // start colour, index 1 the end.
    return {g.first, g.second};
}

int Kit::avatarFontSize(double size) const { return avatarFontPixelSize(size); }
double Kit::avatarRadius(double size, bool square) const { return avatarCornerRadius(size, square); }
bool Kit::avatarShowsSwan(const QString& name, const QString& id, bool hasGradient) const {
    return orvel::design::avatarShowsSwan(name, id, hasGradient);
}

int Kit::inputHints(const QString& keyboardType) const {
    // QML passes the keyboard type by name and gets Qt's hint flags back as a plain integer.
    return static_cast<int>(formFieldInputHints(keyboardTypeFromName(keyboardType)));
}

QString Kit::prefixText(const QString& prefix) const { return formFieldPrefixText(prefix); }

void Kit::clearTextField(QObject* field) const {
    if (!field) return;
    // Empty text with the caret collapsed at 0 and nothing being composed.
    QMetaObject::invokeMethod(field, "clear");
    // The clear method is invoked by name, so any field type that offers it will do; the cursor is
    // set afterwards.
    field->setProperty("cursorPosition", 0);
}

QString Kit::backLinkLabel(const QString& place) const { return kittext::backLinkLabel(place); }
QString Kit::selectedTickLabel() const { return kittext::selectedTick(); }
QString Kit::verifiedBadgeLabel(bool business) const { return kittext::verifiedBadge(business); }

QColor Kit::linkColor(const QVariant& color, bool secondary, const QColor& accent, const QColor& textSecondary) const {
    // Unset and null values are ruled out before conversion, and text that names no colour
    // converts to an invalid QColor, so all three cases fall through to the defaults.
    if (color.isValid() && !color.isNull()) {
        const QColor c = color.value<QColor>();
        if (c.isValid()) return c;
    }
    return secondary ? textSecondary : accent;
}

}  // namespace orvel::design
