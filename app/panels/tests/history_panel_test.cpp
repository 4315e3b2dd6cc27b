// The history side panel as a user meets it: the versions of the note in front newest first with
// what each changed, more on request, and a click that opens the compare view on that version.
#include "app/panels/history_panel.h"

#include <gtest/gtest.h>

#include "app/notes/documents/note_tabs.h"
#include "app/notes/documents/tests/temp_vault.h"
#include "app/notes/documents/keep_version.h"
#include "app/notes/documents/save_document.h"
#include "core/dates/dates.h"
#include "fs/disk_fs.h"
#include "ui/kit/harness/harness.h"
#include "ui/views/property_types/property_spec.h"

namespace tavrik {
namespace {

struct PanelVault {
    testing_app::TempVault v{"tavrik-history-panel"};
    std::size_t front = 0;
    Harness h{{.screen_size = {360, 2400}}};
    const ImRect region{0, 0, 360, 2400};
    const std::uint64_t now = 2'000'000'000;

    PanelVault(int versions) {
        const std::string text = "# Plan\n";
        v.note("Plan.md", text);
        const HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
        std::string body = text;
        for (int i = 0; i < versions; ++i) {
            body += "step " + std::to_string(i) + "\n";
            EXPECT_TRUE(keep_version(store, "Plan.md", body, now - 86400 * 30 + 400 * i, false, {}));
        }
        open_document(v.app, v.root / "Plan.md", true, {}, 0);
        front = *v.app.current_note;
    }
    void frame() { h.frame([&] { history_panel(v.app, region, front, now); }); }
    void click(std::string_view text) {
        const std::optional<ImRect> at = h.painted_rect(text);
        ASSERT_TRUE(at) << text;
        h.click(at->GetCenter(), [&] { history_panel(v.app, region, front, now); });
    }
};

std::size_t painted_count(const Harness& h, std::string_view text) {
    std::size_t n = 0;
    for (const PaintedText& t : h.painted_text()) n += t.text == text ? 1 : 0;
    return n;
}

TEST(HistoryPanel, ListsTheNewestTwentyShowsOlderOnRequestAndOpensTheCompareView) {
    PanelVault p(25);
    p.frame();
    // Each version added one line.
    EXPECT_EQ(painted_count(p.h, "+1"), 20u);
    EXPECT_FALSE(p.h.painted_rect("The note as it was first kept"));
    EXPECT_TRUE(p.h.painted_rect("5 more"));
    p.click("Show older versions");
    p.frame();
    EXPECT_TRUE(p.h.painted_rect("The note as it was first kept"));
    EXPECT_EQ(painted_count(p.h, "+1"), 24u);
    EXPECT_FALSE(p.h.painted_rect("Show older versions"));

    // A click on a version's row picks that version for the compare view, and the row shows it.
    const std::vector<VersionEntry> versions = history_views(p.v.app).version_views.begin()->second.view.versions;
    ASSERT_EQ(versions.size(), 25u);
    const std::string label = version_time_label(versions[3].time, day_labels(p.now));
    p.click(label);
    ASSERT_TRUE(p.v.app.version_compare);
    EXPECT_EQ(p.v.app.version_compare->note, p.v.root / "Plan.md");
    EXPECT_EQ(p.v.app.version_compare->object, versions[3].object);
    EXPECT_EQ(p.v.app.version_compare->time, versions[3].time);
    EXPECT_EQ(p.v.app.version_compare->mode, CompareMode::AgainstBefore);
    // The note's state was handed back: one kept, with its shown count.
    ASSERT_EQ(history_views(p.v.app).version_views.size(), 1u);
    EXPECT_EQ(history_views(p.v.app).version_views.begin()->second.shown, kVersionsFirstShown + kVersionsMoreStep);
}

TEST(HistoryPanel, TheNewestRowIsTheSameAsNowOnlyWhenItsTextIs) {
    HistoryViewState state;
    for (std::uint64_t t : {100, 200}) {
        VersionEntry entry;
        entry.time = t;
        state.view.versions.push_back(entry);
    }
    state.view.cache[0] = "older";
    state.view.cache[1] = "newest";
    std::vector<HistoryRow> rows = history_rows(state, "newest");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].first);
    EXPECT_FALSE(rows[0].same_as_now);
    EXPECT_TRUE(rows[1].same_as_now);
    EXPECT_FALSE(history_rows(state, "changed since")[1].same_as_now);
    state.view.cache.erase(1);
    EXPECT_FALSE(history_rows(state, "newest")[1].same_as_now) << "its text isn't read yet";

    HistoryViewState single;
    VersionEntry only;
    single.view.versions.push_back(only);
    single.view.cache[0] = "now";
    rows = history_rows(single, "now");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].first && rows[0].same_as_now);
}

// The saves stamp "updated:", which versions are compared without: the newest version is the
// note now, and the stamp and the block it makes count no changed lines.
TEST(HistoryPanel, TheNewestVersionIsNowThoughTheSavesStampedIt) {
    testing_app::TempVault v{"tavrik-history-now"};
    v.app.settings.suggested_properties = parse_property_specs(kDefaultPropertySpecs);
    v.note("Plan.md", "# Plan\n");
    open_document(v.app, v.root / "Plan.md", true, {}, 0);
    Document& doc = v.app.notes[0].editor.doc;
    const auto type_at_end = [&](const char* text) {
        doc.set_selection(Selection::caret(doc.len_chars()));
        doc.insert_text(text);
    };
    for (const char* stamp : {"first", "second"}) {
        v.app.settings.timestamp_format = stamp;
        type_at_end("line\n");
        ASSERT_EQ(save_document(v.app, 0, true, 0), std::nullopt);
    }
    ASSERT_EQ(doc.rope().to_string(), "---\nupdated: second\n---\n# Plan\nline\nline\n");
    Harness h{{.screen_size = {360, 1200}}};
    const ImRect region{0, 0, 360, 1200};
    const auto frame = [&] { h.frame([&] { history_panel(v.app, region, 0, 2'000'000'000); }); };
    frame();
    EXPECT_TRUE(h.painted_rect("VERSIONS  \u00b7  3"));
    EXPECT_EQ(painted_count(h, "Now"), 1u);
    EXPECT_EQ(painted_count(h, "+1"), 2u) << "each save added one line";

    // Typed since: the newest version is no longer the note.
    type_at_end("more\n");
    frame();
    EXPECT_EQ(painted_count(h, "Now"), 0u);
}

// A note without versions says how they come; a file outside the vault, or open with no vault,
// says it has none.
TEST(HistoryPanel, ANoteWithoutVersionsAndAFileOutsideTheVault) {
    PanelVault p(0);
    p.frame();
    EXPECT_TRUE(p.h.painted_rect("No versions yet"));
    EXPECT_FALSE(p.h.painted_rect("No history for this file"));

    const std::filesystem::path outside = p.v.root.parent_path() / (p.v.root.filename().string() + "-outside.md");
    testing_app::write_file(outside, "# Loose\n");
    open_document(p.v.app, outside, true, {}, 0);
    ASSERT_TRUE(p.v.app.current_note);
    p.front = *p.v.app.current_note;
    p.frame();
    EXPECT_TRUE(p.h.painted_rect("No history for this file"));
    EXPECT_FALSE(p.h.painted_rect("No versions yet"));
    std::filesystem::remove(outside);

    p.v.app.vault_path.reset();
    p.frame();
    EXPECT_TRUE(p.h.painted_rect("No history for this file"));
}

struct ServerVersions final : RemoteHost {
    std::vector<RemoteVersion> versions;
    Result<RemoteDescriptor> read_descriptor(const std::filesystem::path&) override { return make_error("unused"); }
    Result<std::shared_ptr<Fs>> open(const std::filesystem::path&, const RemoteDescriptor&) override {
        return make_error("unused");
    }
    Result<std::vector<RemoteVersion>> page_versions(std::string_view) override { return versions; }
    Result<std::optional<std::string>> page_version_text(std::string_view, std::uint64_t) override {
        return std::optional<std::string>();
    }
};

TEST(HistoryPanel, ServerVersionsBecomeEntriesWithoutObjects) {
    struct Case {
        RemoteVersion version;
        std::string digest;
        std::string author;
    };
    const Case cases[] = {
        {{1'700'000'000, "Ann", 3}, "server-3", "Ann"},
        {{1'700'000'100, std::nullopt, 0}, "server-0", ""},
        {{5, "Bo", 18'446'744'073'709'551'615u}, "server-18446744073709551615", "Bo"},
    };
    std::vector<RemoteVersion> versions;
    for (const Case& c : cases) versions.push_back(c.version);
    const std::vector<VersionEntry> entries = server_version_entries(versions);
    ASSERT_EQ(entries.size(), std::size(cases));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(cases[i].digest);
        EXPECT_EQ(entries[i].digest, cases[i].digest);
        EXPECT_EQ(entries[i].device, cases[i].author);
        EXPECT_EQ(entries[i].time, cases[i].version.time);
        EXPECT_EQ(entries[i].object, "");
        EXPECT_FALSE(entries[i].parent);
    }
    EXPECT_TRUE(server_version_entries({}).empty());
}

TEST(HistoryPanel, ARemoteVaultsPageListsTheServersVersionsElseTheKeptOnes) {
    testing_app::TempVault v{"tavrik-history-remote"};
    const std::filesystem::path root = v.root / "Team.tremote";
    testing_app::write_file(root / "Plan.md", "# Plan\n");
    v.app.vault_path = root;
    v.app.fs = std::make_shared<DiskFs>(root);
    const std::uint64_t now = 2'000'000'000;
    const HistoryStore store = HistoryStore::open(v.app.fs, v.app.device_id);
    ASSERT_TRUE(keep_version(store, "Plan.md", "# Plan\n", now - 5000, false, {}));
    open_document(v.app, root / "Plan.md", true, {}, 0);
    const std::size_t front = *v.app.current_note;
    Harness h{{.screen_size = {360, 1200}}};
    const ImRect region{0, 0, 360, 1200};
    const auto frame = [&] { h.frame([&] { history_panel(v.app, region, front, now); }); };

    // This build's host has no server: the versions kept here are listed.
    frame();
    EXPECT_TRUE(h.painted_rect("VERSIONS  \u00b7  1"));

    auto server = std::make_shared<ServerVersions>();
    server->versions = {{now - 900, "Ann", 3}, {now - 600, std::nullopt, 5}, {now - 300, "Bo", 8}};
    v.app.remote_host = server;
    frame();
    EXPECT_TRUE(h.painted_rect("VERSIONS  \u00b7  3"));
    bool by_ann = false;
    for (const PaintedText& t : h.painted_text()) by_ann = by_ann || t.text.rfind("Ann \u00b7 ", 0) == 0;
    EXPECT_TRUE(by_ann) << "the author of a server version is not shown";
    // A click on a server version opens the compare view on it by the server's number.
    const std::optional<ImRect> row = h.painted_rect(version_time_label(now - 600, day_labels(now)));
    ASSERT_TRUE(row);
    h.click(row->GetCenter(), [&] { history_panel(v.app, region, front, now); });
    ASSERT_TRUE(v.app.version_compare);
    EXPECT_EQ(v.app.version_compare->server_version, 5u);
    EXPECT_EQ(v.app.version_compare->time, now - 600);
    EXPECT_EQ(v.app.version_compare->note, root / "Plan.md");
}

}  // namespace
}  // namespace tavrik
