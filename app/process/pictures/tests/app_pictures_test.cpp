// The picture store following the settings frame by frame, and a remote vault's pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/notes/documents/note_tabs.h"
#include "app/process/pictures/app_pictures.h"
#include "app/process/record/app.h"
#include "app/tests/app_fixture.h"
#include "app/tests/fake_remote_vault.h"
#include "ui/kit/paint/png_encode.h"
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

// A note showing a picture a remote vault knows of and has not brought here yet.
struct RemotePictureTest : AppFixture {
    std::shared_ptr<testing_app::FakeRemoteVault> remote;

    void open_trip() {
        testing_app::write_file(vault / "Trip.md", "# Trip\n\n![[beach.png]]\n");
        build();
        settle();
        remote = std::make_shared<testing_app::FakeRemoteVault>(vault);
        remote->on_server["beach.png"] = {300, 150};
        app->fs = remote;
        start_vault_pictures(*app);
        open_document(*app, vault / "Trip.md", true, OpenOptions{}, 1.0);
        for (int i = 0; i < 3; ++i) run_frame();
    }

    // The picture's file lands and the vault's revision moves on; true once it is shown, ready,
    // with neither `gone` text drawn.
    bool picture_lands(const std::vector<std::string>& gone) {
        const std::optional<std::string> png = encode_png(30, 15, std::vector<std::uint8_t>(30 * 15 * 4, 200));
        if (!png) return false;
        testing_app::write_file(vault / "beach.png", *png);
        remote->on_server.clear();
        remote->fetch_failures.clear();
        ++remote->changes;
        // The scan before lies within the rescan pause: the one for the new revision waits it out.
        for (int i = 0; i < 600; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            run_frame();
            auto beach = app->images->pictures.find((vault / "beach.png").string());
            const bool ready = beach != app->images->pictures.end() && beach->second.kind == PictureEntry::Kind::Ready;
            if (ready && std::none_of(gone.begin(), gone.end(), [&](const std::string& t) { return h.painted_rect(t); }))
                return true;
        }
        return false;
    }
};

// A picture not here yet shows a placeholder of its size, not a failure, and the picture once
// its file lands.
TEST_F(RemotePictureTest, APictureNotHereYetKeepsItsPlaceUntilItLands) {
    open_trip();
    ASSERT_TRUE(h.painted_rect("A picture, on its way\u2026")) << "the place of the picture on its way";
    EXPECT_FALSE(h.painted_rect("Image not found"));
    EXPECT_TRUE(picture_lands({"A picture, on its way\u2026", "Image not found"})) << "the picture that landed is shown";
}

// A picture whose download failed says so in its place, with the reason, rather than being on
// its way; once a later try brings it here, it is shown.
TEST_F(RemotePictureTest, APictureThatCouldntBeFetchedSaysWhyUntilItLands) {
    open_trip();
    ASSERT_TRUE(h.painted_rect("A picture, on its way\u2026"));
    remote->fetch_failures["beach.png"] = "its bytes don't match";
    bool told = false;
    for (int i = 0; i < 100 && !told; ++i) {
        run_frame();
        told = h.painted_rect("Couldn't fetch image: its bytes don't match").has_value();
    }
    EXPECT_TRUE(told) << "the reason in the picture's place";
    EXPECT_FALSE(h.painted_rect("A picture, on its way\u2026"));
    EXPECT_TRUE(picture_lands({"Couldn't fetch image: its bytes don't match"})) << "the picture that came is shown";
}

}  // namespace
}  // namespace tavrik
