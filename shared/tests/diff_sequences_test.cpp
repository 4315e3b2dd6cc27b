#include "shared/diff_sequences.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace tavrik {
namespace {

using Seq = std::vector<std::uint32_t>;

// Rebuilds b from a and the runs; fails the test when the runs don't fit a or b.
Seq rebuild(const Seq& a, const Seq& b, const std::vector<DiffRun>& runs) {
    Seq out;
    std::size_t i = 0, j = 0;
    for (const DiffRun& run : runs) {
        EXPECT_GT(run.count, 0u);
        switch (run.kind) {
        case DiffKind::Equal:
            for (std::size_t n = 0; n < run.count; ++n) {
                EXPECT_LT(i, a.size());
                EXPECT_LT(j, b.size());
                if (i >= a.size() || j >= b.size()) return out;
                EXPECT_EQ(a[i], b[j]);
                out.push_back(a[i]);
                ++i;
                ++j;
            }
            break;
        case DiffKind::Delete: i += run.count; break;
        case DiffKind::Insert:
            for (std::size_t n = 0; n < run.count && j < b.size(); ++n) out.push_back(b[j++]);
            break;
        }
    }
    EXPECT_EQ(i, a.size());
    EXPECT_EQ(j, b.size());
    return out;
}

std::size_t edits(const std::vector<DiffRun>& runs) {
    std::size_t n = 0;
    for (const DiffRun& run : runs) {
        if (run.kind != DiffKind::Equal) n += run.count;
    }
    return n;
}

std::size_t shortest_edits(const Seq& a, const Seq& b) {
    std::vector<std::vector<std::size_t>> lcs(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = a.size(); i-- > 0;) {
        for (std::size_t j = b.size(); j-- > 0;) {
            lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
        }
    }
    return a.size() + b.size() - 2 * lcs[0][0];
}

// Neighbouring runs differ in kind, and no insert run is followed by a delete run.
void expect_canonical(const std::vector<DiffRun>& runs) {
    for (std::size_t k = 1; k < runs.size(); ++k) {
        EXPECT_NE(runs[k - 1].kind, runs[k].kind);
        EXPECT_FALSE(runs[k - 1].kind == DiffKind::Insert && runs[k].kind == DiffKind::Delete);
    }
}

TEST(DiffSequences, FixedCases) {
    struct Case {
        const char* name;
        Seq a, b;
        std::vector<DiffRun> runs;
    };
    const std::vector<Case> cases = {
        {"both empty", {}, {}, {}},
        {"all inserted", {}, {1, 2}, {{DiffKind::Insert, 2}}},
        {"all deleted", {1, 2}, {}, {{DiffKind::Delete, 2}}},
        {"same", {1, 2, 3}, {1, 2, 3}, {{DiffKind::Equal, 3}}},
        {"one replaced", {1, 2, 3}, {1, 9, 3},
         {{DiffKind::Equal, 1}, {DiffKind::Delete, 1}, {DiffKind::Insert, 1}, {DiffKind::Equal, 1}}},
        {"insert at end", {1, 2}, {1, 2, 3}, {{DiffKind::Equal, 2}, {DiffKind::Insert, 1}}},
        {"delete at start", {0, 1, 2}, {1, 2}, {{DiffKind::Delete, 1}, {DiffKind::Equal, 2}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(diff_sequences(c.a, c.b), c.runs) << c.name;
    }
}

TEST(DiffSequences, RandomPairsRebuildAndAreShortest) {
    std::mt19937 rng(12345);
    for (int round = 0; round < 3000; ++round) {
        const std::uint32_t alphabet = 1 + rng() % 5;
        Seq a(rng() % 14), b(rng() % 14);
        for (auto& x : a) x = rng() % alphabet;
        for (auto& x : b) x = rng() % alphabet;
        const auto runs = diff_sequences(a, b);
        EXPECT_EQ(rebuild(a, b, runs), b) << "round " << round;
        EXPECT_EQ(edits(runs), shortest_edits(a, b)) << "round " << round;
        expect_canonical(runs);
    }
}

TEST(DiffSequences, EditedLongSequencesRebuildAndAreShortest) {
    std::mt19937 rng(777);
    for (int round = 0; round < 200; ++round) {
        Seq a(50 + rng() % 150);
        for (auto& x : a) x = rng() % 8;
        Seq b = a;
        const int changes = 1 + static_cast<int>(rng() % 12);
        for (int c = 0; c < changes; ++c) {
            const std::size_t at = b.empty() ? 0 : rng() % b.size();
            switch (rng() % 3) {
            case 0: b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), rng() % 8); break;
            case 1: if (!b.empty()) b.erase(b.begin() + static_cast<std::ptrdiff_t>(at)); break;
            default: if (!b.empty()) b[at] = rng() % 8; break;
            }
        }
        const auto runs = diff_sequences(a, b);
        EXPECT_EQ(rebuild(a, b, runs), b) << "round " << round;
        EXPECT_EQ(edits(runs), shortest_edits(a, b)) << "round " << round;
    }
}

TEST(DiffSequences, PassedDeadlineStillGivesACorrectScript) {
    std::mt19937 rng(5);
    Seq a(3000), b(3000);
    for (auto& x : a) x = rng() % 50;
    for (auto& x : b) x = rng() % 50;
    const auto runs = diff_sequences(a, b, DiffClock::now() - std::chrono::seconds(1));
    EXPECT_EQ(rebuild(a, b, runs), b);
    expect_canonical(runs);
}

}  // namespace
}  // namespace tavrik
