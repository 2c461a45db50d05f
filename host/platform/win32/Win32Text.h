#pragma once

#include <string>
#include <string_view>

namespace orvel::host::win32 {

// Longest text that the conversions read, in UTF-16 units or UTF-8 bytes.
inline constexpr std::size_t kMaxConvertedText = 32767;

// UTF-8 of the first kMaxConvertedText units of `text` at most (one fewer where the cut would
// split a surrogate pair); empty for empty or invalid UTF-16.
std::string utf8FromUtf16(std::wstring_view text);
// UTF-16 of `text`; empty for empty or invalid UTF-8, or text longer than kMaxConvertedText.
std::wstring utf16FromUtf8(std::string_view text);

// The first `limit` units of `text` at most, shortened by one more when the cut would split a
// surrogate pair.
std::wstring cutUtf16(std::wstring_view text, std::size_t limit);

}  // namespace orvel::host::win32
