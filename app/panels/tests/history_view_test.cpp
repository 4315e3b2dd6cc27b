// The history panel's versions of a note: what each version changed, checked against GNU diff,
// the newest twenty listed first, and the states kept between frames.
#include "app/panels/history_view.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "app/notes/documents/tests/temp_vault.h"
#include "app/notes/documents/keep_version.h"

namespace tavrik {
namespace {

namespace stdfs = std::filesystem;

std::string run(const std::string& command) {
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) text.append(buf, n);
    pclose(pipe);
    return text;
}

// GNU diff's added and removed lines, blank ones left out.
std::multiset<std::string> diff_oracle(const stdfs::path& dir, const std::string& before, const std::string& after) {
    testing_app::write_file(dir / "before.txt", before);
    testing_app::write_file(dir / "after.txt", after);
    const std::string out = run("diff --unchanged-line-format= --old-line-format='-%L' --new-line-format='+%L' '" +
                                (dir / "before.txt").string() + "' '" + (dir / "after.txt").string() + "'");
    std::multiset<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        std::size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        const std::string line = out.substr(start, end - start);
        if (line.size() > 1 && line.find_first_not_of(" \t", 1) != std::string::npos) lines.insert(line);
        start = end + 1;
    }
    return lines;
}

TEST(HistoryView, EachVersionsChangesMatchGnuDiff) {
    ASSERT_FALSE(run("command -v diff").empty()) << "GNU diff (diffutils) is needed for this test";
    testing_app::TempVault v("tavrik-history");
    const HistoryStore store = HistoryStore::open(v.app.fs, "desk");
    const std::vector<std::string> texts = {
        "# Plan\n\nfirst line\nsecond line\n",
        "# Plan\n\nfirst line changed\nsecond line\nthird line\n",
        "# Plan\n\n\nsecond line\nthird line\n  \nfourth\n",
        "---\nupdated: 5\ntitle: P\n---\n# Plan\nsecond line\nfourth\nfifth\n",
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        ASSERT_TRUE(keep_version(store, "plan.md", texts[i], 1000 + 400 * i, true, {}));
    }
    std::optional<HistoryViewState> state = load_note_versions(v.app, store, v.root / "plan.md");
    ASSERT_TRUE(state);
    ASSERT_EQ(state->view.versions.size(), texts.size());
    compute_version_changes(*state, store, {"updated"});
    EXPECT_TRUE(state->changes.at(0).empty());
    for (std::size_t i = 1; i < texts.size(); ++i) {
        std::multiset<std::string> mine;
        for (const DiffLine& line : state->changes.at(i))
            mine.insert((line.kind == DiffLineKind::Added ? "+" : "-") + line.text);
        const std::string before = split_front_matter(texts[i - 1], {"updated"});
        const std::string after = split_front_matter(texts[i], {"updated"});
        EXPECT_EQ(mine, diff_oracle(v.root, before, after)) << "version " << i;
    }
}

TEST(HistoryView, TheNewestTwentyThenThirtyMoreKeptWhileTheListStands) {
    testing_app::TempVault v("tavrik-history");
    const HistoryStore store = HistoryStore::open(v.app.fs, "desk");
    for (int i = 0; i < 25; ++i) ASSERT_TRUE(keep_version(store, "a.md", "v" + std::to_string(i) + "\n", 1000 + 300 * i, false, {}));
    const stdfs::path note = v.root / "a.md";
    std::optional<HistoryViewState> state = load_note_versions(v.app, store, note);
    ASSERT_TRUE(state);
    std::vector<std::size_t> listed = listed_versions(*state);
    ASSERT_EQ(listed.size(), 20u);
    EXPECT_EQ(listed.front(), 24u);
    EXPECT_EQ(listed.back(), 5u);
    show_more_versions(*state);
    EXPECT_EQ(listed_versions(*state).size(), 25u);
    // Handed back and taken again with the same list: the shown count and the read texts stay;
    // while taken, the state is out of the kept ones.
    compute_version_changes(*state, store, {});
    const std::size_t texts = state->view.cache.size();
    ASSERT_GT(texts, 0u);
    cache_history_state(v.app, note.string(), std::move(*state));
    state = load_note_versions(v.app, store, note);
    EXPECT_TRUE(history_views(v.app).version_views.empty());
    EXPECT_EQ(state->shown, 50u);
    EXPECT_EQ(state->view.cache.size(), texts);
    cache_history_state(v.app, note.string(), std::move(*state));
    // A new version starts afresh.
    ASSERT_TRUE(keep_version(store, "a.md", "new\n", 100000, false, {}));
    state = load_note_versions(v.app, store, note);
    EXPECT_EQ(state->shown, kVersionsFirstShown);
    EXPECT_EQ(state->view.versions.size(), 26u);
    EXPECT_TRUE(state->view.cache.empty());
    // Outside the vault there is nothing to show.
    EXPECT_FALSE(load_note_versions(v.app, store, "/elsewhere/a.md"));
}

HistoryViewState with_texts(std::size_t texts, std::uint64_t first_time) {
    HistoryViewState state;
    VersionEntry entry;
    entry.time = first_time;
    state.view.versions.push_back(entry);
    for (std::size_t i = 0; i < texts; ++i) state.view.cache[i] = "text";
    return state;
}

TEST(HistoryView, HandedBackStatesAreBounded) {
    testing_app::TempVault v("tavrik-history-kept");
    auto& kept = history_views(v.app).version_views;
    const auto hand_back = [&](int note, std::size_t texts = 0) {
        cache_history_state(v.app, "/v/" + std::to_string(note) + ".md", with_texts(texts, note));
    };
    // Seven kept, an eighth makes eight; a ninth empties the map and stays alone.
    for (int n = 1; n <= 8; ++n) hand_back(n);
    EXPECT_EQ(kept.size(), 8u);
    hand_back(9);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept.contains("/v/9.md"));

    // With eight kept, even a path among them empties the map first.
    kept.clear();
    for (int n = 1; n <= 8; ++n) hand_back(n);
    hand_back(3);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept.contains("/v/3.md"));

    // The same path again replaces the state.
    cache_history_state(v.app, "/v/3.md", with_texts(0, 77));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.at("/v/3.md").view.versions.at(0).time, 77u);

    // 400 read texts are kept; 401 go, the version list stays.
    struct Case {
        std::size_t texts, kept;
    };
    for (const Case c : {Case{400, 400}, Case{401, 0}, Case{0, 0}}) {
        kept.clear();
        hand_back(1, c.texts);
        EXPECT_EQ(kept.at("/v/1.md").view.cache.size(), c.kept) << c.texts;
        EXPECT_EQ(kept.at("/v/1.md").view.versions.size(), 1u) << c.texts;
    }
}

}  // namespace
}  // namespace tavrik
