// Video thumbnails: which addresses count, and the fetch through the decode road with a
// fetcher that answers from memory.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ui/views/images/image_store.h"
#include "ui/views/images/tests/picture_fixtures.h"
#include "ui/views/images/thumbnails.h"

namespace tavrik {
namespace {
namespace thumbnails_test {

TEST(VideoThumbnailUrl, OnlyHttpsToAThumbnailHostByteForByte) {
    const std::pair<std::string_view, bool> rows[] = {
        {"https://i.ytimg.com/vi/dQw4w9WgXcQ/hqdefault.jpg", true},
        {"https://img.youtube.com/vi/x/0.jpg", true},
        {"https://i.ytimg.com", true},
        {"https://i.ytimg.com/", true},
        {"http://i.ytimg.com/vi/x/0.jpg", false},
        {"https://I.YTIMG.COM/vi/x/0.jpg", false},
        {"https://i.ytimg.com:443/vi/x/0.jpg", false},
        {"https://user@i.ytimg.com/vi/x/0.jpg", false},
        {"https://evil.i.ytimg.com/x", false},
        {"https://i.ytimg.com.evil.org/x", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& [url, want] : rows) EXPECT_EQ(is_video_thumbnail_url(url), want) << url;
    EXPECT_TRUE(is_video_thumbnail_url(video_thumbnail_url("dQw4w9WgXcQ")));
}

class MemoryFetcher final : public PictureFetcher {
public:
    explicit MemoryFetcher(Result<std::string> answer) : answer_(std::move(answer)) {}
    std::atomic<int> asked{0};
    Result<std::string> fetch(std::string_view) override {
        ++asked;
        return answer_;
    }

private:
    Result<std::string> answer_;
};

PictureLook settle_thumbnail(ImageStore& store, const std::string& url) {
    double now = 1.0;
    PictureLook look = request_image(store, url, std::nullopt, std::nullopt, false);
    for (int i = 0; i < 1000 && (look.kind == PictureLook::Kind::Loading || look.kind == PictureLook::Kind::Sized); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        upload_pictures(store, now += 0.05, true);
        look = request_image(store, url, std::nullopt, std::nullopt, false);
    }
    return look;
}

TEST(ThumbnailFetch, GoesThroughTheDecodersOrFailsWithTheirText) {
    const std::string url = video_thumbnail_url("dQw4w9WgXcQ");
    struct Row {
        const char* name;
        std::optional<Result<std::string>> answer;  // none: no fetcher
        PictureLook::Kind kind;
        std::string_view text;
    };
    const Row rows[] = {
        {"a PNG stored as picture.jpg", Result<std::string>(picture_fixtures::solid_png(48, 36, 1, 2, 3)),
         PictureLook::Kind::Ready, ""},
        {"a download error", Result<std::string>(Error{"refused"}), PictureLook::Kind::Failed, couldnt_read_image},
        {"nothing downloaded", Result<std::string>(std::string()), PictureLook::Kind::Failed, couldnt_read_image},
        {"not a picture", Result<std::string>(std::string("<html>")), PictureLook::Kind::Failed, unsupported_image},
        {"no fetcher", std::nullopt, PictureLook::Kind::Failed, remote_images_not_loaded},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ImageStore store;
        std::shared_ptr<MemoryFetcher> fetcher;
        if (r.answer) store.fetcher = fetcher = std::make_shared<MemoryFetcher>(*r.answer);
        std::atomic<int> repaints{0};
        store.repaint_after = [&](double) { ++repaints; };
        const PictureLook look = settle_thumbnail(store, url);
        EXPECT_EQ(look.kind, r.kind);
        if (r.kind == PictureLook::Kind::Ready) {
            EXPECT_EQ(look.width, 48.0f);
            EXPECT_EQ(look.height, 36.0f);
        } else {
            EXPECT_EQ(look.message, r.text);
        }
        if (fetcher) {
            EXPECT_EQ(fetcher->asked, 1);
        }
        if (r.text == couldnt_read_image) {
            EXPECT_GE(repaints, 1);
        }
    }
    // Other remote pictures stay refused, fetcher or not.
    ImageStore store;
    store.fetcher = std::make_shared<MemoryFetcher>(Result<std::string>(std::string("x")));
    EXPECT_EQ(settle_thumbnail(store, "https://example.com/a.png").message, remote_images_not_loaded);
}

}  // namespace thumbnails_test
}  // namespace
}  // namespace tavrik
