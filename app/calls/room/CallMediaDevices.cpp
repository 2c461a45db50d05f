/*
 * Finds the call media module beside the program and lets its exported function create the
 * devices.
 */
#include "calls/room/CallMediaDevices.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

#include "calls/CallsLog.h"

namespace orvel::calls {

std::shared_ptr<CallMediaDevices> systemCallMediaDevices() {
    // Loaded once; the module and its devices stay for the run.
    static const auto* devices = new std::shared_ptr<CallMediaDevices>([]() -> std::shared_ptr<CallMediaDevices> {
        // QLibrary does not unload in its destructor, so the code behind the devices stays mapped
        // after this local is gone.
        QLibrary module(
            QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kCallMediaModuleFile)));
        auto create = reinterpret_cast<CallMediaDevicesCreateFn>(module.resolve(kCallMediaModuleEntry));
        // The empty result is kept too, so a failed load is not retried during the run.
        if (!create) {
            qCWarning(lcCalls) << "no call media module:" << module.errorString();
            return nullptr;
        }
        return std::shared_ptr<CallMediaDevices>(create());
    }());
    return *devices;
}

}  // namespace orvel::calls
