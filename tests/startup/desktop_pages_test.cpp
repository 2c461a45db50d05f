// How pages stand over one another in the running program on a desktop window: what a shortcut
// opens over another page, and where the chat it leads to shows.

#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "RunningProgram.h"
#include "core/host/DesktopProviders.h"
#include "core/providers/ProviderContainer.h"
#include "design/motion/PageRoute.h"
#include "design/motion/PageStack.h"
#include "shell/routing/Router.h"
#include "shell/shell/AppShell.h"
#include "support/QtPrinters.h"

namespace orvel {
namespace {

using test::RunningProgram;

// One signed-in program for the suite (a second sign-up in the same process finds the keyring
// taken); each test starts on the chats.
class DesktopPages : public ::testing::Test {
protected:
    static void TearDownTestSuite() { shared.reset(); }
    void SetUp() override {
        if (!shared) {
            shared = std::make_unique<RunningProgram>(QSize(1400, 900));
            ASSERT_TRUE(shared->problem().isEmpty()) << shared->problem().toStdString();
            const QString stopped = shared->signUpInDemo();
            ASSERT_TRUE(stopped.isEmpty()) << "sign-up stopped at " << stopped.toStdString();
        }
        program = shared.get();
        program->resize(QSize(1400, 900));
        program->container().notifier(chatToOpenProvider).set(std::nullopt);
        router().go(QStringLiteral("/chats"));
        program->run(1000);
    }
    shell::Router& router() { return *program->shell()->router(); }
    // The top route has finished coming in (or going).
    bool settled() {
        design::PageStack* stack = program->shell()->pageStack();
        design::PageRoute* route = stack ? stack->currentRoute() : nullptr;
        return !route || route->progress() == 1.0;
    }

    static inline std::unique_ptr<RunningProgram> shared;
    RunningProgram* program = nullptr;
};

// Ctrl+N over another page opens the contacts over it; the chat picked there is in front, in the
// wide layout's pane and in the narrow layout's page, never behind the page it was opened over.
TEST_F(DesktopPages, ANewChatFromCtrlNOverAnotherPageComesToTheFront) {
    for (const QSize size : {QSize(1400, 900), QSize(700, 900)}) {
        SCOPED_TRACE(size.width());
        program->resize(size);
        router().go(QStringLiteral("/chats"));
        program->container().notifier(chatToOpenProvider).set(std::nullopt);
        router().pushLocation(QStringLiteral("/settings"));
        ASSERT_TRUE(program->runUntil([&] { return program->visible("link-computer") != nullptr; }));
        QTest::keyClick(program->window(), Qt::Key_N, Qt::ControlModifier);
        ASSERT_TRUE(program->runUntil([&] { return router().currentLocation() == QLatin1String("/contacts"); }));
        ASSERT_TRUE(program->tap("lena"));
        const bool wide = size.width() >= 840;
        ASSERT_TRUE(program->runUntil([&] {
            return wide ? router().depth() == 1 &&
                              program->container().read(chatToOpenProvider) == QStringLiteral("dm_lena")
                        : router().currentLocation() == QLatin1String("/chat/dm_lena");
        })) << router().currentLocation().toStdString();
        // Once the pages have moved, the chat shows and the page it was opened over does not.
        EXPECT_TRUE(program->runUntil([&] {
            return program->visible("chat-screen") != nullptr && program->visible("link-computer") == nullptr;
        })) << "the chat is behind the page it was opened over";
    }
}

// The settings' sheets at 700×600 and 1400×900: the wheel over a sheet scrolls it to its last row,
// and in the wide layout the sheet is a dialog's width, centred.
TEST_F(DesktopPages, SheetsScrollToTheirEndWithTheWheelAndStayADialogsWidth) {
    const struct {
        const char* row;
        const char* sheet;
    } sheets[] = {{"language", "languageSheet"}, {"theme", "appearanceSheet"}};
    for (const QSize size : {QSize(700, 600), QSize(1400, 900)}) {
        program->resize(size);
        router().go(QStringLiteral("/chats"));
        // The settings page of the last round has gone (its rows would take the taps).
        ASSERT_TRUE(program->runUntil([&] { return program->visible("theme") == nullptr; }));
        router().pushLocation(QStringLiteral("/settings"));
        ASSERT_TRUE(program->runUntil([&] { return settled(); })) << "the settings page never settled";
        for (const auto& s : sheets) {
            SCOPED_TRACE(testing::Message() << size.width() << "×" << size.height() << " " << s.sheet);
            ASSERT_TRUE(program->tap(s.row));
            ASSERT_TRUE(program->runUntil([&] { return settled() && program->visible(s.sheet) != nullptr; }));
            QQuickItem* body = program->visible(s.sheet);
            QQuickItem* scroll = body;
            while (scroll && scroll->objectName() != QLatin1String("sheetScroll")) scroll = scroll->parentItem();
            ASSERT_TRUE(scroll);
            QQuickItem* sheet = scroll->parentItem()->parentItem();
            const auto boxOf = [&] { return sheet->mapRectToScene(QRectF(0, 0, sheet->width(), sheet->height())); };
            ASSERT_TRUE(program->runUntil([&] { return boxOf().bottom() <= size.height() + 0.5; }))
                << "the sheet never slid in";
            program->run(300);
            const QRectF box = boxOf();
            for (int i = 0; i < 40; ++i) {
                const QPointF at = box.center();
                QWheelEvent wheel(at, program->window()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                wheel.setTimestamp(ulong(1000 + 100 * i));
                QCoreApplication::sendEvent(program->window(), &wheel);
                program->run(50);
            }
            program->run(1000);
            const QRectF content = body->mapRectToScene(QRectF(0, 0, body->width(), body->height()));
            EXPECT_LE(content.bottom(), box.bottom() + 0.5) << "the sheet's last row is out of reach";
            if (size.width() >= 840) {
                EXPECT_LE(box.width(), 560.5);
                EXPECT_NEAR(box.center().x(), size.width() / 2.0, 0.5);
            } else {
                EXPECT_NEAR(box.width(), size.width(), 0.5);
            }
            QTest::keyClick(program->window(), Qt::Key_Escape);
            ASSERT_TRUE(program->runUntil([&] { return settled() && program->visible(s.sheet) == nullptr; }));
        }
    }
}

}  // namespace
}  // namespace orvel
