// A module loaded on a thread of its own while the program goes on: the later load by path takes it
// over as it is, and whatever went wrong is left for that load to report.

#include <gtest/gtest.h>

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <atomic>
#include <dlfcn.h>
#include <thread>

#include "VoiceOutput.h"
#include "orvel/engine/ModuleFile.h"
#include "support/BuildPaths.h"

namespace {

using orvel::engine::loadModuleEntry;
using orvel::engine::ModulePreload;

TEST(ModulePreload, LoadsOnItsOwnThreadAndLeavesFailuresToTheLaterLoad) {
    struct Case {
        const char* name;
        const char* from;  // the build's file copied in as the module; null: a file that is no library
        bool present;
        bool loads;
        const char* error;  // what the later load says, when it fails
    };
    const Case cases[] = {
        {"a module", "libvoice_fixture_output.so", true, true, nullptr},
        {"no file", nullptr, false, false, "no module at"},
        {"not a library", nullptr, true, false, "libx.so"},
    };
    const QString moduleName = QStringLiteral("libx.so");
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString path = folder.filePath(moduleName);
        if (c.from) {
            ASSERT_TRUE(QFile::copy(orvel::test::besideTestProgram(c.from), path)) << c.name;
        } else if (c.present) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'x'));
        }

        std::atomic<bool> firstRan{false};
        std::thread::id firstThread;
        {
            ModulePreload preload(folder.path(), moduleName, [&] {
                firstThread = std::this_thread::get_id();
                firstRan = true;
            });
            preload.wait();
            EXPECT_TRUE(firstRan) << c.name;
            EXPECT_NE(firstThread, std::this_thread::get_id()) << c.name;
            EXPECT_EQ(preload.loaded(), c.loads) << c.name;
            // Loaded before anything else asked for it: it is in place already.
            void* inPlace = ::dlopen(QFile::encodeName(path).constData(), RTLD_LAZY | RTLD_NOLOAD);
            EXPECT_EQ(inPlace != nullptr, c.loads) << c.name;
            if (inPlace) ::dlclose(inPlace);

            QLibrary library;
            QString error;
            const QFunctionPointer entry =
                loadModuleEntry(library, folder.path(), moduleName, orvel::host::kVoiceModuleEntry, &error);
            EXPECT_EQ(entry != nullptr, c.loads) << c.name << ": " << error.toStdString();
            if (c.error) {
                EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.name << ": " << error.toStdString();
            }
            if (entry) {
                Dl_info info{};
                ASSERT_TRUE(::dladdr(reinterpret_cast<const void*>(entry), &info));
                EXPECT_EQ(QFile::decodeName(info.dli_fname), path) << c.name;
            }
        }
    }
}

}  // namespace
