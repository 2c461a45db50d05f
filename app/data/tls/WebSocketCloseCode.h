#pragma once

#include <QWebSocket>
#include <cstring>
#include <type_traits>

namespace orvel::data {

// The close code a socket got, read from its bytes: application codes such as 4001 lie outside
// the values Qt's CloseCode enumeration can hold, so the value is never loaded as that type.
inline int closeCodeOf(const QWebSocket& socket) {
    using Code = QWebSocketProtocol::CloseCode;
    const Code code = socket.closeCode();
    std::underlying_type_t<Code> raw;
    static_assert(sizeof raw == sizeof code);
    std::memcpy(&raw, &code, sizeof raw);
    return static_cast<int>(raw);
}

}  // namespace orvel::data
