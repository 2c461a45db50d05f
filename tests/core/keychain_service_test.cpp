#include <QDir>
#include <gtest/gtest.h>

#include "support/QtPrinters.h"

#include "core/storage/SecureStore.h"

using namespace orvel;

namespace {

// Two programs on two data folders (two test clients, or a user's second profile) must never read each
// other's session token or database key out of the shared keychain.
TEST(KeychainServiceTest, EachDataFolderHasItsOwnService) {
    const QString standard = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/home/.local/share/Orvel"));
    EXPECT_EQ(keychainServiceFor(standard, standard), QStringLiteral("Orvel"));
    EXPECT_EQ(keychainServiceFor(standard + QStringLiteral("/"), standard), QStringLiteral("Orvel"));

    const QString first = keychainServiceFor(QDir::tempPath() + QStringLiteral("/alice"), standard);
    const QString second = keychainServiceFor(QDir::tempPath() + QStringLiteral("/bob"), standard);
    EXPECT_NE(first, QStringLiteral("Orvel"));
    EXPECT_NE(second, QStringLiteral("Orvel"));
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(QStringLiteral("Orvel ")));
    // The same folder, however it is spelled, keeps its service across runs.
    EXPECT_EQ(keychainServiceFor(QDir::tempPath() + QStringLiteral("/x/../alice"), standard), first);
}

}  // namespace
