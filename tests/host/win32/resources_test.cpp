/*
 * Reads the icon group, the manifest and the version strings out of the built program and compares
 * them with fixed expectations. The fixture maps the file as data for the resource lookups, while
 * the version strings are read through the file's path. A change of version, icon sizes or
 * manifest settings in the program has to be repeated here.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "Win32TestSupport.h"

namespace orvel::host::win32 {
namespace {

#pragma pack(push, 2)
// Mirrors the stored layout, where entries follow each other every 14 bytes. Without the packing
// the DWORD would align the struct to 4 and pad it to 16, so every entry after the first would be
// read from the wrong place.
struct IconGroupEntry {
    BYTE width;
    BYTE height;
    BYTE colors;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytes;
    WORD id;
};
struct IconGroupHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
#pragma pack(pop)

// The program's resources, read from its file without running it.
class ProgramResourcesTest : public ::testing::Test {
protected:
    ProgramResourcesTest()
        : path_(test::programFolder() + L"orvel.exe"),
          program_(LoadLibraryExW(path_.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramResourcesTest() override {
        if (program_ != nullptr) FreeLibrary(program_);
    }

    // Copies the bytes with their full size, so zero bytes inside survive and the result does not
    // depend on the mapping. A resource that is not found gives an empty string.
    std::string resource(const wchar_t* name, const wchar_t* type) {
        HRSRC found = FindResourceW(program_, name, type);
        if (found == nullptr) return {};
        const void* data = LockResource(LoadResource(program_, found));
        return std::string(static_cast<const char*>(data), SizeofResource(program_, found));
    }

    // Looks only in the 040904b0 string table. A missing version block or name gives an empty
    // string. The found value points into the local block, so it is copied into the result before
    // the block goes.
    std::wstring versionString(const std::wstring& name) {
        const DWORD size = GetFileVersionInfoSizeW(path_.c_str(), nullptr);
        std::vector<BYTE> block(size);
        if (size == 0 || !GetFileVersionInfoW(path_.c_str(), 0, size, block.data())) return {};
        void* value = nullptr;
        UINT length = 0;
        const std::wstring query = L"\\StringFileInfo\\040904b0\\" + name;
        if (!VerQueryValueW(block.data(), query.c_str(), &value, &length) || length == 0) return {};
        return static_cast<const wchar_t*>(value);
    }

    std::wstring path_;
    HMODULE program_;
};

TEST_F(ProgramResourcesTest, IconGroup101HoldsEverySizeIn32BitColour) {
    ASSERT_NE(program_, nullptr);
    const std::string group = resource(MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    ASSERT_GE(group.size(), sizeof(IconGroupHeader));
    const auto* header = reinterpret_cast<const IconGroupHeader*>(group.data());
    // With seven icons this is 6 + 7 * 14 = 104 bytes. The check also keeps the loop below inside
    // the data.
    ASSERT_EQ(group.size(), sizeof(IconGroupHeader) + header->count * sizeof(IconGroupEntry));
    const auto* entries = reinterpret_cast<const IconGroupEntry*>(group.data() + sizeof(IconGroupHeader));
    std::vector<int> sizes;
    for (WORD i = 0; i < header->count; ++i) {
        // The width is a single byte, which cannot hold 256, so the format stores that size as 0.
        sizes.push_back(entries[i].width == 0 ? 256 : entries[i].width);
        EXPECT_EQ(entries[i].width, entries[i].height);
        EXPECT_EQ(entries[i].bitCount, 32);
    }
    EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));
    HICON icon = static_cast<HICON>(LoadImageW(program_, MAKEINTRESOURCEW(101), IMAGE_ICON, 48, 48, 0));
    EXPECT_NE(icon, nullptr) << "the system reads the icon";
    // Loaded without LR_SHARED, so the icon belongs to this test and has to be destroyed.
    if (icon != nullptr) DestroyIcon(icon);
}

TEST_F(ProgramResourcesTest, ManifestRunsAsInvokerWithPerMonitorDpi) {
    ASSERT_NE(program_, nullptr);
    const std::string manifest = resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    // The manifest is searched as plain text, not parsed, so quotes and spacing must match
    // exactly.
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
    EXPECT_NE(manifest.find(">PerMonitorV2<"), std::string::npos);
}

TEST_F(ProgramResourcesTest, VersionIsOneZeroZeroBuildOne) {
    EXPECT_EQ(versionString(L"FileVersion"), L"1.0.0+1");
    EXPECT_EQ(versionString(L"ProductVersion"), L"1.0.0+1");
}

}  // namespace
}  // namespace orvel::host::win32
