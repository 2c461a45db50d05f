#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace orvel {

// A QML type that shows one screen: its module and type name.
struct ScreenSource {
    QString module;
    QString type;
    friend bool operator==(const ScreenSource&, const ScreenSource&) = default;
};

// Which QML type shows each screen of the route table, and each slot: a view that a lower area shows
// and a higher area provides. Areas register theirs when they install; a screen nobody registered is
// shown by the placeholder page (registered by the shell under kPlaceholder).
class ScreenRegistry {
public:
    static ScreenRegistry& instance();

    void registerScreen(const QString& screen, ScreenSource source);
    bool isRegistered(const QString& screen) const { return sources_.contains(screen); }
    // Shows `screen` by the placeholder again (an area that goes away, tests).
    void removeScreen(const QString& screen) { sources_.remove(screen); }
    ScreenSource sourceFor(const QString& screen) const;
    // Every registered screen and slot, sorted.
    QStringList names() const;
    // QML text for QQmlComponent::setData that creates the screen's type.
    QByteArray componentData(const QString& screen) const { return componentData(sourceFor(screen)); }
    static QByteArray componentData(const ScreenSource& source);

    static constexpr const char* kPlaceholder = "PlaceholderPage";
    ScreenSource placeholder() const { return sources_.value(QString::fromLatin1(kPlaceholder)); }

private:
    QHash<QString, ScreenSource> sources_;
};

}  // namespace orvel
