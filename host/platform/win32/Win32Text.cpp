/*
 * Converts between UTF-8 and UTF-16 strictly and shortens UTF-16 without splitting a character's
 * surrogate pair. Both conversions first ask for the output size and then fill a buffer of exactly
 * that size. Malformed input gives an empty string, not replacement characters.
 */
#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <algorithm>

namespace orvel::host::win32 {

std::string utf8FromUtf16(std::wstring_view text) {
    if (text.empty()) return {};
    // Only the first kMaxConvertedText units of a longer text are read, never half a pair.
    std::size_t read = std::min(text.size(), kMaxConvertedText);
    // A high surrogate at the very end of uncut text stays, so the strict conversion rejects the
    // text.
    if (read < text.size() && IS_HIGH_SURROGATE(text[read - 1])) --read;
    const int units = static_cast<int>(read);
    const int bytes =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string out(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), units, out.data(), bytes, nullptr, nullptr) !=
        bytes)
        return {};
    return out;
}

std::wstring utf16FromUtf8(std::string_view text) {
    // Here too long a text is refused as a whole, not shortened.
    if (text.empty() || text.size() > kMaxConvertedText) return {};
    const int bytes = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, nullptr, 0);
    if (units <= 0) return {};
    std::wstring out(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), bytes, out.data(), units) != units) return {};
    return out;
}

std::wstring cutUtf16(std::wstring_view text, std::size_t limit) {
    if (text.size() <= limit) return std::wstring(text);
    std::size_t end = limit;
    // With limit 63 and a pair at indexes 62 and 63, the result has 62 units.
    if (end > 0 && IS_HIGH_SURROGATE(text[end - 1])) --end;
    return std::wstring(text.substr(0, end));
}

}  // namespace orvel::host::win32
