#include "orvel/engine/ModuleFile.h"

#include <QDir>
#include <QFileInfo>
#include <dlfcn.h>

namespace orvel::engine {

QFunctionPointer loadModuleEntry(QLibrary& library, const QString& folder, const QString& fileName, const char* entry,
                                 QString* error) {
    auto fail = [error](const QString& why) -> QFunctionPointer {
        if (error) *error = why;
        return nullptr;
    };
    const QString path = QDir(QFileInfo(folder).absoluteFilePath()).filePath(fileName);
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

}  // namespace orvel::engine
