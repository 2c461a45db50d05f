/*
 * Tests turning a device-independent bitmap (DIB) block into a BMP file, first on blocks in memory
 * and then through the session's clipboard. The blocks are built from a small shape description,
 * so a test can start from a consistent block and spoil one property at a time. The clipboard
 * tests place data with one window as owner and read it back through Win32Clipboard, for images as
 * well as for copied files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "Win32TestSupport.h"
#include "platform/win32/DibToBmp.h"
#include "platform/win32/Win32Clipboard.h"

namespace orvel::host::win32 {
namespace {

// The defaults describe a 2 by 2 bitmap of 32 bits without a colour table: 40 header bytes and 16
// bytes of rows, 56 in all.
struct DibShape {
    DWORD headerSize = 40;
    LONG width = 2;
    LONG height = 2;
    WORD bitCount = 32;
    DWORD compression = BI_RGB;
    DWORD colorsUsed = 0;
};

// A bitmap block of `shape`: its header, masks, colour table and rows, nothing more.
std::vector<std::uint8_t> dibBlock(const DibShape& shape) {
    BITMAPINFOHEADER header{};
    header.biSize = shape.headerSize;
    header.biWidth = shape.width;
    header.biHeight = shape.height;
    header.biPlanes = 1;
    header.biBitCount = shape.bitCount;
    header.biCompression = shape.compression;
    header.biClrUsed = shape.colorsUsed;
    long long colors = shape.colorsUsed;
    // A count of 0 stands for the full table at 8 bits or fewer, so 8 bits give 256 entries of 4
    // bytes.
    if (colors == 0 && shape.bitCount <= 8) colors = 1LL << shape.bitCount;
    // The three 4-byte masks follow only a 40-byte header; the larger headers hold them inside.
    const long long masks = shape.compression == BI_BITFIELDS && shape.headerSize == 40 ? 12 : 0;
    // Each row is padded to a multiple of 4 bytes. A width of 9 at 1 bit gives (9 + 31) / 32 * 4 =
    // 4 bytes, so 3 rows take 12. The height's sign only tells the row order, hence the absolute
    // value.
    const long long rows =
        (static_cast<long long>(shape.width) * shape.bitCount + 31) / 32 * 4 * std::llabs(shape.height);
    std::vector<std::uint8_t> block(static_cast<std::size_t>(shape.headerSize + masks + 4 * colors + rows));
    std::memcpy(block.data(), &header, sizeof header);
    // The bytes after the basic header differ from their neighbours, so a shifted copy would fail
    // the comparisons in the tests.
    for (std::size_t i = sizeof header; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i);
    return block;
}

std::uint32_t le32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    // The top byte is widened before the shift, because a value of 128 or more shifted by 24 does
    // not fit a signed int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

TEST(DibToBmp, FileHeaderPointsPastHeaderMasksAndColorTable) {
    struct Case {
        const char* name;
        DibShape shape;
        std::uint32_t pixelOffset;
    };
    // An offset is the 14-byte file header plus whatever precedes the rows: 14 + 40 = 54, with
    // masks 66, with a 124-byte header 138. The 1-bit case adds two colours of 4 bytes and gets
    // 62.
    const Case cases[] = {
        {"32-bit, 40-byte header", {}, 54},
        {"32-bit top-down", {.height = -2}, 54},
        {"32-bit bit fields", {.compression = BI_BITFIELDS}, 66},
        {"V5 header with bit fields", {.headerSize = 124, .compression = BI_BITFIELDS}, 138},
        {"8-bit, full color table", {.bitCount = 8}, 54 + 1024},
        {"8-bit, 16 colors used", {.bitCount = 8, .colorsUsed = 16}, 54 + 64},
        {"1-bit", {.width = 9, .height = 3, .bitCount = 1}, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> dib = dibBlock(c.shape);
        const std::optional<std::vector<std::uint8_t>> file = bmpFileFromDib(dib.data(), dib.size());
        ASSERT_TRUE(file);
        ASSERT_EQ(file->size(), dib.size() + 14);
        EXPECT_EQ((*file)[0], 'B');
        EXPECT_EQ((*file)[1], 'M');
        EXPECT_EQ(le32(*file, 2), dib.size() + 14);
        EXPECT_EQ(le32(*file, 6), 0u);
        EXPECT_EQ(le32(*file, 10), c.pixelOffset);
        // The block must follow the file header unchanged.
        EXPECT_EQ(std::memcmp(file->data() + 14, dib.data(), dib.size()), 0);
    }
}

TEST(DibToBmp, RefusesBlocksWhoseHeaderDoesNotFitTheData) {
    // Each case builds a well-formed block of `shape`, cuts or pads it by `extra` bytes and then
    // lets `lie` change its header.
    struct Case {
        const char* name;
        DibShape shape;
        long long extra;
        void (*lie)(BITMAPINFOHEADER&);
    };
    const auto truthful = [](BITMAPINFOHEADER&) {};
    // Several values are chosen to upset 32-bit arithmetic: 0x40000000 colours of 4 bytes wrap to
    // 0, and the most negative height has no positive counterpart. The 24-bit case is padded by 12
    // bytes, the room the masks would need, so a short block cannot be the reason for its refusal.
    const Case cases[] = {
        {"one byte short of the rows", {}, -1, truthful},
        {"color table cut", {.bitCount = 8}, -4, truthful},
        {"height larger than the rows", {}, 0, [](BITMAPINFOHEADER& h) { h.biHeight = 1000; }},
        {"top-down height larger than the rows", {}, 0, [](BITMAPINFOHEADER& h) { h.biHeight = -1000; }},
        {"most negative height", {}, 0, [](BITMAPINFOHEADER& h) { h.biHeight = INT32_MIN; }},
        {"zero height", {}, 0, [](BITMAPINFOHEADER& h) { h.biHeight = 0; }},
        {"zero width", {}, 0, [](BITMAPINFOHEADER& h) { h.biWidth = 0; }},
        {"negative width", {}, 0, [](BITMAPINFOHEADER& h) { h.biWidth = -2; }},
        {"huge width", {}, 0, [](BITMAPINFOHEADER& h) { h.biWidth = INT32_MAX; }},
        {"header size beyond the block", {.headerSize = 124}, -99, truthful},
        {"unknown header size", {}, 0, [](BITMAPINFOHEADER& h) { h.biSize = 44; }},
        {"core header", {}, 0, [](BITMAPINFOHEADER& h) { h.biSize = 12; }},
        {"bit depth 7", {}, 0, [](BITMAPINFOHEADER& h) { h.biBitCount = 7; }},
        {"bit depth 0", {}, 0, [](BITMAPINFOHEADER& h) { h.biBitCount = 0; }},
        {"width larger than the rows", {}, 0, [](BITMAPINFOHEADER& h) { h.biWidth = 8; }},
        {"more colors than 4 bits allow", {.bitCount = 4}, 0, [](BITMAPINFOHEADER& h) { h.biClrUsed = 17; }},
        {"color count beyond the block", {}, 0, [](BITMAPINFOHEADER& h) { h.biClrUsed = 0x40000000; }},
        {"color table not in the block", {}, 0, [](BITMAPINFOHEADER& h) { h.biClrUsed = 200; }},
        {"run-length compressed", {.bitCount = 8}, 0, [](BITMAPINFOHEADER& h) { h.biCompression = BI_RLE8; }},
        {"bit fields with 24 bits", {.bitCount = 24}, 12, [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }},
        {"PNG inside", {}, 0, [](BITMAPINFOHEADER& h) { h.biCompression = BI_PNG; }},
        {"two planes", {}, 0, [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> dib = dibBlock(c.shape);
        // The block keeps at least 40 bytes in every case, which the header copy below relies on.
        // The smallest is 124 + 16 - 99 = 41.
        dib.resize(static_cast<std::size_t>(static_cast<long long>(dib.size()) + c.extra));
        BITMAPINFOHEADER header;
        std::memcpy(&header, dib.data(), sizeof header);
        c.lie(header);
        std::memcpy(dib.data(), &header, sizeof header);
        EXPECT_FALSE(bmpFileFromDib(dib.data(), dib.size()));
    }
}

TEST(DibToBmp, RefusesBlocksOutsideTheSizeLimits) {
    // Just a header size of 40 followed by zeros, with no room for any row.
    std::vector<std::uint8_t> small(40, 0);
    small[0] = 40;
    EXPECT_FALSE(bmpFileFromDib(small.data(), small.size()));
    EXPECT_FALSE(bmpFileFromDib(nullptr, 100));
    // The rows take 4096 * 4 * 4097 = 67125248 bytes. The block is well formed, so only its size
    // can be the reason for the refusal.
    std::vector<std::uint8_t> large = dibBlock({.width = 4096, .height = 4097});
    ASSERT_GT(large.size(), kMaxBitmapBlock);
    EXPECT_FALSE(bmpFileFromDib(large.data(), large.size()));
}

// The real clipboard of the session, owned by a test window.
class ClipboardTest : public ::testing::Test {
protected:
    void put(UINT format, HGLOBAL block) {
        ASSERT_TRUE(OpenClipboard(window_.handle()));
        // Emptying the clipboard makes the test window its owner and drops the earlier formats, so
        // only the new block is found.
        EmptyClipboard();
        // On success the system owns the block, so it must not be freed here.
        ASSERT_NE(SetClipboardData(format, block), nullptr);
        CloseClipboard();
    }
    void putBytes(UINT format, const std::vector<std::uint8_t>& bytes) {
        // Clipboard data has to be in movable memory.
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
        put(format, block);
    }
    // Test data is not left in the session's clipboard for the next test or other programs.
    void TearDown() override {
        if (OpenClipboard(window_.handle())) {
            EmptyClipboard();
            CloseClipboard();
        }
    }

    // Must stay declared before clipboard_, which is initialized with this window's handle.
    test::TestWindow window_;
    Win32Clipboard clipboard_{window_.handle()};
};

TEST_F(ClipboardTest, CopiedBitmapComesBackAsBmpFile) {
    const std::vector<std::uint8_t> dib = dibBlock({.width = 3, .height = 2});
    putBytes(CF_DIB, dib);
    const std::optional<std::vector<std::uint8_t>> file = clipboard_.image();
    ASSERT_TRUE(file);
    EXPECT_EQ((*file)[0], 'B');
    EXPECT_EQ((*file)[1], 'M');
    EXPECT_EQ(le32(*file, 10), 54u);
    EXPECT_EQ(std::memcmp(file->data() + 14, dib.data(), dib.size()), 0);
    EXPECT_TRUE(clipboard_.files().empty());
}

TEST_F(ClipboardTest, LyingBitmapHeaderGivesNoImage) {
    std::vector<std::uint8_t> dib = dibBlock({.width = 3, .height = 2});
    // 200 rows of 12 bytes need 2400 bytes, but the block holds only the 24 of its two rows.
    reinterpret_cast<BITMAPINFOHEADER*>(dib.data())->biHeight = 200;
    putBytes(CF_DIB, dib);
    EXPECT_FALSE(clipboard_.image());
}

TEST_F(ClipboardTest, CopiedFilesComeBackInOrderUpToTwenty) {
    std::vector<std::wstring> paths;
    // The Cyrillic names show that the wide paths come back as UTF-8. Of the 25 paths the first 20
    // are kept, so the last one is number 19.
    for (int i = 0; i < 25; ++i) paths.push_back(L"C:\\Документы\\файл " + std::to_wstring(i) + L".txt");
    put(CF_HDROP, test::makeDropBlock(paths));
    const PathList files = clipboard_.files();
    ASSERT_EQ(files.size(), 20u);
    EXPECT_EQ(files.front(), "C:\\Документы\\файл 0.txt");
    EXPECT_EQ(files.back(), "C:\\Документы\\файл 19.txt");
    EXPECT_FALSE(clipboard_.image());
}

}  // namespace
}  // namespace orvel::host::win32
