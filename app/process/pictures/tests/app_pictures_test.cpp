// The picture store following the settings frame by frame.

#include <gtest/gtest.h>

#include "app/process/pictures/app_pictures.h"
#include "app/process/record/app.h"
#include "ui/views/images/image_store.h"

namespace tavrik {
namespace {

// Video thumbnails are fetched only while the link-titles setting is on: turning it off
// removes the fetcher, turning it on again installs one.
TEST(TakePictures, TheThumbnailFetcherFollowsTheLinkTitlesSetting) {
    App app;
    app.settings.link_titles = false;
    take_pictures(app, 1.0, true);
    EXPECT_EQ(app.images->fetcher, nullptr);
    app.settings.link_titles = true;
    take_pictures(app, 1.1, true);
    ASSERT_NE(app.images->fetcher, nullptr);
    const auto installed = app.images->fetcher;
    take_pictures(app, 1.2, true);
    EXPECT_EQ(app.images->fetcher, installed);  // kept, not made again each frame
    app.settings.link_titles = false;
    take_pictures(app, 1.3, true);
    EXPECT_EQ(app.images->fetcher, nullptr);
}

}  // namespace
}  // namespace tavrik
