#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>
#include <optional>

namespace orvel::test {

// One object of a program's accessibility tree as assistive technology sees it.
struct AccessibleNode {
    QString name;
    quint32 role = 0;
    QRect extents;  // in screen coordinates
    QString service;
    QString path;

    QPoint centre() const { return extents.center(); }
};

// A program's accessibility tree read over AT-SPI: the accessibility bus that a session bus names
// (org.a11y.Bus), and the one program registered there.
class AccessibleTree {
public:
    // `sessionBus` is the address of the program's session bus; `tag` names this reader's connections.
    AccessibleTree(const QString& sessionBus, const QString& tag);
    ~AccessibleTree();
    AccessibleTree(const AccessibleTree&) = delete;
    AccessibleTree& operator=(const AccessibleTree&) = delete;

    // Whether a program has registered its tree.
    bool hasProgram();
    // Every object that is showing with an area on the screen, depth first.
    QList<AccessibleNode> showing();
    // The first showing object whose name is exactly `name`.
    std::optional<AccessibleNode> find(const QString& name);
    // Waits up to `timeoutMs` for `find(name)`, keeping the event loop running.
    std::optional<AccessibleNode> waitFor(const QString& name, int timeoutMs);

private:
    bool connectAccessibilityBus();
    void walk(const QString& service, const QString& path, int depth, QList<AccessibleNode>& out);

    QString tag_;
    QDBusConnection session_;
    std::optional<QDBusConnection> a11y_;
};

}  // namespace orvel::test
