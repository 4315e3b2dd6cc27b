// The text-search corpus and its worker: what is read, what is left to the index, what is sent;
// and the link counts the stage gives the search for the score.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "app/frame/regions/palette_stage.h"
#include "app/frame/regions/regions_state.h"
#include "app/frame/regions/search_corpus.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/process/vault/index_copy.h"
#include "app/process/vault/rescan.h"
#include "app/vaults/opening/open_vault.h"
#include "core/search/tests/given_link_counts.h"
#include "core/vault/index_queries.h"
#include "core/vault/tests/index_rows_check.h"
#include "core/vault/state_writer.h"
#include "core/vault/vault_tree.h"
#include "core/search/search_run.h"
#include "core/search/search_section.h"
#include "fs/disk_fs.h"
#include "fs/mem_fs.h"

namespace tavrik {
namespace {

struct Vault {
    std::shared_ptr<MemFs> fs = std::make_shared<MemFs>("/v");
    std::vector<std::filesystem::path> notes = {"/v/a.md", "/v/sub/b.md", "/elsewhere/c.md"};
    Vault() {
        EXPECT_TRUE(fs->write("a.md", "alpha"));
        EXPECT_TRUE(fs->create_dir_all("sub"));
        EXPECT_TRUE(fs->write("sub/b.md", "beta"));
    }
    std::shared_ptr<const std::vector<PaletteNote>> listed() const {
        auto out = std::make_shared<std::vector<PaletteNote>>();
        for (const auto& note : notes) out->push_back({note.native(), note.stem().native()});
        return out;
    }
};

std::vector<std::string> read_paths(const SearchScanResult& corpus) {
    std::vector<std::string> out;
    for (const auto& [path, entry] : corpus.entries) out.push_back(path);
    return out;
}

TEST(SearchCorpus, ReadsTheVaultsNotesThenOnlyWhatChanged) {
    Vault v;
    SearchIndex index;
    SearchScanResult first = build_search_corpus(*v.fs, v.notes, search_scan_basis(index), 4);
    // A note outside the vault is listed but never read.
    EXPECT_EQ(read_paths(first), (std::vector<std::string>{"/v/a.md", "/v/sub/b.md"}));
    EXPECT_EQ(first.paths.size(), 3u);
    index.apply_scan(std::move(first));
    ASSERT_TRUE(index.find("/v/a.md"));
    EXPECT_EQ(index.find("/v/a.md")->text, "alpha");

    ASSERT_TRUE(v.fs->write("sub/b.md", "beta, changed"));
    SearchScanResult second = build_search_corpus(*v.fs, v.notes, search_scan_basis(index), 4);
    EXPECT_EQ(read_paths(second), (std::vector<std::string>{"/v/sub/b.md"}));
    // Taking the basis leaves the index as it was.
    EXPECT_EQ(index.entries().size(), 2u);
    index.apply_scan(std::move(second));
    EXPECT_EQ(index.find("/v/a.md")->text, "alpha");
    EXPECT_EQ(index.find("/v/sub/b.md")->text, "beta, changed");

    // A note no longer listed leaves the index.
    index.apply_scan(build_search_corpus(*v.fs, {"/v/sub/b.md"}, search_scan_basis(index), 4));
    EXPECT_FALSE(index.find("/v/a.md"));
}

TEST(SearchCorpus, TheWorkerSendsOnceAndLetsGoOfTheFileSystem) {
    Vault v;
    auto [sender, receiver] = make_channel<SearchScanResult>();
    std::thread(search_job, SearchJobStart{v.fs, v.listed(), ScanBasis{}}, std::move(sender), nullptr).join();
    EXPECT_EQ(v.fs.use_count(), 1);
    Received<SearchScanResult> got = receiver.try_recv();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got.value->entries.size(), 2u);
    EXPECT_TRUE(receiver.try_recv().disconnected());
}

TEST(SearchCorpus, AWorkerWhoseReceiverIsGoneEndsQuietly) {
    Vault v;
    auto [sender, receiver] = make_channel<SearchScanResult>();
    { Receiver<SearchScanResult> dropped = std::move(receiver); }
    std::thread(search_job, SearchJobStart{v.fs, v.listed(), ScanBasis{}}, std::move(sender), nullptr).join();
    EXPECT_EQ(v.fs.use_count(), 1);
}

// The worker answers the asked query's first hits from what it read, before the corpus goes;
// a closed search (an empty ask) has none.
TEST(SearchCorpus, TheWorkerAnswersTheAskedQuerysFirstHitsBeforeSendingTheCorpus) {
    const struct {
        const char* query;
        std::vector<std::string> hits;  // none when no answer is wanted
    } cases[] = {{"alpha", {"/v/a.md"}}, {"nowhere", {}}, {"", {}}};
    for (const auto& c : cases) {
        Vault v;
        auto ahead = std::make_shared<SearchAhead>();
        ahead->ask({c.query, std::string("/v"), 6});
        auto [sender, receiver] = make_channel<SearchScanResult>();
        std::thread(search_job, SearchJobStart{v.fs, v.listed(), ScanBasis{}, {}, ahead}, std::move(sender), nullptr)
            .join();
        std::optional<SearchAhead::Answer> answer = ahead->take_answer();
        EXPECT_EQ(answer.has_value(), *c.query != '\0') << c.query;
        if (answer) {
            EXPECT_EQ(answer->query, c.query);
            std::vector<std::string> paths;
            for (const auto& hit : answer->hits.hits) paths.push_back(hit.path);
            EXPECT_EQ(paths, c.hits) << c.query;
        }
        EXPECT_TRUE(receiver.try_recv().has_value()) << c.query;
    }
}

// A key typed while the worker checks the corpus starts the check over for the new query; a
// closing, or a window no longer waiting, ends it with no answer.
TEST(SearchCorpus, AKeyOrAClosingWhileTheFirstHitsAreCheckedAnswersTheNewQueryOrNothing) {
    SearchScanResult corpus;
    for (std::size_t i = 0; i < 4 * kScanHitsPart; ++i) {
        const std::string path = "/v/n" + std::to_string(i) + ".md";
        const std::string text = i % 50 == 0 ? "a rare word and a beta\n" : i % 3 == 0 ? "beta\n" : "alpha\n";
        corpus.entries.emplace_back(path, build_search_entry(path, EntryText(text), std::nullopt, nullptr));
    }
    enum class Midway { key, close, gone };
    for (Midway midway : {Midway::key, Midway::close, Midway::gone}) {
        SearchAhead ahead;
        ahead.ask({"rare", std::nullopt, 100});
        int asked = 0;
        // Asked before each query and each of its rounds: the third is in the middle of "rare".
        const auto gone = [&] {
            if (++asked < 3) return false;
            if (asked == 3 && midway == Midway::key) ahead.ask({"beta", std::nullopt, 6});
            if (asked == 3 && midway == Midway::close) ahead.ask({});
            return midway == Midway::gone;
        };
        const bool answered = answer_first_hits(corpus, ahead, 1, gone);
        std::optional<SearchAhead::Answer> answer = ahead.take_answer();
        EXPECT_EQ(answered, midway == Midway::key);
        EXPECT_EQ(answer.has_value(), midway == Midway::key);
        EXPECT_GE(asked, 3);
        if (!answer) continue;
        EXPECT_EQ(answer->query, "beta");
        const std::optional<ScanHits> want = scan_first_hits(corpus.entries, "beta", std::nullopt, 6, 1, {});
        ASSERT_TRUE(want);
        ASSERT_EQ(answer->hits.hits.size(), 6u);
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(answer->hits.hits[i].path, want->hits[i].path);
    }
}

// While the notes are read, a part just read answers the first hits when it holds as many as
// the ask wants, once for that ask; a new key asks again.
TEST(SearchCorpus, APartJustReadAnswersTheFirstHitsOnceWhenItHoldsEnough) {
    std::vector<std::pair<std::string, SearchEntry>> part;
    for (int i = 0; i < 20; ++i) {
        const std::string path = "/v/n" + std::to_string(i) + ".md";
        const std::string text = i < 3 ? "rare and common\n" : "common\n";
        part.emplace_back(path, build_search_entry(path, EntryText(text), std::nullopt, nullptr));
    }
    const struct {
        const char* query;
        std::size_t limit;
        bool answers;
    } cases[] = {{"common", 6, true}, {"rare", 3, true}, {"rare", 6, false}, {"nowhere", 6, false}, {"", 6, false}};
    for (const auto& c : cases) {
        SearchAhead ahead;
        ahead.ask({c.query, std::nullopt, c.limit});
        EXPECT_EQ(first_hits_in_part(part, ahead), c.answers) << c.query << " " << c.limit;
        std::optional<SearchAhead::Answer> answer = ahead.take_answer();
        ASSERT_EQ(answer.has_value(), c.answers) << c.query;
        if (!answer) continue;
        EXPECT_FALSE(answer->whole);
        EXPECT_EQ(answer->hits.hits.size(), c.limit);
        // Another part finds nothing more to answer for the same ask; a new key asks again.
        EXPECT_FALSE(first_hits_in_part(part, ahead));
        EXPECT_FALSE(ahead.take_answer());
        ahead.ask({"common", std::nullopt, 2});
        EXPECT_TRUE(first_hits_in_part(part, ahead));
    }
}

// The parts of a first read checked as they were read give the matches a check of the whole
// corpus gives; a part checked for an earlier ask, or not at all, is checked again, and parts
// that don't make up the corpus leave it to a check of its own.
TEST(SearchCorpus, PartsCheckedAsTheyWereReadMatchWhatTheWholeCorpusMatches) {
    // Five parts' worth; the fourth read none (its notes were the index's already).
    const std::vector<std::size_t> sizes = {kScanPart, kScanPart, kScanPart, 0, 40};
    SearchScanResult corpus;
    for (std::size_t i = 0; i < 3 * kScanPart + 40; ++i) {
        const std::string path = "/v/n" + std::to_string(i) + ".md";
        const std::string text = i % 7 == 0 ? "beta alpha alpha\n" : i % 3 == 0 ? "beta\n" : "alpha\n";
        corpus.entries.emplace_back(path, build_search_entry(path, EntryText(text), std::nullopt, nullptr));
    }
    const auto part = [&](std::size_t p) {
        std::size_t from = 0;
        for (std::size_t q = 0; q < p; ++q) from += sizes[q];
        return ScanEntries(corpus.entries).subspan(from, sizes[p]);
    };
    const auto same = [](const std::vector<ScanMatch>& a, const std::vector<ScanMatch>& b) {
        return std::ranges::equal(a, b, [](const ScanMatch& x, const ScanMatch& y) {
            return x.at == y.at && x.score == y.score && x.matches == y.matches;
        });
    };
    const SearchQuery alpha = parse_query("alpha");
    const std::vector<ScanMatch> whole = *match_scan_entries(corpus.entries, alpha, std::nullopt, 1, [] { return false; });
    ASSERT_GT(whole.size(), 500u);
    enum class Case { all_now, some_for_an_earlier_ask, one_unchecked, parts_short };
    for (Case c : {Case::all_now, Case::some_for_an_earlier_ask, Case::one_unchecked, Case::parts_short}) {
        SearchAhead ahead;
        std::vector<PartMatches> parts(sizes.size());
        if (c == Case::some_for_an_earlier_ask) {
            ahead.ask({"beta", std::nullopt, 6});
            for (std::size_t p : {0u, 2u}) match_part_as_read(part(p), ahead, parts[p]);
        }
        ahead.ask({"alpha", std::nullopt, 6});
        for (std::size_t p = 0; p < sizes.size(); ++p) {
            if (parts[p].serial != 0 || (c == Case::one_unchecked && p == 1)) {
                parts[p].entries = sizes[p];
                continue;
            }
            match_part_as_read(part(p), ahead, parts[p]);
        }
        if (c == Case::parts_short) parts.pop_back();
        EXPECT_EQ(parts_matched_for(parts, ahead.serial()), c == Case::all_now || c == Case::parts_short)
            << static_cast<int>(c);
        int rounds = 0;
        std::optional<std::vector<ScanMatch>> found = corpus_matches(
            corpus.entries, parts, ahead.serial(), alpha, std::nullopt, 2, [] { return false; }, [&] { ++rounds; });
        ASSERT_TRUE(found) << static_cast<int>(c);
        EXPECT_TRUE(same(*found, whole)) << static_cast<int>(c);
        // Only what was left is checked again: nothing, when every part was checked for the ask.
        EXPECT_EQ(rounds == 0, c == Case::all_now) << static_cast<int>(c);
        // A stop ends a check of what is left with nothing.
        if (c == Case::some_for_an_earlier_ask) {
            EXPECT_FALSE(corpus_matches(corpus.entries, parts, ahead.serial(), alpha, std::nullopt, 2, [] { return true; }));
        }
    }
}

// A key typed after the worker answered another query: the frame looks for the new query's
// first hits in the entries it has not yet taken in, once for that query.
TEST(SearchCorpus, AQueryTypedAfterTheWorkersAnswerFindsFirstHitsInWhatIsLeftToTakeIn) {
    Vault v;
    App app;
    app.fs = v.fs;
    app.palette.emplace();
    app.palette->query = "/beta";
    RegionsState& state = regions_state(app);
    state.corpus_intake = ScanIntake{.result = build_search_corpus(*v.fs, v.notes, ScanBasis{}, 4)};
    state.corpus_vault = app.vault_serial;
    state.corpus_stale = false;
    state.corpus_first_hits = SearchAhead::Answer{"bet", {}};  // the worker's, for the query before
    refresh_corpus_stage(app, 0.0);
    ASSERT_TRUE(state.corpus_first_hits);
    EXPECT_EQ(state.corpus_first_hits->query, "beta");
    ASSERT_EQ(state.corpus_first_hits->hits.hits.size(), 1u);
    EXPECT_EQ(state.corpus_first_hits->hits.hits[0].path, "/v/sub/b.md");
    EXPECT_EQ(state.corpus_first_hits_tried, "beta");
}

VaultTreeNode file(const std::string& path, bool unreadable = false) {
    VaultTreeNode node;
    node.path = path;
    node.name = std::filesystem::path(path).stem().native();
    node.unreadable = unreadable;
    return node;
}

VaultTreeNode folder(const std::string& path, std::vector<VaultTreeNode> children) {
    VaultTreeNode node;
    node.path = path;
    node.name = std::filesystem::path(path).filename().native();
    node.children = std::move(children);
    return node;
}

std::vector<std::string> listed_in_slices(const std::vector<VaultTreeNode>& nodes, std::size_t budget) {
    NoteListing listing;
    for (int calls = 0; calls < 1000; ++calls) {
        if (continue_note_listing(nodes, listing, budget)) return listing.paths;
    }
    ADD_FAILURE() << "the listing never ended";
    return {};
}

// The corpus stage lists a large vault's notes a slice a frame: whatever the slice, the list
// is the tree's notes in the tree's order, as a whole listing gives them.
TEST(SearchCorpus, NotesListedASliceAtATimeAreTheTreesNotesInTreeOrder) {
    const std::vector<VaultTreeNode> tree = {
        folder("/v/Empty", {}),
        file("/v/a.md"),
        folder("/v/Deep", {folder("/v/Deep/Deeper", {file("/v/Deep/Deeper/x.md"), folder("/v/Deep/Deeper/None", {})}),
                           file("/v/Deep/b.markdown"), file("/v/Deep/pic.png")}),
        file("/v/pipe.md", true),
        file("/v/board.canvas"),
        folder("/v/Last", {file("/v/Last/c.txt")}),
        file("/v/z.md"),
    };
    std::vector<std::string> whole;
    for (const VaultTreeNode* node : note_nodes(tree)) whole.push_back(node->path.native());
    ASSERT_EQ(whole, (std::vector<std::string>{"/v/a.md", "/v/Deep/Deeper/x.md", "/v/Deep/b.markdown", "/v/Last/c.txt",
                                               "/v/z.md"}));
    for (std::size_t budget : {1u, 2u, 3u, 5u, 1000u}) EXPECT_EQ(listed_in_slices(tree, budget), whole) << budget;
    EXPECT_TRUE(listed_in_slices({}, 1).empty());

    // A tree that lost the folder being walked ends the walk in bounds, with what is still there.
    NoteListing listing;
    EXPECT_FALSE(continue_note_listing(tree, listing, 4));  // inside Deep/Deeper by now
    const std::vector<VaultTreeNode> shrunk = {file("/v/a.md"), file("/v/b.md")};
    for (int calls = 0; calls < 10 && !continue_note_listing(shrunk, listing, 4); ++calls) {
    }
    EXPECT_TRUE(continue_note_listing(shrunk, listing, 4));
}

std::vector<std::pair<std::string, std::uint64_t>> hits(SearchIndex& index, std::string_view query);

void run_until_ready(App& app) {
    // A deadline, not a count of frames: a sanitized build on a busy machine reads slowly.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!app.corpus_ready && std::chrono::steady_clock::now() < deadline) {
        refresh_corpus_stage(app, 0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A vault larger than one frame's slice is listed over several frames, starting again when
// the tree changes under the listing; the corpus then holds every note.
TEST(SearchCorpus, ALargeVaultIsListedOverSeveralFramesAndReadWhole) {
    App app;
    auto fs = std::make_shared<MemFs>("/v");
    constexpr int kNotes = 100'000;
    for (int i = 0; i < kNotes; ++i) ASSERT_TRUE(fs->write("n" + std::to_string(i) + ".md", "word" + std::to_string(i)));
    app.fs = fs;
    app.tree = read_vault_tree(*fs);
    app.corpus_wanted = true;
    refresh_corpus_stage(app, 0.0);
    RegionsState& state = regions_state(app);
    EXPECT_FALSE(state.corpus_rx);
    ASSERT_TRUE(state.corpus_listing);
    EXPECT_LT(state.corpus_listing->paths.size(), static_cast<std::size_t>(kNotes));
    // The tree changed: the listing starts over for it.
    app.index_generation += 1;
    refresh_corpus_stage(app, 0.0);
    ASSERT_TRUE(state.corpus_listing);
    EXPECT_EQ(state.corpus_listing->generation, app.index_generation);
    run_until_ready(app);
    ASSERT_TRUE(app.corpus_ready);
    EXPECT_FALSE(state.corpus_listing);
    EXPECT_EQ(app.search.entries().size(), static_cast<std::size_t>(kNotes));
    EXPECT_EQ(hits(app.search, "word99999"), (std::vector<std::pair<std::string, std::uint64_t>>{{"/v/n99999.md", 1}}));
}

// The search ranks with the notes' index's own link counts, taken as they are (nothing counted
// again), and the worker answers the whole query of a first corpus with them.
TEST(SearchCorpus, TheSearchRanksWithTheIndexsLinkCounts) {
    testing_app::TempVault v("tavrik-corpus");
    v.note("Tea.md", "# Tea\n");
    v.note("a.md", "[[Tea]] and [[tea#Brewing]] and `[[Coffee]]`\n");
    v.note("b.md", "[[Tea|the leaf]]\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    v.app.palette.emplace();
    v.app.palette->query = "/leaf";
    for (int i = 0; i < 500 && !v.app.corpus_ready; ++i) {
        refresh_corpus_stage(v.app, 0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_TRUE(v.app.corpus_ready);
    // Each note counts once per name it links to; a link in code is none.
    EXPECT_EQ(v.app.search.link_counts().count("tea"), 2u);
    EXPECT_EQ(v.app.search.link_counts().size(), 1u);
    EXPECT_EQ(inbound_disagreement(v.app.search.link_counts(), walked_inbound_counts(v.app.index)), "");
    // The worker answered the whole query with them.
    ASSERT_TRUE(regions_state(v.app).corpus_answer.has_value());
    EXPECT_TRUE(regions_state(v.app).corpus_answer->whole);
}

// Reads the corpus again and waits, with a deadline, until it is in.
void read_corpus_again(App& app) {
    app.corpus_wanted = true;
    RegionsState& state = regions_state(app);
    state.corpus_stale = true;
    refresh_corpus_stage(app, 0.0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((state.corpus_rx || state.corpus_intake) && std::chrono::steady_clock::now() < deadline) {
        refresh_corpus_stage(app, 0.0);
        std::this_thread::yield();
    }
    EXPECT_FALSE(state.corpus_rx || state.corpus_intake);
}

// The search takes the index's counts again only once the index changed since it took them:
// taking them drops the search's kept result.
TEST(SearchCorpus, TheLinkCountsAreTakenAgainOnlyForAChangedIndex) {
    testing_app::TempVault v("tavrik-corpus-recount");
    v.note("Tea.md", "# Tea\n");
    v.note("a.md", "[[Tea]]\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    v.app.corpus_wanted = true;
    run_until_ready(v.app);
    ASSERT_TRUE(v.app.corpus_ready);
    EXPECT_EQ(v.app.search.link_counts().count("tea"), 1u);

    // Counts only taking the index's again would replace.
    (void)v.app.search.set_link_counts(given_link_counts({{"tea", 1}, {"unchanged", 7}}));
    read_corpus_again(v.app);
    EXPECT_EQ(v.app.search.link_counts().count("unchanged"), 7u);

    v.note("b.md", "[[Tea]] and [[Coffee]]\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    read_corpus_again(v.app);
    EXPECT_EQ(v.app.search.link_counts().count("unchanged"), 0u);
    EXPECT_EQ(v.app.search.link_counts().count("tea"), 2u);
    EXPECT_EQ(v.app.search.link_counts().count("coffee"), 1u);
    const SearchResults coffee = search_vault_on(v.app.search, std::nullopt, "coffee", 10, 1);
    ASSERT_EQ(coffee.size(), 1u);
    EXPECT_EQ(coffee[0].path, (v.root / "b.md").native());
}

std::vector<std::string> paths_of(const SearchResults& results) {
    std::vector<std::string> out;
    for (const auto& hit : results) out.push_back(hit.path);
    return out;
}

// With the palette open on a text query, the worker answers the whole query from the notes it
// read, ranked with the link counts it was started with: the index's own answer, links included. Not when
// the index changed meanwhile behind the stage (the worker's texts are no longer all of it), nor
// when the corpus is only the notes that changed since the last read.
TEST(SearchCorpus, TheWorkersWholeAnswerIsTheIndexsAnswerWhileTheIndexIsTheCorpus) {
    enum class Case { fresh, changed_elsewhere, read_again };
    for (Case c : {Case::fresh, Case::changed_elsewhere, Case::read_again}) {
        testing_app::TempVault v("tavrik-corpus-answer");
        v.note("Tea.md", "# Tea\n");
        v.note("a.md", "tea [[Tea]] and [[Lantern]]\n");
        v.note("b.md", "tea and [[Lantern]]\n");
        v.note("c.md", "tea\n");
        v.note("Lantern.md", "tea by the lantern\n");
        rescan_vault(v.app, std::nullopt, std::nullopt, 0);
        RegionsState& state = regions_state(v.app);
        if (c == Case::read_again) {
            v.app.corpus_wanted = true;
            run_until_ready(v.app);
            ASSERT_TRUE(v.app.corpus_ready);
            v.note("c.md", "tea, changed\n");
            state.corpus_stale = true;
        }
        v.app.palette.emplace();
        v.app.palette->query = "/tea";
        refresh_corpus_stage(v.app, 0.0);
        // The job started; on a busy machine its few notes may have been read, answered and taken
        // in within that one frame.
        const bool underway = state.corpus_rx || state.corpus_intake;
        ASSERT_TRUE(underway || (v.app.corpus_ready && !state.corpus_stale));
        // A save the stage did not make, before the worker's answer landed (or, taken in, after).
        if (c == Case::changed_elsewhere) v.app.search.update_note((v.root / "c.md").native(), "tea\n", false);
        if (underway) v.app.corpus_ready = false;
        run_until_ready(v.app);
        refresh_corpus_stage(v.app, 0.0);  // the frame after, which looks at the index's changes
        ASSERT_TRUE(v.app.corpus_ready);
        EXPECT_FALSE(state.corpus_ahead);
        const std::vector<std::string> want = paths_of(search_vault_on(v.app.search, v.root.string(), "tea", 6, 1));
        ASSERT_EQ(want.size(), 5u);
        ASSERT_EQ(state.corpus_answer.has_value(), c == Case::fresh) << static_cast<int>(c);
        if (!state.corpus_answer) continue;
        EXPECT_EQ(state.corpus_answer->query, "tea");
        EXPECT_TRUE(state.corpus_answer->whole);
        EXPECT_EQ(paths_of(state.corpus_answer->hits.hits), want);
        // The links lift Lantern over a.md, which holds the word twice.
        EXPECT_EQ(want[1], (v.root / "Lantern.md").native());
        // A change to the index since goes with it; so does closing the palette.
        v.app.search.update_note((v.root / "b.md").native(), "no longer\n", false);
        refresh_corpus_stage(v.app, 0.0);
        EXPECT_FALSE(state.corpus_answer);
    }
}

// A corpus still being taken in when another vault opened puts nothing of the first vault into
// the second's index; the second's corpus is read afresh.
TEST(SearchCorpus, ACorpusTakenInForAnotherVaultIsLetGo) {
    Vault v;
    App app;
    app.fs = std::make_shared<MemFs>("/w");
    RegionsState& state = regions_state(app);
    state.corpus_intake = ScanIntake{.result = build_search_corpus(*v.fs, v.notes, ScanBasis{}, 4)};
    state.corpus_vault = app.vault_serial + 1;  // read for a vault closed since
    state.corpus_stale = false;
    refresh_corpus_stage(app, 0.0);
    EXPECT_FALSE(state.corpus_intake);
    EXPECT_TRUE(app.search.entries().empty());
    EXPECT_TRUE(state.corpus_stale);
    EXPECT_FALSE(app.corpus_ready);
}

std::vector<std::pair<std::string, std::uint64_t>> hits(SearchIndex& index, std::string_view query) {
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const auto& hit : search_vault_on(index, std::nullopt, query, 100, 1)) out.emplace_back(hit.path, hit.match_count);
    return out;
}

TEST(SearchCorpus, TheStagesCorpusFindsWhatAWholeBuildFindsAndLetsGoOfItsStart) {
    testing_app::TempVault v("tavrik-corpus-shared");
    v.note("Tea.md", "# Tea\nGreen tea and black tea.\n");
    v.note("Lantern.md", "A lantern by the tea house.\n");
    v.note("Coffee.md", "No tea here, only coffee.\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    SearchIndex whole;
    DiskFs fs(v.root);
    whole.build(fs, v.app.tree);
    // Filters kept from an index file, stale for Tea.md: the corpus computes its own.
    StoredFilters stored;
    stored[path_key((v.root / "Tea.md").native())] = StoredFilter{EntryTime{1, 1}, {~std::uint64_t{0}}};
    v.app.search.set_stored_filters(std::move(stored));
    std::weak_ptr<const StoredFilters> kept = v.app.search.stored_filters();
    v.app.corpus_wanted = true;
    run_until_ready(v.app);
    ASSERT_TRUE(v.app.corpus_ready);
    for (std::string_view query : {"tea", "lantern", "coffee", "\"black tea\"", "nothing"})
        EXPECT_EQ(hits(v.app.search, query), hits(whole, query)) << query;
    // What the worker started from is gone: the stored filters, and its share of the notes list.
    // The stage frees them on a thread of its own, so they go soon after, not at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((!kept.expired() || regions_state(v.app).palette_notes.use_count() > 1) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(kept.expired());
    EXPECT_LE(regions_state(v.app).palette_notes.use_count(), 1);
    EXPECT_EQ(v.app.search.entry_times().size(), 3u);
}

// A large vault's index file keeps its search filters in a body of their own; the first corpus
// after the next opening starts from them: a note unchanged on disk since takes its stored
// filter (here one made to pass every test) rather than computing it again.
TEST(SearchCorpus, TheFirstCorpusAfterAnOpeningTakesTheFiltersKeptApart) {
    testing_app::TempHomes homes;
    const std::filesystem::path root = homes.root / "Large";
    std::filesystem::create_directories(root);
    constexpr std::size_t kNotes = 3000;
    for (std::size_t i = 0; i < kNotes; ++i)
        testing_app::write_file(root / ("n" + std::to_string(i) + ".md"), "alpha text " + std::to_string(i));
    const std::string marked = (root / "n7.md").native();
    const std::vector<std::uint64_t> every_bit{~std::uint64_t{0}};
    {
        App app;
        app.persists = true;
        app.vault_path = root;
        app.fs = std::make_shared<DiskFs>(root);
        app.search.build(*app.fs, read_vault_tree(*app.fs));
        SearchEntry entry = *app.search.find(marked);
        entry.filter.words = every_bit;
        app.search.put_entry(marked, std::move(entry));
        app.index.dirty = true;
        save_index(app);
        wait_for_state_writes();
    }
    ASSERT_TRUE(std::filesystem::exists(std::get<std::filesystem::path>(index_body_path(root, SEARCH_SECTION_ID, true))));

    App again;
    again.persists = true;
    open_vault(again, root, std::make_shared<DiskFs>(root), 0.0);
    ASSERT_TRUE(again.search.stored_filters_reader());
    again.corpus_wanted = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!again.corpus_ready && std::chrono::steady_clock::now() < deadline) {
        refresh_corpus_stage(again, 0.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(again.corpus_ready);
    EXPECT_EQ(again.search.entries().size(), kNotes);
    ASSERT_TRUE(again.search.find(marked));
    EXPECT_EQ(again.search.find(marked)->filter, TrigramFilter{.words = every_bit});
    // A folder vault's texts and filters are kept in the paged store, out of the heap.
    ASSERT_TRUE(again.search.text_store());
    EXPECT_TRUE(again.search.find(marked)->text.stored());
    EXPECT_TRUE(again.search.find(marked)->filter.words.empty());
    EXPECT_NE(again.search.find((root / "n8.md").native())->filter, TrigramFilter{.words = every_bit});
    EXPECT_EQ(hits(again.search, "\"text 2999\""), (std::vector<std::pair<std::string, std::uint64_t>>{{(root / "n2999.md").native(), 1}}));
    EXPECT_FALSE(again.search.stored_filters_reader());
}

// The palette opened on a text search, and its corpus read.
void open_text_search(App& app, const char* query, double now) {
    app.palette = PaletteState{};
    app.palette->query = query;
    refresh_corpus_stage(app, now);
    run_until_ready(app);
}

// A note another program writes while the text search is open is found once the vault is read
// again, without closing the search: the corpus follows the index, at most once a second.
TEST(SearchCorpus, ANoteWrittenWhileTheSearchIsOpenIsFound) {
    testing_app::TempVault v("tavrik-corpus-open");
    v.note("Tea.md", "tea\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    open_text_search(v.app, "/zebra", 10.0);
    ASSERT_TRUE(v.app.corpus_ready);
    EXPECT_TRUE(hits(v.app.search, "zebra").empty());

    v.note("Zoo.md", "a zebra\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    refresh_corpus_stage(v.app, 10.5);  // too soon after the last read
    EXPECT_TRUE(hits(v.app.search, "zebra").empty());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (hits(v.app.search, "zebra").empty() && std::chrono::steady_clock::now() < deadline) {
        refresh_corpus_stage(v.app, 11.5);
        std::this_thread::yield();
    }
    EXPECT_EQ(hits(v.app.search, "zebra").size(), 1u);
}

TEST(SearchCorpus, ClosingTheSearchLetsGoOfItsHits) {
    testing_app::TempVault v("tavrik-corpus-closed");
    v.note("Tea.md", "tea\n");
    rescan_vault(v.app, std::nullopt, std::nullopt, 0);
    open_text_search(v.app, "/tea", 0.0);
    ASSERT_TRUE(v.app.corpus_ready);
    v.app.search.store_cached_result(CachedResult{{"tea"}, {}});
    refresh_corpus_stage(v.app, 0.0);
    EXPECT_TRUE(v.app.search.cached_result());  // still searching
    v.app.palette.reset();
    refresh_corpus_stage(v.app, 0.0);
    EXPECT_FALSE(v.app.search.cached_result());
    // The notes stay searchable.
    EXPECT_EQ(hits(v.app.search, "tea").size(), 1u);
}

}  // namespace
}  // namespace tavrik
