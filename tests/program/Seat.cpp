/*
 * Builds a private desktop for a program under test and plays its user. The constructor brings up
 * the services in dependency order and stops at the first failure, leaving its reason in problem_;
 * the input, grab and close methods are meant for a seat whose problem() is empty. Keyboard and
 * mouse input goes through short-lived xdotool processes, while screen grabs and close requests
 * use the seat's own xcb connection. Programs join the desktop by starting with the variables
 * environment() returns.
 */
#include "Seat.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/prctl.h>
#include <xcb/xcb.h>

#include "support/FakeTime.h"

namespace orvel::test {

namespace {

constexpr QSize kScreen(1440, 900);
// Bounds a single name wait; the constructor makes two in a row, so they can take up to 40 seconds
// together.
constexpr int kStartMs = 20000;
constexpr int kXdotoolMs = 20000;
constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

// One round trip to the X server. XCB_ATOM_NONE stands for a failed request; xcb allocates the
// reply and leaves freeing it to the caller.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t out = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return out;
}

xcb_window_t rootOf(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

}  // namespace

// The X server, bus and home folder already exist here as members, so the body only checks them.
// An early return leaves connection_ null.
Seat::Seat() : x_(kScreen) {
    if (x_.display().isEmpty()) {
        problem_ = QStringLiteral("Xvfb did not start (package xvfb)");
        return;
    }
    if (bus_.address().isEmpty()) {
        problem_ = QStringLiteral("dbus-daemon did not start (package dbus-daemon)");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        problem_ = QStringLiteral("xdotool is not installed (package xdotool)");
        return;
    }
    // The XDG base directory rules want the runtime folder accessible to its owner alone, hence
    // mode 0700.
    QDir(home_.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(home_.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    keyring_ = std::make_unique<KeyringDaemon>(bus_.address());
    if (!keyring_->problem().isEmpty()) {
        problem_ = keyring_->problem() + QStringLiteral(" (package gnome-keyring)");
        return;
    }
    if (!QFileInfo(QLatin1String(kLauncher)).isExecutable()) {
        problem_ = QStringLiteral("no accessibility bus launcher (package at-spi2-core)");
        return;
    }
    QProcessEnvironment env = environment();
    accessibility_.setProcessEnvironment(env);
    // Runs in the child between fork and exec: the kernel then sends the launcher SIGTERM if the
    // test dies without reaching the destructor.
    accessibility_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    accessibility_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    accessibility_.setStandardOutputFile(QProcess::nullDevice());
    accessibility_.start(QLatin1String(kLauncher), {});
    // A started process may not own its bus name yet. Both services are launched before the first
    // wait, so their start-up times overlap.
    if (!waitForName(QStringLiteral("org.freedesktop.secrets"), kStartMs)) {
        problem_ = QStringLiteral("the keyring did not take its name on the bus");
        return;
    }
    if (!waitForName(QStringLiteral("org.a11y.Bus"), kStartMs)) {
        problem_ = QStringLiteral("the accessibility bus did not start");
        return;
    }
    connection_ = xcb_connect(x_.display().toLatin1().constData(), nullptr);
    // xcb_connect returns a non-null object even on failure, so the error has to be asked for, and
    // the destructor still releases that object.
    if (xcb_connection_has_error(connection_)) problem_ = QStringLiteral("cannot connect to the X server");
}

// Runs while the X server and bus members are still alive, since members are destroyed after this
// body. A launcher that ignores SIGTERM for 5 seconds is killed.
Seat::~Seat() {
    if (connection_) xcb_disconnect(connection_);
    if (accessibility_.state() != QProcess::NotRunning) {
        accessibility_.terminate();
        if (!accessibility_.waitForFinished(5000)) accessibility_.kill();
        accessibility_.waitForFinished(1000);
    }
}

// Starts from the tester's environment and drops what would let the real desktop leak in. The
// locale variables must go because LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG, and
// the tests look for Russian labels.
QProcessEnvironment Seat::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "QT_QPA_PLATFORMTHEME", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE", "LANGUAGE", "LC_ALL",
                             "LC_MESSAGES", "LC_CTYPE"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("DISPLAY"), x_.display());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    env.insert(QStringLiteral("HOME"), home_.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home_.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home_.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("LANG"), QStringLiteral("ru_RU.UTF-8"));
    return env;
}

bool Seat::waitForName(const QString& name, int timeoutMs) {
    // Qt keeps connections in a process-wide table by name; adding the display keeps two seats in
    // one test apart.
    const QString tag = QStringLiteral("seat-") + x_.display();
    bool owned = false;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(bus_.address(), tag);
        owned = spinUntil(
            [&] {
                // Returning true here only ends the wait early when the launcher has died; the
                // query after the wait decides whether the name is really owned.
                if (accessibility_.state() == QProcess::NotRunning && name == QLatin1String("org.a11y.Bus"))
                    return true;
                return bus.interface() && bus.interface()->isServiceRegistered(name).value();
            },
            timeoutMs);
        owned = owned && bus.interface()->isServiceRegistered(name).value();
    }
    QDBusConnection::disconnectFromBus(tag);
    return owned;
}

QImage Seat::grab() {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    xcb_get_image_reply_t* reply =
        xcb_get_image_reply(connection_,
                            xcb_get_image(connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                          screen->width_in_pixels, screen->height_in_pixels, ~0u),
                            nullptr);
    if (!reply) return {};
    // The view borrows the reply's memory and assumes 4 bytes a pixel without row padding, 5760
    // bytes for a 1440 pixel row. The deep copy must come before the free.
    const QImage view(xcb_get_image_data(reply), screen->width_in_pixels, screen->height_in_pixels,
                      QImage::Format_RGB32);
    QImage copy = view.copy();
    std::free(reply);
    return copy;
}

// Blocks until xdotool exits, so consecutive clicks and keys arrive in call order.
void Seat::xdotool(const QStringList& args) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), x_.display());
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::ForwardedChannels);
    tool.start(QStringLiteral("xdotool"), args);
    tool.waitForFinished(kXdotoolMs);
}

void Seat::click(QPoint at) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

// The "--" lets text that begins with a dash be typed instead of read as an option. At 60 ms a
// key, kXdotoolMs leaves room for roughly 333 characters.
void Seat::type(const QString& text) {
    xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("--"), text});
}

void Seat::key(const QString& keys) {
    xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60"), keys});
}

// Looks only at direct children of the root, where top-level windows sit as long as no window
// manager reparents them; the seat starts none. True means the request was sent, not that the
// window has closed.
bool Seat::closeWindowOf(qint64 pid) {
    const xcb_atom_t pidAtom = atom(connection_, "_NET_WM_PID");
    const xcb_atom_t protocols = atom(connection_, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(connection_, "WM_DELETE_WINDOW");
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, rootOf(connection_)), nullptr);
    if (!tree) return false;
    bool sent = false;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !sent; ++i) {
        xcb_get_window_attributes_reply_t* attributes =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!viewable) continue;
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        // The length is in bytes: a window without the property gives 0 and is passed over before
        // the value is read.
        const bool ours = property && xcb_get_property_value_length(property) == 4 &&
                          *static_cast<const uint32_t*>(xcb_get_property_value(property)) == uint32_t(pid);
        std::free(property);
        if (!ours) continue;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = children[i];
        event.type = protocols;
        event.data.data32[0] = deleteWindow;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the X server delivers the event to the client that created the
        // window.
        xcb_send_event(connection_, 0, children[i], XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        // xcb buffers requests, so without the flush the message could stay in this process.
        xcb_flush(connection_);
        sent = true;
    }
    std::free(tree);
    return sent;
}

}  // namespace orvel::test
