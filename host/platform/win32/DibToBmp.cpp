/*
 * Turns a bitmap block held in memory into the bytes of a BMP file. The header fields are checked
 * first; then the pixels' offset and extent are computed in 64 bits and compared with the block's
 * length. Only after that is the output allocated and the block copied in.
 */
#include "platform/win32/DibToBmp.h"

#include <windows.h>

#include <cstring>

namespace orvel::host::win32 {

namespace {

// Header sizes of the info, V2, V3, V4 and V5 headers.
bool knownHeaderSize(DWORD size) { return size == 40 || size == 52 || size == 56 || size == 108 || size == 124; }

bool knownBitCount(WORD bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

void putLe(std::uint8_t* out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> bmpFileFromDib(const std::uint8_t* dib, std::size_t size) {
    if (dib == nullptr || size < kMinBitmapBlock || size > kMaxBitmapBlock) return std::nullopt;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    if (!knownHeaderSize(header.biSize) || header.biSize > size) return std::nullopt;
    if (header.biPlanes != 1 || !knownBitCount(header.biBitCount)) return std::nullopt;
    const bool bitFields = header.biCompression == BI_BITFIELDS;
    if (header.biCompression != BI_RGB && !bitFields) return std::nullopt;
    if (bitFields && header.biBitCount != 16 && header.biBitCount != 32) return std::nullopt;
    // A negative height marks rows stored top down and is accepted; INT32_MIN is refused because
    // its magnitude does not fit a signed 32-bit integer.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN) return std::nullopt;

    const std::uint64_t paletteLimit = header.biBitCount <= 8 ? (1u << header.biBitCount) : 256u;
    if (header.biClrUsed > paletteLimit) return std::nullopt;
    std::uint64_t colors = header.biClrUsed;
    // At 8 bits or fewer, a count of zero stands for the full table: 8 bits give 256 colours, so
    // after a 40-byte header the pixels start at 40 + 4 * 256 = 1064.
    if (colors == 0 && header.biBitCount <= 8) colors = 1u << header.biBitCount;
    // Only the 40-byte header is followed by three separate 4-byte masks; the longer ones hold the
    // masks within their own size.
    const std::uint64_t masks = bitFields && header.biSize == 40 ? 12 : 0;
    const std::uint64_t pixelStart = header.biSize + masks + 4 * colors;

    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, and (72 + 31) / 32 * 4 gives 12
    // bytes.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(header.biWidth) * header.biBitCount + 31) / 32 * 4;
    const std::uint64_t rows = header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
    // Each factor is below 2^32, so the product cannot overflow 64 bits.
    if (rowBytes > size || rows > size || pixelStart + rowBytes * rows > size) return std::nullopt;

    std::vector<std::uint8_t> file(14 + size);
    file[0] = 'B';
    file[1] = 'M';
    putLe(&file[2], 14 + size, 4);
    // Bytes 6 to 9, the reserved fields, keep the zeros the vector was filled with.
    putLe(&file[10], 14 + pixelStart, 4);
    std::memcpy(file.data() + 14, dib, size);
    return file;
}

}  // namespace orvel::host::win32
