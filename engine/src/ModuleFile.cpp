#include "orvel/engine/ModuleFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>

namespace orvel::engine {

QString moduleFilePath(const QString& folder, const QString& fileName) {
    return QDir(QFileInfo(folder).absoluteFilePath()).filePath(fileName);
}

QFunctionPointer loadModuleEntry(QLibrary& library, const QString& folder, const QString& fileName, const char* entry,
                                 QString* error) {
    auto fail = [error](const QString& why) -> QFunctionPointer {
        if (error) *error = why;
        return nullptr;
    };
    const QString path = moduleFilePath(folder, fileName);
    if (!QFileInfo(path).isFile()) return fail(QStringLiteral("no module at ") + path);
    library.setFileName(path);
    if (!library.load()) return fail(library.errorString());
    const QFunctionPointer function = library.resolve(entry);
    if (!function) return fail(QStringLiteral("entry point %1 missing in %2").arg(QLatin1String(entry), path));
    // The entry point must be the file's own, not one of a library it pulled in.
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<const void*>(function), &info) || !info.dli_fname ||
        QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath() != QFileInfo(path).canonicalFilePath())
        return fail(QStringLiteral("entry point %1 of %2 comes from another file").arg(QLatin1String(entry), path));
    return function;
}

namespace {

// How the loading thread opens the file: the flags QLibrary loads with (so its later load finds the
// same handle), and deep binding where it is safe. Deep binding looks a symbol up in the module's
// own libraries before the program's, which about halves the time relocation takes: most lookups
// are for symbols a library defines itself, and the program's scope holds some sixty libraries.
// A library preloaded into the process (a heap profiler, another allocator) would then be passed by
// the module's libraries, and the sanitizers refuse it, so those starts bind the ordinary way.
int preloadFlags() {
    int flags = RTLD_LAZY | RTLD_LOCAL;
#if defined(ORVEL_SANITIZED)
    return flags;
#else
    if (qEnvironmentVariableIsEmpty("LD_PRELOAD") && !QFileInfo::exists(QStringLiteral("/etc/ld.so.preload")))
        flags |= RTLD_DEEPBIND;
    return flags;
#endif
}

}  // namespace

ModulePreload::ModulePreload(const QString& folder, const QString& fileName, std::function<void()> first) {
    const QString path = moduleFilePath(folder, fileName);
    const QByteArray file = QFileInfo(path).isFile() ? QFile::encodeName(path) : QByteArray();
    const int flags = preloadFlags();
    thread_ = std::thread([this, file, flags, first = std::move(first)] {
        if (first) first();
        if (file.isEmpty()) return;
        handle_ = ::dlopen(file.constData(), flags);
    });
}

ModulePreload::~ModulePreload() {
    wait();
    if (handle_) ::dlclose(handle_);
}

void ModulePreload::wait() {
    if (thread_.joinable()) thread_.join();
}

}  // namespace orvel::engine
