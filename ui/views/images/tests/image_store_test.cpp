#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

#include "fs/disk_fs.h"
#include "shared/fault_seam.h"
#include "ui/views/images/image_store.h"
#include "ui/views/images/tests/picture_fixtures.h"

namespace tavrik {
namespace {

namespace fx = picture_fixtures;
namespace sfs = std::filesystem;

// Counts the textures made and still held.
class CountingMaker final : public TextureMaker {
public:
    std::atomic<int> made{0}, released{0};
    ImTextureID make(std::string_view, const RgbaPixels&) override {
        return reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(++made));
    }
    void release(ImTextureID) override { ++released; }
};

class ImageStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = sfs::temp_directory_path() / ("tavrik-images-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        sfs::remove_all(root);
        sfs::create_directories(root / "notes" / "deep");
        write("red.png", fx::solid_png(40, 30, 255, 0, 0));
        write("notes/with space.png", fx::solid_png(20, 10, 0, 255, 0));
        write("notes/deep/hidden.jpg", fx::solid_jpeg(16, 16, 0, 0, 255));
        write("bad.png", "not a picture at all");
        store.fs = std::make_shared<DiskFs>(root);
        set_texture_maker(maker);
    }
    void TearDown() override {
        set_texture_maker(nullptr);
        sfs::remove_all(root);
    }
    void write(const std::string& rel, const std::string& bytes) {
        std::ofstream(root / rel, std::ios::binary) << bytes;
    }
    PictureLook ask(std::string_view source, std::optional<sfs::path> base = std::nullopt) {
        return request_image(store, source, base, root, false);
    }
    // Frames go by (0.1 s each) until the answer is no longer Loading.
    PictureLook settle(std::string_view source, std::optional<sfs::path> base = std::nullopt) {
        PictureLook look = ask(source, base);
        for (int i = 0; i < 500 && (look.kind == PictureLook::Kind::Loading || look.kind == PictureLook::Kind::Sized);
             ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            now += 0.1;
            upload_pictures(store, now, true);
            look = ask(source, base);
        }
        return look;
    }

    sfs::path root;
    std::shared_ptr<CountingMaker> maker = std::make_shared<CountingMaker>();
    ImageStore store;
    double now = 0.0;
};

TEST_F(ImageStoreTest, SourcesResolveOrFailWithTheirText) {
    struct Row {
        std::string source;
        std::optional<sfs::path> base;
        PictureLook::Kind kind;
        std::string message;
        float width;
    };
    const Row rows[] = {
        {"red.png", std::nullopt, PictureLook::Kind::Ready, "", 40},
        {(root / "red.png").string(), std::nullopt, PictureLook::Kind::Ready, "", 40},
        {"with%20space.png", root / "notes", PictureLook::Kind::Ready, "", 20},
        {"hidden.jpg", std::nullopt, PictureLook::Kind::Ready, "", 16},  // by name, anywhere in the vault
        {"missing.png", std::nullopt, PictureLook::Kind::Failed, "Image not found", 0},
        {"bad.png", std::nullopt, PictureLook::Kind::Failed, "Unsupported image format", 0},
        {"http://example.com/a.png", std::nullopt, PictureLook::Kind::Failed, "Remote images aren't loaded", 0},
        {"https://www.youtube.com/watch?v=abc", std::nullopt, PictureLook::Kind::Failed, "Remote images aren't loaded", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const PictureLook look = settle(row.source, row.base);
        EXPECT_EQ(look.kind, row.kind);
        EXPECT_EQ(look.message, row.message);
        EXPECT_EQ(look.width, row.width);
        if (look.kind == PictureLook::Kind::Ready) {
            EXPECT_TRUE(look.texture);
        }
    }
    // Without the vault root a bare name found only elsewhere in the vault is not found.
    EXPECT_EQ(request_image(store, "hidden2.jpg", std::nullopt, std::nullopt, false).message, "Image not found");
    // Two sources naming one file share its entry and its one decode.
    const int made = maker->made;
    EXPECT_EQ(ask((root / "red.png").string()).kind, PictureLook::Kind::Ready);
    EXPECT_EQ(maker->made, made);
}

// A note's picture is found beneath the vault root or not at all: "../", an absolute path
// elsewhere and links in the vault that lead out all fail with their own text, and nothing
// outside is read. The user's own backdrop may still lie anywhere.
TEST_F(ImageStoreTest, NoThreadOrMemoryForADecodeFailsThatPictureAlone) {
    write("blue.png", fx::solid_png(8, 8, 0, 0, 255));
    write("green.png", fx::solid_png(8, 8, 0, 255, 0));
    struct Row {
        std::string source;
        std::optional<std::pair<FaultSite, Fault>> fault;
        PictureLook::Kind kind;
        std::string message;
    };
    // In order, on one store: the decoders that couldn't start are started by the next picture.
    const std::vector<Row> rows = {
        {"red.png", std::pair{FaultSite::picture_workers, Fault::no_thread}, PictureLook::Kind::Failed,
         "Couldn't read image: no thread could be started"},
        {"blue.png", std::pair{FaultSite::picture_workers, Fault::out_of_memory}, PictureLook::Kind::Failed,
         "Couldn't read image: ran out of memory"},
        {"green.png", std::nullopt, PictureLook::Kind::Ready, ""},
    };
    for (const Row& r : rows) {
        if (r.fault) arm_fault(r.fault->first, r.fault->second);
        const PictureLook look = settle(r.source);
        disarm_faults();
        EXPECT_EQ(look.kind, r.kind) << r.source;
        EXPECT_EQ(look.message, r.message) << r.source;
    }
}

TEST_F(ImageStoreTest, PicturesOutsideTheVaultAreRefused) {
    const sfs::path outside = root.parent_path() / (root.filename().string() + "-outside");
    sfs::create_directories(outside);
    std::ofstream(outside / "far.png", std::ios::binary) << fx::solid_png(8, 8, 1, 2, 3);
    std::ofstream(outside / "far.pdf", std::ios::binary) << "%PDF-1.4\n";
    sfs::create_symlink(outside / "far.png", root / "leak.png");
    sfs::create_symlink(outside, root / "away");
    const std::string up = "../../" + outside.filename().string() + "/";
    struct Row {
        std::string source;
        std::optional<sfs::path> base;
    };
    const Row rows[] = {
        {up + "far.png", root / "notes"},
        {"../" + outside.filename().string() + "/far.png", std::nullopt},
        {(outside / "far.png").string(), std::nullopt},
        {(root / "notes/../../" / outside.filename() / "far.png").string(), std::nullopt},
        {"leak.png", std::nullopt},
        {"away/far.png", std::nullopt},
        {"../away/far.png", root / "notes"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        const PictureLook look = settle(row.source, row.base);
        EXPECT_EQ(look.kind, PictureLook::Kind::Failed);
        EXPECT_EQ(look.message, image_not_in_vault);
    }
    EXPECT_EQ(request_pdf(store, up + "far.pdf", root / "notes", root, 0, 100).message, pdf_not_in_vault);
    // Without a vault the note's own folder is the bound.
    EXPECT_EQ(request_image(store, "../red.png", root / "notes", std::nullopt, false).message, image_not_in_vault);
    EXPECT_EQ(maker->made, 0);

    // "../" that stays in the vault is fine (asked after the refusal above is forgotten).
    now += 10.0;
    upload_pictures(store, now, true);
    EXPECT_EQ(settle("../red.png", root / "notes").kind, PictureLook::Kind::Ready);
    // The backdrop is the user's own pick.
    PictureLook own = request_image(store, (outside / "far.png").string(), std::nullopt, root, false, PictureScope::own);
    for (int i = 0; i < 500 && own.kind == PictureLook::Kind::Loading; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        now += 0.1;
        upload_pictures(store, now, true);
        own = request_image(store, (outside / "far.png").string(), std::nullopt, root, false, PictureScope::own);
    }
    EXPECT_EQ(own.kind, PictureLook::Kind::Ready);
    sfs::remove_all(outside);
}

// A picture the vault knows but hasn't brought here yet keeps a place of its size (or, once its
// download failed, says why), asked again in half a second; once its file lands and the vault
// is rescanned, it is shown.
TEST_F(ImageStoreTest, APictureStillOnTheServerKeepsItsPlaceUntilItLands) {
    std::vector<std::string> asked;
    store.size_elsewhere = [&](Fs& fs, std::string_view path) -> std::optional<PictureDims> {
        EXPECT_EQ(&fs, store.fs.get());
        asked.emplace_back(path);
        if (path == "notes/on its way.png") return PictureDims{640, 480};
        if (path == "unsized.png" || path == "not whole.png") return PictureDims{0, 0};
        return std::nullopt;
    };
    store.failed_elsewhere = [&](Fs& fs, std::string_view path) -> std::optional<std::string> {
        EXPECT_EQ(&fs, store.fs.get());
        if (path == "not whole.png" || path == "unknown.png") return "Couldn't fetch image: its bytes don't match";
        return std::nullopt;
    };
    // The decode workers ask for repaints too, and may still run as the test ends: what they
    // record is held by them as well, behind a lock.
    struct Repaints {
        std::mutex lock;
        std::vector<double> asked;
        std::vector<double> taken() {
            std::lock_guard held(lock);
            return std::exchange(asked, {});
        }
    };
    const auto repaints = std::make_shared<Repaints>();
    store.repaint_after = [repaints](double s) {
        std::lock_guard held(repaints->lock);
        repaints->asked.push_back(s);
    };
    struct Row {
        std::string source;
        PictureLook::Kind kind;
        float width, height;
        std::string message;
        bool asked_again;
    };
    const Row rows[] = {
        {"notes/on%20its%20way.png", PictureLook::Kind::Sized, 640, 480, "", true},  // asked percent-decoded
        {"unsized.png", PictureLook::Kind::Sized, 0, 0, "", true},
        {"not%20whole.png", PictureLook::Kind::Failed, 0, 0, "Couldn't fetch image: its bytes don't match", true},
        {"unknown.png", PictureLook::Kind::Failed, 0, 0, "Image not found", false},  // not the vault's
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        asked.clear();
        repaints->taken();
        const PictureLook look = ask(row.source);
        EXPECT_EQ(look.kind, row.kind);
        EXPECT_EQ(look.width, row.width);
        EXPECT_EQ(look.height, row.height);
        EXPECT_EQ(look.message, row.message);
        EXPECT_EQ(asked.size(), 1u);
        EXPECT_EQ(repaints->taken(), row.asked_again ? std::vector<double>{0.5} : std::vector<double>{});
    }
    EXPECT_TRUE(store.pictures.empty()) << "nothing is kept for a picture that isn't here";
    // A picture found here never asks.
    asked.clear();
    EXPECT_EQ(settle("red.png").kind, PictureLook::Kind::Ready);
    EXPECT_TRUE(asked.empty());

    write("notes/on its way.png", fx::solid_png(64, 48, 0, 0, 255));
    write("not whole.png", fx::solid_png(32, 16, 0, 255, 0));
    refresh_pictures(store);
    const PictureLook landed = settle("notes/on%20its%20way.png");
    EXPECT_EQ(landed.kind, PictureLook::Kind::Ready);
    EXPECT_EQ(landed.width, 64);
    EXPECT_EQ(settle("not%20whole.png").kind, PictureLook::Kind::Ready) << "a failed download tried again and come";

    // Without a vault file system nothing is asked.
    store.fs.reset();
    asked.clear();
    EXPECT_EQ(ask("unsized.png").message, "Image not found");
    EXPECT_TRUE(asked.empty());
}

TEST_F(ImageStoreTest, KnownSizesAndRevisionFollowTheDecode) {
    const std::uint64_t before = picture_revision(store);
    ASSERT_EQ(settle("red.png").kind, PictureLook::Kind::Ready);
    EXPECT_GT(picture_revision(store), before);
    const std::vector<KnownSize> sizes = known_image_sizes(store);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], (KnownSize{(root / "red.png").string(), 40, 30}));
    std::optional<SizeHint> hint = picture_size_hint(store, "red.png", std::nullopt, root);
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->size, (PictureDims{40, 30}));
    ASSERT_TRUE(hint->colour);
    EXPECT_EQ(hint->colour->r, 255);

    // An SVG is laid out at its own size, not at that of the finer pixels it is drawn with.
    write("shape.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='120'/>");
    const PictureLook svg = settle("shape.svg");
    ASSERT_EQ(svg.kind, PictureLook::Kind::Ready);
    EXPECT_EQ(std::pair(svg.width, svg.height), std::pair(200.0f, 120.0f));
    EXPECT_EQ(picture_size_hint(store, "shape.svg", std::nullopt, root)->size, (PictureDims{200, 120}));

    reset_picture_store(store);
    EXPECT_TRUE(known_image_sizes(store).empty());
    load_known_image_sizes(store, {{"/elsewhere/x.png", 7, 9}});
    EXPECT_EQ(known_image_sizes(store), (std::vector<KnownSize>{{"/elsewhere/x.png", 7, 9}}));
}

// Results of forgotten, re-requested or previous-vault work never become textures.
// A frame that stores pictures says how many in one debug line, only when debug lines are kept.
TEST_F(ImageStoreTest, AFrameThatUploadsPicturesSaysHowManyInADebugLine) {
    auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64);
    auto logger = std::make_shared<spdlog::logger>("test", sink);
    auto previous = spdlog::default_logger();
    spdlog::set_default_logger(logger);
    logger->set_level(spdlog::level::info);
    ASSERT_EQ(settle("red.png").kind, PictureLook::Kind::Ready);
    const auto uploaded_lines = [&] {
        std::vector<std::string> out;
        for (const std::string& line : sink->last_formatted())
            if (line.find("uploaded this frame") != std::string::npos) out.push_back(line);
        return out;
    };
    EXPECT_TRUE(uploaded_lines().empty()) << "no debug line at the info level";
    logger->set_level(spdlog::level::debug);
    ASSERT_EQ(settle("notes/with%20space.png").kind, PictureLook::Kind::Ready);
    for (int i = 0; i < 3; ++i) upload_pictures(store, now += 0.1, true);  // frames that store nothing
    spdlog::set_default_logger(previous);
    const std::vector<std::string> lines = uploaded_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("tavrik::perf: 1 image(s) uploaded this frame"), std::string::npos) << lines[0];
}

TEST_F(ImageStoreTest, StaleResultsAreDropped) {
    ASSERT_EQ(ask("red.png").kind, PictureLook::Kind::Loading);
    const std::string key = (root / "red.png").string();
    const std::uint64_t asked = store.pictures.at(key).generation;
    auto result = [&](std::uint64_t generation) {
        ResultMessage m;
        m.key = key;
        m.generation = generation;
        m.outcome = DecodedPicture::still(RgbaPixels{2, 2, std::vector<std::uint8_t>(16, 255)});
        return m;
    };
    // Let the real worker's result arrive and be dropped after a vault switch; the size it
    // found stays out of the next vault's sizes.
    reset_picture_store(store);
    std::optional<ResultMessage> landed;
    for (int i = 0; i < 2000 && !landed; ++i) {
        Received<ResultMessage> got = store.results_in.try_recv();
        if (got.has_value()) landed = std::move(*got.value);
        else std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(landed);
    EXPECT_TRUE(known_image_sizes(store).empty());
    ASSERT_TRUE(store.results_out.send(std::move(*landed)));
    ASSERT_TRUE(store.results_out.send(result(asked + 7)));
    upload_pictures(store, 1.0, true);
    EXPECT_EQ(maker->made, 0);
    EXPECT_TRUE(store.pictures.empty());

    // Asked again: only the new generation's result is taken. The real worker decodes the
    // picture again meanwhile and may land first: then the entry holds its 40x30 pixels, never
    // the stale 2x2 result.
    ASSERT_EQ(ask("red.png").kind, PictureLook::Kind::Loading);
    const std::uint64_t again = store.pictures.at(key).generation;
    ASSERT_TRUE(store.results_out.send(result(asked)));
    upload_pictures(store, 1.1, true);
    const PictureEntry& entry = store.pictures.at(key);
    const bool worker_landed = entry.kind == PictureEntry::Kind::Ready;
    if (worker_landed) {
        ASSERT_EQ(entry.sizes.size(), 1u);
        EXPECT_EQ(entry.sizes[0].width, 40.0f);
    } else {
        EXPECT_EQ(entry.kind, PictureEntry::Kind::Loading);
    }
    forget_picture(store, key);
    ASSERT_TRUE(store.results_out.send(result(again)));
    upload_pictures(store, 1.2, true);
    EXPECT_FALSE(store.pictures.contains(key));
    EXPECT_EQ(maker->made, worker_landed ? 1 : 0);
}

// Eight workers busy with one vault's pictures when the next vault opens: none of the first
// vault's results becomes a texture, and the second vault's pictures all arrive.
TEST_F(ImageStoreTest, AVaultSwitchMidFlightKeepsOnlyTheNewVaultsPictures) {
    store.worker_count = 8;
    for (int i = 0; i < 40; ++i) write("old" + std::to_string(i) + ".png", fx::solid_png(64, 64, 9, 9, 9));
    for (int i = 0; i < 40; ++i) ASSERT_EQ(ask("old" + std::to_string(i) + ".png").kind, PictureLook::Kind::Loading);
    reset_picture_store(store);
    const sfs::path next = root / "notes";
    store.fs = std::make_shared<DiskFs>(next);
    for (int round = 0; round < 300; ++round) {
        now += 0.1;
        upload_pictures(store, now, true);
        if (request_image(store, "with space.png", std::nullopt, next, false).kind == PictureLook::Kind::Ready) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Let every old job finish and its result be offered.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    upload_pictures(store, now + 0.1, true);
    EXPECT_EQ(maker->made, 1);
    ASSERT_EQ(store.pictures.size(), 1u);
    EXPECT_EQ(store.pictures.begin()->first, (next / "with space.png").string());
    // Nor does any old picture's size reach the sizes the next vault's index keeps.
    for (const KnownSize& size : known_image_sizes(store)) EXPECT_EQ(size.key.find("/old"), std::string::npos) << size.key;
}

TEST_F(ImageStoreTest, FailuresAreRetriedByTheirRules) {
    ASSERT_EQ(settle("bad.png").message, "Unsupported image format");
    const std::string key = (root / "bad.png").string();
    // Not retried while the file stays as it is.
    store.now = now += 30;
    EXPECT_EQ(ask("bad.png").kind, PictureLook::Kind::Failed);
    // A changed file is tried again at once.
    write("bad.png", fx::solid_png(8, 8, 1, 2, 3));
    store.now = now += 1;
    EXPECT_EQ(ask("bad.png").kind, PictureLook::Kind::Loading);
    EXPECT_EQ(settle("bad.png").kind, PictureLook::Kind::Ready);

    // An unreadable file: again after 2^attempts seconds, one check a second at most.
    PictureEntry failed;
    failed.kind = PictureEntry::Kind::Failed;
    failed.message = "Couldn't read image";
    failed.attempts = 2;
    failed.failed_at = failed.last_check = store.now;
    failed.stamp = file_stamp_of(root / "red.png");
    const std::string red = (root / "red.png").string();
    (void)ask("red.png");  // resolves and caches the path
    store.pictures[red] = failed;
    struct Step {
        double after;
        PictureLook::Kind kind;
    };
    const double start = store.now;
    // Due at 4 s, but checked at 3.9 s: the next check, at 4.9 s, retries.
    for (const Step& s : {Step{1.5, PictureLook::Kind::Failed}, Step{3.9, PictureLook::Kind::Failed},
                          Step{4.0, PictureLook::Kind::Failed}, Step{4.9, PictureLook::Kind::Loading}}) {
        store.now = start + s.after;
        EXPECT_EQ(ask("red.png").kind, s.kind) << s.after;
    }
    EXPECT_EQ(store.pictures.at(red).attempts, 2u);

    // A rescan forgets failures and keeps pictures whose files did not change.
    ASSERT_EQ(settle("missing-then.png").message, "Image not found");
    refresh_pictures(store);
    EXPECT_FALSE(store.pictures.contains(key) && store.pictures.at(key).kind == PictureEntry::Kind::Failed);
}

TEST_F(ImageStoreTest, AnimationFramesFollowTheClock) {
    PictureEntry e;
    e.kind = PictureEntry::Kind::Ready;
    e.delays = {0.1, 0.1, 0.2};
    e.sizes = {{10, 10}, {10, 10}, {10, 10}};
    e.textures.resize(3);
    const std::string key = (root / "red.png").string();
    (void)ask("red.png");
    store.pictures[key] = e;
    struct Row {
        AnimateMode mode;
        bool hovered;
        bool play;
        double clock;
        bool animated;
        double wait;
    };
    const Row rows[] = {
        {AnimateMode::Always, false, false, 1.25, true, 0.05},  // 1.25 mod 0.4 = 0.05: frame 0
        {AnimateMode::Always, false, false, 0.15, true, 0.05},  // frame 1
        {AnimateMode::Never, false, false, 1.25, false, 0.0},
        {AnimateMode::Hover, false, false, 1.25, false, 0.0},
        {AnimateMode::Hover, true, false, 1.25, true, 0.05},
        {AnimateMode::Hover, false, true, 1.25, true, 0.05},
    };
    for (const Row& r : rows) {
        store.animate = r.mode;
        store.animation_clock = r.clock;
        store.hovered_last_frame.clear();
        if (r.hovered) store.hovered_last_frame.insert(key);
        const PictureLook look = request_image(store, "red.png", std::nullopt, root, r.play);
        EXPECT_EQ(look.animated, r.animated) << r.clock;
        if (r.animated) {
            EXPECT_NEAR(look.wait, r.wait, 1e-9);
        }
    }
    // A hover mark plays the picture from the next frame on and lapses a frame after it stops;
    // under the other settings it marks nothing.
    store.animate = AnimateMode::Hover;
    store.hovered_last_frame.clear();
    hover_picture(store, "red.png", std::nullopt, root);
    hover_picture(store, "missing.png", std::nullopt, root);
    EXPECT_FALSE(request_image(store, "red.png", std::nullopt, root, false).animated);
    upload_pictures(store, store.now, true);
    EXPECT_TRUE(request_image(store, "red.png", std::nullopt, root, false).animated);
    EXPECT_EQ(store.hovered_last_frame, std::unordered_set<std::string>{key});
    upload_pictures(store, store.now, true);
    EXPECT_FALSE(request_image(store, "red.png", std::nullopt, root, false).animated);
    store.animate = AnimateMode::Always;
    hover_picture(store, "red.png", std::nullopt, root);
    EXPECT_TRUE(store.hovered_this_frame.empty());

    // A single frame, or delays of 0, never animate.
    store.animate = AnimateMode::Always;
    store.pictures[key].delays = {0.0, 0.0, 0.0};
    EXPECT_FALSE(ask("red.png").animated);

    // The clock: at most a quarter second a frame, still while hidden and under "never".
    ImageStore clock;
    upload_pictures(clock, 10.0, true);
    upload_pictures(clock, 13.0, true);
    EXPECT_DOUBLE_EQ(clock.animation_clock, 0.25);
    upload_pictures(clock, 73.0, false);
    EXPECT_DOUBLE_EQ(clock.animation_clock, 0.25);
    clock.animate = AnimateMode::Never;
    upload_pictures(clock, 73.1, true);
    EXPECT_DOUBLE_EQ(clock.animation_clock, 0.25);
}

TEST(PictureTrim, EvictsTheLeastRecentlyShownBeyondTheGrace) {
    auto ready = [](std::uint64_t mib, double used) {
        PictureEntry e;
        e.kind = PictureEntry::Kind::Ready;
        e.cost = mib << 20;
        e.last_used = used;
        return e;
    };
    PictureCache cache;
    cache["old"] = ready(60, 1.0);
    cache["older"] = ready(60, 0.5);
    cache["recent"] = ready(60, 9.0);
    cache["shown"] = ready(20, 9.5);
    cache["loading"] = PictureEntry{};
    trim_pictures(cache, 10.0, 2.0, 192u << 20);  // 200 MiB held
    EXPECT_FALSE(cache.contains("older"));
    EXPECT_TRUE(cache.contains("old"));
    EXPECT_TRUE(cache.contains("recent"));
    EXPECT_TRUE(cache.contains("loading"));
    // Pictures on the screen stay even over the budget.
    trim_pictures(cache, 10.0, 2.0, 1);
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_TRUE(cache.contains("recent") && cache.contains("shown") && cache.contains("loading"));
}

TEST(ImageWorkers, CountIsKeptWithinOneToEight) {
    for (auto [asked, started] : {std::pair{0u, 1u}, {3u, 3u}, {20u, 8u}}) {
        ImageStore store;
        store.worker_count = asked;
        (void)start_image_workers(store);
        (void)start_image_workers(store);  // once only
        EXPECT_EQ(store.workers.size(), started);
    }
}

}  // namespace
}  // namespace tavrik
