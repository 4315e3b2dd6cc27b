#include "app/preview/demo_vault.h"

#include <array>
#include <random>
#include <span>
#include <string>

#include "core/history/history_store.h"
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

std::string random_id(std::mt19937_64& random) {
    static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string id;
    for (int i = 0; i < 20; ++i) id += kDigits[random() % (sizeof kDigits - 1)];
    return id;
}

struct SketchShape {
    std::string_view type;
    int x, y, width, height;
    std::string_view background;  // empty: transparent, solid fill
    std::string_view extra;       // further JSON members, each starting with ","
};

// An Excalidraw scene of fresh elements in the default style.
std::string sketch_text() {
    static constexpr SketchShape kShapes[] = {
        {"rectangle", 0, 0, 200, 110, "#a5d8ff", ""},
        {"ellipse", 320, 10, 170, 100, "#b2f2bb", ""},
        {"diamond", 160, 190, 180, 120, "#ffec99", ""},
        {"arrow", 205, 55, 110, 0, "",
         ",\n      \"points\": [[0, 0], [110, 0]],\n      \"startArrowhead\": null,\n      \"endArrowhead\": \"arrow\""},
        {"text", 40, 40, 120, 25, "",
         ",\n      \"text\": \"Idea\",\n      \"originalText\": \"Idea\",\n      \"fontSize\": 20,\n"
         "      \"fontFamily\": 1,\n      \"textAlign\": \"left\",\n      \"verticalAlign\": \"top\",\n"
         "      \"lineHeight\": 1.25,\n      \"containerId\": null"},
    };
    std::mt19937_64 random(std::random_device{}());
    std::string out = "{\n  \"type\": \"excalidraw\",\n  \"version\": 2,\n  \"source\": \"tavrik\",\n  \"elements\": [";
    bool first = true;
    for (const SketchShape& s : kShapes) {
        out += first ? "\n" : ",\n";
        first = false;
        const bool filled = !s.background.empty();
        out += "    {\n      \"id\": \"" + random_id(random) + "\",\n      \"type\": \"" + std::string(s.type) + "\",\n";
        out += "      \"x\": " + std::to_string(s.x) + ",\n      \"y\": " + std::to_string(s.y) + ",\n";
        out += "      \"width\": " + std::to_string(s.width) + ",\n      \"height\": " + std::to_string(s.height) + ",\n";
        out += "      \"angle\": 0,\n      \"strokeColor\": \"#1e1e1e\",\n";
        out += "      \"backgroundColor\": \"" + std::string(filled ? s.background : "transparent") + "\",\n";
        out += "      \"fillStyle\": \"" + std::string(filled ? "hachure" : "solid") + "\",\n";
        out += "      \"strokeWidth\": 2,\n      \"strokeStyle\": \"solid\",\n      \"roughness\": 1,\n";
        out += "      \"opacity\": 100,\n      \"groupIds\": [],\n      \"seed\": " + std::to_string(random() % 2'000'000'000) +
               ",\n";
        out += "      \"version\": 1,\n      \"versionNonce\": " + std::to_string(random() % 2'000'000'000) + ",\n";
        out += "      \"isDeleted\": false,\n      \"boundElements\": null,\n      \"link\": null,\n      \"locked\": false";
        out += s.extra;
        out += "\n    }";
    }
    out += "\n  ],\n  \"appState\": {\n    \"viewBackgroundColor\": \"#ffffff\"\n  },\n  \"files\": {}\n}\n";
    return out;
}

}  // namespace

std::optional<std::string_view> demo_file_text(std::string_view path) {
    for (const EmbeddedFile& file : embedded_demo_files()) {
        if (file.path == path) return file.text;
    }
    return std::nullopt;
}

std::vector<std::string_view> general_note_titles() {
    return {"Roadmap",      "Pricing",  "Weekly review", "Meeting notes", "Reading list",  "Recipes",
            "Weekend in Eryri", "Ideas", "Journal",     "Book notes",    "Standup",       "Design review",
            "Budget",       "Home projects", "Gift ideas", "Podcasts",   "Garden",        "Workouts",
            "Interview questions", "Changelog"};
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
    fs::path sketch = put(vault, "Sketch.excalidraw", sketch_text());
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
