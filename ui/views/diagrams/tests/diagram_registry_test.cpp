// The registry's renderer list, its cache keys byte for byte, the cache's life under a settable
// clock, and the exchange with the render thread.

#include "ui/views/diagrams/diagram_registry.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <thread>

#include "shared/private_temp_dir.h"
#include "shared/sip_hash.h"
#include "shared/tests/outside_tools.h"
#include "ui/views/diagrams/diagram_thread.h"
#include "ui/views/images/motion_clocks.h"

namespace tavrik {
namespace {

class Fixed final : public DiagramRenderer {
public:
    Fixed(std::string name, std::string language, std::string svg, bool fits = false)
        : name_(std::move(name)), language_(std::move(language)), svg_(std::move(svg)), fits_(fits) {}
    std::string name() const override { return name_; }
    bool accepts(std::string_view language) const override { return language == language_; }
    Result<std::string> render(std::string_view, const DiagramRequest&) const override {
        ++calls;
        if (svg_ == "throw") throw std::runtime_error("broken");
        if (svg_.starts_with("error:")) return Error{svg_.substr(6)};
        return svg_;
    }
    bool fits_width() const override { return fits_; }
    mutable std::atomic<int> calls{0};

private:
    std::string name_, language_, svg_;
    bool fits_;
};

constexpr std::string_view kBox = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="50"><rect width="100" height="50" fill="#ff0000"/></svg>)";

TEST(DiagramRegistry, RegisteringANameAgainReplacesItInPlaceAndCountsEveryChange) {
    auto registry = new_diagram_registry(nullptr);
    EXPECT_EQ(registry->change_counter, 1u);
    register_diagram_renderer(*registry, std::make_shared<Fixed>("demo/bars", "bars", "a"));
    register_diagram_renderer(*registry, std::make_shared<Fixed>("p/plot", "plot", "b"));
    register_diagram_renderer(*registry, std::make_shared<Fixed>("demo/bars", "chart", "c"));
    ASSERT_EQ(registry->renderers.size(), 3u);
    EXPECT_EQ(registry->renderers[0]->name(), "mermaid");
    EXPECT_EQ(registry->renderers[1]->name(), "demo/bars");
    EXPECT_TRUE(has_diagram_renderer(*registry, "chart"));
    EXPECT_FALSE(has_diagram_renderer(*registry, "bars"));
    EXPECT_EQ(registry->change_counter, 4u);
    // The first renderer that accepts a language draws it: a plugin's mermaid never replaces
    // the built-in one.
    register_diagram_renderer(*registry, std::make_shared<Fixed>("q/plot", "plot", "d"));
    register_diagram_renderer(*registry, std::make_shared<Fixed>("q/mermaid", "mermaid", "e"));
    EXPECT_EQ(renderer_for(*registry, "mermaid")->name(), "mermaid");
    EXPECT_EQ(renderer_for(*registry, "plot")->name(), "p/plot");
    unregister_diagram_renderer(*registry, "p/plot");
    EXPECT_EQ(renderer_for(*registry, "plot")->name(), "q/plot");
    unregister_diagram_renderer(*registry, "nobody");
    EXPECT_EQ(registry->change_counter, 8u);
}

// The key's bytes written out by hand: name, 0xFF, generation, source, 0xFF, dark, ten colours
// each as 3 then its bytes, scale and density in hundredths, the fit flag, the width when fitting.
std::string documented_key_bytes(const EditorColors& c) {
    std::string bytes = "typst";
    bytes += '\xFF';
    const auto le = [&](std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i) bytes += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    le(7, 8);
    bytes += "= Hi";
    bytes += '\xFF';
    bytes += c.dark ? '\x01' : '\x00';
    for (Rgb8 each : {c.page, c.node, c.heading, c.border, c.line, c.text, c.math, c.group, c.note, c.accent}) {
        le(3, 8);
        bytes += static_cast<char>(each.r);
        bytes += static_cast<char>(each.g);
        bytes += static_cast<char>(each.b);
    }
    le(125, 4);  // scale 1.25
    le(200, 4);  // 2 pixels a point
    le(1, 8);
    le(701, 4);  // 700.5 rounds half away from zero
    return bytes;
}

EditorColors key_colours() {
    EditorColors c;
    c.dark = true;
    c.page = {1, 2, 3};
    c.accent = {250, 251, 252};
    return c;
}

TEST(DiagramCacheKey, HashesTheDocumentedBytes) {
    const EditorColors c = key_colours();
    const std::string bytes = documented_key_bytes(c);
    EXPECT_EQ(diagram_cache_key("typst", 7, "= Hi", c, 1, 1.25f, 2.0f, 700.5f), sip_hash(bytes, 0, 0, 1, 3));
    // Without fitting the width is left out; negative scales count as 0.
    EXPECT_EQ(diagram_cache_key("m", 0, "a", c, 0, 1.0f, 1.0f, 700.0f), diagram_cache_key("m", 0, "a", c, 0, 1.0f, 1.0f, 705.0f));
    EXPECT_NE(diagram_cache_key("t", 0, "a", c, 1, 1.0f, 1.0f, 700.0f), diagram_cache_key("t", 0, "a", c, 1, 1.0f, 1.0f, 705.0f));
    EXPECT_EQ(diagram_cache_key("m", 0, "a", c, 0, -3.0f, 1.0f, 0), diagram_cache_key("m", 0, "a", c, 0, 0.0f, 1.0f, 0));
    EditorColors light = c;
    light.dark = false;
    EXPECT_NE(diagram_cache_key("m", 0, "a", c, 0, 1, 1, 0), diagram_cache_key("m", 0, "a", light, 0, 1, 1, 0));
}

// The key against SipHash-1-3 written in Python from the paper (checked there on the published
// SipHash-2-4 vectors).
TEST(DiagramCacheKey, MatchesAnIndependentSipHash) {
    const EditorColors c = key_colours();
    std::string hex;
    for (unsigned char b : documented_key_bytes(c)) hex += fmt::format("{:02x}", b);
    const std::string command = "python3 ui/views/diagrams/tests/data/siphash.py " + hex;
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[64];
        while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
        ::pclose(pipe);
    }
    if (out.empty()) TAVRIK_MISSING_TOOL("python3 is needed for this check");
    EXPECT_EQ(out, fmt::format("{:016x}\n", diagram_cache_key("typst", 7, "= Hi", c, 1, 1.25f, 2.0f, 700.5f)));
}

// One request queues one job; repeated requests while it is pending only refresh it.
TEST(DiagramRegistry, ADrawingIsQueuedOnceAndArrivesThroughThePoll) {
    std::atomic<int> repaints{0};
    auto registry = new_diagram_registry([&](double) { ++repaints; });
    auto renderer = std::make_shared<Fixed>("box", "box", std::string(kBox));
    register_diagram_renderer(*registry, renderer);
    EditorColors c;
    EXPECT_EQ(request_diagram(*registry, "box", "x", c, 0, 1.25f, 0).kind, DiagramState::Kind::Pending);
    EXPECT_EQ(request_diagram(*registry, "box", "x", c, 0, 1.25f, 0).kind, DiagramState::Kind::Pending);
    DiagramState state;
    for (int i = 0; i < 500 && state.kind != DiagramState::Kind::Ready; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        poll_diagram_results(*registry, 0.01 * i, 1.0f);
        state = request_diagram(*registry, "box", "x", c, 0, 1.25f, 0);
    }
    ASSERT_EQ(state.kind, DiagramState::Kind::Ready);
    EXPECT_FLOAT_EQ(state.width, 125.0f);
    EXPECT_FLOAT_EQ(state.height, 62.5f);
    EXPECT_EQ(renderer->calls, 1);
    EXPECT_GE(repaints, 1);
    EXPECT_EQ(registry->cache.begin()->second.bytes, 125u * 63u * 4u);
    // No renderer for the language: failed without a message.
    const DiagramState none = request_diagram(*registry, "nothing", "x", c, 0, 1, 0);
    EXPECT_EQ(none.kind, DiagramState::Kind::Failed);
    EXPECT_FALSE(none.message);
}

TEST(DiagramRegistry, StaleWorkIsForgottenAndFailuresExpireUnlessAskedFor) {
    auto registry = new_diagram_registry(nullptr);
    registry->jobs_out.emplace();  // a job sender with no thread: jobs are dropped
    register_diagram_renderer(*registry, std::make_shared<Fixed>("box", "box", std::string(kBox)));
    EditorColors c;
    poll_diagram_results(*registry, 10.0, 1.0f);
    (void)request_diagram(*registry, "box", "gone", c, 0, 1, 0);
    ASSERT_EQ(registry->wanted->keys.size(), 1u);
    poll_diagram_results(*registry, 11.0, 1.0f);  // exactly 1 s: kept
    EXPECT_EQ(registry->cache.size(), 1u);
    poll_diagram_results(*registry, 11.01, 1.0f);
    EXPECT_TRUE(registry->cache.empty());
    EXPECT_TRUE(registry->wanted->keys.empty());

    const auto fail = [&](std::uint64_t key, double at) {
        registry->now = at;
        store_diagram_result(*registry, {key, DiagramFailure{"Not a diagram mermaid can draw"}});
    };
    fail(1, 0.0);
    fail(2, 0.0);
    for (double t = 1.0; t < 70.0; t += 1.0) {
        poll_diagram_results(*registry, t, 1.0f);
        registry->cache.at(1).last_used = t;  // asked for every frame
    }
    EXPECT_TRUE(registry->cache.contains(1));
    EXPECT_FALSE(registry->cache.contains(2));
    EXPECT_EQ(*registry->cache.at(1).message, "Not a diagram mermaid can draw");
    const std::uint64_t before = registry->change_counter;
    retry_failed_diagrams(*registry);
    EXPECT_TRUE(registry->cache.empty());
    EXPECT_EQ(registry->change_counter, before + 1);
}

TEST(DiagramRegistry, TheTrimSparesRecentDrawingsAndDropsTheOldestFirst) {
    auto registry = new_diagram_registry(nullptr);
    const auto ready = [&](std::uint64_t key, double used, std::uint32_t side) {
        DiagramEntry e;
        e.kind = DiagramEntry::Kind::Ready;
        e.bytes = std::uint64_t{side} * side * 4;
        e.last_used = used;
        registry->cache[key] = e;
    };
    // 100 MiB, all used within the grace: nothing goes.
    registry->now = 10.0;
    for (std::uint64_t k = 0; k < 25; ++k) ready(k, 9.0, 1024);
    trim_diagram_cache(*registry);
    EXPECT_EQ(registry->cache.size(), 25u);
    // Two old ones, the oldest first, until within 96 MiB.
    ready(0, 1.0, 1024);
    ready(1, 2.0, 1024);
    ready(2, 3.0, 1024);
    trim_diagram_cache(*registry);
    EXPECT_FALSE(registry->cache.contains(0));
    EXPECT_TRUE(registry->cache.contains(1));  // 24 MiB-a-piece: one removal is enough
    EXPECT_EQ(registry->cache.size(), 24u);
}

TEST(DiagramRegistry, RegionsAreClampedAndKeyedApartFromTheirDrawing) {
    auto registry = new_diagram_registry(nullptr);
    registry->jobs_out.emplace();
    register_diagram_renderer(*registry, std::make_shared<Fixed>("box", "box", std::string(kBox)));
    EditorColors c;
    (void)request_diagram_region(*registry, "box", "x", c, 0, {0, 0, 10, 10, 0, 20000}, 1, 0);
    const std::uint64_t base = diagram_cache_key("box", 0, "x", c, 0, 1, 0, 0);
    EXPECT_TRUE(registry->cache.contains(diagram_region_key(base, {0, 0, 10, 10, 1, 8192})));
    EXPECT_NE(diagram_region_key(base, {0, 0, 10, 10, 1, 8192}), diagram_region_key(base, {0, 0, 10, 11, 1, 8192}));
}

TEST(RenderWithRenderers, GivesTheSvgTheErrorOrNoRenderer) {
    auto registry = new_diagram_registry(nullptr);
    register_diagram_renderer(*registry, std::make_shared<Fixed>("ok", "ok", "<svg/>"));
    register_diagram_renderer(*registry, std::make_shared<Fixed>("bad", "bad", "error:No `label: number` lines"));
    register_diagram_renderer(*registry, std::make_shared<Fixed>("boom", "boom", "throw"));
    EditorColors c;
    EXPECT_EQ(std::get<std::string>(render_with_renderers(*registry, "ok", "", c, 1)), "<svg/>");
    EXPECT_EQ(std::get<Error>(render_with_renderers(*registry, "bad", "", c, 1)).message, "No `label: number` lines");
    EXPECT_EQ(std::get<Error>(render_with_renderers(*registry, "boom", "", c, 1)).message, "it couldn't be drawn");
    EXPECT_TRUE(std::holds_alternative<NoDiagramRenderer>(render_with_renderers(*registry, "none", "", c, 1)));
    EXPECT_FALSE(drawing_flag());
}

TEST(DiagramThread, PictureSizesFollowScaleAndDensityUpTo2048) {
    struct Case {
        double w, h;
        float scale, ppp;
        std::uint32_t pw, ph;
        double s;
    };
    const Case cases[] = {
        {100, 50, 1.25f, 2.0f, 250, 125, 2.5},
        {4000, 1000, 1.0f, 1.0f, 2048, 512, 0.512},
        {10, 10, 0.0f, 1.0f, 1, 1, 0.0},
    };
    for (const Case& c : cases) {
        const DiagramPixels px = diagram_pixels(c.w, c.h, c.scale, c.ppp);
        EXPECT_EQ(px.width, c.pw) << c.w;
        EXPECT_EQ(px.height, c.ph) << c.w;
        EXPECT_DOUBLE_EQ(px.factor, c.s) << c.w;
    }
}

DiagramJob job_for(std::shared_ptr<const DiagramRenderer> r, float ppp, std::optional<DiagramRegion> region = {}) {
    DiagramJob job;
    job.source = "x";
    job.renderer = std::move(r);
    job.key = 42;
    job.scale = 1.0f;
    job.pixels_per_point = ppp;
    job.region = region;
    return job;
}

// A density change or a region draws again from the kept SVG; the renderer runs once.
TEST(DiagramThread, TheKeptSvgSparesTheRendererAndRegionsFillTheirPixels) {
    auto renderer = std::make_shared<Fixed>("box", "box", std::string(kBox));
    KeptDrawing kept;
    DiagramResult one = draw_diagram_job(job_for(renderer, 1.0f), kept);
    DiagramResult two = draw_diagram_job(job_for(renderer, 2.0f), kept);
    ASSERT_TRUE(std::holds_alternative<DiagramDrawing>(two.outcome));
    EXPECT_EQ(std::get<DiagramDrawing>(two.outcome).frames[0].width, 200u);
    EXPECT_EQ(renderer->calls, 1);
    // The right half of the box, 10 × 10 pixels: all red.
    DiagramResult part = draw_diagram_job(job_for(renderer, 1.0f, DiagramRegion{50, 0, 100, 50, 10, 10}), kept);
    ASSERT_TRUE(std::holds_alternative<DiagramDrawing>(part.outcome));
    const DiagramDrawing& d = std::get<DiagramDrawing>(part.outcome);
    EXPECT_EQ(d.frames[0].width, 10u);
    EXPECT_FLOAT_EQ(d.width, 50.0f);
    for (std::size_t i = 0; i < d.frames[0].rgba.size(); i += 4) {
        EXPECT_EQ(d.frames[0].rgba[i], 255);
        EXPECT_EQ(d.frames[0].rgba[i + 3], 255);
    }
    EXPECT_EQ(renderer->calls, 1);
}

TEST(DiagramThread, FailuresCarryTheRenderersTextOrNone) {
    struct Case {
        std::string svg;
        std::optional<std::string> message;
    };
    const Case cases[] = {
        {"error:Not a diagram mermaid can draw", "Not a diagram mermaid can draw"},
        {"throw", std::nullopt},
        {"not svg at all", std::nullopt},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><!--" + std::string(8'388'608, 'a') + "--></svg>",
         std::nullopt},
    };
    for (const Case& c : cases) {
        KeptDrawing kept;
        const DiagramResult r = draw_diagram_job(job_for(std::make_shared<Fixed>("f", "f", c.svg), 1.0f), kept);
        ASSERT_TRUE(std::holds_alternative<DiagramFailure>(r.outcome)) << c.svg.substr(0, 20);
        EXPECT_EQ(std::get<DiagramFailure>(r.outcome).message, c.message);
        EXPECT_FALSE(drawing_flag());
    }
}

TEST(DiagramThread, AnimationsBecomeFramesWithinThePixelBudget) {
    struct Case {
        std::uint32_t w, h;
        std::size_t n;
        bool loops;
        std::vector<std::size_t> frames;
    };
    const Case cases[] = {
        {1000, 1000, 96, true, {0, 16, 32, 48, 64, 80}},
        {1000, 1000, 96, false, {0, 16, 32, 48, 64, 95}},
        {2048, 2048, 96, true, {0, 48}},
        {2048, 2048, 96, false, {0, 95}},
        {10, 10, 48, true, {}},  // every frame fits
        {10, 10, 1, true, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        std::vector<std::size_t> expected = c.frames;
        if (expected.empty())
            for (std::size_t i = 0; i < c.n; ++i) expected.push_back(i);
        EXPECT_EQ(diagram_frame_choice(c.w, c.h, c.n, c.loops), expected);
    }

    // An opacity fade, drawn: the first picture is clear, the last (the end state, frozen) opaque.
    auto fade = std::make_shared<Fixed>("fade", "fade",
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10"><rect width="10" height="10" fill="#00ff00">)"
        R"(<animate attributeName="opacity" from="0" to="1" dur="1s" fill="freeze"/></rect></svg>)");
    KeptDrawing kept;
    const DiagramResult r = draw_diagram_job(job_for(fade, 1.0f), kept);
    ASSERT_TRUE(std::holds_alternative<DiagramDrawing>(r.outcome));
    const DiagramDrawing& d = std::get<DiagramDrawing>(r.outcome);
    ASSERT_EQ(d.frames.size(), 24u);
    EXPECT_DOUBLE_EQ(d.period, 1.0);
    EXPECT_FALSE(d.loops);
    EXPECT_EQ(d.frames.front().rgba[3], 0);
    EXPECT_EQ(d.frames.back().rgba[3], 255);
    // A zoomed part shows the document at time 0.
    const DiagramResult part = draw_diagram_job(job_for(fade, 1.0f, DiagramRegion{0, 0, 10, 10, 4, 4}), kept);
    ASSERT_TRUE(std::holds_alternative<DiagramDrawing>(part.outcome));
    EXPECT_EQ(std::get<DiagramDrawing>(part.outcome).frames.size(), 1u);
    EXPECT_EQ(std::get<DiagramDrawing>(part.outcome).frames[0].rgba[3], 0);
}

TEST(DiagramRegistry, TheFrameShownFollowsPlayTimeAndTheMotionSetting) {
    struct Case {
        std::size_t n;
        double period;
        bool loops;
        MotionMode mode;
        double played;
        std::size_t frame;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {48, 2.0, true, MotionMode::Always, 3.1, 26},
        {48, 2.0, false, MotionMode::Always, 1.0, 24},
        {48, 2.0, false, MotionMode::Always, 9.0, 47},
        {48, 2.0, false, MotionMode::Off, 1.0, 47},
        {48, 2.0, true, MotionMode::Off, 1.0, 0},
        {48, 0.0, true, MotionMode::Always, 1.0, 0},
        {48, 2.0, true, MotionMode::Briefly, inf, 0},
        {1, 2.0, false, MotionMode::Off, 1.0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(diagram_frame_at(c.n, c.period, c.loops, c.mode, c.played), c.frame) << c.played;
}

// A drawing that refers to a picture file by path draws without it; the same picture as a data
// URI is drawn, so the check can see ink.
TEST(DiagramThread, ImageFilesAreNeverRead) {
    constexpr std::string_view kRedPixel =
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";
    Result<std::filesystem::path> dir = private_temp_dir("diagram-image");
    ASSERT_TRUE(dir.ok());
    const std::filesystem::path file = *dir / "red.png";
    // The same one red pixel as bytes.
    const unsigned char bytes[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99, 0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    const auto drawn_with = [](const std::string& href) {
        const std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="8" height="8"><image width="8" height="8" xlink:href=")" + href + R"("/></svg>)";
        KeptDrawing kept;
        const DiagramResult r = draw_diagram_job(job_for(std::make_shared<Fixed>("f", "f", svg), 1.0f), kept);
        EXPECT_TRUE(std::holds_alternative<DiagramDrawing>(r.outcome));
        std::uint32_t ink = 0;
        if (auto* d = std::get_if<DiagramDrawing>(&r.outcome))
            for (std::size_t i = 3; i < d->frames[0].rgba.size(); i += 4) ink += d->frames[0].rgba[i] != 0;
        return ink;
    };
    EXPECT_GT(drawn_with("data:image/png;base64," + std::string(kRedPixel)), 0u);
    EXPECT_EQ(drawn_with(file.string()), 0u);
    EXPECT_EQ(drawn_with("file://" + file.string()), 0u);
    std::filesystem::remove_all(*dir);
}

}  // namespace
}  // namespace tavrik
