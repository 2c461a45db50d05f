#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace orvel::host::win32 {

// Size limits of a device-independent bitmap block (header, colour table and pixels).
inline constexpr std::size_t kMinBitmapBlock = 41;
inline constexpr std::size_t kMaxBitmapBlock = 67108863;

// A BMP file of the bitmap block `dib`: the 14-byte file header followed by the block unchanged.
// None when the block's header size, bit depth, compression, colour count, width or height do not
// fit its length, so nothing past its end is ever taken as pixels.
std::optional<std::vector<std::uint8_t>> bmpFileFromDib(const std::uint8_t* dib, std::size_t size);

}  // namespace orvel::host::win32
