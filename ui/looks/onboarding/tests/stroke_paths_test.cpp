#include "ui/looks/onboarding/stroke_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tavrik {
namespace {

float length_of(const Polyline& p) {
    float total = 0.0f;
    for (std::size_t i = 1; i < p.size(); ++i) total += std::hypot(p[i].x - p[i - 1].x, p[i].y - p[i - 1].y);
    return total;
}

// The length from the start of `path` to the point `q` lying on it.
float length_at(const Polyline& path, ImVec2 q) {
    float walked = 0.0f;
    for (std::size_t i = 1; i < path.size(); ++i) {
        const ImVec2 a = path[i - 1], b = path[i];
        const float s = std::hypot(b.x - a.x, b.y - a.y);
        const float cross = (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
        const float along = std::hypot(q.x - a.x, q.y - a.y);
        if (std::abs(cross) < 1e-3f && along <= s + 1e-4f) return walked + along;
        walked += s;
    }
    return -1.0f;
}

bool near(ImVec2 a, ImVec2 b, float tol = 1e-4f) {
    return std::abs(a.x - b.x) <= tol && std::abs(a.y - b.y) <= tol;
}

const Polyline zigzag{{0, 0}, {10, 0}, {10, 10}, {30, 10}, {30, 40}};  // length 70

TEST(TrimPath, CutsBetweenFractionsOfTheLength) {
    struct Case {
        const char* name;
        Polyline points;
        float from, to;
        Polyline want;
    };
    const std::vector<Case> cases = {
        {"whole", zigzag, 0.0f, 1.0f, zigzag},
        {"first half", zigzag, 0.0f, 0.5f, {{0, 0}, {10, 0}, {10, 10}, {25, 10}}},
        {"middle, vertex at the end taken once", zigzag, 0.1f, 2.0f / 7.0f,
         {{7, 0}, {10, 0}, {10, 10}}},
        {"inside one segment", zigzag, 0.3f, 0.4f, {{11, 10}, {18, 10}}},
        {"fractions kept within 0 and 1", zigzag, -3.0f, 9.0f, zigzag},
        {"repeated ends skipped", {{0, 0}, {0, 0}, {4, 0}, {4, 0}}, 0.0f, 1.0f, {{0, 0}, {4, 0}}},
        {"nothing between equal fractions", zigzag, 0.5f, 0.5f, {}},
        {"nothing backwards", zigzag, 0.75f, 0.25f, {}},
        {"nothing of zero length", {{3, 3}, {3, 3}, {3, 3}}, 0.0f, 1.0f, {}},
        {"nothing of one point", {{1, 2}}, 0.0f, 1.0f, {}},
        {"nothing of no points", {}, 0.0f, 1.0f, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Polyline got = trim_path(c.points, c.from, c.to);
        ASSERT_EQ(got.size(), c.want.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(near(got[i], c.want[i])) << i << ": " << got[i].x << "," << got[i].y;
    }
}

TEST(TrimPath, EndsLieOnThePathAtTheAskedLengths) {
    const Polyline curve = smooth_path(zigzag, 12);
    const float total = length_of(curve);
    for (float from : {0.0f, 0.13f, 0.5f, 0.77f})
        for (float to : {0.2f, 0.61f, 0.99f, 1.0f}) {
            if (to <= from) continue;
            const Polyline got = trim_path(curve, from, to);
            ASSERT_GE(got.size(), 2u);
            EXPECT_NEAR(length_at(curve, got.front()), from * total, 1e-4f * total);
            EXPECT_NEAR(length_at(curve, got.back()), to * total, 1e-4f * total);
            EXPECT_NEAR(length_of(got), (to - from) * total, 1e-4f * total);
        }
}

TEST(SmoothPath, PassesEveryPointWithStepsPointsPerSegment) {
    for (unsigned steps : {1u, 4u, 16u}) {
        const Polyline got = smooth_path(zigzag, steps);
        ASSERT_EQ(got.size(), (zigzag.size() - 1) * steps + 1);
        for (std::size_t i = 0; i < zigzag.size(); ++i)
            EXPECT_TRUE(near(got[i * steps], zigzag[i])) << "steps " << steps << " point " << i;
    }
}

TEST(SmoothPath, TwoPointsStayOnTheirSegment) {
    const Polyline got = smooth_path(Polyline{{0, 0}, {8, 4}}, 4);
    ASSERT_EQ(got.size(), 5u);
    for (std::size_t k = 0; k < got.size(); ++k) {
        EXPECT_NEAR(got[k].y, got[k].x / 2.0f, 1e-4f);
        if (k > 0) {
            EXPECT_GT(got[k].x, got[k - 1].x);
        }
    }
}

TEST(SmoothPath, DuplicatePointsStayFinite) {
    const Polyline dup{{0, 0}, {0, 0}, {5, 5}, {5, 5}, {5, 5}, {9, 1}};
    const Polyline got = smooth_path(dup, 8);
    ASSERT_EQ(got.size(), 41u);
    for (ImVec2 p : got) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    EXPECT_TRUE(near(got.back(), ImVec2(9, 1)));
}

TEST(SmoothPath, GivesBackWhatItCannotSmooth) {
    EXPECT_EQ(smooth_path(zigzag, 0).size(), zigzag.size());
    const Polyline one{{2, 3}};
    const Polyline got = smooth_path(one, 5);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(near(got[0], ImVec2(2, 3)));
}

}  // namespace
}  // namespace tavrik
