#include "app/launch/preview/demo_vault.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <variant>

#include "app/launch/preview/preview_vault.h"
#include "core/history/history_store.h"
#include "core/templates/template_fill.h"
#include "core/templates/template_parse.h"
#include "fs/disk_fs.h"
#include "plugin/manifest/manifest_check.h"
#include "shared/private_temp_dir.h"

namespace tavrik {
namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DemoVault : public ::testing::Test {
protected:
    void SetUp() override {
        Result<fs::path> made = private_temp_dir("demo-vault");
        ASSERT_TRUE(made.ok());
        dir = *made;
    }
    void TearDown() override { fs::remove_all(dir); }
    std::vector<std::string> names(const WrittenFiles& files) const {
        std::vector<std::string> out;
        for (const fs::path& f : files) {
            EXPECT_TRUE(fs::is_regular_file(f)) << f;
            out.push_back(fs::relative(f, dir).generic_string());
        }
        return out;
    }
    fs::path dir;
};

TEST_F(DemoVault, EachWriterReturnsItsFilesInTheOrderTheSceneOpensThem) {
    using Names = std::vector<std::string>;
    EXPECT_EQ(names(write_orbits_note(dir)), Names{"Orbits.md"});
    EXPECT_EQ(names(write_reading_list(dir)), Names{"Reading list.md"});
    EXPECT_EQ(names(write_board_files(dir)), (Names{"Plans.canvas", "Roadmap.md"}));
    EXPECT_EQ(names(write_drawing_files(dir)), (Names{"Ideas.md", "Sketch.excalidraw"}));
    EXPECT_TRUE(fs::is_regular_file(dir / "Steps.canvas"));  // reached only through the embed
    EXPECT_EQ(names(write_toggles_note(dir)), Names{"Trip.md"});
    EXPECT_EQ(names(write_reading_log(dir)), Names{"Reading log.md"});
    EXPECT_EQ(names(write_template_files(dir)), (Names{"Standup.md", "Templates/Meeting.md"}));
    EXPECT_EQ(names(write_launch_plan_set(dir)), (Names{"Roadmap.md", "Pricing.md", "Launch plan.md"}));
    EXPECT_EQ(read(dir / "Roadmap.md"), "# Roadmap\n\nWhat comes after the launch.\n");
    EXPECT_EQ(read(dir / "Pricing.md"), "# Pricing\n\nOne price, every device.\n");
}

TEST_F(DemoVault, TheGeneralVaultHasTwentyTitleNotesThenTheLaunchPlan) {
    const WrittenFiles files = write_general_vault(dir);
    ASSERT_EQ(files.size(), 21u);
    const std::vector<std::string_view> titles = general_note_titles();
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(files[i], dir / (std::string(titles[i]) + ".md"));
        EXPECT_EQ(read(files[i]), "# " + std::string(titles[i]) + "\n");
    }
    EXPECT_EQ(titles.front(), "Roadmap");
    EXPECT_EQ(titles.back(), "Changelog");
    EXPECT_EQ(files[20], dir / "Launch plan.md");
    const std::string plan = read(files[20]);
    // A property of each type in the front matter.
    for (const char* line : {"stage: review", "due: 2026-09-30", "done: false", "rating: 4", "color: teal",
                             "related: \"[[Roadmap]]\"", "created: 2026-09-01T09:12:00Z", "  - launch", "brief: https://"}) {
        EXPECT_NE(plan.find(line), std::string::npos) << line;
    }
    EXPECT_NE(plan.find("- [x] Freeze the feature list\n- [x] Draft the release notes\n- [ ] Record the demo video\n"
                        "- [ ] Send the announcement\n"),
              std::string::npos);
}

TEST_F(DemoVault, TheTableSceneFindsKindredStartingARowOfTheFirstTable) {
    const std::string text = read(write_reading_list(dir).front());
    const std::size_t kindred = text.find("Kindred |");
    ASSERT_NE(kindred, std::string::npos);
    ASSERT_GE(kindred, 3u);
    EXPECT_EQ(text.substr(kindred - 3, 3), "\n| ");
    EXPECT_LT(kindred, text.find("## Who has what"));
    EXPECT_NE(text.find("| --- | --- | ---: | :---: |"), std::string::npos);
}

// The boards meet JSON Canvas 1.0: every node has an id, a known type, whole-number position
// and size, and the field its type needs; every edge joins two nodes on known sides.
TEST_F(DemoVault, BoardsMeetTheOpenCanvasFormat) {
    write_board_files(dir);
    write_drawing_files(dir);
    for (const char* name : {"Plans.canvas", "Steps.canvas"}) {
        SCOPED_TRACE(name);
        const std::string text = read(dir / name);
        EXPECT_NE(text.find("\n\t\"nodes\""), std::string::npos) << "indented with tabs";
        const nlohmann::json board = nlohmann::json::parse(text);
        std::set<std::string> ids;
        for (const auto& node : board.at("nodes")) {
            ASSERT_TRUE(node.at("id").is_string());
            EXPECT_TRUE(ids.insert(node["id"].get<std::string>()).second) << "ids are unique";
            for (const char* key : {"x", "y", "width", "height"}) EXPECT_TRUE(node.at(key).is_number_integer()) << key;
            const std::string type = node.at("type").get<std::string>();
            const std::map<std::string, std::string> needs = {{"text", "text"}, {"file", "file"}, {"link", "url"},
                                                              {"group", ""}};
            ASSERT_TRUE(needs.count(type)) << type;
            if (!needs.at(type).empty()) {
                EXPECT_TRUE(node.at(needs.at(type)).is_string()) << type;
            }
            if (node.contains("color")) {
                EXPECT_TRUE(node["color"].is_string());
            }
        }
        for (const auto& edge : board.at("edges")) {
            EXPECT_TRUE(edge.at("id").is_string());
            EXPECT_TRUE(ids.count(edge.at("fromNode").get<std::string>()));
            EXPECT_TRUE(ids.count(edge.at("toNode").get<std::string>()));
            for (const char* side : {"fromSide", "toSide"}) {
                if (edge.contains(side)) {
                    EXPECT_TRUE(std::set<std::string>({"top", "right", "bottom", "left"}).count(edge[side].get<std::string>()));
                }
            }
        }
    }
    const nlohmann::json plans = nlohmann::json::parse(read(dir / "Plans.canvas"));
    std::vector<std::string> order;
    for (const auto& node : plans["nodes"]) order.push_back(node["id"].get<std::string>());
    EXPECT_EQ(order, (std::vector<std::string>{"g1", "t1", "f1", "t2", "l1", "t3", "k1"}));
    EXPECT_EQ(plans["nodes"][2]["file"], "Roadmap.md");
    EXPECT_EQ(plans["nodes"][6]["tavrik"]["card"], "example.kitchen-sink/tally");
    EXPECT_EQ(plans["nodes"][6]["tavrik"]["data"]["count"], 2);
}

TEST_F(DemoVault, TheSketchHoldsFiveFreshShapes) {
    const WrittenFiles first = write_drawing_files(dir);
    const nlohmann::json sketch = nlohmann::json::parse(read(first[1]));
    EXPECT_EQ(sketch["type"], "excalidraw");
    std::vector<std::string> types;
    std::set<std::string> ids;
    for (const auto& e : sketch["elements"]) {
        types.push_back(e["type"].get<std::string>());
        ids.insert(e["id"].get<std::string>());
    }
    EXPECT_EQ(types, (std::vector<std::string>{"rectangle", "ellipse", "diamond", "arrow", "text"}));
    EXPECT_EQ(ids.size(), 5u);
    struct Shape {
        double x, y, width, height;
        const char* background;
        const char* fill;
    };
    const Shape want[] = {{0, 0, 200, 110, "#a5d8ff", "hachure"},
                          {320, 10, 170, 100, "#b2f2bb", "hachure"},
                          {160, 190, 180, 120, "#ffec99", "hachure"},
                          {205, 55, 110, 0, "transparent", "solid"},
                          {40, 40, 120, 25, "transparent", "solid"}};
    for (std::size_t i = 0; i < 5; ++i) {
        const nlohmann::json& e = sketch["elements"][i];
        SCOPED_TRACE(types[i]);
        EXPECT_EQ(e["x"], want[i].x);
        EXPECT_EQ(e["y"], want[i].y);
        EXPECT_EQ(e["width"], want[i].width);
        EXPECT_EQ(e["height"], want[i].height);
        EXPECT_EQ(e["backgroundColor"], want[i].background);
        EXPECT_EQ(e["fillStyle"], want[i].fill);
    }
    EXPECT_EQ(sketch["elements"][3]["points"], nlohmann::json::parse("[[0, 0], [110, 0]]"));
    EXPECT_EQ(sketch["elements"][3]["endArrowhead"], "arrow");
    EXPECT_EQ(sketch["elements"][4]["text"], "Idea");
    EXPECT_EQ(sketch["elements"][4]["fontSize"], 20);
    // Written afresh each time: new ids.
    const nlohmann::json again = nlohmann::json::parse(read(write_drawing_files(dir)[1]));
    EXPECT_NE(again["elements"][0]["id"], sketch["elements"][0]["id"]);
}

TEST_F(DemoVault, TheHistorySampleKeepsFiveVersionsAtTheirAges) {
    const std::uint64_t now = 1'800'000'000;
    const WrittenFiles files = write_trip_history(dir, now);
    ASSERT_EQ(files.size(), 1u);
    HistoryStore store = HistoryStore::open(std::make_shared<DiskFs>(dir), "preview");
    const std::vector<VersionEntry> versions = store.list_versions("Weekend in Eryri.md");
    ASSERT_EQ(versions.size(), 5u);
    TextCache cache;
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(versions[i].time, now - kTripVersionAges[i]) << i;
        std::optional<std::string> text = store.read_version_text(versions[i], cache);
        ASSERT_TRUE(text) << i;
        texts.push_back(*text);
    }
    EXPECT_EQ(texts[0], "# Weekend in Eryri\n\nCottage booked.\n");
    EXPECT_NE(texts[2].find("Cottage booked, train too."), std::string::npos);
    EXPECT_NE(texts[4].find("Cottage and train booked."), std::string::npos);
    EXPECT_EQ(std::set<std::string>(texts.begin(), texts.end()).size(), 5u);
    EXPECT_EQ(read(files[0]), texts[4]);
}

TEST_F(DemoVault, TheMeetingTemplateAsksItsTwoQuestions) {
    const WrittenFiles files = write_template_files(dir);
    ASSERT_EQ(files.size(), 2u);
    const std::string text = read(files[1]);
    EXPECT_EQ(template_folders(text), std::optional<std::string>("Meetings"));
    const std::vector<TemplateQuestion> questions = template_questions(parse_template(strip_template_for(text)));
    ASSERT_EQ(questions.size(), 2u);
    EXPECT_EQ(questions[0].prompt, "What's it about?");
    EXPECT_EQ(questions[0].default_text, "Planning the spring release");
    EXPECT_EQ(questions[1].kind, TemplateQuestion::Kind::Choice);
    EXPECT_EQ(questions[1].placeholder, "Who's it with?");
    ASSERT_EQ(questions[1].labels.size(), 3u);
    EXPECT_EQ(questions[1].labels[2], "The whole team");
    EXPECT_EQ(questions[1].values[2], "everyone");
}

TEST(DemoPlugins, TheSampleManifestsPassTheCheck) {
    for (const char* path : {"plugins/wenmo.sync/plugin.toml", "plugins/wenmo.tasks/plugin.toml"}) {
        std::optional<std::string_view> text = demo_file_text(path);
        ASSERT_TRUE(text) << path;
        ManifestOrProblems checked = check_manifest(*text);
        if (auto* problems = std::get_if<std::vector<std::string>>(&checked)) {
            for (const std::string& p : *problems) ADD_FAILURE() << path << ": " << p;
        }
    }
    EXPECT_FALSE(demo_file_text("plugins/none/plugin.toml"));
}

// Every preview works in a fresh folder only this user can enter, never in a vault of the user's.
TEST(PreviewVault, EveryPreviewGetsAFreshPrivateVault) {
    struct Case {
        SceneKind kind;
        bool plugins;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {SceneKind::EmptyVault, false, {}},
        {SceneKind::Empty, false, {}},
        {SceneKind::Notices, false, {}},
        {SceneKind::Dashboard, true, {"Roadmap.md", "Pricing.md", "Launch plan.md"}},
        {SceneKind::Welcome, true, {}},
        {SceneKind::Markdown, false, {"Reading log.md"}},
        {SceneKind::Canvas, true, {"Plans.canvas", "Roadmap.md"}},
        {SceneKind::Panels, false, {"Roadmap.md", "Pricing.md", "Launch plan.md"}},
    };
    std::set<fs::path> folders;
    for (const Case& c : cases) {
        PreviewScene scene;
        scene.kind = c.kind;
        Result<PreviewVault> made = make_preview_vault(scene, c.plugins, 1'800'000'000);
        ASSERT_TRUE(made.ok()) << made.error();
        EXPECT_TRUE(folders.insert(made->folder).second) << "a fresh folder each time";
        EXPECT_EQ(made->vault, made->folder / "Notes");
        EXPECT_TRUE(fs::is_directory(made->vault));
        const std::string name = made->folder.filename().string();
        EXPECT_TRUE(name.starts_with("tavrik-preview-" + std::to_string(::getpid()) + "-")) << name;
        struct stat st {};
        ASSERT_EQ(::stat(made->folder.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        std::vector<std::string> written;
        for (const fs::path& f : made->written) {
            EXPECT_EQ(f.parent_path(), made->vault);
            written.push_back(f.filename().string());
        }
        EXPECT_EQ(written, c.files);
        fs::remove_all(made->folder);
    }
}

}  // namespace
}  // namespace tavrik
