/*
 * Sends shell drop blocks to a real window and collects the path lists that the drop target
 * reports through onDrop, checking the limit, the conversion to UTF-8 and which messages it leaves
 * alone.
 */
#include <gtest/gtest.h>

#include "Win32TestSupport.h"
#include "platform/win32/Win32DropTarget.h"

namespace orvel::host::win32 {
namespace {

// Files dropped on a real window: the drop message carries a shell drop block.
class DropTargetTest : public ::testing::Test {
protected:
    DropTargetTest() {
        window_.onMessage = [this](UINT message, WPARAM wparam, LPARAM lparam) {
            return target_.handleMessage(message, wparam, lparam);
        };
        target_.onDrop = [this](const PathList& paths) { drops_.push_back(paths); };
    }

    void drop(const std::vector<std::wstring>& paths) {
        // SendMessageW returns only after the window handled the message, so drops_ can be read
        // right after drop().
        SendMessageW(window_.handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(test::makeDropBlock(paths)), 0);
    }

    test::TestWindow window_;
    Win32DropTarget target_{window_.handle()};
    std::vector<PathList> drops_;
};

TEST_F(DropTargetTest, TwentyFiveDroppedFilesGiveTheFirstTwenty) {
    std::vector<std::wstring> paths;
    // Five more than the limit; numbers 0 to 19 must survive, in order.
    for (int i = 0; i < 25; ++i) paths.push_back(L"C:\\Фото\\снимок " + std::to_wstring(i) + L".png");
    drop(paths);
    ASSERT_EQ(drops_.size(), 1u);
    ASSERT_EQ(drops_[0].size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(drops_[0][i], "C:\\Фото\\снимок " + std::to_string(i) + ".png");
}

TEST_F(DropTargetTest, FolderAndEmptyDropsAreReported) {
    drop({L"C:\\Users\\Public"});
    // A drop without files still calls onDrop, with an empty list.
    drop({});
    ASSERT_EQ(drops_.size(), 2u);
    EXPECT_EQ(drops_[0], PathList{"C:\\Users\\Public"});
    EXPECT_TRUE(drops_[1].empty());
}

TEST_F(DropTargetTest, OtherMessagesAreLeftToTheWindow) {
    EXPECT_FALSE(target_.handleMessage(WM_SIZE, 0, 0));
    EXPECT_TRUE(drops_.empty());
}

}  // namespace
}  // namespace orvel::host::win32
