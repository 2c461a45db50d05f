/*
 * Maps screen names to QML types and turns a type into the short QML text that creates it. Module
 * and type names are checked on registration, before they can reach that text. A lookup of an
 * unknown screen answers with the placeholder's source.
 */
#include "core/screens/ScreenRegistry.h"

#include <QRegularExpression>

#include "core/CoreLog.h"

namespace orvel {

namespace {
bool isPlainName(const QString& text, bool dotted) {
    static const QRegularExpression typeName(QStringLiteral("^[A-Z][A-Za-z0-9_]*$"));
    static const QRegularExpression moduleName(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*(\\.[A-Za-z][A-Za-z0-9_]*)*$"));
    return (dotted ? moduleName : typeName).match(text).hasMatch();
}
}  // namespace

ScreenRegistry& ScreenRegistry::instance() {
    static ScreenRegistry registry;
    return registry;
}

void ScreenRegistry::registerScreen(const QString& screen, ScreenSource source) {
    // The names end up in QML text, so only plain identifiers are taken.
    if (!isPlainName(source.module, true) || !isPlainName(source.type, false)) {
        qCWarning(lcCore) << "refused screen source for" << screen;
        return;
    }
    // Registering a screen again replaces its earlier source.
    sources_.insert(screen, std::move(source));
}

ScreenSource ScreenRegistry::sourceFor(const QString& screen) const { return sources_.value(screen, placeholder()); }

QStringList ScreenRegistry::names() const {
    QStringList out = sources_.keys();
    out.sort();
    return out;
}

QByteArray ScreenRegistry::componentData(const ScreenSource& source) {
    // Module "orvel.home" with type "HomePage" gives an import line for orvel.home, then "HomePage
    // {}".
    return QStringLiteral("import %1\n%2 {}\n").arg(source.module, source.type).toUtf8();
}

}  // namespace orvel
