#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>
#include <optional>

#include "core/navigation/Location.h"

namespace orvel::shell {

// One entry of the route table: a path pattern ("/chat/:id") and the screen it shows, or the tab shell.
struct RouteDef {
    QString pattern;  // empty for the tab shell
    QString screen;
    bool isShell() const { return pattern.isEmpty(); }
};

// One branch of the tab shell; its index is the tab index.
struct ShellBranch {
    QString root;
    QString screen;
};

// What one location resolves to: the page the router shows.
struct RoutePage {
    QString key;                  // unique per page the router shows
    int routeIndex = -1;          // position in the table, from 0
    int branch = -1;              // tab index for the shell, else -1
    QString location;             // as navigated to, after redirects
    QString name;                 // the route's pattern; "shell" for the tab shell
    QString screen;               // the screen registered for it
    QVariantMap arguments;        // path parameters, then query parameters over them
    QVariantMap screenArguments;  // typed arguments the screen is built with
};

// The application's routes in match order.
class RouteTable {
public:
    RouteTable(QList<RouteDef> routes, QList<ShellBranch> branches);
    static const RouteTable& application();

    const QList<RouteDef>& routes() const { return routes_; }
    const QList<ShellBranch>& branches() const { return branches_; }
    // Tab index of a branch root path, or -1.
    int branchOfPath(const QString& path) const;

    // The page for a location, or none when no route matches (or a parameter does not decode).
    std::optional<RoutePage> resolve(const QString& location) const;

private:
    bool matchPattern(const QString& pattern, const Location& location, QMap<QString, QString>& params) const;

    QList<RouteDef> routes_;
    QList<ShellBranch> branches_;
};

// The chat screens' names: the assistant's chat has its own screen.
QString chatScreenFor(const QString& chatId);

}  // namespace orvel::shell
