#include "ui/views/view_parts/enter_motion.h"

#include <cmath>
#include <cstring>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace tavrik {
namespace {

ValueMap motion_object(std::initializer_list<std::pair<const std::string, Value>> fields) { return ValueMap(fields); }

std::optional<EnterMotion> motion_of(const ValueMap& part) {
    auto read = parse_enter(part);
    EXPECT_TRUE(read) << (read ? "" : read.error());
    return read ? *read : std::nullopt;
}

std::string error_of(const ValueMap& part) {
    auto read = parse_enter(part);
    return read ? "(read)" : read.error();
}

TEST(EaseNames, ExactNamesOnly) {
    EXPECT_EQ(ease_names_text(), "linear, in, out, in_out, smooth, back, spring, step");
    EXPECT_EQ(ease_by_name("in_out"), Ease::InOut);
    EXPECT_EQ(ease_by_name("spring"), Ease::Spring);
    for (const char* bad : {"Linear", "inout", "", "step ", "in_"}) EXPECT_FALSE(ease_by_name(bad)) << bad;
}

TEST(EaseValue, CurvesAtChosenPoints) {
    const struct {
        Ease ease;
        float t, value;
    } cases[] = {
        {Ease::Linear, 0.25f, 0.25f}, {Ease::In, 0.5f, 0.125f},   {Ease::Out, 0.5f, 0.875f},
        {Ease::InOut, 0.5f, 0.5f},    {Ease::InOut, 0.25f, 0.0625f}, {Ease::Smooth, 0.5f, 0.5f},
        {Ease::Step, 0.999f, 0.0f},   {Ease::Step, 1.0f, 1.0f},   {Ease::Back, 1.0f, 1.0f},
        {Ease::Spring, 1.0f, 1.0f - std::exp(-6.0f) * std::cos(14.137167f)},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(ease_value(c.ease, c.t), c.value) << static_cast<int>(c.ease) << " " << c.t;
    EXPECT_GT(ease_value(Ease::Back, 0.9f), 1.0f) << "back overshoots";
    EXPECT_NEAR(ease_value(Ease::Spring, 0.2f), 1.29f, 0.01f);
    for (int e = 0; e < 8; ++e) {
        const Ease ease = static_cast<Ease>(e);
        EXPECT_EQ(ease_value(ease, -3.0f), ease_value(ease, 0.0f));
        EXPECT_EQ(ease_value(ease, 7.0f), ease_value(ease, 1.0f));
        EXPECT_EQ(ease_value(ease, std::nanf("")), ease_value(ease, 0.0f));
    }
}

// The curves against a reference that rounds every step to binary32 (the oracle prints
// t and the value's bits for each curve).
TEST(EaseValue, MatchesTheSinglePrecisionReference) {
    const char* root = std::getenv("TAVRIK_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string script = (std::filesystem::path(root) / "ui/views/view_parts/tests/data/ease_reference.py").string();
    FILE* pipe = popen(("python3 '" + script + "'").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    int ease = 0, count = 0;
    float t = 0.0f;
    unsigned bits = 0;
    while (std::fscanf(pipe, "%d %a %x", &ease, &t, &bits) == 3) {
        float expected;
        std::memcpy(&expected, &bits, 4);
        const float got = ease_value(static_cast<Ease>(ease), t);
        std::uint32_t a, b;
        std::memcpy(&a, &got, 4);
        std::memcpy(&b, &expected, 4);
        const auto ulps = std::abs(static_cast<std::int64_t>(a) - static_cast<std::int64_t>(b));
        ASSERT_LE(ulps, 2) << "ease " << ease << " at " << t << ": " << got << " vs " << expected;
        ++count;
    }
    ASSERT_EQ(pclose(pipe), 0) << "python3 must run the reference";
    EXPECT_EQ(count, 8 * 101);
}

TEST(ParseEnter, MotionsAndDefaults) {
    const struct {
        const char* name;
        ValueMap part;
        std::optional<EnterMotion> motion;
    } cases[] = {
        {"nothing", motion_object({}), std::nullopt},
        {"a stagger alone rises", motion_object({{"stagger", 0.05}}), EnterMotion{EnterMotion::Kind::Rise, 0, 0.3f, Ease::Out, 0.05f}},
        {"pop eases back", motion_object({{"enter", "pop"}}), EnterMotion{EnterMotion::Kind::Pop, 0, 0.3f, Ease::Back, 0}},
        {"fade", motion_object({{"enter", "fade"}}), EnterMotion{EnterMotion::Kind::Fade, 0, 0.3f, Ease::Out, 0}},
        {"pop with linear", motion_object({{"enter", motion_object({{"kind", "pop"}, {"ease", "linear"}})}}),
         EnterMotion{EnterMotion::Kind::Pop, 0, 0.3f, Ease::Linear, 0}},
        {"a delay of 9", motion_object({{"enter", motion_object({{"delay", 9}})}}), EnterMotion{EnterMotion::Kind::Rise, 5, 0.3f, Ease::Out, 0}},
        {"span 0", motion_object({{"enter", motion_object({{"span", 0}})}}), EnterMotion{EnterMotion::Kind::Rise, 0, 0.05f, Ease::Out, 0}},
        {"span 7", motion_object({{"enter", motion_object({{"span", 7}})}}), EnterMotion{EnterMotion::Kind::Rise, 0, 2, Ease::Out, 0}},
        {"a text span", motion_object({{"enter", motion_object({{"span", "x"}})}}), EnterMotion{EnterMotion::Kind::Rise, 0, 0.3f, Ease::Out, 0}},
        {"stagger 3", motion_object({{"enter", "slide"}, {"stagger", 3}}), EnterMotion{EnterMotion::Kind::Slide, 0, 0.3f, Ease::Out, 1}},
        {"stagger -1", motion_object({{"enter", "slide"}, {"stagger", -1}}), EnterMotion{EnterMotion::Kind::Slide, 0, 0.3f, Ease::Out, 0}},
        {"a text stagger is ignored", motion_object({{"stagger", "x"}}), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(motion_of(c.part), c.motion) << c.name;
}

TEST(ParseEnter, Refusals) {
    const std::string names = ease_names_text();
    const struct {
        ValueMap part;
        std::string error;
    } cases[] = {
        {motion_object({{"enter", "Fade"}}), "there's no way in called \u201cFade\u201d: fade, rise, slide or pop"},
        {motion_object({{"enter", motion_object({{"kind", "zoom"}})}}), "there's no way in called \u201czoom\u201d: fade, rise, slide or pop"},
        {motion_object({{"enter", 3}}),
         "a part's enter is how it comes in: \"fade\", \"rise\", \"slide\" or \"pop\", or #{ kind, delay, span, ease }"},
        {motion_object({{"enter", motion_object({{"ease", 2}})}}), "there's no ease called \u201c\u201d: " + names},
        {motion_object({{"enter", motion_object({{"ease", "bounce"}})}}), "there's no ease called \u201cbounce\u201d: " + names},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of(c.part), c.error);
}

TEST(Keyframes, Evaluating) {
    const std::vector<TrackKey> track = {{0, 0, Ease::Step}, {1, 10, Ease::Linear}};
    const struct {
        float t, value;
    } cases[] = {{-1, 0}, {0, 0}, {0.5f, 5}, {1, 10}, {7, 10}};
    for (const auto& c : cases) EXPECT_EQ(keyframe_value(track, c.t), c.value) << c.t;
    EXPECT_FALSE(keyframe_value(std::vector<TrackKey>{}, 1.0f));
    // Two keys at one time: the later one's value from then on.
    const std::vector<TrackKey> jump = {{0, 0, Ease::Out}, {1, 0, Ease::Out}, {1, 4, Ease::Out}, {2, 4, Ease::Out}};
    EXPECT_EQ(keyframe_value(jump, 1.0f), 4.0f);
    const std::vector<PairTrackKey> points = {{0, 0, 0, Ease::Out}, {2, 4, 8, Ease::Linear}};
    EXPECT_EQ(keyframe_value(points, 1.0f), (Point2{2, 4}));
}

}  // namespace
}  // namespace tavrik
