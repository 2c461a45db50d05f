/*
 * Checks the form side of the kit: page titles and back links, text fields, avatars, layout
 * helpers and the paste hook. Most tests load a scene, find the inner items by object name and
 * compare geometry, text or colours with fixed numbers. The paste test also runs a coroutine as
 * the handler, holding its answer back with a timer so that the order of key press, answer and
 * fallback is fixed. That test installs an error handler for the whole program and removes it
 * before it ends.
 */
#include "QmlTestSupport.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QGuiApplication>
#include <QTimer>
#include <stdexcept>

#include "core/async/Spawn.h"
#include "design/kit/Kit.h"
#include "design/kit/forms/PasteOverride.h"
#include "design/motion/PageStack.h"

using namespace orvel::design::test;

namespace {
class Forms : public QmlScene {};
}  // namespace

TEST_F(Forms, FormPageTitleSitsLowerWithoutBackLink) {
    load(R"(
Item {
    FormPage { objectName: "withBack"; width: 400; height: 400; title: "Профиль"; back: "Настройки" }
    FormPage { objectName: "noBack"; y: 400; width: 400; height: 400; title: "Профиль" }
}
)");
    auto titleY = [&](const char* page) {
        QQuickItem* title = find(page)->findChild<QQuickItem*>("pageTitle");
        // Measured in the page's own coordinates, so the second page's y of 400 does not enter the
        // result.
        return title->mapToItem(find(page), QPointF()).y();
    };
    // The title starts at 14 without a back link and at 44, right below the 44-high link, with
    // one. The difference is therefore -30.
    EXPECT_NEAR(titleY("noBack") - titleY("withBack"), 14.0 - 44.0, 1e-9);
    EXPECT_NEAR(titleY("noBack"), 14.0, 1e-9);
    // The title block is the gap plus the text, so what follows it sits below.
    QQuickItem* block = find("noBack")->findChild<QQuickItem*>("formTitle");
    ASSERT_TRUE(block);
    EXPECT_TRUE(std::isfinite(block->height()));
    EXPECT_GT(block->height(), 14.0 + 24.0);
    EXPECT_EQ(find("withBack")->findChild<QQuickItem*>("formBackLink")->height(), 44.0);
}

TEST_F(Forms, BackLinkPopsWhenItCanAndOtherwiseDoesNothing) {
    load(R"(
PageStackView {
    initialPage: Component { Item { BackLink { objectName: "firstBack"; place: "Чаты" } } }
    property Component second: Component { Item { BackLink { objectName: "secondBack"; place: "Чаты" } } }
}
)");
    auto* stack = root->property("stack").value<orvel::design::PageStack*>();
    ASSERT_TRUE(stack);
    pointer->click(centre(find("firstBack")));
    // The first page is the only one, so there is nothing to pop and the count stays 1.
    EXPECT_EQ(stack->rowCount(), 1);
    stack->pushPage(root->property("second").value<QQmlComponent*>());
    run(1000);
    pointer->click(centre(find("secondBack")));
    // Read straight after the click: the popped route is still the last one in the stack while it
    // leaves. Its row goes only once the transition has had time to run, which is why the count is
    // checked after another run.
    EXPECT_TRUE(stack->routes().back()->popped());
    run(1000);
    EXPECT_EQ(stack->rowCount(), 1);
}

TEST_F(Forms, TextFieldKeepsThePrefixOutOfTheText) {
    load(R"(
Item {
    FormTextField { objectName: "phone"; width: 360; label: "Телефон"; prefix: "+7"; keyboardType: "phone" }
    FormTextField { objectName: "name"; y: 100; width: 360; label: "Имя" }
}
)");
    EXPECT_EQ(find("phone")->findChild<QQuickItem*>("fieldPrefix")->property("text").toString(), QString("+7  "));
    QQuickItem* input = find("phone")->findChild<QQuickItem*>("fieldInput");
    input->forceActiveFocus();
    // Going through a QByteArray leaves out the literal's closing zero character, which a loop
    // over the bare literal would send as one more key.
    for (char c : QByteArray("9001234567")) QTest::keyClick(window.get(), c);
    // Only the typed digits are in the text; the prefix is a separate item, so code that reads the
    // field has to add it itself.
    EXPECT_EQ(input->property("text").toString(), QString("9001234567"));
    // The caret follows the prefix, never inside it.
    EXPECT_GT(input->x(), find("phone")->findChild<QQuickItem*>("fieldPrefix")->x());
    orvel::design::Kit().clearTextField(input);
    EXPECT_EQ(input->property("text").toString(), QString());
    EXPECT_EQ(input->property("cursorPosition").toInt(), 0);
    const int phoneHints = input->property("inputMethodHints").toInt();
    const int nameHints = find("name")->findChild<QQuickItem*>("fieldInput")->property("inputMethodHints").toInt();
    // The hints are a set of flags, so a single bit is tested. The phone keyboard turns prediction
    // off, while a field with no keyboard type leaves it on.
    EXPECT_TRUE(phoneHints & Qt::ImhNoPredictiveText);
    EXPECT_FALSE(nameHints & Qt::ImhNoPredictiveText);
    EXPECT_FALSE(find("name")->findChild<QQuickItem*>("fieldPrefix")->isVisible());
}

TEST_F(Forms, AvatarInitialsColorsAndTheSwan) {
    load(R"(
Item {
    Avatar { objectName: "person"; name: "анна мария"; avatarId: "a"; size: 48 }
    Avatar { objectName: "assistant"; y: 60; name: "Orvel"; avatarId: "orvel"; size: 48 }
    Avatar { objectName: "custom"; y: 120; name: "Orvel"; avatarId: "orvel"; size: 48; gradient: ["#000000", "#ffffff"] }
    Avatar { objectName: "square"; y: 180; name: "Ян"; avatarId: ""; size: 50; square: true }
}
)");
    auto initials = [&](const char* a) { return find(a)->findChild<QQuickItem*>("avatarInitials"); };
    // The first letters of both words, put in capitals although the name is in lower case.
    EXPECT_EQ(initials("person")->property("text").toString(), QString("АМ"));
    EXPECT_EQ(initials("person")->property("font").value<QFont>().pixelSize(), 16);
    auto* fill = find("person")->findChild<QQuickItem*>("avatarFill");
    EXPECT_EQ(fill->property("first").value<QColor>(), QColor("#a9c9bc"));  // row 1 for "a"
    // Half of size 48, which makes a circle. The square form below has size 50 and a radius of 14
    // instead of 25.
    EXPECT_EQ(fill->property("radius").toDouble(), 24.0);
    // The id "orvel" brings the swan in place of the initials. The custom avatar has the same id
    // and name, so its gradient alone brings the initials back.
    EXPECT_TRUE(find("assistant")->findChild<QQuickItem*>("avatarSwan")->isVisible());
    EXPECT_FALSE(initials("assistant")->isVisible());
    EXPECT_TRUE(initials("custom")->isVisible());  // a custom gradient shows initials
    EXPECT_DOUBLE_EQ(find("square")->findChild<QQuickItem*>("avatarFill")->property("radius").toDouble(), 14.0);
    // An empty id still gets a colour pair rather than an unset fill.
    EXPECT_EQ(find("square")->findChild<QQuickItem*>("avatarFill")->property("first").value<QColor>(),
              QColor("#e7b29b"));
}

TEST_F(Forms, WideLayoutAndBottomInset) {
    load(R"(
Item {
    Item { objectName: "probe" }
    ContentInsetScope { Item { objectName: "inScope" } }
}
)",
         {839, 600});
    orvel::design::Kit kit;
    // The window is 839 wide, one short of the 840 where the wide layout begins. The same item is
    // asked again after the resize, so the answer follows the window and not the item's size.
    EXPECT_FALSE(kit.isWideLayout(find("probe")));
    window->resize(840, 600);
    EXPECT_TRUE(kit.isWideLayout(find("probe")));
    // Inside a ContentInsetScope the inset is 0; an item outside any scope gets the default of 16.
    EXPECT_EQ(kit.bottomContentInset(find("inScope")), 0.0);
    EXPECT_EQ(kit.bottomContentInset(find("probe")), 16.0);
}

namespace {

// Answers when the test starts `gate`, so the press is always seen handled before the answer comes.
QCoro::Task<bool> answerLater(bool answer, bool fail, int* calls, QTimer* gate) {
    // The counter tells how far the handler got: 1 once it has started, 2 once the gate has fired.
    // The second step comes before the throw, so a failing handler reaches 2 as well and the
    // test's wait ends in all three cases.
    ++*calls;
    co_await qCoro(gate, &QTimer::timeout);
    ++*calls;  // answered
    if (fail) throw std::runtime_error("no image on the clipboard");
    co_return answer;
}

}  // namespace

TEST_F(Forms, PasteOverrideFallsBackToTheOrdinaryPaste) {
    struct Case {
        bool answer, fail;
        QString text;
    };
    const Case cases[] = {
        {true, false, ""},         // the handler took the paste
        {false, false, "привет"},  // it did not: the field pastes as usual
        {false, true, "привет"},   // it failed: the same, and nothing fatal is reported
    };
    int uncaught = 0;
    orvel::setUncaughtErrorHandler([&](std::exception_ptr, const QString&) { ++uncaught; });
    for (const Case& c : cases) {
        load(R"(Item { TextInput { objectName: "field"; width: 300; height: 40 } })");
        QGuiApplication::clipboard()->setText(QStringLiteral("привет"));
        QQuickItem* field = find("field");
        orvel::design::PasteOverride paste;
        paste.setTarget(field);
        int calls = 0;
        QTimer gate;
        gate.setSingleShot(true);
        paste.setHandler([&] { return answerLater(c.answer, c.fail, &calls, &gate); });
        field->forceActiveFocus();
        QTest::keyClick(window.get(), Qt::Key_V, Qt::ControlModifier);
        // The gate has not started yet, so exactly 1 shows that the key press reached the handler
        // and that it is waiting.
        EXPECT_EQ(calls, 1);
        gate.start(0);
        EXPECT_TRUE(orvel::test::spinUntil([&] { return calls == 2; }));
        // A count of 2 says only that the handler resumed, not that the field has acted on its
        // answer. These rounds let the fallback paste arrive, and in the first case give an
        // unwanted paste the chance to show.
        for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
        EXPECT_EQ(field->property("text").toString(), c.text);
        delete root;
        root = nullptr;
    }
    // The handler refers to the local counter, so it must be removed before this function returns.
    orvel::setUncaughtErrorHandler({});
    EXPECT_EQ(uncaught, 0);
}
