/*
 * Reads what a program shows on screen through blocking D-Bus calls to the accessibility bus. The
 * session bus is asked for that bus's address on first use, and the connection is then kept. Each
 * query starts at the registry's root and walks the whole tree afresh, so results are snapshots
 * and nothing is cached between calls. Searches by name run over the flat list that the walk
 * produces.
 */
#include "AccessibleTree.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QElapsedTimer>

#include "support/FakeTime.h"

namespace orvel::test {

namespace {

constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
// Ends the recursion even if a program reports a child that leads back to its parent.
constexpr int kMaxDepth = 80;
// A bit number, not a mask: the state set arrives as 32-bit words, and this bit lies in the first.
constexpr quint32 kStateShowing = 25;
constexpr int kCallTimeoutMs = 5000;

// Unpacks an array of (service, path) structures. The begin and end calls must mirror that shape,
// as the argument is read in sequence.
QList<std::pair<QString, QString>> references(const QVariant& value) {
    QList<std::pair<QString, QString>> out;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString service;
        QDBusObjectPath path;
        argument.beginStructure();
        argument >> service >> path;
        argument.endStructure();
        out.append({service, path.path()});
    }
    argument.endArray();
    return out;
}

// Blocks for up to kCallTimeoutMs. A failure or timeout comes back as an error message, not an
// exception, so callers check the reply's type before they use its arguments.
QDBusMessage call(QDBusConnection& bus, const QString& service, const QString& path, const char* interface,
                  const char* method, const QVariantList& args = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, path, QLatin1String(interface), QLatin1String(method));
    message.setArguments(args);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

}  // namespace

// Qt keeps connections in a process-wide table by name, so two readers alive at once need
// different tags.
AccessibleTree::AccessibleTree(const QString& sessionBus, const QString& tag)
    : tag_(tag), session_(QDBusConnection::connectToBus(sessionBus, tag + QStringLiteral("-session"))) {}

AccessibleTree::~AccessibleTree() {
    QDBusConnection::disconnectFromBus(tag_ + QStringLiteral("-session"));
    if (a11y_) QDBusConnection::disconnectFromBus(tag_ + QStringLiteral("-a11y"));
}

// Failing to get an address stores nothing, so a program or bus that is still starting can simply
// be asked again later.
bool AccessibleTree::connectAccessibilityBus() {
    if (a11y_ && a11y_->isConnected()) return true;
    const QDBusMessage reply =
        call(session_, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), "org.a11y.Bus", "GetAddress");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    a11y_ = QDBusConnection::connectToBus(reply.arguments().first().toString(), tag_ + QStringLiteral("-a11y"));
    return a11y_->isConnected();
}

bool AccessibleTree::hasProgram() {
    if (!connectAccessibilityBus()) return false;
    const QDBusMessage reply =
        call(*a11y_, QStringLiteral("org.a11y.atspi.Registry"), QLatin1String(kRootPath), kAccessible, "GetChildren");
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           !references(reply.arguments().first()).isEmpty();
}

// An unreachable bus and an empty screen both give an empty list.
QList<AccessibleNode> AccessibleTree::showing() {
    QList<AccessibleNode> out;
    if (!connectAccessibilityBus()) return out;
    const QDBusMessage reply =
        call(*a11y_, QStringLiteral("org.a11y.atspi.Registry"), QLatin1String(kRootPath), kAccessible, "GetChildren");
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return out;
    for (const auto& [service, path] : references(reply.arguments().first())) walk(service, path, 0, out);
    return out;
}

// Appends a node before its children, so the list runs in depth-first order and later siblings
// come later. ProgramRun relies on this when it takes the last match as the topmost.
void AccessibleTree::walk(const QString& service, const QString& path, int depth, QList<AccessibleNode>& out) {
    if (depth > kMaxDepth) return;
    // Depth 0 is the program's own object, which is not listed or tested for showing but only
    // leads to its children.
    if (depth > 0) {
        const QDBusMessage state = call(*a11y_, service, path, kAccessible, "GetState");
        if (state.type() != QDBusMessage::ReplyMessage) return;
        const QList<uint> bits = qdbus_cast<QList<uint>>(state.arguments().value(0));
        // A hidden object ends the walk here, so its whole subtree is left out without further
        // calls.
        if (bits.isEmpty() || !(bits.first() & (1u << kStateShowing))) return;
        AccessibleNode node;
        node.service = service;
        node.path = path;
        const QDBusMessage name = call(*a11y_, service, path, "org.freedesktop.DBus.Properties", "Get",
                                       {QLatin1String(kAccessible), QStringLiteral("Name")});
        node.name = name.arguments().value(0).value<QDBusVariant>().variant().toString();
        const QDBusMessage role = call(*a11y_, service, path, kAccessible, "GetRole");
        node.role = role.arguments().value(0).toUInt();
        // The argument 0 asks for screen coordinates, which the seat's pointer clicks need.
        const QDBusMessage extents =
            call(*a11y_, service, path, "org.a11y.atspi.Component", "GetExtents", {QVariant::fromValue(0u)});
        if (extents.type() == QDBusMessage::ReplyMessage && !extents.arguments().isEmpty()) {
            const QDBusArgument box = extents.arguments().first().value<QDBusArgument>();
            int x = 0, y = 0, w = 0, h = 0;
            box.beginStructure();
            box >> x >> y >> w >> h;
            box.endStructure();
            node.extents = QRect(x, y, w, h);
        }
        // An object without an area is not listed, yet its children are still visited, since a
        // container may have no size of its own.
        if (!node.extents.isEmpty()) out.append(node);
    }
    const QDBusMessage children = call(*a11y_, service, path, kAccessible, "GetChildren");
    if (children.type() != QDBusMessage::ReplyMessage || children.arguments().isEmpty()) return;
    for (const auto& [childService, childPath] : references(children.arguments().first()))
        walk(childService, childPath, depth + 1, out);
}

std::optional<AccessibleNode> AccessibleTree::find(const QString& name) {
    for (const AccessibleNode& node : showing())
        if (node.name == name) return node;
    return std::nullopt;
}

std::optional<AccessibleNode> AccessibleTree::waitFor(const QString& name, int timeoutMs) {
    std::optional<AccessibleNode> found;
    // The lambda stores each attempt in `found`, so after a timeout it holds the last, empty
    // result.
    spinUntil([&] { return (found = find(name)).has_value(); }, timeoutMs);
    return found;
}

}  // namespace orvel::test
