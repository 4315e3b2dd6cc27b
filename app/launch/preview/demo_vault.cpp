#include "app/launch/preview/demo_vault.h"

#include <array>
#include <span>
#include <string>

#include "core/excalidraw/drawing_file.h"
#include "core/excalidraw/element_edits.h"
#include "core/history/history_store.h"
#include "fs/atomic_write.h"
#include "fs/disk_fs.h"
#include "shared/embedded_file.h"

namespace tavrik {

std::span<const EmbeddedFile> embedded_demo_files();

namespace {

namespace fs = std::filesystem;

// Writes the text whole; a failed write is left for the scene to find (it opens what is there).
fs::path put(const fs::path& vault, std::string_view vault_path, std::string_view text) {
    fs::path disk = vault / fs::path(std::string(vault_path));
    (void)write_file_atomic(disk, text);
    return disk;
}

fs::path put_sample(const fs::path& vault, std::string_view vault_path, std::string_view sample) {
    return put(vault, vault_path, demo_file_text(sample).value_or(std::string_view()));
}

// Five fresh shapes in the default style: three filled ones, an arrow between two of them and a
// label.
Drawing sketch_drawing() {
    Drawing d;
    d.viewBackgroundColor = "#ffffff";
    auto filled = [&](ElementKind kind, float x, float y, float w, float h, std::string_view background) {
        DrawingElement e = new_element(kind, x, y, w, h);
        e.backgroundColor = std::string(background);
        e.fillStyle = "hachure";
        d.elements.push_back(std::move(e));
    };
    filled(ElementKind::rectangle, 0, 0, 200, 110, "#a5d8ff");
    filled(ElementKind::ellipse, 320, 10, 170, 100, "#b2f2bb");
    filled(ElementKind::diamond, 160, 190, 180, 120, "#ffec99");
    DrawingElement arrow = new_element(ElementKind::arrow, 205, 55, 110, 0);
    arrow.points = {{0, 0}, {110, 0}};
    arrow.endArrowhead = "arrow";
    d.elements.push_back(std::move(arrow));
    DrawingElement label = new_element(ElementKind::text, 40, 40, 120, 25);
    label.text = "Idea";
    d.elements.push_back(std::move(label));
    return d;
}

}  // namespace

std::optional<std::string_view> demo_file_text(std::string_view path) {
    for (const EmbeddedFile& file : embedded_demo_files()) {
        if (file.path == path) return file.text;
    }
    return std::nullopt;
}

const DemoData& demo_data() {
    static constexpr DemoData data{
        .note_titles = {"Roadmap",          "Pricing",      "Weekly review", "Meeting notes", "Reading list",
                        "Recipes",          "Weekend in Eryri", "Ideas",     "Journal",       "Book notes",
                        "Standup",          "Design review", "Budget",       "Home projects", "Gift ideas",
                        "Podcasts",         "Garden",       "Workouts",      "Interview questions", "Changelog"},
        .update_channels = {{{"stable", "0.1.9", "Steady, and behind"},
                             {"beta", "0.2.0", "New builds first, rough edges and all"},
                             {"bleeding", "0.2.1-bleeding.4", "Every change, as it lands"}}},
        .ready_channel = "beta",
        .ready_version = "0.2.0",
    };
    return data;
}

std::vector<std::string_view> general_note_titles() {
    const auto& titles = demo_data().note_titles;
    return {titles.begin(), titles.end()};
}

WrittenFiles write_orbits_note(const fs::path& vault) { return {put_sample(vault, "Orbits.md", "preview/orbits/Orbits.md")}; }

WrittenFiles write_general_vault(const fs::path& vault) {
    WrittenFiles out;
    for (std::string_view title : general_note_titles()) {
        out.push_back(put(vault, std::string(title) + ".md", "# " + std::string(title) + "\n"));
    }
    out.push_back(put_sample(vault, "Launch plan.md", "preview/general/Launch plan.md"));
    return out;
}

WrittenFiles write_reading_list(const fs::path& vault) {
    return {put_sample(vault, "Reading list.md", "preview/reading_list/Reading list.md")};
}

WrittenFiles write_board_files(const fs::path& vault) {
    fs::path board = put_sample(vault, "Plans.canvas", "preview/board/Plans.canvas");
    fs::path note = put_sample(vault, "Roadmap.md", "preview/board/Roadmap.md");
    return {board, note};
}

WrittenFiles write_drawing_files(const fs::path& vault) {
    fs::path sketch = put(vault, "Sketch.excalidraw", write_drawing(sketch_drawing()));
    put_sample(vault, "Steps.canvas", "preview/drawing/Steps.canvas");
    fs::path ideas = put_sample(vault, "Ideas.md", "preview/drawing/Ideas.md");
    return {ideas, sketch};
}

WrittenFiles write_toggles_note(const fs::path& vault) { return {put_sample(vault, "Trip.md", "preview/toggles/Trip.md")}; }

WrittenFiles write_trip_history(const fs::path& vault, std::uint64_t now) {
    static constexpr std::string_view kNote = "Weekend in Eryri.md";
    static constexpr std::array<std::string_view, 5> kVersions = {
        "preview/history/v1.md", "preview/history/v2.md", "preview/history/v3.md", "preview/history/v4.md",
        "preview/history/v5.md"};
    HistoryStore store = HistoryStore::open(std::make_shared<DiskFs>(vault), "preview");
    for (std::size_t i = 0; i < kVersions.size(); ++i) {
        const std::uint64_t age = kTripVersionAges[i];
        // A version that can't be kept is skipped; the note is still written.
        (void)store.save_version(kNote, demo_file_text(kVersions[i]).value_or(std::string_view()),
                                 now > age ? now - age : 0, true);
    }
    return {put_sample(vault, kNote, kVersions.back())};
}

WrittenFiles write_reading_log(const fs::path& vault) {
    return {put_sample(vault, "Reading log.md", "preview/reading_log/Reading log.md")};
}

WrittenFiles write_template_files(const fs::path& vault) {
    fs::path standup = put_sample(vault, "Standup.md", "preview/template/Standup.md");
    std::error_code ec;
    fs::create_directories(vault / "Templates", ec);
    fs::path meeting = put_sample(vault, "Templates/Meeting.md", "preview/template/Templates/Meeting.md");
    return {standup, meeting};
}

WrittenFiles write_launch_plan_set(const fs::path& vault) {
    return {put_sample(vault, "Roadmap.md", "preview/launch/Roadmap.md"),
            put_sample(vault, "Pricing.md", "preview/launch/Pricing.md"),
            put_sample(vault, "Launch plan.md", "preview/launch/Launch plan.md")};
}

}  // namespace tavrik
