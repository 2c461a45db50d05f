/*
 * Composes the what() text of a coded failure once, at construction, leaving out the message part
 * when the message is empty.
 */
#include "core/errors/CodedError.h"

namespace orvel {
namespace {

std::string describe(const char* typeName, const QString& code, const QString& message) {
    const QString name = QString::fromLatin1(typeName);
    return (message.isEmpty() ? QStringLiteral("%1(%2)").arg(name, code)
                              : QStringLiteral("%1(%2: %3)").arg(name, code, message))
        .toStdString();
}

}  // namespace

// The base is initialised before the members, so describe reads both texts before they are moved
// from.
CodedError::CodedError(const char* typeName, QString code, QString message)
    : std::runtime_error(describe(typeName, code, message)), code_(std::move(code)), message_(std::move(message)) {}

}  // namespace orvel
