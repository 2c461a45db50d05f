/*
 * Checks the host's notifications, autostart entry, global hotkey and file dialog against
 * surroundings the tests control: a fake server on a private bus, temporary folders, an Xvfb
 * display with a second X client, and key events sent to a dialog. Some tests go through
 * DesktopIntegration, where a channel call from the application side reaches the platform object
 * and a click or key press comes back as a channel call. Answers from the bus, the X server and
 * the dialog arrive through the event loop, so the tests spin it until a list or counter changes.
 * The bus and X fixtures take down the object under test before the connections or server it uses.
 */
#include <QAbstractItemView>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include "DesktopCalls.h"
#include "DesktopIntegration.h"
#include "orvel/engine/BinaryMessenger.h"
#include "platform/linux/DBusNotifier.h"
#include "platform/linux/QtFilePicker.h"
#include "platform/linux/XcbHotkey.h"
#include "platform/linux/XdgAutostart.h"
#include "support/ChannelCall.h"
#include "support/FakeTime.h"
#include "support/PrivateBus.h"
#include "support/Requirement.h"
#include "support/XvfbServer.h"

namespace {

using namespace orvel::engine;
using namespace orvel::host;
using orvel::test::callChannel;

// Serves both as the bus name and as the interface name.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

// Plays the desktop's notification server: numbers each notification and records what it showed.
class FakeNotificationServer : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // False tells Qt that the message was not handled; Notify is the one call this server
        // knows.
        if (message.member() != QLatin1String("Notify")) return false;
        // Recorded before the reply is built, so the size already counts this call: the first
        // notification gets id 101, the second 102. A refused call is recorded too and uses up a
        // number.
        calls << message;
        connection.send(refuse
                            ? message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), QString())
                            : message.createReply(QVariantList{QVariant::fromValue(uint(100 + calls.size()))}));
        return true;
    }
    QList<QDBusMessage> calls;
    // Read at each Notify, so a test can switch it between two calls.
    bool refuse = false;
};

// Builds the argument map of the channel's `notify` call. The body is the same each time; tests
// tell notifications apart by title and tag.
EncodableValue notification(const QString& title, const QString& tag) {
    return EncodableMap{{EncodableValue("title"), EncodableValue(title)},
                        {EncodableValue("body"), EncodableValue(QStringLiteral("Откройте Orvel"))},
                        {EncodableValue("tag"), EncodableValue(tag)}};
}

// The server and the notifier live in one process but on two named connections, so calls and
// signals really cross the bus.
class NotificationsOnABus : public ::testing::Test {
protected:
    void SetUp() override {
        const QString address = orvel::test::sharedPrivateBus().address();
        ASSERT_FALSE(address.isEmpty()) << "dbus-daemon did not start";
        QDBusConnection service = QDBusConnection::connectToBus(address, QStringLiteral("orvel-notify-service"));
        // The path is served before the name is claimed, so a call sent to the name finds its
        // object.
        ASSERT_TRUE(service.registerVirtualObject(kNotificationsPath, &server_));
        ASSERT_TRUE(service.registerService(kNotifications));
        QDBusConnection client = QDBusConnection::connectToBus(address, QStringLiteral("orvel-notify-client"));
        ASSERT_TRUE(client.isConnected());
        DesktopPlatform platform;
        // The notifier gets its connection through a function. The lambda holds a copy, and copies
        // of a QDBusConnection refer to the same connection.
        auto notifier = std::make_unique<DBusNotifier>([client] { return client; });
        notifier_ = notifier.get();
        platform.notifier = std::move(notifier);
        integration_ = std::make_unique<DesktopIntegration>(nullptr, messenger_.hostSide(), std::move(platform));
        // Stands for the application: it notes the tag of each call from the host without looking
        // at the method name, so an unexpected call would show up in `clicks_` too.
        app_.setMethodCallHandler([this](const MethodCall& call, std::unique_ptr<MethodResult> result) {
            clicks_ << readStringArg(call.arguments, "tag");
            result->success();
        });
    }
    void TearDown() override {
        // Goes first, while the connections and the server it talks to still exist. The named
        // connections are then closed, so the next test can open them afresh.
        integration_.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("orvel-notify-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("orvel-notify-service"));
    }

    // What the server would send when the user clicks the notification `id` (or uses `action`).
    void serverSends(const char* signal, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createSignal(kNotificationsPath, kNotifications, QString::fromLatin1(signal));
        message.setArguments(arguments);
        // Looks up the connection opened in SetUp by its name, so the signal comes from the
        // server's side. Success means only that the message was queued; the notifier sees it once
        // the event loop runs.
        ASSERT_TRUE(QDBusConnection(QStringLiteral("orvel-notify-service")).send(message));
    }

    FakeNotificationServer server_;
    // Must stay above `app_`, whose initialiser uses it; members are built in the order of
    // declaration.
    EngineMessenger messenger_;
    MethodChannel app_{messenger_.appSide(), QStringLiteral("orvel/desktop")};
    DBusNotifier* notifier_ = nullptr;
    std::unique_ptr<DesktopIntegration> integration_;
    QStringList clicks_;
};

TEST_F(NotificationsOnABus, TheServerShowsTheCutTitleWithTheDefaultAction) {
    const QString title = QStringLiteral("Новое сообщение от ") + QString(100, QLatin1Char('x'));
    const auto reply = callChannel(app_, QStringLiteral("notify"), notification(title, QStringLiteral("chat-a")));
    EXPECT_EQ(reply.answers, 1);
    EXPECT_EQ(reply.value, EncodableValue(true));
    ASSERT_EQ(server_.calls.size(), 1);
    const QDBusMessage& call = server_.calls.front();
    EXPECT_EQ(call.interface(), kNotifications);
    // One letter group for each argument of Notify: application name, replaced id, icon, summary,
    // body, actions, hints and timeout. The indexes below follow this order, such as 3 for the
    // summary and 5 for the actions.
    EXPECT_EQ(call.signature(), QStringLiteral("susssasa{sv}i"));
    const QVariantList args = call.arguments();
    ASSERT_EQ(args.size(), 8);
    EXPECT_EQ(args.at(0).toString(), QStringLiteral("Orvel"));
    // The full title has 119 characters, 19 of text and 100 of `x`. The cut keeps 63, which are
    // the text and 44 of the `x`.
    EXPECT_EQ(args.at(3).toString(), title.left(63));
    EXPECT_EQ(args.at(4).toString(), QStringLiteral("Откройте Orvel"));
    const QStringList actions = args.at(5).toStringList();
    // Actions come in pairs of key and label, so one action makes two entries. The key `default`
    // stands for a click on the notification itself.
    ASSERT_GE(actions.size(), 2);
    EXPECT_EQ(actions.at(0), QStringLiteral("default"));

    // An error reply from the server has to reach the application as a plain false.
    server_.refuse = true;
    EXPECT_EQ(callChannel(app_, QStringLiteral("notify"), notification(title, QStringLiteral("chat-b"))).value,
              EncodableValue(false));
}

TEST_F(NotificationsOnABus, AClickReportsTheTagOfTheNotificationClicked) {
    ASSERT_EQ(
        callChannel(app_, QStringLiteral("notify"), notification(QStringLiteral("A"), QStringLiteral("chat-a"))).value,
        EncodableValue(true));
    ASSERT_EQ(
        callChannel(app_, QStringLiteral("notify"), notification(QStringLiteral("B"), QStringLiteral("chat-b"))).value,
        EncodableValue(true));
    // The ids the server gave: 101 for A, 102 for B. An older notification clicked reports its own chat.
    serverSends("ActionInvoked", {uint(101), QStringLiteral("default")});
    // The result is not checked, since after a timeout the comparison below fails and prints what
    // did arrive.
    orvel::test::spinUntil([this] { return !clicks_.isEmpty(); }, 10000);
    EXPECT_EQ(clicks_, QStringList{QStringLiteral("chat-a")});

    // Other actions, unknown ids and closed notifications report nothing; the next click still does.
    serverSends("ActionInvoked", {uint(102), QStringLiteral("reply")});
    serverSends("ActionInvoked", {uint(999), QStringLiteral("default")});
    // Closing 101 makes the notifier forget it, so the click on 101 that follows must report
    // nothing.
    serverSends("NotificationClosed", {uint(101), uint(2)});
    serverSends("ActionInvoked", {uint(101), QStringLiteral("default")});
    // The one signal in this batch that counts. It is sent last on the same connection, so the
    // others have been delivered before it.
    serverSends("ActionInvoked", {uint(102), QStringLiteral("default")});
    orvel::test::spinUntil([this] { return clicks_.size() > 1; }, 10000);
    // A few more turns of the loop, so that a click reported by mistake has time to show up before
    // the exact comparison.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(clicks_, (QStringList{QStringLiteral("chat-a"), QStringLiteral("chat-b")}));
}

TEST(Notifications, WithoutABusTheyAreNotShown) {
    // No connection was ever opened under this name, so Qt returns one that is not connected.
    DBusNotifier notifier([] { return QDBusConnection(QStringLiteral("orvel-no-bus")); });
    // Encodes both the kind and the number of answers: 1 is a single "not shown", 2 would be two
    // of them, and 100 a "shown". The event loop is not run before the check, so the answer has to
    // come from within `show`.
    int answers = 0;
    notifier.show(QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("c"),
                  [&answers](bool shown) { answers += shown ? 100 : 1; });
    EXPECT_EQ(answers, 1);
}

// Autostart ------------------------------------------------------------------------------------

QString readAll(const QString& path) {
    // A file that cannot be opened reads as empty text, so the comparisons that use it fail with a
    // readable message.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Takes the first line that begins with exactly `Exec=` and drops those five characters. A key
// with blanks before the equals sign is not found.
QString execLineOf(const QString& entry) {
    for (const QString& line : entry.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Exec="))) return line.mid(5);
    return {};
}

TEST(XdgAutostartEntry, StartsThisProgramMinimizedFromAPathWithBlanksAndPercent) {
    QTemporaryDir temp;
    // This folder does not exist yet, so enabling has to create it along with `autostart` inside
    // it.
    const QString config = temp.filePath(QStringLiteral("my config"));
    // No file exists here either: whether the entry counts as enabled depends on its text, not on
    // a program being present.
    const QString program = temp.filePath(QStringLiteral("Программы 100%/orvel app/orvel"));
    XdgAutostart autostart(config, program);
    EXPECT_FALSE(autostart.isEnabled());
    EXPECT_TRUE(autostart.setEnabled(false)) << "nothing to remove is no failure";

    ASSERT_TRUE(autostart.setEnabled(true));
    EXPECT_EQ(autostart.entryPath(), config + QStringLiteral("/autostart/orvel.desktop"));
    const QString entry = readAll(autostart.entryPath());
    EXPECT_TRUE(entry.startsWith(QLatin1String("[Desktop Entry]\n"))) << entry.toStdString();
    EXPECT_TRUE(entry.contains(QLatin1String("\nType=Application\n")));
    // In an Exec value a percent sign starts a field code, so a literal one is doubled: `100%` is
    // written as `100%%`. The blanks need only the quotes.
    QString quoted = program;
    quoted.replace(QStringLiteral("%"), QStringLiteral("%%"));
    EXPECT_EQ(execLineOf(entry), QLatin1Char('"') + quoted + QStringLiteral("\" --minimized"));
    // Reading the line back must undo the quoting and the doubling and give the original path.
    EXPECT_EQ(XdgAutostart::execArguments(execLineOf(entry)), (QStringList{program, QStringLiteral("--minimized")}));
    EXPECT_TRUE(autostart.isEnabled());
    ASSERT_TRUE(autostart.setEnabled(true)) << "enabling twice rewrites the entry";
    // The same text as before, so enabling again neither appends to the entry nor alters it.
    EXPECT_EQ(readAll(autostart.entryPath()), entry);

    // Another copy of the program finds the entry but it does not start that copy.
    EXPECT_FALSE(XdgAutostart(config, temp.filePath(QStringLiteral("other/orvel"))).isEnabled());

    ASSERT_TRUE(autostart.setEnabled(false));
    EXPECT_FALSE(QFile::exists(autostart.entryPath()));
    EXPECT_FALSE(autostart.isEnabled());
}

TEST(XdgAutostartEntry, ExecQuotesTheCharactersTheEntryRulesReserve) {
    // Two layers of escaping add up. A quote in the path becomes `\"` by quoting and `\\"` once
    // the value's backslashes are doubled; a single backslash becomes two and then four. A tab is
    // touched only by the second layer and is written as `\t`, with one backslash.
    const struct {
        QString program;
        QString exec;
    } cases[] = {
        {QStringLiteral("/opt/orvel"), QStringLiteral("\"/opt/orvel\" --minimized")},
        // Inside quotes ", `, $ and \ take a backslash; the value's own escaping doubles every backslash.
        {QStringLiteral("/opt/a \"b\"/$x`y`\\z"),
         QStringLiteral("\"/opt/a \\\\\"b\\\\\"/\\\\$x\\\\`y\\\\`\\\\\\\\z\" --minimized")},
        {QStringLiteral("/opt/50% off;&|<>~*?#()'/orvel"),
         QStringLiteral("\"/opt/50%% off;&|<>~*?#()'/orvel\" --minimized")},
        {QStringLiteral("/opt/tab\there"), QStringLiteral("\"/opt/tab\\there\" --minimized")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        EXPECT_EQ(XdgAutostart::execValue(c.program), c.exec);
        // The expected text is also parsed back, so writing and reading cannot drift apart.
        EXPECT_EQ(XdgAutostart::execArguments(c.exec), (QStringList{c.program, QStringLiteral("--minimized")}));
    }
}

TEST(XdgAutostartEntry, OnlyAnEntryThatStartsThisProgramCounts) {
    QTemporaryDir temp;
    const QString program = QStringLiteral("/opt/orvel/orvel");
    XdgAutostart autostart(temp.path(), program);
    // The test writes the entries itself rather than through `setEnabled`, so the folder has to be
    // made here.
    ASSERT_TRUE(QDir(temp.path()).mkpath(QStringLiteral("autostart")));
    // The parsed first argument decides, so an unquoted path counts, while a shell given the
    // program as its argument does not. Only the `[Desktop Entry]` group is read; blanks around
    // the equals sign and a carriage return at the line end are accepted.
    const struct {
        const char* name;
        QString text;
        bool enabled;
    } cases[] = {
        {"this program unquoted", QStringLiteral("[Desktop Entry]\nExec=/opt/orvel/orvel --minimized\n"), true},
        {"another program", QStringLiteral("[Desktop Entry]\nExec=/usr/bin/other --minimized\n"), false},
        {"the program as an argument", QStringLiteral("[Desktop Entry]\nExec=/bin/sh /opt/orvel/orvel\n"), false},
        {"hidden", QStringLiteral("[Desktop Entry]\nExec=/opt/orvel/orvel\nHidden=true\n"), false},
        {"in another group", QStringLiteral("[Desktop Action x]\nExec=/opt/orvel/orvel\n"), false},
        {"no Exec", QStringLiteral("[Desktop Entry]\nName=Orvel\n"), false},
        {"an open quote", QStringLiteral("[Desktop Entry]\nExec=\"/opt/orvel/orvel --minimized\n"), false},
        {"spaces around the key", QStringLiteral("[Desktop Entry]\nExec = \"/opt/orvel/orvel\"\r\n"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same file while `autostart` stays the same object, so
        // `isEnabled` has to read the file anew; the first two cases already need different
        // answers.
        QFile file(autostart.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.text.toUtf8());
        // Closing writes out the buffered text before `isEnabled` opens the file.
        file.close();
        EXPECT_EQ(autostart.isEnabled(), c.enabled);
    }
}

TEST(XdgAutostartEntry, AFolderThatCannotBeMadeRefusesToEnable) {
    QTemporaryDir temp;
    // A plain file takes the folder's name. This blocks its creation even for root, which missing
    // write permission would not.
    QFile blocker(temp.filePath(QStringLiteral("autostart")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostart autostart(temp.path(), QStringLiteral("/opt/orvel/orvel"));
    EXPECT_FALSE(autostart.setEnabled(true));
    EXPECT_FALSE(autostart.isEnabled());
}

// Global hotkey under a real X server ------------------------------------------------------------

// A client of the test's X server: finds keys, grabs them and types through XTest.
class XClient {
public:
    explicit XClient(const QString& display) {
        int screen = 0;
        // Stores in `screen` the screen number that the display name asks for.
        connection_ = xcb_connect(display.toLatin1().constData(), &screen);
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
        // The screens are records of varying length, so they have to be stepped through rather
        // than indexed.
        for (int i = 0; i < screen && screens.rem > 0; ++i) xcb_screen_next(&screens);
        // With no such screen the root is 0, and `ok` reports the client as unusable.
        root_ = screens.rem > 0 ? screens.data->root : 0;
    }
    ~XClient() { xcb_disconnect(connection_); }
    bool ok() const { return !xcb_connection_has_error(connection_) && root_ != 0; }

    // Returns 0 when no key gives the keysym or the request failed. X keycodes start at 8, so 0 is
    // never a real key.
    uint8_t keycode(uint32_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        // With the smallest keycode at least 8 and the largest at most 255, the count is at most
        // 248 and fits the 8-bit field of the request.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, uint8_t(count)), nullptr);
        uint8_t found = 0;
        if (mapping) {
            const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
            // Each keycode owns a row of `keysyms_per_keycode` entries. With 7 per row, the row of
            // index 3 starts at entry 21. Only the first entry is compared, the keysym without
            // Shift, and the first match wins.
            for (int i = 0; i < count && !found; ++i)
                if (keysyms[i * mapping->keysyms_per_keycode] == keysym) found = uint8_t(setup->min_keycode + i);
            std::free(mapping);
        }
        return found;
    }
    bool grab(uint8_t key, uint16_t modifiers) {
        // The checked form waits for the server's verdict. A combination held by another client
        // comes back as an error, which makes the result false.
        xcb_generic_error_t* error = xcb_request_check(
            connection_,
            xcb_grab_key_checked(connection_, 1, root_, modifiers, key, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return !error;
    }
    void ungrabAll() {
        // Drops all grabs of this client, whatever the key and modifiers. The sync afterwards
        // makes sure the server has done so before another connection tries to grab.
        xcb_ungrab_key(connection_, XCB_GRAB_ANY, root_, XCB_MOD_MASK_ANY);
        sync();
    }
    // Presses (or releases) the keys in order. The server stamps the first `delayMs` later than the
    // last event, so a new press never shares the time of the release before it, as only auto-repeat does.
    void type(std::initializer_list<std::pair<uint8_t, bool>> keys, uint32_t delayMs = 0) {
        for (const auto& [key, down] : keys) {
            // `std::exchange` hands the delay to the first event and leaves 0 for the rest.
            xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, std::exchange(delayMs, 0),
                                root_, 0, 0, 0);
        }
        sync();
    }
    // The server handles a connection's requests in order, so once this reply is here, everything
    // sent before it has been carried out. The reply itself is not needed.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

private:
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

// These are keysyms; SetUp asks the server which keycodes produce them.
constexpr uint32_t kControlL = 0xffe3;
constexpr uint32_t kAltL = 0xffe9;

// The hotkey under test and the helper client use separate connections to one private X server, so
// they compete for keys as two programs would.
class HotkeyOnX : public ::testing::Test {
protected:
    void SetUp() override {
        ORVEL_REQUIRE(orvel::test::XvfbServer::installed(), "Xvfb is not installed (package xvfb)");
        server_ = std::make_unique<orvel::test::XvfbServer>();
        ASSERT_FALSE(server_->display().isEmpty()) << "Xvfb did not start on any display from :90 to :99";
        client_ = std::make_unique<XClient>(server_->display());
        ASSERT_TRUE(client_->ok());
        hotkey_ = std::make_unique<XcbHotkey>(server_->display().toLatin1());
        ASSERT_TRUE(hotkey_->isConnected());
        hotkey_->onPressed = [this] { ++presses_; };
        ctrl_ = client_->keycode(kControlL);
        alt_ = client_->keycode(kAltL);
        // A 0 would mean that the server's layout lacks the key, and the typed combinations could
        // not work.
        ASSERT_NE(ctrl_, 0);
        ASSERT_NE(alt_, 0);
    }
    void TearDown() override {
        // Both clients disconnect before the server stops. After the channel test `hotkey_` is
        // already empty, and the reset does nothing.
        hotkey_.reset();
        client_.reset();
        server_.reset();
    }

    // Ctrl+Alt+`key`, pressed and let go.
    void pressCtrlAlt(uint8_t key) {
        // The modifiers go down before the key and come up after it. The delay sits on the first
        // modifier but also moves the key press that follows away from the previous release.
        client_->type({{ctrl_, true}, {alt_, true}}, 2);
        client_->type({{key, true}, {key, false}, {alt_, false}, {ctrl_, false}});
    }
    // Returns as soon as the count is reached, so surplus presses go unnoticed here; an exact
    // comparison has to follow.
    bool waitForPresses(int count) {
        orvel::test::spinUntil([&] { return presses_ >= count; }, 10000);
        return presses_ >= count;
    }

    std::unique_ptr<orvel::test::XvfbServer> server_;
    std::unique_ptr<XClient> client_;
    std::unique_ptr<XcbHotkey> hotkey_;
    uint8_t ctrl_ = 0;
    uint8_t alt_ = 0;
    int presses_ = 0;
};

TEST_F(HotkeyOnX, AKeyHeldByAnotherProgramIsRefused) {
    const uint8_t k = client_->keycode('k');
    // Control with Mod1, the modifier that usually carries Alt. This is the same combination as
    // the flags in the next call.
    ASSERT_TRUE(client_->grab(k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
    EXPECT_FALSE(hotkey_->grab('k', {true, true, false, false}));
    // A different combination of the same key is free.
    EXPECT_TRUE(hotkey_->grab('k', {true, true, true, false}));
    client_->ungrabAll();
    // The key is free again, and the hotkey moves here from the combination it took before.
    EXPECT_TRUE(hotkey_->grab('k', {true, true, false, false}));
    // Now the other program is the one refused.
    EXPECT_FALSE(client_->grab(k, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
}

TEST_F(HotkeyOnX, PressingTheCombinationReportsOnePressEachTime) {
    const uint8_t k = client_->keycode('k');
    const uint8_t j = client_->keycode('j');
    // The count goes 1, 2, 3 for the three presses of `k`; the bare `k` adds nothing. After the
    // change to `j`, `k` adds nothing and `j` makes 4. After the release `j` adds nothing, and the
    // space makes 5.
    ASSERT_TRUE(hotkey_->grab('k', {true, true, false, false}));
    pressCtrlAlt(k);
    ASSERT_TRUE(waitForPresses(1));
    pressCtrlAlt(k);
    ASSERT_TRUE(waitForPresses(2));
    pressCtrlAlt(k);
    ASSERT_TRUE(waitForPresses(3));
    // The key without its modifiers is not the combination.
    client_->type({{k, true}, {k, false}}, 2);
    // Replaced: the old combination no longer reaches the program, the new one does.
    ASSERT_TRUE(hotkey_->grab('j', {true, true, false, false}));
    pressCtrlAlt(k);
    pressCtrlAlt(j);
    ASSERT_TRUE(waitForPresses(4));
    hotkey_->release();
    pressCtrlAlt(j);
    // A round trip through a fresh grab shows whether the released one still counted.
    ASSERT_TRUE(hotkey_->grab(' ', {true, true, false, false}));
    pressCtrlAlt(client_->keycode(' '));
    ASSERT_TRUE(waitForPresses(5));
    // A stray press would satisfy the wait for five too early. These turns let the remaining
    // events in, so that the comparison would see 6.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(presses_, 5);
}

TEST_F(HotkeyOnX, TheCombinationRegisteredOnTheChannelReachesTheApplication) {
    EngineMessenger messenger;
    MethodChannel app(messenger.appSide(), QStringLiteral("orvel/hotkey"));
    int pressed = 0;
    app.setMethodCallHandler([&pressed](const MethodCall& call, std::unique_ptr<MethodResult> result) {
        // Other calls from the host are answered but not counted.
        if (call.method == QLatin1String("pressed")) ++pressed;
        result->success();
    });
    DesktopPlatform platform;
    // The integration now owns the hotkey. Both it and the messenger are local, so the hotkey is
    // gone before TearDown stops the server.
    platform.hotkey = std::move(hotkey_);
    DesktopIntegration integration(nullptr, messenger.hostSide(), std::move(platform));
    // Modifiers that are left out of the map count as not wanted.
    const EncodableValue ctrlAltO = EncodableMap{{EncodableValue("key"), EncodableValue("o")},
                                                 {EncodableValue("ctrl"), EncodableValue(true)},
                                                 {EncodableValue("alt"), EncodableValue(true)}};
    ASSERT_EQ(callChannel(app, QStringLiteral("register"), ctrlAltO).value, EncodableValue(true));
    pressCtrlAlt(client_->keycode('o'));
    ASSERT_TRUE(orvel::test::spinUntil([&pressed] { return pressed > 0; }, 10000));
    EXPECT_EQ(pressed, 1);
    // Held by this program now: another one cannot take it.
    EXPECT_FALSE(client_->grab(client_->keycode('o'), XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
}

TEST(HotkeyRepeats, AHeldKeyCountsOnce) {
    // (press or release, server time, whether the press is a new one)
    const struct {
        const char* name;
        std::vector<std::tuple<bool, uint32_t, bool>> events;
    } cases[] = {
        {"separate presses", {{true, 10, true}, {false, 90, false}, {true, 300, true}, {false, 380, false}}},
        {"auto-repeat as release and press at one time",
         {{true, 10, true},
          {false, 670, false},
          {true, 670, false},
          {false, 710, false},
          {true, 710, false},
          {false, 900, false},
          {true, 950, true}}},
        {"detectable auto-repeat",
         {{true, 10, true}, {true, 670, false}, {true, 710, false}, {false, 900, false}, {true, 901, true}}},
        {"the first press at time zero", {{true, 0, true}, {false, 5, false}, {true, 9, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The filter remembers earlier events, so each case starts with a fresh one.
        KeyRepeatFilter filter;
        int step = 0;
        // For a release the third value is not looked at; it only fills the tuple.
        for (const auto& [down, time, fresh] : c.events) {
            SCOPED_TRACE(step++);
            if (down)
                EXPECT_EQ(filter.press(time), fresh);
            else
                filter.release(time);
        }
    }
}

TEST(HotkeyWithoutX, ADisplayThatDoesNotAnswerTakesNoKeys) {
    // The test servers use displays :90 to :99, so :89 stays outside their range.
    XcbHotkey hotkey(QByteArrayLiteral(":89.7"));
    EXPECT_FALSE(hotkey.isConnected());
    EXPECT_FALSE(hotkey.grab('k', {true, true, false, false}));
    // With no connection and no grab, releasing has only to return.
    hotkey.release();
}

// File dialog ------------------------------------------------------------------------------------

class FileDialogPicks : public ::testing::Test {
protected:
    void SetUp() override {
        // Two files match the photo filter and one does not; the blank in `b c.jpg` checks that a
        // name is not split. Opening for writing is enough to create them.
        for (const char* name : {"a.png", "b c.jpg", "d.txt"}) {
            QFile file(folder_.filePath(QString::fromUtf8(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    // The result comes later through the callback. `answers_` counts the callbacks, since
    // `chosen_` alone could not tell a second, equal answer from the first.
    void pick() {
        picker_->pick(QStringLiteral("Фото для отправки"), QStringLiteral("Фото"),
                      {QStringLiteral("*.jpg"), QStringLiteral("*.png")}, [this](const QStringList& paths) {
                          chosen_ = paths;
                          ++answers_;
                      });
    }
    QLineEdit* fileNameEdit() {
        // Null when no dialog is open. The edit is found by the object name it has in Qt's own
        // dialog, so this needs the widget version and not a native one.
        QFileDialog* dialog = picker_->dialog();
        return dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    }

    QTemporaryDir folder_;
    std::unique_ptr<QtFilePicker> picker_ = std::make_unique<QtFilePicker>(nullptr);
    QStringList chosen_;
    int answers_ = 0;
};

TEST_F(FileDialogPicks, TheChosenFilesUnderItsTitleAndFilter) {
    pick();
    QFileDialog* dialog = picker_->dialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Фото для отправки"));
    // The filter is the given name followed by the patterns, joined by blanks, in parentheses.
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Фото (*.jpg *.png)")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    // A second request while the dialog is open chooses nothing and leaves it open.
    QStringList second = {QStringLiteral("untouched")};
    // `second` starts out filled, so an empty list proves that the callback ran. The loop is not
    // run in between, so the refusal comes from within `pick`.
    picker_->pick(QStringLiteral("x"), QString(), {}, [&second](const QStringList& paths) { second = paths; });
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(picker_->dialog(), dialog);

    dialog->setDirectory(folder_.path());
    // Everything the filter shows, chosen from the keyboard.
    QAbstractItemView* list = nullptr;
    // Qt's dialog holds a list and a tree for its two view modes, with one of them showing, and a
    // side bar that is an item view as well. Hence the check of both visibility and name.
    for (auto* view : dialog->findChildren<QAbstractItemView*>())
        if (view->isVisible() &&
            (view->objectName() == QLatin1String("listView") || view->objectName() == QLatin1String("treeView")))
            list = view;
    ASSERT_TRUE(list);
    // The file model fills in the background, so the rows are awaited before any key is sent.
    ASSERT_TRUE(orvel::test::spinUntil([list] { return list->model()->rowCount(list->rootIndex()) == 2; }))
        << "the filter lists the two photos and hides the text file";
    // Home goes to the first file, Shift+Down extends the selection to the second, and Return
    // accepts both.
    QTest::keyClick(list, Qt::Key_Home);
    QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_TRUE(orvel::test::spinUntil([this] { return answers_ > 0; }));
    // The dialog goes once it closed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picker_->dialog());
    // Still one answer after the dialog was deleted, so neither closing nor deleting it answers
    // again.
    EXPECT_EQ(answers_, 1);
    EXPECT_EQ(chosen_,
              (QStringList{folder_.filePath(QStringLiteral("a.png")), folder_.filePath(QStringLiteral("b c.jpg"))}));
}

TEST_F(FileDialogPicks, CancelledOrLeftOpenItChoosesNothingOnce) {
    pick();
    QLineEdit* edit = fileNameEdit();
    ASSERT_TRUE(edit);
    // Escape rejects the dialog, which must arrive as an empty list and not as silence.
    QTest::keyClick(edit, Qt::Key_Escape);
    ASSERT_TRUE(orvel::test::spinUntil([this] { return answers_ > 0; }));
    EXPECT_EQ(answers_, 1);
    EXPECT_TRUE(chosen_.isEmpty());

    // The program ends while the dialog is open.
    chosen_ = {QStringLiteral("untouched")};
    pick();
    ASSERT_TRUE(picker_->dialog());
    // Destroying the picker has to answer the open request. The count rises to 2 without the loop
    // running, and the filled `chosen_` turns empty.
    picker_.reset();
    EXPECT_EQ(answers_, 2);
    EXPECT_TRUE(chosen_.isEmpty());
}

}  // namespace
