/*
 * Loads the crypto module once and hands out its function table. Threads that arrive during the
 * load wait in call_once, and the outcome stays in function-local statics. A failure ends the
 * callback normally, so it is logged once and then thrown at every call without another attempt.
 */
#include "data/crypto/CryptoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>
#include <mutex>
#include <stdexcept>

#include "data/DataLog.h"

namespace orvel::data {

const OrvelCryptoFunctions& cryptoFunctions() {
    static std::once_flag once;
    static const OrvelCryptoFunctions* functions = nullptr;
    static QString failure;
    std::call_once(once, [] {
        // Kept loaded for the run: the keys and digests it made live in it.
        QLibrary module(QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kCryptoModuleFile)));
        const auto entry = reinterpret_cast<OrvelCryptoEntryFn>(module.resolve(kCryptoModuleEntry));
        const OrvelCryptoFunctions* found = entry ? entry() : nullptr;
        // The version is compared before the table is published, because a table of another layout
        // would put other functions behind the same fields.
        if (!entry) {
            failure = module.errorString();
        } else if (!found || found->version != kCryptoModuleVersion) {
            failure = QStringLiteral("the crypto module is of another version");
        } else {
            functions = found;
            return;
        }
        qCWarning(lcData).noquote() << "no crypto module:" << failure;
    });
    if (!functions) throw std::runtime_error(("The crypto module cannot be loaded: " + failure).toStdString());
    return *functions;
}

}  // namespace orvel::data
