// Where a start listens for later starts: only in a folder private to the user, never in a folder
// another user could enter or create first.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

#include "SingleInstance.h"

namespace orvel::host {
namespace {

constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions kShared = kPrivate | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::WriteOther;

// XDG_RUNTIME_DIR for the length of one case.
struct RuntimeFolder {
    explicit RuntimeFolder(const QString& path) : old(qgetenv("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
    }
    ~RuntimeFolder() { qputenv("XDG_RUNTIME_DIR", old); }
    QByteArray old;
};

bool privateFolder(const QString& folder) {
    const QFileInfo info(folder);
    return info.isDir() && info.ownerId() == ::getuid() && (QFile::permissions(folder) & kShared) == kPrivate;
}

TEST(SingleInstanceSocket, OnlyAFolderPrivateToTheUserHoldsIt) {
    QTemporaryDir root;
    const QString runtime = root.filePath(QStringLiteral("run"));
    const QString data = root.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(data));
    ASSERT_TRUE(QFile::setPermissions(runtime, kPrivate) && QFile::setPermissions(data, kShared));
    {
        RuntimeFolder env(runtime);
        EXPECT_EQ(QFileInfo(SingleInstance::serverName(data)).absolutePath(), QFileInfo(runtime).absoluteFilePath());
    }
    // However the runtime folder stands, the socket is never in a folder others can enter.
    ASSERT_TRUE(QFile::setPermissions(runtime, kShared));
    RuntimeFolder env(runtime);
    const QString name = SingleInstance::serverName(data);
    if (!name.isEmpty()) EXPECT_TRUE(privateFolder(QFileInfo(name).absolutePath())) << name.toStdString();
    // A start limits its data folder to the user.
    SingleInstance first(data);
    EXPECT_TRUE(privateFolder(data));
    QFile::setPermissions(runtime, kPrivate);
}

}  // namespace
}  // namespace orvel::host
