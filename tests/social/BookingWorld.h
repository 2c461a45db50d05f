/*
 * Shows the app's social screens offscreen and operates them with clicks and key presses. A test
 * sets the fields it cares about, calls start() to build the provider scope, then show() to load a
 * screen, and after that finds, taps and reads items by name. In server mode the scope's clients
 * reach the test backend with a fake session; in demo mode they get an empty server configuration.
 * The scene depends on the scope through its root context, which fixes the order of setup and
 * teardown.
 */
#pragma once

#include <QQmlContext>
#include <QQuickItem>
#include <QTest>
#include <QTimeZone>
#include <memory>

#include "account/session/ProfileProviders.h"
#include "core/providers/AppProviders.h"
#include "core/providers/ProviderScope.h"
#include "data/net/NetProviders.h"
#include "data/session/SessionProviders.h"
#include "design/DesignQmlTypes.h"
#include "support/AwaitTask.h"
#include "support/BackendPins.h"
#include "support/FakeSession.h"
#include "support/QmlHarness.h"
#include "support/SettingsKit.h"
#include "support/TestBackend.h"
#include "support/TestBookingService.h"

void qml_register_types_Orvel_Social();
void qml_register_types_Orvel_Chats();
void qml_register_types_Orvel_Account();
void qml_register_types_Orvel_Core();

namespace orvel::social::test {

// The social screens offscreen over a provider scope whose clients reach the test backend (signed
// in), or over no server at all (demo mode).
class BookingWorld : public ::testing::Test {
protected:
    enum class Mode { server, demo };

    void SetUp() override {
        // Storing the address in a volatile variable keeps the reference from being optimised
        // away, so the linker has to bring in the module's registration code even when nothing
        // else refers to it.
        [[maybe_unused]] volatile auto social = &qml_register_types_Orvel_Social;
        [[maybe_unused]] volatile auto account = &qml_register_types_Orvel_Account;
        [[maybe_unused]] volatile auto chats = &qml_register_types_Orvel_Chats;
        [[maybe_unused]] volatile auto design = &qml_register_types_Orvel_Design;
        [[maybe_unused]] volatile auto core = &qml_register_types_Orvel_Core;
    }
    void TearDown() override {
        // The scene goes first because its root context is attached to the scope, and bindings
        // could still reach the providers while it closes.
        qml.close();
        scope.reset();
    }

    // Has to run before show(), which uses the scope. The clock override is a function that reads
    // `now` at each call, so a test can move the time after the start. `extra` is appended behind
    // the standard overrides.
    void start(Mode mode, std::vector<ProviderOverride> extra = {}) {
        std::vector<ProviderOverride> o{
            settings.override(), clockProvider.overrideWithValue(std::function<QDateTime()>([this] { return now; })),
            account::selfSummaryProvider.overrideWithValue(self)};
        if (mode == Mode::server) {
            o.push_back(data::serverConfigProvider.overrideWithValue(
                data::ServerConfig::fromOrigin(backend.httpsOrigin().toString())));
            o.push_back(data::pinConfigProvider.overrideWithValue(orvel::test::backendPins()));
            o.push_back(data::sessionStoreProvider.overrideWithValue(store));
            o.push_back(data::sessionControllerProvider.overrideWithValue(session));
            o.push_back(data::identityProvider.overrideWithValue(std::optional<Identity>(Identity{"me-0001", "d1"})));
        } else {
            o.push_back(data::serverConfigProvider.overrideWithValue(data::ServerConfig{}));
        }
        for (ProviderOverride& e : extra) o.push_back(std::move(e));
        scope = std::make_unique<ProviderScope>(std::move(o));
    }
    // Shows `type` of Orvel.Social as the scene (after close(), in a new engine).
    void show(const QByteArray& type, QSize size = QSize(420, 1400)) {
        scope->attachTo(qml.qml().rootContext());
        root = qml.create("import QtQuick\nimport Orvel.Social\n" + type + " {}\n");
        // A failed assertion leaves only this method, and the calling test continues. With a null
        // root, later lookups have no scene to search.
        ASSERT_TRUE(root);
        ASSERT_TRUE(qml.show(size));
    }
    ProviderContainer& container() { return scope->container(); }
    // The visible items of the page's scrolling column that reach past its right edge (a list that
    // scrolls sideways counts as itself, not by its rows), by name or type.
    QStringList pastTheColumn() {
        QQuickItem* column = firstFlickable(root);
        // A marker instead of an empty list, so a check that nothing sticks out fails when the
        // page has no column.
        if (!column) return {QStringLiteral("<no column>")};
        // Half a unit of tolerance absorbs rounding in the layout: with an edge at 400, an item
        // ending at 400.4 passes and one ending at 401 is listed.
        const double right = orvel::test::QmlHarness::sceneRect(column).right() + 0.5;
        QStringList out;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
            for (QQuickItem* child : at->childItems()) {
                // Skipping an item here skips its whole subtree as well, so children of a hidden
                // or zero-width item are not examined.
                if (!child->isVisible() || child->width() <= 0) continue;
                if (orvel::test::QmlHarness::sceneRect(child).right() > right)
                    out << (child->objectName().isEmpty() ? QString::fromLatin1(child->metaObject()->className())
                                                          : child->objectName());
                // A nested Flickable is measured itself but not entered, since its content may
                // rightly extend beyond its own frame.
                if (!child->inherits("QQuickFlickable")) walk(child);
            }
        };
        walk(column->property("contentItem").value<QQuickItem*>());
        return out;
    }
    // Searches depth first and tests a child before its descendants, so an outer Flickable wins
    // over those nested in it, and an earlier sibling's subtree over a later sibling.
    static QQuickItem* firstFlickable(QQuickItem* at) {
        if (!at) return nullptr;
        for (QQuickItem* child : at->childItems()) {
            if (child->inherits("QQuickFlickable")) return child;
            if (QQuickItem* deep = firstFlickable(child)) return deep;
        }
        return nullptr;
    }

    QQuickItem* item(const QString& name, QQuickItem* under = nullptr) {
        return orvel::test::QmlHarness::findIn(under ? under : root, name, true);
    }
    QString textOf(const QString& name, QQuickItem* under = nullptr) {
        QQuickItem* i = item(name, under);
        // The marker tells a missing item from one whose text is empty.
        return i ? i->property("text").toString() : QStringLiteral("<none>");
    }
    void tap(const QString& name, QQuickItem* under = nullptr) {
        QQuickItem* target = item(name, under);
        ASSERT_TRUE(target) << name.toStdString();
        qml.click(target);
    }
    // A missing item, or one without the property, also gives false. A test that expects a
    // disabled button should check separately that it exists.
    bool enabled(const QString& name) {
        QQuickItem* i = item(name);
        return i && i->property("enabledForInput").toBool();
    }
    // Focuses a form field, empties it with Backspace and types `text` key by key.
    void retype(const QString& field, const QString& text) {
        QQuickItem* f = item(field);
        ASSERT_TRUE(f) << field.toStdString();
        auto* input = f->findChild<QQuickItem*>(QStringLiteral("fieldInput"));
        ASSERT_TRUE(input);
        input->forceActiveFocus();
        // Backspace deletes to the left, so the cursor must be at the end for the whole text to
        // go.
        QTest::keyClick(qml.window.get(), Qt::Key_End);
        // The length is read once, before the first key press, because the text shrinks during the
        // loop.
        for (qsizetype n = input->property("text").toString().size(); n > 0; --n)
            QTest::keyClick(qml.window.get(), Qt::Key_Backspace);
        typeKeys(text);
    }
    // Key presses of ASCII text into the focused item.
    void typeKeys(const QString& text) {
        // A character outside Latin-1 would become 0 here, so Cyrillic text cannot be typed this
        // way.
        for (QChar c : text) QTest::keyClick(qml.window.get(), c.toLatin1());
        qml.settle();
    }

    // Members are destroyed in reverse order, so the harness goes before the scope and the service
    // before the backend it was built on.
    orvel::test::TestBackend backend;
    orvel::test::TestBookingService service{backend.http()};
    std::shared_ptr<orvel::test::FakeSessionStore> store =
        std::make_shared<orvel::test::FakeSessionStore>(QStringLiteral("tok-1"));
    std::shared_ptr<orvel::test::FakeSessionController> session =
        std::make_shared<orvel::test::FakeSessionController>();
    // Monday 2025-03-03 18:00, local time as the app's clock gives it.
    QDateTime now{QDate(2025, 3, 3), QTime(18, 0)};
    // Handed to the scope in start(), so a test that needs another profile changes it before that.
    account::SelfSummary self{QString(), QStringLiteral("me-0001"), QStringLiteral("Анна"), QStringLiteral("+7 912")};
    orvel::test::SettingsKit settings;
    std::unique_ptr<ProviderScope> scope;
    orvel::test::QmlHarness qml;
    // Null until show() has created the scene; the root from which lookups without `under` start.
    QQuickItem* root = nullptr;
};

}  // namespace orvel::social::test
