// How pages stand over one another in the running program on a desktop window: what a shortcut
// opens over another page, and where the chat it leads to shows.

#include <QTest>
#include <gtest/gtest.h>

#include "RunningProgram.h"
#include "core/host/DesktopProviders.h"
#include "core/providers/ProviderContainer.h"
#include "shell/routing/Router.h"
#include "shell/shell/AppShell.h"
#include "support/QtPrinters.h"

namespace orvel {
namespace {

using test::RunningProgram;

class DesktopPages : public ::testing::Test {
protected:
    void SetUp() override {
        program = std::make_unique<RunningProgram>(QSize(1400, 900));
        ASSERT_TRUE(program->problem().isEmpty()) << program->problem().toStdString();
        const QString stopped = program->signUpInDemo();
        ASSERT_TRUE(stopped.isEmpty()) << "sign-up stopped at " << stopped.toStdString();
    }
    shell::Router& router() { return *program->shell()->router(); }

    std::unique_ptr<RunningProgram> program;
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

}  // namespace
}  // namespace orvel
