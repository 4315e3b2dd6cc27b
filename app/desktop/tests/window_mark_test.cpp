// The app mark reaches the window as its icon, once.
#include "app/desktop/window_mark.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ui/kit/window/window_chrome.h"

namespace tavrik {
namespace {

TEST(WindowMark, TheDrawnMarkIsHandedToTheWindowOnce) {
    FakeWindowChrome chrome;
    start_window_mark();
    start_window_mark();
    bool set = false;
    // Drawing runs on its own thread; the frames keep asking until it has landed.
    for (int frame = 0; frame < 600 && !set; ++frame) {
        set = apply_window_mark(chrome);
        if (!set) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(set);
    ASSERT_TRUE(chrome.icon);
    EXPECT_EQ(chrome.icon->width, 512u);
    EXPECT_EQ(chrome.icon->height, 512u);
    ASSERT_EQ(chrome.icon->rgba.size(), 512u * 512u * 4u);
    // The mark fills the middle of the picture: opaque there.
    EXPECT_EQ(chrome.icon->rgba[(256u * 512u + 256u) * 4u + 3u], 255u);
    // Later frames find nothing new.
    chrome.icon.reset();
    EXPECT_FALSE(apply_window_mark(chrome));
    EXPECT_FALSE(chrome.icon);
}

}  // namespace
}  // namespace tavrik
